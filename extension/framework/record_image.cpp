/*
 * Builds a target record's bytes on the host in a shared, zero-filled buffer. set and text both
 * funnel into bytes, so one bounds check against the whole buffer covers every write. part and
 * element return views that share that buffer at a base offset, so writes through them land inside
 * the parent record.
 */
#include "framework/record_image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace brendl {

RecordImage::RecordImage(std::uint32_t size) : data_(std::make_shared<std::vector<std::uint8_t>>(size)) {}

RecordImage& RecordImage::set(Field field, std::uint64_t value) {
    // A field for which present reports false is skipped without error, so a layout may omit it.
    if (!present(field))
        return *this;
    std::uint8_t little[8];
    // Splits value little-endian, so 0x0102 gives little[0]=0x02 and little[1]=0x01; widths above
    // 8 are cut to 8 by the min below.
    for (unsigned i = 0; i < 8; ++i)
        little[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes(field.offset, little, std::min<std::size_t>(field.width, sizeof little));
}

RecordImage& RecordImage::text(TextField field, std::string_view text) {
    std::vector<char> chars(text.begin(), text.end());
    // The terminator goes in only when room exceeds the text: with room 4, "abcd" is written as
    // four bytes with no NUL, and "abcdef" is cut to "abcd".
    if (chars.size() < field.room)
        chars.push_back('\0');
    chars.resize(std::min<std::size_t>(chars.size(), field.room));
    return bytes(field.offset, chars.data(), chars.size());
}

RecordImage& RecordImage::bytes(std::uint32_t offset, const void* data, std::size_t size) {
    // The offset is relative to this view's base, and the sum is taken in size_t; the check is
    // against the whole shared buffer, not just this part.
    std::size_t at = std::size_t{base_} + offset;
    if (at + size > data_->size())
        throw std::out_of_range("RecordImage: field beyond the record");
    if (size)
        std::memcpy(data_->data() + at, data, size);
    return *this;
}

RecordImage RecordImage::part(std::uint32_t offset) const { return RecordImage(data_, base_ + offset); }

RecordImage RecordImage::element(const Table& table, std::uint32_t index) const {
    if (index >= table.count)
        throw std::out_of_range("RecordImage: element beyond the table");
    // The element starts stride*index bytes past the table's offset within this view.
    return part(table.offset + table.stride * index);
}

}  // namespace brendl
