// Texts shared by the page printers.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace tamsk {

// "SMART" headers add a letter d after the length, as do the background-scan ones.
std::string format_log_page_data_page_header(std::span<const uint8_t> page);
std::string format_smart_data_page_header(std::span<const uint8_t> page);
std::string format_bms_data_page_header();

std::string format_log_page_parameter_code_string(unsigned code, uint64_t value, const char* name);
std::string format_log_page_parameter_name_value_string(const char* name, uint64_t value);

}  // namespace tamsk
