// What the library reads from the target once, when it is loaded: the profile's loadInit body
// (framework/load_init.cpp for the 32-bit-target flavours, target64/load_init64.cpp for the
// 64-bit-target one) fills these and its layer's own caches.
#pragma once

#include <cstdint>

namespace brendl {

extern std::uint64_t cachedTickCount;     // nt!KeTickCount
extern std::uint64_t cachedMaxIncrement;  // nt!KeMaximumIncrement; low 32 bits meaningful

// The steps of each layer's loadInit; each layer defines its own.
// The tick values, read only while both are still 0; silent when the symbols do not resolve.
void cacheKernelTickValues();
// The array database's table addresses (32-bit: framework/adm_tables32.h; 64-bit:
// target64/load_caches.h).
void cacheAdmTablePointers();

}  // namespace brendl
