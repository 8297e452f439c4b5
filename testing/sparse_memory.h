// A sparse target address space for the fake host: mapped ranges read as zero until written,
// holes fail, and reads of chosen ranges can be made to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace testkit {

class SparseMemory {
public:
    // Maps [base, base + size), zero-filled where nothing was mapped yet.
    void map(std::uint64_t base, std::uint64_t size);
    // Writes bytes, mapping whatever they touch.
    void put(std::uint64_t address, const void* data, std::size_t size);
    void put8(std::uint64_t address, std::uint8_t value) { put(address, &value, sizeof value); }
    void put16(std::uint64_t address, std::uint16_t value) { put(address, &value, sizeof value); }
    void put32(std::uint64_t address, std::uint32_t value) { put(address, &value, sizeof value); }
    void put64(std::uint64_t address, std::uint64_t value) { put(address, &value, sizeof value); }
    // The text and its terminator.
    void putText(std::uint64_t address, std::string_view text);

    // Every read that touches [base, base + size) fails from now on.
    void failReads(std::uint64_t base, std::uint64_t size);
    // Every write that touches [base, base + size) is refused whole from now on.
    void refuseWrites(std::uint64_t base, std::uint64_t size);
    // Every write that touches [base, base + size) from now on stops at its first byte there: the
    // bytes before it are written.
    void shortenWrites(std::uint64_t base, std::uint64_t size);

    bool mapped(std::uint64_t address, std::size_t size) const;
    // The mapped ranges, [begin, end) in address order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges() const;
    // False when a byte is a hole or in a failing range; buffer is then left as it was.
    bool read(std::uint64_t address, void* buffer, std::size_t size) const;
    // The mapped bytes from address up to the first hole or failing byte, at most size.
    std::size_t readPrefix(std::uint64_t address, void* buffer, std::size_t size) const;
    // False (and nothing written) when a byte is a hole, or a refused or shortened one.
    bool write(std::uint64_t address, const void* data, std::size_t size);
    // The bytes written: nothing when a byte is a hole or refused; up to the first shortened
    // byte otherwise.
    std::size_t writePrefix(std::uint64_t address, const void* data, std::size_t size);

    std::uint8_t get8(std::uint64_t address) const;
    std::uint32_t get32(std::uint64_t address) const;
    std::uint64_t get64(std::uint64_t address) const;
    std::vector<std::uint8_t> bytes(std::uint64_t address, std::size_t size) const;

    void clear();

private:
    // The byte at address and how many mapped bytes follow it in its region; null in a hole.
    const std::uint8_t* at(std::uint64_t address, std::size_t* contiguous) const;

    std::map<std::uint64_t, std::vector<std::uint8_t>> regions_;  // disjoint, not adjacent
    std::vector<std::pair<std::uint64_t, std::uint64_t>> failing_;  // [begin, end)
    std::vector<std::pair<std::uint64_t, std::uint64_t>> refused_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> shortened_;
};

}  // namespace testkit
