/*
 * Walks the parameters of a SCSI log page with a cursor whose bytes_left, seeded with the caller's
 * count, ends the walk. Each parameter is then read for its code, its length and a 4- or 8-byte
 * big-endian value.
 */
#include "log_page_parser.h"

#include "byte_order.h"

namespace tamsk {

void log_page_initialize_parser(log_page_parser_s& parser, std::span<const uint8_t> data, int count)
{
    parser.data = data;
    parser.offset = 0;
    parser.bytes_left = count;
}

bool log_page_get_next_parameter(log_page_parser_s& parser, std::span<const uint8_t>& parameter)
{
    if (parser.bytes_left <= 0)
        return false;
    // The first step skips the 4-byte page header, and later steps skip the current parameter;
    // e.g. a length byte of 8 steps 12.
    int step = parser.offset == 0
                   ? log_page_header_size
                   : byte_at(parser.data, parser.offset + 3) + log_parameter_header_size;
    parser.bytes_left -= step;
    parser.offset += step;
    // Checked again after the step, so a count used up exactly by the last parameter ends the walk
    // instead of yielding an empty parameter.
    if (parser.bytes_left <= 0)
        return false;
    std::size_t at = std::size_t(parser.offset);
    parameter = at < parser.data.size() ? parser.data.subspan(at) : std::span<const uint8_t>();
    return true;
}

void log_page_get_parameter(std::span<const uint8_t> parameter, unsigned& code, unsigned& length,
                            uint64_t& value, bool warn, std::FILE* report)
{
    code = be16_at(parameter, 0);
    length = byte_at(parameter, 3);
    if (length == 4) {
        value = be32_at(parameter, 4);
    } else if (length == 8) {
        value = cvt_value_to_ll(bytes_at(parameter, 4).data(), ll_big, 8);
    } else {
        value = 0;
        if (warn)
            std::fprintf(report, "WARN: Unsupported Param Value length. Parameter code:%04xh len:%02xh\n",
                         code, length);
    }
}

}  // namespace tamsk
