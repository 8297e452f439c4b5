// What the memory-broker views of the 64-bit-target flavour offer beyond their commands.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The target pointer at address into *destination: 8 bytes on a target with 64-bit pointers,
// else 4 sign-extended. 1 when the whole width was read; otherwise 0 and *destination unchanged.
int read_target_pointer(std::uint64_t address, std::uint64_t* destination);

// A FILETIME (100-ns units since 1 January 1601, UTC) in local time as
// "%02d:%02d:%02d.%03d %02d/%02d/%4d", without a newline; "NOT SET" for a time that does not
// convert (beyond the signed range, or a year the calendar fields cannot hold).
void print_filetime_local(std::uint64_t time);

}  // namespace brendl::t64
