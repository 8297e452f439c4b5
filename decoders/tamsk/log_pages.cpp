/*
 * Prints SCSI log pages as a header line plus one line per parameter, naming each code from a
 * small table for the page. The three error counter pages share one table that differs only in
 * parameter 2, and pages 0x11 and 0x2F have their own tables. These pages print only under the
 * formatted bit. Page 0x37 prints under either the formatted or the write-amplification bit, and
 * its parameter 0 is expanded into vendor fields read at fixed offsets from the page start.
 */
#include "log_pages.h"

#include <array>

#include "byte_order.h"
#include "dump_records.h"
#include "log_page_parser.h"
#include "page_text.h"

namespace tamsk {

namespace {

struct parameter_name {
    unsigned code;
    const char* name;
};

// The three error counter pages differ only in the name of parameter 2.
std::array<parameter_name, 7> error_counter_names(const char* repeats)
{
    // Built on each call around the one differing name; e.g. page 3 passes "Total re-reads" for
    // code 0x0002.
    return {{{0x0000, "Errors corrected w/out substantial delay"},
             {0x0001, "Errors corrected w/ possible delay"},
             {0x0002, repeats},
             {0x0003, "Total errors corrected"},
             {0x0004, "Total times correction algorithm processed"},
             {0x0005, "Total bytes processed"},
             {0x0006, "Total uncorrected errors"}}};
}

const parameter_name ssd_media_names[] = {
    {0x0001, "Percentage Used Endurance Indicator"},
};

const parameter_name info_exceptions_names[] = {
    {0x0000, "Informational Exceptions General"},
    {0x00C2, "Samsung - Drive Temp"},
    {0x00E9, "Samsung - Host Sector Writes"},
    {0x00EA, "Samsung - Host Sector Reads"},
    {0x00EB, "Samsung - NAND Writes"},
};

const char* name_of(std::span<const parameter_name> names, unsigned code)
{
    for (const parameter_name& row : names)
        if (row.code == code)
            return row.name;
    // A code missing from the table gets an empty name, so unknown parameters still print with
    // their value.
    return "";
}

void write_parameter_line(unsigned code, uint64_t value, const char* name, std::FILE* report)
{
    std::fprintf(report, "      %s\n", format_log_page_parameter_code_string(code, value, name).c_str());
}

void named_page_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report,
                     std::span<const parameter_name> names)
{
    if (!(print_mask & print_formatted))
        return;
    std::fprintf(report, "%s\n", format_log_page_data_page_header(page).c_str());
    // With warn set, a parameter whose length is neither 4 nor 8 prints a warning line and is then
    // listed with value 0.
    log_page_for_each_parameter(page, count, true, report,
                                [&](unsigned code, unsigned, uint64_t value, std::span<const uint8_t>) {
                                    write_parameter_line(code, value, name_of(names, code), report);
                                });
}

struct vendor_field {
    const char* name;
    std::size_t offset;  // from the start of the page
    int bytes;
};

const vendor_field hitachi_fields[] = {
    {"POWER_ON_HOURS", 8, 4},
    {"TOTAL_BYTES_READ", 12, 8},
    {"TOTAL_BYTES_WRITTEN", 20, 8},
    {"MAX_DRIVE_TEMP", 28, 1},
    {"TOTAL_READ_COMMANDS", 33, 8},
    {"TOTAL_WRITE_COMMANDS", 41, 8},
    {"TOTAL_HOST_WRITE_COUNT", 52, 8},
    {"TOTAL_NAND_WRITE_COUNT", 60, 8},
};

constexpr unsigned hitachi_min_page_length = 64;
// Nine spaces indent the vendor fields beneath the six-space parameter line they expand.
const char* const hitachi_prefix = "         ";

}  // namespace

void page02_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    named_page_dump(page, count, print_mask, report, error_counter_names("Total re-writes"));
}

void page03_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    named_page_dump(page, count, print_mask, report, error_counter_names("Total re-reads"));
}

void page05_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    named_page_dump(page, count, print_mask, report, error_counter_names("Total re-verifies"));
}

void page11_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    named_page_dump(page, count, print_mask, report, ssd_media_names);
}

void page2f_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    named_page_dump(page, count, print_mask, report, info_exceptions_names);
}

void log_page_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    // With an empty table, name_of gives an empty name for every code.
    named_page_dump(page, count, print_mask, report, {});
}

void page37_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask, std::FILE* report)
{
    // Unlike the named pages, this page also prints when only the write-amplification bit is set.
    if (!(print_mask & (print_formatted | print_write_amplification)))
        return;
    std::fprintf(report, "%s\n", format_log_page_data_page_header(page).c_str());
    // With warn false, parameters of other lengths pass without a warning; only code 0 is printed
    // and expanded.
    log_page_for_each_parameter(
        page, count, false, report,
        [&](unsigned code, unsigned length, uint64_t value, std::span<const uint8_t> parameter) {
            if (code != 0)
                return;
            write_parameter_line(code, value, "Hitachi SCP - vendor specific", report);
            // The vendor fields sit at offsets from the page start, not from the parameter, so the
            // whole page is passed along.
            print_log_page_37_for_hitachi(page, parameter, length, hitachi_prefix, report);
        });
}

void print_log_page_37_for_hitachi(std::span<const uint8_t> page, std::span<const uint8_t> parameter,
                                   unsigned length, const char* prefix, std::FILE* report)
{
    unsigned page_length = be16_at(page, 2);
    // A page whose length word in bytes 2-3 is below 64 is refused with a warning before any field
    // is read.
    if (page_length < hitachi_min_page_length) {
        std::fprintf(report, "%sWARN: Not a valid param for Hitachi SSD. page len:0x%x\n", prefix,
                     page_length);
        return;
    }
    for (const vendor_field& field : hitachi_fields) {
        // One-byte fields are read directly and the rest as big-endian numbers of their width;
        // e.g. POWER_ON_HOURS is the 4 bytes at offsets 8-11.
        uint64_t value = field.bytes == 1
                             ? byte_at(page, field.offset)
                             : cvt_value_to_ll(bytes_at(page, field.offset).data(), ll_big, field.bytes);
        std::fprintf(report, "%s%-30s: 0x%012llx (%15lld)\n", prefix, field.name,
                     static_cast<unsigned long long>(value), static_cast<long long>(value));
    }
}

}  // namespace tamsk
