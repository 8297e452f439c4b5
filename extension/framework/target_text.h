// A NUL-terminated text read out of target memory one byte at a time, never more than a bound.
#pragma once

#include <cstdint>
#include <string>

namespace brendl {

// Reads up to and including the NUL, or room bytes at most (the text is then cut there). A
// break test comes before each byte. False after a break (silently, flag set) or a failed byte
// read ("Read %s @ ... failed.\n" with name and the text's start address). The address is used
// whole: a 32-bit host refuses one it cannot carry rather than reading a cut one.
bool readTargetText(std::uint64_t address, const char* name, std::uint32_t room, std::string& text);

}  // namespace brendl
