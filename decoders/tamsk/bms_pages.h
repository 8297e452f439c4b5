// Background media scan summaries (little-endian, unlike the rest of the dump).
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

namespace tamsk {

void page15_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);
void page15_formatted_dump1(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);

}  // namespace tamsk
