/*
 * Prints the background media scan summary page as labelled lines, driven by bms_fields, where
 * each row gives the offset, width and display form of one field. page15_formatted_dump prints the
 * first form; page15_formatted_dump1 prints the second, which has a wider label column and two
 * extra counters. Nothing is printed unless print_mask has print_formatted.
 */
#include "bms_pages.h"

#include <cstring>

#include "byte_order.h"
#include "dump_records.h"
#include "header_lines.h"
#include "page_text.h"

namespace tamsk {

namespace {

enum class shown { time, number, days };

struct bms_field {
    const char* label;
    std::size_t offset;
    int bytes;
    shown as;
    // Rows print in table order, so the two unique counters at offsets 26 and 28 come before the
    // range fields at 18 and 22.
    bool second_form_only;
};

const bms_field bms_fields[] = {
    {"Collect time:", 0, 6, shown::time, false},
    {"Number of Scans:", 6, 2, shown::number, false},
    {"Total BMS Entries:", 8, 2, shown::number, false},
    {"Total IRAW Entries:", 10, 1, shown::number, false},
    {"Worst Head:", 11, 1, shown::number, false},
    {"Worst Head Entries:", 12, 2, shown::number, false},
    {"Total BMS 03/xx Entries:", 14, 2, shown::number, false},
    {"Total BMS 01/xx Entries:", 16, 2, shown::number, false},
    {"Total unique BMS 03/xx Entries:", 26, 2, shown::number, true},
    {"Total unique BMS 01/xx Entries:", 28, 2, shown::number, true},
    {"BMS Entry Range:", 18, 4, shown::days, false},
    {"Drive Power-On:", 22, 4, shown::days, false},
};

constexpr unsigned long minutes_per_day = 1440;
// Width of the label column of each form.
constexpr int first_form_width = 25;
constexpr int second_form_width = 32;

uint32_t little_endian(std::span<const uint8_t> page, const bms_field& field)
{
    // bytes_at reads zeros past the page end, so a short page shows zero values. Two-byte fields
    // read low byte first: 0x10 0x27 gives 0x2710, which is 10000. Any width other than 1 or 2
    // reads four bytes.
    auto bytes = bytes_at(page, field.offset);
    switch (field.bytes) {
    case 1: return bytes[0];
    case 2: return cvt_to_short(bytes.data(), cvt_little);
    default: return cvt_to_long(bytes.data(), cvt_little);
    }
}

void bms_dump(std::span<const uint8_t> page, unsigned print_mask, bool second_form, std::FILE* report)
{
    if (!(print_mask & print_formatted))
        return;
    std::fprintf(report, "%s \n", format_bms_data_page_header().c_str());
    int width = second_form ? second_form_width : first_form_width;
    for (const bms_field& field : bms_fields) {
        if (field.second_form_only && !second_form)
            continue;
        if (field.as == shown::time) {
            timestamp_s time;
            std::memcpy(&time, bytes_at(page, field.offset).data(), sizeof time);
            std::fprintf(report, "        %-*s%s \n", width, field.label, format_timestamp(time).c_str());
        } else if (field.as == shown::number) {
            unsigned value = little_endian(page, field);
            // Number fields are at most two bytes wide, so the signed decimal never goes negative.
            std::fprintf(report, "        %-*s0x%08x (%10d) \n", width, field.label, value, int(value));
        } else {
            // The field counts minutes, and integer division keeps only whole days, so 2879
            // minutes show as 1 day.
            unsigned long days = little_endian(page, field) / minutes_per_day;
            std::fprintf(report, "        %-*s0x%08lx (%10lu) days\n", width, field.label, days, days);
        }
    }
}

}  // namespace

void page15_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    bms_dump(page, print_mask, false, report);
}

void page15_formatted_dump1(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    bms_dump(page, print_mask, true, report);
}

}  // namespace tamsk
