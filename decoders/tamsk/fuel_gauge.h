// Vendor page 0x31: the fuel gauge.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

#include "dump_records.h"

namespace tamsk {

// Host writes from parameter 0x8FF8, NAND writes from 0x8FF9.
void parse_log_page_31(std::span<const uint8_t> page, int count, log_31_s& summary, std::FILE* report);

void page31_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask,
                           drive_info_s& drive, bool old_format, std::FILE* report);

}  // namespace tamsk
