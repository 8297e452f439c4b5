// The selection state that one run of the array configuration dump shares between its sections, and
// the sections themselves. The tables are sized for the largest flavour; each walk stops at its
// profile's bound, and an index at or past that bound is never used to index a table.
#pragma once

#include <cstdint>

namespace brendl {

inline constexpr int kDrtMaxUnits = 2052;
inline constexpr int kDrtMaxDrives = 480;
inline constexpr int kDrtLunSlots = 144;

struct DrtSelection {
    std::int32_t luRaidGroup[kDrtMaxUnits];             // drt_lu_raid_group, -1 when unknown
    std::int32_t fruLunSlots[kDrtMaxDrives][kDrtLunSlots];  // drt_fru_lun_slots, -1 when empty
    std::int32_t fruSelected[kDrtMaxDrives];            // drt_fru_selected, 0 or 1
    std::int32_t fruRaidGroup[kDrtMaxDrives];           // drt_fru_raid_group, -1 when unknown
};

// Static for as long as the library is loaded; reset at the start of every run.
extern DrtSelection drt_selection;
void drt_reset_selection();

// The sections, in the order the command runs them.
void drt_print_sysconfig();
void drt_print_cache_tables();
void drt_dump_glut(std::int32_t luFilter, std::int32_t rgFilter, std::int32_t fruFilter, std::int32_t showAll,
                   std::int32_t print);
void drt_dump_raid_groups(std::int32_t luFilter, std::int32_t rgFilter, std::int32_t fruFilter, std::int32_t showAll);
void drt_dump_fru_table(std::int32_t fruFilter, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll,
                        std::int32_t print);
void drt_dump_fru_sig_table(std::int32_t fruFilter, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll);
void drt_dump_dd_dev_info(std::int32_t fruFilter, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll);

}  // namespace brendl
