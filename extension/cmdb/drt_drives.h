// The per-drive pieces of the array configuration dump's drive sections (FRU table, signature cache,
// device handler) and their view of the selection state. The selection tables hold the drives of
// the profile's drive walk only: a drive outside it (a -f value past the walk) is never recorded
// and reads as reset (no RAID group, no unit, not selected).
#pragma once

#include <cstdint>

namespace brendl {

// The drives the walks visit: 0 to this - 1.
std::int32_t drt_fru_walk();
// Drive n's recorded RAID group (-1 when none), whether one of its partition slots holds unit lun,
// and whether the FRU-table section selected it.
std::int32_t drt_fru_recorded_group(std::int32_t n);
bool drt_fru_recorded_lun(std::int32_t n, std::int32_t lun);
bool drt_fru_recorded_selected(std::int32_t n);

// Drive n of the FRU table: read (the table pointer afresh), recorded, filtered, marked and, with
// print, printed. A negative n does nothing.
void drt_print_fru(std::int32_t n, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll,
                   std::int32_t print);
// Drive n's signature-cache entry, read and printed when its recorded group and the filters let it.
void drt_print_fru_sig(std::int32_t n, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll);
// Element index of the device handler's array at table, read and printed when the filters let it.
void drt_print_dd_dev_info(std::uint32_t table, std::int32_t index, std::int32_t rgFilter, std::int32_t luFilter,
                           std::int32_t showAll);

}  // namespace brendl
