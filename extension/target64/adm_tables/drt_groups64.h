// The RAID-group section of the 64-bit-target drt ("raid_group" lines).
#pragma once

#include <cstdint>

namespace brendl::t64 {

inline constexpr std::uint32_t kRaidGroupImageSize = 1832;

// Group rg alone (filters off, an empty group shown) when rg >= 0, else groups 0-966 selected by
// the unit's recorded group (lun), a disk (fru) and showAll.
void drt_dump_raid_groups(std::int32_t rg, std::int32_t lun, std::int32_t fru, std::int32_t showAll);
// One group; false when the section must end (the target's group size is 0).
bool drt_print_raid_group(std::int32_t lun, std::int32_t n, std::int32_t fru, std::int32_t showAll);

}  // namespace brendl::t64
