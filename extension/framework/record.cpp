/*
 * Keeps host copies of target records and answers bounded reads of fields, texts, sub-ranges and
 * table elements from them. A Record fills its byte copy through one of three target read routines
 * and remembers the address it read from. A View only points into a Record's bytes, so a View must
 * not outlive the Record it came from. All reads through a View stay inside the copy, and parts
 * beyond it come back empty.
 */
#include "framework/record.h"

#include "framework/target.h"

#include <cstring>

namespace brendl {

std::uint64_t View::get(Field f) const {
    // Absent fields, widths over 8 and fields not wholly inside the copy read as 0. Testing size_
    // - offset after offset <= size_ cannot wrap; for example, with size_ 16, u32(14) leaves 2
    // bytes, fewer than 4, and so reads 0.
    if (!present(f) || f.width > 8 || f.offset > size_ || size_ - f.offset < f.width)
        return 0;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < f.width; ++i)
        value |= std::uint64_t{data_[f.offset + i]} << (8 * i);
    return value;
}

std::string View::text(TextField f) const {
    View room = part(f.offset, f.room);
    const auto* begin = reinterpret_cast<const char*>(room.data());
    // A text field that starts beyond the copy gives an empty string.
    if (!begin)
        return {};
    const void* end = std::memchr(begin, '\0', room.size());
    // When there is no NUL within room, the whole room is kept.
    return std::string(begin, end ? static_cast<const char*>(end) - begin : room.size());
}

View View::part(std::uint32_t offset, std::uint32_t size) const {
    // An offset beyond the copy gives an empty View that still carries the target address the
    // offset would have had.
    if (offset >= size_)
        return {nullptr, 0, address_ + offset};
    std::uint32_t left = size_ - offset;
    // For example, with size_ 100, part(90, 20) gives 10 bytes at address_ + 90.
    return {data_ + offset, size < left ? size : left, address_ + offset};
}

View View::element(const Table& table, std::uint32_t index) const {
    if (index >= table.count)
        return {};
    // Each element is cut to the copy like any other part, so a table running past the copy gives
    // short or empty elements.
    return part(table.offset + table.stride * index, table.stride);
}

bool Record::readBlock(std::uint64_t address, const char* name) {
    address_ = address;
    // address_ is set before the read, so it holds the attempted address even when the read fails.
    return readTargetBlockAt(address, name, bytes_.data(), static_cast<std::int32_t>(bytes_.size()));
}

bool Record::readBlockKeepingPieces(std::uint32_t address, const char* name, std::uint32_t* kept) {
    address_ = address;
    std::int32_t done = 0;
    bool read = readTargetBlockKeepingPieces(address, name, bytes_.data(), static_cast<std::int32_t>(bytes_.size()),
                                             &done);
    if (kept)
        *kept = static_cast<std::uint32_t>(done);
    return read;
}

bool Record::readOnce(std::uint64_t address, const char* name) {
    address_ = address;
    return readTargetRecord(address, name, bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
}

}  // namespace brendl
