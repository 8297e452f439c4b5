// A NUL-terminated text read out of target memory, never more than a bound: one request up to its
// room or the end of its page (each further page one more), byte by byte only where a request fails.
#pragma once

#include <cstdint>
#include <string>

namespace brendl {

// Reads up to and including the NUL, or room bytes at most (the text is then cut there). A
// break test comes before each byte taken. False after a break (silently, flag set) or when a
// byte up to the NUL cannot be read ("Read %s @ ... failed.\n" with name and the text's start
// address); bytes past the NUL that cannot be read are no failure. The address is used
// whole: a 32-bit host refuses one it cannot carry rather than reading a cut one.
bool readTargetText(std::uint64_t address, const char* name, std::uint32_t room, std::string& text);

// The same for the views that name a text's address in 32 bits: a failed byte read prints
// "Read %s @ 0x%08x failed.\n" with the low 32 bits of the start address, whatever the host's width.
bool readTargetText32(std::uint64_t address, const char* name, std::uint32_t room, std::string& text);

}  // namespace brendl
