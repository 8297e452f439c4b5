/*
 * Prints target memory for the display commands. Each routine reads its bytes in one
 * ReadProcessMemory call through the extension table and prints them in lines. It then advances
 * range->first past what it printed, so the next display continues there. Value formats share
 * displayValues with a Layout of value size and values per line; JtStdDisplay picks the routine by
 * format index.
 */
#include "display_commands.h"

#include "callbacks.h"
#include "host_build.h"
#include "output.h"
#include "std_commands.h"
#include "util/strings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace trelvo {
namespace {

constexpr std::uint32_t kMaxDisplayBytes = 128;
constexpr std::uint32_t kAsciiBytes = 256;
constexpr std::uint32_t kAsciiLine = 32;

struct Layout {
    std::uint32_t unit;     // bytes of one value
    std::uint32_t perLine;  // values of a full line
};

// The opening quote stands one blank behind a full line's values, on every line.
std::string valueLine(std::uint64_t address, const std::uint8_t* bytes, std::uint32_t k, const Layout& layout)
{
    char piece[40];
    std::snprintf(piece, sizeof piece, "0x%0*" PRIX64 " ", hostBuild().addressDigits, address);
    std::string line = piece;
    const int digits = static_cast<int>(layout.unit * 2);
    for (std::uint32_t i = 0; i < k; ++i) {
        std::uint64_t value = 0;
        for (std::uint32_t b = layout.unit; b-- > 0;) value = value << 8 | bytes[i * layout.unit + b];
        std::snprintf(piece, sizeof piece, "%0*" PRIX64 " ", digits, value);
        line += piece;
    }
    std::uint32_t column = layout.perLine * (layout.unit * 2 + 1) + 1;
    line.append(column - k * (layout.unit * 2 + 1), ' ');
    std::string text(reinterpret_cast<const char*>(bytes), k * layout.unit);
    dotCtrl(text.data(), text.data(), text.size());
    return line + "\"" + text + "\"\n";
}

int displayValues(StdRange* range, const Layout& layout)
{
    // n is a count of values of layout.unit bytes each; 0 prints nothing and still succeeds.
    std::uint32_t n = getStd_rangeLimits(kMaxDisplayBytes, layout.unit, range);
    if (n == 0) return 1;
    std::uint8_t bytes[kMaxDisplayBytes];
    // A failed read returns 0 with range->first unchanged.
    if (!ExtensionApis.ReadProcessMemory(range->first, bytes, n * layout.unit, nullptr)) return 0;
    for (std::uint32_t done = 0; done < n;) {
        std::uint32_t k = std::min(layout.perLine, n - done);
        Jtdprintf("%s", valueLine(range->first, bytes + done * layout.unit, k, layout).c_str());
        range->first += std::uint64_t(k) * layout.unit;
        done += k;
    }
    return 1;
}

struct DisplayRow {
    int index;
    int (*routine)(StdRange* range);
};
const DisplayRow kDisplayRows[] = {{kFormatAscii, JtStdD_ascii},
                                   {kFormatByte, JtStdD_byte},
                                   {kFormatInt, JtStdD_int},
                                   {kFormatShort, JtStdD_short},
                                   {kFormatQuad, JtStdD_quad}};

}  // namespace

// Each layout fills 16 bytes a line: 16 bytes, 8 shorts, 4 ints or 2 quads.
int JtStdD_byte(StdRange* range) { return displayValues(range, {1, 16}); }
int JtStdD_short(StdRange* range) { return displayValues(range, {2, 8}); }
int JtStdD_int(StdRange* range) { return displayValues(range, {4, 4}); }
int JtStdD_quad(StdRange* range) { return displayValues(range, {8, 2}); }

int JtStdD_ascii(StdRange* range)
{
    // A fixed 256 bytes are read whatever the range. The text ends at the first NUL and prints in
    // lines of 32, so 70 characters print as 32, 32 and 6.
    char bytes[kAsciiBytes];
    if (!ExtensionApis.ReadProcessMemory(range->first, bytes, kAsciiBytes, nullptr)) return 0;
    std::uint32_t length = static_cast<std::uint32_t>(strnlen(bytes, kAsciiBytes));
    if (length == 0) length = 1;  // a NUL at the address still shows as one "."
    dotCtrl(bytes, bytes, length);
    for (std::uint32_t done = 0; done < length;) {
        std::uint32_t k = std::min(kAsciiLine, length - done);
        Jtdprintf("0x%0*I64X  \"%.*s\"\n", hostBuild().addressDigits, range->first, static_cast<int>(k),
                  bytes + done);
        range->first += k;
        done += k;
    }
    return 1;
}

int JtStdDisplay(int formatIndex, StdRange* range)
{
    for (const DisplayRow& row : kDisplayRows)
        if (row.index == formatIndex) return row.routine(range);
    // An unknown index gives 0, as a failed read does.
    return 0;
}

}  // namespace trelvo
