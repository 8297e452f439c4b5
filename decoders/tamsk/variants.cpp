/*
 * Reads the body of a data record and hands it to the printer for its variant id.
 * get_and_dump_varient clamps the header's length and reads the body into the zeroed data buffer.
 * It then raw-dumps the body or looks the id up in variant_table, and finally skips any bytes
 * beyond the clamp, so the next header read starts after this record.
 */
#include "variants.h"

#include <span>

#include "bms_pages.h"
#include "byte_order.h"
#include "fuel_gauge.h"
#include "log_pages.h"
#include "raw_dump.h"
#include "scanner.h"
#include "smart_page.h"

namespace tamsk {

namespace {

// Bundles every printer's arguments so all variant_table rows share one signature; plain drops
// drive and old_format for printers that take neither.
struct print_context {
    std::span<const uint8_t> page;
    int count;
    unsigned print_mask;
    drive_info_s& drive;
    bool old_format;
    std::FILE* report;
};

using page_printer = void (*)(const print_context&);

template <void (*Printer)(std::span<const uint8_t>, int, unsigned, std::FILE*)>
void plain(const print_context& c)
{
    Printer(c.page, c.count, c.print_mask, c.report);
}

void smart(const print_context& c)
{
    page30_formatted_dump(c.page, c.count, c.print_mask, c.drive, c.report);
}

void fuel_gauge(const print_context& c)
{
    page31_formatted_dump(c.page, c.count, c.print_mask, c.drive, c.old_format, c.report);
}

struct variant_row {
    int id;
    const char* name;
    page_printer print;
};

constexpr int fuel_gauge_id = 2;

const variant_row variant_table[] = {
    {1, "SMART_DATA", smart},
    {fuel_gauge_id, "FUEL_GAUGE", fuel_gauge},
    {3, "BMS_DATA", plain<page15_formatted_dump>},
    {4, "BMS_DATA1", plain<page15_formatted_dump1>},
    {5, "WRITE_ERROR_COUNTERS", plain<page02_formatted_dump>},
    {6, "READ_ERROR_COUNTERS", plain<page03_formatted_dump>},
    {7, "VERIFY_ERROR_COUNTERS", plain<page05_formatted_dump>},
    {8, "SSD_MEDIA", plain<page11_formatted_dump>},
    {9, "INFO_EXCEPTIONS", plain<page2f_formatted_dump>},
    {10, "VENDOR_SPECIFIC_SMART", plain<page37_formatted_dump>},
};

// Linear scan where the first row with the id wins; an id missing from the table gives nullptr.
const variant_row* find_variant(int id)
{
    for (const variant_row& row : variant_table)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Old-format sessions counted 12 bytes too many in a long fuel-gauge record.
constexpr int old_fuel_gauge_limit = 200;
constexpr int old_fuel_gauge_excess = 12;

}  // namespace

const char* cvt_varient_id(int id)
{
    const variant_row* row = find_variant(id);
    return row ? row->name : "UNKNOWN";
}

int get_and_dump_varient(drive_info_s& drive, std::FILE* input, const data_head_s& head,
                         data_buffer& buffer, unsigned print_mask, bool old_format, std::FILE* report)
{
    // The big-endian length covers the data header as well as the body: a length of 1,200 is cut
    // to 1,111, with 89 bytes left to skip.
    int length = cvt_to_short(head.head.length, cvt_big);
    int beyond_max = 0;
    if (length > max_variant_length) {
        std::fprintf(report, "WARN: data variant greater than max.  Adjusting. %d > %d\n", length,
                     max_variant_length);
        beyond_max = length - max_variant_length;
        length = max_variant_length;
    }
    // A length too short to hold its own header is damaged, and nothing more is read.
    if (length < int(sizeof(data_head_s)))
        return 1;

    int count = length - int(sizeof(data_head_s));
    // Example: an old-format fuel-gauge body of 220 bytes is read as 208.
    if (head.variant_id == fuel_gauge_id && old_format && count > old_fuel_gauge_limit)
        count -= old_fuel_gauge_excess;

    // Zeroing first means printers see zeros, not bytes of an earlier record, past a short read.
    buffer.fill(0);
    int got = int(get_data(input, buffer, std::size_t(count)));
    bool damaged = got < count;
    if (damaged)
        std::fprintf(report, "ERROR: unexpected size mismatch. Exp: %d, Rcv: %d\n", count, got);

    // Raw output takes precedence over any variant printer.
    if (print_mask & print_raw) {
        raw_dump(std::span(buffer).first(std::size_t(count)), "      ", report);
    } else if (const variant_row* row = find_variant(head.variant_id)) {
        row->print({buffer, count, print_mask, drive, old_format, report});
    } else {
        std::fputs("WARN: Unknown format for data block.\n", report);
    }

    // The rest of an over-long record is not shown, but the next record starts after it.
    if (!damaged && beyond_max > 0) {
        // Done only when the body came in whole; after a short read the input has already ended.
        int skipped = int(skip_data(input, std::size_t(beyond_max)));
        if (skipped < beyond_max) {
            std::fprintf(report, "ERROR: unexpected size mismatch. Exp: %d, Rcv: %d\n",
                         count + beyond_max, count + skipped);
            damaged = true;
        }
    }
    return damaged ? 1 : 0;
}

}  // namespace tamsk
