/*
 * Builds integers from raw dump bytes in either byte order, and reads fixed-width fields from a
 * page through copies that are zero-filled past its end.
 */
#include "byte_order.h"

namespace tamsk {

uint16_t cvt_to_short(const uint8_t* bytes, int flag)
{
    // A nonzero flag reads the first byte as most significant: {0x12, 0x34} gives 0x1234, and flag
    // 0 gives 0x3412.
    return flag ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
}

uint32_t cvt_to_long(const uint8_t* bytes, int flag)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | bytes[flag ? i : 3 - i];
    return value;
}

uint64_t cut_all_ones(uint64_t value)
{
    // 0xFFFFFFFF00000005 becomes 5 and an all-ones value becomes 0xFFFFFFFF; values built from
    // four bytes or fewer have a zero upper half and pass unchanged.
    return (value >> 32) == 0xFFFFFFFFu ? value & 0xFFFFFFFFu : value;
}

uint64_t cvt_value_to_ll(const uint8_t* bytes, int flag, int count)
{
    if (count > 8)
        count = 8;
    uint64_t value = 0;
    // A nonzero flag makes the last byte the most significant; a count of zero or less gives 0.
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[flag ? count - 1 - i : i];
    return cut_all_ones(value);
}

uint8_t byte_at(std::span<const uint8_t> page, std::size_t offset)
{
    return offset < page.size() ? page[offset] : 0;
}

std::array<uint8_t, 8> bytes_at(std::span<const uint8_t> page, std::size_t offset)
{
    std::array<uint8_t, 8> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = byte_at(page, offset + i);
    return out;
}

uint16_t be16_at(std::span<const uint8_t> page, std::size_t offset)
{
    return cvt_to_short(bytes_at(page, offset).data(), cvt_big);
}

uint32_t be32_at(std::span<const uint8_t> page, std::size_t offset)
{
    return cvt_to_long(bytes_at(page, offset).data(), cvt_big);
}

}  // namespace tamsk
