// Cursor over the parameters of a SCSI log page.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

namespace tamsk {

constexpr int log_page_header_size = 4;
constexpr int log_parameter_header_size = 4;

struct log_page_parser_s {
    std::span<const uint8_t> data;  // from the page's first byte
    int offset;                     // 0 before the first parameter
    int bytes_left;                 // page header included at the start
};

void log_page_initialize_parser(log_page_parser_s& parser, std::span<const uint8_t> data, int count);

// The next parameter (its bytes to the end of the page data), or false at the end.
bool log_page_get_next_parameter(log_page_parser_s& parser, std::span<const uint8_t>& parameter);

// Values of length 4 and 8 are read; any other length gives 0 and, with warn, a warning.
void log_page_get_parameter(std::span<const uint8_t> parameter, unsigned& code, unsigned& length,
                            uint64_t& value, bool warn, std::FILE* report);

// Calls visit(code, length, value, parameter bytes) for every parameter of the page.
template <typename Visit>
void log_page_for_each_parameter(std::span<const uint8_t> page, int count, bool warn, std::FILE* report,
                                 Visit visit)
{
    log_page_parser_s parser;
    log_page_initialize_parser(parser, page, count);
    std::span<const uint8_t> parameter;
    while (log_page_get_next_parameter(parser, parameter)) {
        unsigned code, length;
        uint64_t value;
        log_page_get_parameter(parameter, code, length, value, warn, report);
        visit(code, length, value, parameter);
    }
}

}  // namespace tamsk
