// 64-bit argument tokens of the 64-bit-target flavour.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Token n (0 and 1: the first) of the argument text as an unsigned 64-bit ArgToken number; a
// backquote inside a hexadecimal reading is skipped, so an address typed as two halves
// ("fffff800`00000000") is read whole. A missing or malformed token gives 0.
std::uint64_t getArgN64(const char* text, unsigned n);

// The same, except that a backquote is a bad character like any other.
std::uint64_t getArgN64Strict(const char* text, unsigned n);

}  // namespace brendl::t64
