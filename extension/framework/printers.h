// Flag and state printers over a family's name function.
#pragma once

#include <cstdint>

namespace brendl {

// Maps one flag bit, or one whole state value, to a constant text; never null.
using FlagNameFn = const char* (*)(std::uint32_t value);

// For each set bit, highest first: indent blanks, then "%s\n" with the name of that bit alone.
void printFlagBits(std::uint32_t indent, FlagNameFn nameFn, std::uint32_t flags);

// indent blanks, then "%s\n" with the name of the whole value.
void printIndentedName(std::uint32_t indent, FlagNameFn nameFn, std::uint32_t value);

// indent blanks (one Output call each), then "%s\n" with text.
void printIndentedText(std::uint32_t indent, const char* text);

}  // namespace brendl
