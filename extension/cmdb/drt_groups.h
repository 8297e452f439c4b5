// The RAID-group section of !drt (walker in cmdb/drt_sections.h): one group read and, when it
// passes the filters, its 19 "raid_group" lines.
#pragma once

#include <cstdint>

namespace brendl {

// Group n of the table at ADM_DATA's raid_group_tabl (the ADM_DATA address as the walker last read
// it). Filters below 0 are off.
void drt_print_raid_group(std::int32_t luFilter, std::int32_t n, std::int32_t fruFilter, std::int32_t showAll);

}  // namespace brendl
