/*
 * Writes bytes as hex, sixteen to a line, with each line followed by the same bytes as characters
 * and unprintable ones as dots. Every line starts with the prefix.
 */
#include "raw_dump.h"

namespace tamsk {

namespace {

constexpr std::size_t bytes_per_line = 16;

void write_characters(std::span<const uint8_t> line, std::FILE* report)
{
    for (uint8_t b : line) {
        if (b >= 0x20 && b <= 0x7E)
            std::fprintf(report, "%c ", b);
        else
            std::fputs(". ", report);
    }
}

}  // namespace

void raw_dump(std::span<const uint8_t> bytes, const char* prefix, std::FILE* report)
{
    std::fputs(prefix, report);
    std::size_t in_line = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(report, "%02x ", bytes[i]);
        if (++in_line == bytes_per_line) {
            std::fputs("  ", report);
            // i + 1 - in_line is the first byte of the line just completed; e.g. i = 15 gives 0.
            write_characters(bytes.subspan(i + 1 - in_line, in_line), report);
            std::fprintf(report, "\n%s", prefix);
            in_line = 0;
        }
    }
    if (in_line) {
        std::fputs("  ", report);
        // A short last line is padded with three spaces per missing byte, so its characters line
        // up with full lines.
        for (std::size_t i = in_line; i < bytes_per_line; ++i)
            std::fputs("   ", report);
        write_characters(bytes.subspan(bytes.size() - in_line), report);
        std::fputs("\n", report);
    }
    std::fputs("\n", report);
}

}  // namespace tamsk
