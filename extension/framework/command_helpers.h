// What many commands do the same way: print their usage, answer the switch parser, write to the
// target with a check, and check a typed number before it indexes anything of ours.
#pragma once

#include <cstdint>

namespace brendl {

// The command's own help record in the flavour in force (the first record whose first word is
// the command's name); null when the flavour has none.
const char* helpRecordOf(const char* command);
// The command's usage: its help record with "%s\n"; nothing when the flavour has none.
void printUsage(const char* command);

// The line for a strOpt result that the command's own rules do not take, then for ':' and '?' the
// usage of command (when not null):
//   ':'  "Missing value for switch -%c:\n" with the letter
//   '?'  "Unknown switch: '-%c' (0%02o)\n" with the letter as a character and in octal
//   else "Unexpected return value from strOpt() -- 0x%08X\n" with the result
void reportSwitch(int result, const char* command);
// The '?' line alone. A lone "-" has no letter: its line is "Unknown switch: '-' (000)\n", with no
// NUL byte written into the output.
void printUnknownSwitch(char letter);

// One write through the host's write callback, so the host's write gate applies. A refused, failed
// or short write prints "Write %s @ 0x%08x failed.\n" (64-bit table form: "Write %s @ 0x%p
// failed.\n") with name and address and gives false; a whole write prints nothing.
bool checkedWrite(std::uint64_t address, const void* data, std::uint32_t size, const char* name);

// A typed number that indexes anything of ours, checked before any read: true when it lies in
// [low, high]; otherwise "Enter a value for %s between %d and %d\n" with name and the bounds, and
// false. Pass the number as the command read it (an unsigned reading stays large, never negative).
bool checkNumber(const char* name, std::int64_t value, std::int32_t low, std::int32_t high);

}  // namespace brendl
