// What the 64-bit-target flavour reads from the target when it is loaded, besides the tick values
// of framework/load_init.h (cachedTickCount; cachedMaxIncrement holds nt!KeMaximumIncrement's 32
// bits).
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The target addresses of ADM_DATA's table pointer fields (raid_group_tabl, glut_tabl, fru_tabl),
// not the tables themselves: the readers fetch the table pointer through them each time. All
// three are 0 when the database or one of the fields could not be found.
extern std::uint64_t cachedRaidGroupTableField;
extern std::uint64_t cachedLogicalUnitTableField;
extern std::uint64_t cachedFruTableField;

// The tick count of the shared user-data page of a target with 64-bit pointers.
constexpr std::uint64_t kSharedTickCountAddress = 0xFFFFF78000000320;

}  // namespace brendl::t64
