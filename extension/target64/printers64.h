// Flag and indentation printers of the 64-bit-target flavour.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Maps one flag bit, passed as a 64-bit value, to a constant text; never null.
using FlagNameFn = const char* (*)(std::uint64_t value);

// For each set bit of the low 32 bits, highest first: indent blanks (one Output call each), then
// "%s\n" with the name of that bit alone. The upper 32 bits are not examined.
void printFlagBits64(std::uint32_t indent, FlagNameFn nameFn, std::uint64_t flags);

// The nested record printers indent by two blanks a level, for levels 0 to 19.
constexpr std::uint32_t kIndentLevels = 20;
// Prints the indentation of level; nothing from level 20 on.
void printIndent(std::uint32_t level);
// The indentation text of level (2 × level blanks); null from level 20 on.
const char* indentString(std::uint32_t level);

}  // namespace brendl::t64
