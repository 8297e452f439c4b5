// The filter caches of the 64-bit-target drt.
#include "target64/adm_tables/drt_filters64.h"

#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/runtime_config.h"

#include <algorithm>

namespace brendl::t64 {

// Indexed by LUN: the group the unit walk recorded for it, or -1 after a reset or when nothing was
// recorded.
std::int32_t drt_lu_rg_map[kDrtLuns];
std::int32_t drt_fru_rg_map[kDrtFrus];
// One row per FRU holding the kDrtFruSlots LUNs of its partition table, copied whole by
// drt_record_fru; a slot reads -1 when it holds no unit.
std::int32_t drt_fru_lun_list[kDrtFrus][kDrtFruSlots];
std::int32_t drt_fru_printed[kDrtFrus];

namespace {

// Every read and write of the caches goes through these bounds tests, so a number outside a cache
// never indexes past an array.
bool isLun(std::int32_t lun) { return lun >= 0 && lun < kDrtLuns; }
bool isFru(std::int32_t fru) { return fru >= 0 && fru < kDrtFrus; }

}  // namespace

void drt_reset_caches()
{
    // Every LUN entry is cleared, but FRU rows are cleared only below the run-time count.
    std::fill(std::begin(drt_lu_rg_map), std::end(drt_lu_rg_map), -1);
    // The count comes from the target: never past the caches.
    const std::uint32_t frus = std::min<std::uint32_t>(ccr_platform_fru_count(), kDrtFrus);
    // For example, a reported count of 1200 is clamped to 960, while a count of 500 leaves rows
    // 500 to 959 as they were.
    for (std::uint32_t f = 0; f < frus; ++f) {
        std::fill(std::begin(drt_fru_lun_list[f]), std::end(drt_fru_lun_list[f]), -1);
        drt_fru_printed[f] = 0;
        drt_fru_rg_map[f] = -1;
    }
    // A second target must not be read at the first one's addresses.
    drt_forget_target();
}

void drt_record_lu(std::int32_t lun, std::int32_t groupId)
{
    if (isLun(lun))
        drt_lu_rg_map[lun] = groupId;
}

void drt_record_fru(std::int32_t fru, std::int32_t firstGroup, std::span<const std::int32_t, kDrtFruSlots> luns)
{
    if (!isFru(fru))
        return;
    drt_fru_rg_map[fru] = firstGroup;
    // The whole 272-slot row is replaced, so no LUN from an earlier recording of this FRU
    // survives.
    std::copy(luns.begin(), luns.end(), drt_fru_lun_list[fru]);
}

void drt_mark_fru_printed(std::int32_t fru)
{
    if (isFru(fru))
        drt_fru_printed[fru] = 1;
}

std::int32_t drt_lu_group(std::int32_t lun) { return isLun(lun) ? drt_lu_rg_map[lun] : -1; }
std::int32_t drt_fru_group(std::int32_t fru) { return isFru(fru) ? drt_fru_rg_map[fru] : -1; }
bool drt_fru_was_printed(std::int32_t fru) { return isFru(fru) && drt_fru_printed[fru] != 0; }

bool drt_fru_holds_lun(std::int32_t fru, std::int32_t lun)
{
    // A negative lun is refused first, so a -1 filter can never match the -1 held by empty slots.
    if (!isFru(fru) || lun < 0)
        return false;
    return std::find(std::begin(drt_fru_lun_list[fru]), std::end(drt_fru_lun_list[fru]), lun) !=
           std::end(drt_fru_lun_list[fru]);
}

bool drt_group_selected(std::int32_t group, std::int32_t lunFilter)
{
    // With a filter, group 5 passes for LUN 12 only when the unit walk recorded 5 for LUN 12; an
    // unrecorded LUN reads -1 and so matches no real group.
    return lunFilter < 0 || drt_lu_group(lunFilter) == group;
}

bool drt_fru_sig_selected(std::int32_t fru, std::int32_t lunFilter, std::int32_t rgFilter, std::int32_t showAll)
{
    const std::int32_t group = drt_fru_group(fru);
    // Unlike drt_dd_dev_selected, a FRU with no recorded group is never shown, not even with
    // showAll.
    if (group == -1)
        return false;
    if (rgFilter >= 0 && group != rgFilter)
        return false;
    if (lunFilter >= 0 && !drt_fru_holds_lun(fru, lunFilter))
        return false;
    // Past the filters, the FRU still needs the FRU section's printed mark or showAll.
    return drt_fru_was_printed(fru) || showAll != 0;
}

bool drt_dd_dev_selected(std::int32_t device, std::int32_t lunFilter, std::int32_t rgFilter, std::int32_t showAll)
{
    // No test of a recorded group here: a device without one still shows without a group filter.
    if (rgFilter >= 0 && drt_fru_group(device) != rgFilter)
        return false;
    if (lunFilter >= 0 && !drt_fru_holds_lun(device, lunFilter))
        return false;
    return drt_fru_was_printed(device) || showAll != 0;
}

}  // namespace brendl::t64
