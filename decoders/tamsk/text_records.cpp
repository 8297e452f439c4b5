/*
 * Prints the two records that carry text: the stored "TIME" text split into three fields, and
 * "BROP" output read from the input in 2,048-byte chunks between an opening and a closing tag.
 */
#include "text_records.h"

#include <algorithm>
#include <array>
#include <string>

#include "byte_order.h"
#include "raw_dump.h"
#include "scanner.h"

namespace tamsk {

namespace {

constexpr std::size_t brisca_chunk = 2048;

// Bytes from start up to the first stop byte (or the end); start moves past the stop byte.
std::string take_until(std::span<const uint8_t> text, std::size_t& start, uint8_t stop)
{
    std::size_t from = std::min(start, text.size());
    auto end = std::find(text.begin() + from, text.end(), stop);
    // Without a stop byte, start ends at size + 1, and the clamp above makes every later call
    // return an empty string.
    start = std::size_t(end - text.begin()) + 1;
    return std::string(text.begin() + from, end);
}

}  // namespace

void dump_old_fuel_gauge(std::span<const uint8_t> text, std::FILE* report)
{
    std::size_t at = 0;
    // The first field runs to a NUL and includes the "TIME" magic; the next two are
    // newline-terminated lines.
    std::string first = take_until(text, at, 0);
    std::string second = take_until(text, at, '\n');
    std::string third = take_until(text, at, '\n');
    std::fprintf(report, "OLD_FUEL_GAUGE entry %s %s %s\n", first.c_str(), second.c_str(), third.c_str());
}

int dump_brisca_over_provisioning(std::FILE* input, const brisca_over_provisioning_head_s& head,
                                  unsigned print_mask, std::FILE* report)
{
    std::size_t remaining = cvt_to_short(head.head.length, cvt_big);
    int status = 0;
    std::fprintf(report, "      %s\n", "<BROP_OUTPUT>");
    while (remaining > 0) {
        // One byte more than a chunk and zeroed on each pass, so fputs finds a terminator even
        // after a full 2,048 bytes.
        std::array<uint8_t, brisca_chunk + 1> chunk{};
        std::size_t want = std::min(remaining, brisca_chunk);
        std::size_t got = get_data(input, std::span(chunk).first(brisca_chunk), want);
        remaining -= got;
        if (got == 0)
            ;
        else if (print_mask & print_raw)
            raw_dump(std::span(chunk).first(got), "      ", report);
        else if (print_mask & print_formatted)
            std::fputs(reinterpret_cast<const char*>(chunk.data()), report);
        // A short read means the input ended: the status becomes 1 and the closing tag is still
        // written.
        if (got < want) {
            status = 1;
            break;
        }
    }
    std::fprintf(report, "\n      %s\n", "</BROP_OUTPUT>");
    return status;
}

}  // namespace tamsk
