// The number of the command running: what a command keeps for its own rest (the field places it
// looked up) belongs to the command of this number.
#pragma once

#include <cstdint>

namespace brendl {

// Counts the commands run so far; runCommand takes the next number.
std::uint64_t commandNumber();

}  // namespace brendl
