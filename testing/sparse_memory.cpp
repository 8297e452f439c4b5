/*
 * Keeps a fake target address space as a map from base address to a byte vector. map and put grow
 * or merge regions so that no two regions overlap or touch, and at finds the single region that
 * can hold an address. read and readPrefix check the ranges from failReads; write and writePrefix
 * check those from refuseWrites and shortenWrites. put, bytes and the get helpers ignore all three
 * lists. clear drops the regions and all three lists.
 */
#include "sparse_memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testkit {

void SparseMemory::map(std::uint64_t base, std::uint64_t size) {
    // A range inside one region is mapped already: putting a record into a large table must not
    // copy the table.
    if (size == 0 || mapped(base, size))
        return;
    std::uint64_t begin = base, end = base + size;
    // Merge with every region that overlaps or touches the new range.
    auto it = regions_.upper_bound(begin);
    // upper_bound finds the first region starting after begin; the region before it joins the
    // merge when it reaches begin, because ">=" counts touching as well as overlapping. For
    // example, a region at 0x1000 of 0x10 bytes and a new range at 0x1010 become one region.
    if (it != regions_.begin() && std::prev(it)->first + std::prev(it)->second.size() >= begin)
        --it;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> merged;
    // Regions starting at or before end are absorbed (touching counts here too). begin and end
    // widen to cover them, and their bytes are moved out before erase drops the map entry.
    while (it != regions_.end() && it->first <= end) {
        begin = std::min(begin, it->first);
        end = std::max<std::uint64_t>(end, it->first + it->second.size());
        merged.emplace_back(it->first, std::move(it->second));
        it = regions_.erase(it);
    }
    // The merged region is zero-filled, then each old region's bytes are copied back at their
    // offset from the new begin, so earlier contents survive and only the gaps read as zero.
    std::vector<std::uint8_t> region(end - begin, 0);
    for (auto& [start, data] : merged)
        std::copy(data.begin(), data.end(), region.begin() + static_cast<std::ptrdiff_t>(start - begin));
    regions_.emplace(begin, std::move(region));
}

void SparseMemory::put(std::uint64_t address, const void* data, std::size_t size) {
    // After map, the whole range lies in one region, so at gives a start pointer with at least
    // size bytes behind it; the const_cast is needed only because at is const.
    map(address, size);
    // Setting up a target is no write of the extension's: refused ranges do not apply.
    if (size)
        std::memcpy(const_cast<std::uint8_t*>(at(address, nullptr)), data, size);
}

void SparseMemory::putText(std::uint64_t address, std::string_view text) {
    std::vector<char> bytes(text.begin(), text.end());
    // The terminator is stored too, so putText maps and writes text.size() + 1 bytes.
    bytes.push_back('\0');
    put(address, bytes.data(), bytes.size());
}

void SparseMemory::failReads(std::uint64_t base, std::uint64_t size) { failing_.emplace_back(base, base + size); }

void SparseMemory::refuseWrites(std::uint64_t base, std::uint64_t size) { refused_.emplace_back(base, base + size); }

void SparseMemory::shortenWrites(std::uint64_t base, std::uint64_t size) { shortened_.emplace_back(base, base + size); }

// upper_bound gives the first region starting after address, so only the region just before it can
// hold address. For example, with 0x100 bytes at 0x1000, address 0x10FF gives offset 0xFF and
// contiguous 1, while 0x1100 is a hole.
const std::uint8_t* SparseMemory::at(std::uint64_t address, std::size_t* contiguous) const {
    auto it = regions_.upper_bound(address);
    if (it == regions_.begin())
        return nullptr;
    --it;
    std::uint64_t offset = address - it->first;
    if (offset >= it->second.size())
        return nullptr;
    if (contiguous)
        *contiguous = it->second.size() - offset;
    return it->second.data() + offset;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> SparseMemory::ranges() const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> all;
    for (const auto& [base, bytes] : regions_)
        all.emplace_back(base, base + bytes.size());
    return all;
}

// Regions never touch, so a mapped range always lies inside one region.
bool SparseMemory::mapped(std::uint64_t address, std::size_t size) const {
    std::size_t contiguous = 0;
    // Because regions never touch, contiguous runs to the end of one region, and a longer range
    // must cross a hole.
    return size == 0 || (at(address, &contiguous) && contiguous >= size);
}

std::size_t SparseMemory::readPrefix(std::uint64_t address, void* buffer, std::size_t size) const {
    std::size_t contiguous = 0;
    const std::uint8_t* from = at(address, &contiguous);
    if (!from)
        return 0;
    std::size_t take = std::min(size, contiguous);
    // Each failing range that overlaps the bytes still taken cuts take back to that range's begin,
    // and one starting at or before address makes take 0. For example, address 0x100 with take
    // 0x40 and failing [0x120, 0x200) gives 0x20.
    for (auto [begin, end] : failing_) {
        if (end <= address || begin >= address + take)
            continue;
        take = begin <= address ? 0 : static_cast<std::size_t>(begin - address);
    }
    // An empty read may come with no buffer at all.
    if (take)
        std::memcpy(buffer, from, take);
    return take;
}

bool SparseMemory::read(std::uint64_t address, void* buffer, std::size_t size) const {
    // Tested whole before anything is copied, so that a failed read leaves the buffer alone
    // without a copy of the bytes (reads of large tables are many).
    if (size == 0)
        return true;
    std::size_t contiguous = 0;
    const std::uint8_t* from = at(address, &contiguous);
    // A hole at address, or a region that ends before size bytes, fails at once.
    if (!from || contiguous < size)
        return false;
    // Overlap is tested against the whole range, so any failing byte fails the read and nothing is
    // copied.
    for (auto [begin, end] : failing_)
        if (begin < address + size && end > address)
            return false;
    std::memcpy(buffer, from, size);
    return true;
}

bool SparseMemory::write(std::uint64_t address, const void* data, std::size_t size) {
    return writePrefix(address, data, size) == size;
}

std::size_t SparseMemory::writePrefix(std::uint64_t address, const void* data, std::size_t size) {
    // An unmapped byte anywhere refuses the whole write: writePrefix then answers 0 rather than
    // writing a mapped prefix.
    if (!mapped(address, size))
        return 0;
    auto touches = [&](const std::pair<std::uint64_t, std::uint64_t>& range) {
        return range.first < address + size && range.second > address;
    };
    for (const auto& range : refused_)
        if (touches(range))
            return 0;
    std::size_t take = size;
    // Each overlapping shortened range caps take at its begin's distance from address, and the
    // smallest cap wins; a range beginning at or before address gives 0.
    for (const auto& range : shortened_)
        if (touches(range))
            take = std::min<std::size_t>(take, range.first <= address ? 0 : range.first - address);
    if (take)
        std::memcpy(const_cast<std::uint8_t*>(at(address, nullptr)), data, take);
    return take;
}

std::vector<std::uint8_t> SparseMemory::bytes(std::uint64_t address, std::size_t size) const {
    // Unlike read, bytes ignores failing ranges and throws on any hole. get8, get32 and get64
    // build on it, and memcpy gives their values in host byte order.
    if (!mapped(address, size))
        throw std::logic_error("SparseMemory::bytes: range not mapped");
    std::vector<std::uint8_t> result(size);
    if (size)
        std::memcpy(result.data(), at(address, nullptr), size);
    return result;
}

std::uint8_t SparseMemory::get8(std::uint64_t address) const { return bytes(address, 1)[0]; }

std::uint32_t SparseMemory::get32(std::uint64_t address) const {
    std::uint32_t value;
    std::memcpy(&value, bytes(address, sizeof value).data(), sizeof value);
    return value;
}

std::uint64_t SparseMemory::get64(std::uint64_t address) const {
    std::uint64_t value;
    std::memcpy(&value, bytes(address, sizeof value).data(), sizeof value);
    return value;
}

void SparseMemory::clear() {
    regions_.clear();
    failing_.clear();
    refused_.clear();
    shortened_.clear();
}

}  // namespace testkit
