// What the library reads from the target once, when it is loaded.
#pragma once

#include <cstdint>

namespace brendl {

extern std::uint64_t cachedTickCount;          // nt!KeTickCount
extern std::uint64_t cachedMaxIncrement;       // nt!KeMaximumIncrement; low 32 bits meaningful
extern std::uint32_t cachedRaidGroupTable;     // target addresses of the ADM_DATA tables
extern std::uint32_t cachedLogicalUnitTable;
extern std::uint32_t cachedFruTable;

// Both caches, in this order; failures are reported and the load goes on.
void extensionLoadInit();
// The tick values, read only while both are still 0; silent when the symbols do not resolve.
void cacheKernelTickValues();
// The three table addresses behind VERIDADOR!adm_data_ptr; stops at the first failure.
void cacheAdmTablePointers();

}  // namespace brendl
