// Byte-order helpers for dump fields, and bounded readers over a page buffer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamsk {

// Flag values of cvt_to_short and cvt_to_long.
constexpr int cvt_little = 0;
constexpr int cvt_big = 1;
// cvt_value_to_ll reads its flag the other way round.
constexpr int ll_big = 0;
constexpr int ll_little = 1;

uint16_t cvt_to_short(const uint8_t* bytes, int flag);
uint32_t cvt_to_long(const uint8_t* bytes, int flag);
// count bytes (at most 8); a result whose upper half is all ones keeps only its lower half.
uint64_t cvt_value_to_ll(const uint8_t* bytes, int flag, int count);

// The all-ones cut that values shown as 64-bit numbers get.
uint64_t cut_all_ones(uint64_t value);

// Bytes past the end of the page read as zero, like the cleared rest of the data buffer.
uint8_t byte_at(std::span<const uint8_t> page, std::size_t offset);
std::array<uint8_t, 8> bytes_at(std::span<const uint8_t> page, std::size_t offset);
uint16_t be16_at(std::span<const uint8_t> page, std::size_t offset);
uint32_t be32_at(std::span<const uint8_t> page, std::size_t offset);

}  // namespace tamsk
