// Printers of the standard SCSI log pages and of vendor page 0x37.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

namespace tamsk {

void page02_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);
void page03_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);
void page05_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);
void page11_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);
void page2f_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);
void page37_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);

// Any page: every parameter with an empty name.
void log_page_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report);

void print_log_page_37_for_hitachi(std::span<const uint8_t> page, std::span<const uint8_t> parameter,
                                   unsigned length, const char* prefix, std::FILE* report);

}  // namespace tamsk
