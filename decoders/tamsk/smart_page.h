// Vendor page 0x30: the ATA SMART data structure behind a log page header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "dump_records.h"

namespace tamsk {

constexpr int smart_attribute_count = 30;

// Host writes from attribute 0xF7, NAND writes from 0xF8 (raw values).
void parse_log_page_30(std::span<const uint8_t> page, log_30_s& summary);

std::string format_attribute(std::span<const uint8_t> page, int slot);

void page30_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask,
                           drive_info_s& drive, std::FILE* report);

}  // namespace tamsk
