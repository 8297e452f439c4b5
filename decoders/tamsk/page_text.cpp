/*
 * Formats the text shared by the page printers. It builds page header lines from the page code,
 * subpage and big-endian length, and a fixed header for the background-scan summary. It also
 * builds parameter lines in a code form and a name form.
 */
#include "page_text.h"

#include <cstdio>

#include "byte_order.h"

namespace tamsk {

namespace {

// The background-scan summary always shows itself as this page.
constexpr unsigned bms_page = 0x15;
constexpr unsigned bms_subpage = 0;
constexpr unsigned long bms_length = 26;

}  // namespace

std::string format_log_page_data_page_header(std::span<const uint8_t> page)
{
    char text[64];
    std::snprintf(text, sizeof text, "    page:%02x subpage: %02x length:%04d", byte_at(page, 0),
                  byte_at(page, 1), be16_at(page, 2));
    return text;
}

std::string format_smart_data_page_header(std::span<const uint8_t> page)
{
    return format_log_page_data_page_header(page) + "d";
}

std::string format_bms_data_page_header()
{
    char text[64];
    // %04lu is followed by a literal d, so the fixed length prints as 0026d.
    std::snprintf(text, sizeof text, "    page:%02x subpage: %02x length:%04lud", bms_page,
                  bms_subpage, bms_length);
    return text;
}

std::string format_log_page_parameter_code_string(unsigned code, uint64_t value, const char* name)
{
    // Only the code form passes the value through cut_all_ones; the name form prints it as given.
    unsigned long long shown = cut_all_ones(value);
    char text[256];
    std::snprintf(text, sizeof text, "Param: 0x%04x, Value: 0x%012llx(%15llu), %s", code, shown,
                  shown, name);
    return text;
}

std::string format_log_page_parameter_name_value_string(const char* name, uint64_t value)
{
    unsigned long long shown = value;
    char text[256];
    std::snprintf(text, sizeof text, "%s: 0x%012llx(%15llu)", name, shown, shown);
    return text;
}

}  // namespace tamsk
