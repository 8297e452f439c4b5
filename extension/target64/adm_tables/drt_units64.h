// The unit-table section of the 64-bit-target drt ("glut" lines).
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Unit lun alone (filters off, an empty unit shown) when lun >= 0, else units 0-4099 with the
// filters; every unit read is recorded in drt_lu_rg_map, and printed only with print set.
void drt_dump_glut(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll, std::int32_t print);
// One unit; false when the section must end (the target's unit size is 0).
bool drt_print_lu(std::int32_t n, std::int32_t rg, std::int32_t fru, std::int32_t showAll, std::int32_t print);

}  // namespace brendl::t64
