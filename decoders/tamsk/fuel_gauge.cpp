/*
 * Decodes vendor log page 0x31. Each call first pulls the host and NAND write counts into the
 * drive's log_31 summary, then prints either every parameter or just those two counts, depending
 * on the print mask. Parsing uses the shared parameter cursor, while the full listing walks the
 * bytes itself so that it can stop at the marker where old-format dumps end the page.
 */
#include "fuel_gauge.h"

#include "byte_order.h"
#include "drive_info.h"
#include "log_page_parser.h"
#include "page_text.h"

namespace tamsk {

namespace {

constexpr unsigned host_writes_code = 0x8FF8;
constexpr unsigned nand_writes_code = 0x8FF9;
// Old-format dumps cut the page short at this parameter.
constexpr unsigned truncated_code = 0x8FFE;

// A count still at count_not_found was never seen on the page, so it prints nothing rather than
// all ones.
void write_found(const char* name, uint64_t value, std::FILE* report)
{
    if (value != count_not_found)
        std::fprintf(report, "      %s\n", format_log_page_parameter_name_value_string(name, value).c_str());
}

void list_parameters(std::span<const uint8_t> page, int count, bool old_format, std::FILE* report)
{
    // count includes the 4-byte page header, so the walk starts after it; e.g. count 20 leaves 16
    // bytes, two parameters of length 4 use 8 each, and the loop ends at 0.
    int bytes_left = count - log_page_header_size;
    std::size_t position = log_page_header_size;
    while (bytes_left > 0) {
        unsigned code = be16_at(page, position);
        unsigned control = byte_at(page, position + 2);
        unsigned length = byte_at(page, position + 3);
        // In old-format dumps nothing after 0x8FFE is a parameter, so the listing ends here.
        if (old_format && code == truncated_code) {
            std::fprintf(report, "      Parameter code:%04xh %02xh %02x Data Truncated.\n", code,
                         control, length);
            return;
        }
        // Four-byte values print as unsigned long; any other length is read as 8 big-endian bytes
        // and shown both unsigned in hex and signed.
        if (length == 4) {
            unsigned long value = be32_at(page, position + 4);
            std::fprintf(report, "      Parameter code:%04xh %02xh %02x Value: 0x%012lxh (%15lu)\n",
                         code, control, length, value, value);
        } else {
            uint64_t value = cvt_value_to_ll(bytes_at(page, position + 4).data(), ll_big, 8);
            std::fprintf(report, "      Parameter code:%04xh %02xh %02x Value: 0x%012llxh (%15lld)\n",
                         code, control, length, static_cast<unsigned long long>(value),
                         static_cast<long long>(value));
        }
        bytes_left -= int(length) + log_parameter_header_size;
        position += length + log_parameter_header_size;
    }
}

}  // namespace

void parse_log_page_31(std::span<const uint8_t> page, int count, log_31_s& summary, std::FILE* report)
{
    // Reset first, so that a count missing from this page stays not found.
    initialize_log_31(summary);
    log_page_for_each_parameter(page, count, true, report,
                                [&](unsigned code, unsigned, uint64_t value, std::span<const uint8_t>) {
                                    if (code == host_writes_code)
                                        summary.host_writes = value;
                                    else if (code == nand_writes_code)
                                        summary.nand_writes = value;
                                });
}

void page31_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask,
                           drive_info_s& drive, bool old_format, std::FILE* report)
{
    parse_log_page_31(page, count, drive.log_31, report);
    // When both bits are set, the full listing is printed instead of the two write-amplification
    // lines.
    if (print_mask & print_formatted) {
        std::fprintf(report, "%s\n", format_smart_data_page_header(page).c_str());
        list_parameters(page, count, old_format, report);
    } else if (print_mask & print_write_amplification) {
        write_found("HOST_WRITES_32MB", drive.log_31.host_writes, report);
        write_found("NAND_WRITES_32MB", drive.log_31.nand_writes, report);
    }
}

}  // namespace tamsk
