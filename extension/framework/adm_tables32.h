// The load-time caches of the 32-bit-target flavours: the target addresses of the ADM_DATA tables
// behind VERIDADOR!adm_data_ptr, read at the profile's offsets. Only 32-bit-target family code
// includes this; the 64-bit-target flavour keeps its own (target64/load_caches.h).
#pragma once

#include <cstdint>

namespace brendl {

extern std::uint32_t cachedRaidGroupTable;
extern std::uint32_t cachedLogicalUnitTable;
extern std::uint32_t cachedFruTable;

}  // namespace brendl
