/*
 * Prints flag-bit names and indentation; each indentation text is a tail of one fixed run of 38
 * blanks, so nothing is built at run time.
 */
#include "target64/printers64.h"

#include "framework/output.h"
#include "framework/printers.h"

#include <string_view>

namespace brendl::t64 {
namespace {

// Level n is the last 2n blanks of this text.
constexpr std::string_view kBlanks = "                                      ";
static_assert(kBlanks.size() == 2 * (kIndentLevels - 1));

}  // namespace

void printFlagBits64(std::uint32_t indent, FlagNameFn nameFn, std::uint64_t flags) {
    // Starting at bit 31 leaves the upper 32 bits unexamined.
    for (std::uint64_t mask = 0x80000000; mask != 0; mask >>= 1)
        if (flags & mask)
            printIndentedText(indent, nameFn(mask));
}

const char* indentString(std::uint32_t level) {
    if (level >= kIndentLevels)
        return nullptr;
    // Level 3 starts 6 blanks before the end, at offset 32 of the 38.
    return kBlanks.data() + kBlanks.size() - 2 * level;
}

void printIndent(std::uint32_t level) {
    if (const char* text = indentString(level))
        out("%s", text);
}

}  // namespace brendl::t64
