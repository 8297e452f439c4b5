// The unit-table section of !drt (walker in cmdb/drt_sections.h): one unit read, its RAID group
// recorded for the RAID-group section, and its 46 "glut" lines when it passes the filters.
#pragma once

#include <cstdint>

namespace brendl {

// Unit n of the table at ADM_DATA's glut_tabl (the ADM_DATA address as the walker last read it);
// a negative n reads nothing. Filters below 0 are off; print 0 only records the unit's group.
void drt_print_lu(std::int32_t n, std::int32_t rgFilter, std::int32_t fruFilter, std::int32_t showAll,
                  std::int32_t print);

// The RAID group recorded for unit n in this run: -1 when none was, and for every unit beyond the
// selection table (such a unit is read and printed, never recorded).
std::int32_t drt_recorded_raid_group(std::int32_t n);

}  // namespace brendl
