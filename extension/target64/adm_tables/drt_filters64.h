// The filter caches of the 64-bit-target drt: what the unit and FRU walks record for the sections
// that run after them in the same command. Static, reset at every drt start. A LUN or FRU beyond
// a cache is accepted by the walks but never recorded: its entry reads as reset (-1, or 0 for the
// selected mark) and no write leaves the arrays.
#pragma once

#include <cstdint>
#include <span>

namespace brendl::t64 {

inline constexpr std::int32_t kDrtLuns = 4100;
inline constexpr std::int32_t kDrtFrus = 960;
inline constexpr std::int32_t kDrtFruSlots = 272;

extern std::int32_t drt_lu_rg_map[kDrtLuns];
extern std::int32_t drt_fru_rg_map[kDrtFrus];
extern std::int32_t drt_fru_lun_list[kDrtFrus][kDrtFruSlots];
extern std::int32_t drt_fru_printed[kDrtFrus];

// drt's reset: every unit, and the FRUs below the run-time FRU count (at most the caches' 960);
// also forgets the ADM_DATA address and what each view learnt of the target's tables.
void drt_reset_caches();

// The recordings of the unit and FRU views (nothing for a number outside the caches).
void drt_record_lu(std::int32_t lun, std::int32_t groupId);
void drt_record_fru(std::int32_t fru, std::int32_t firstGroup, std::span<const std::int32_t, kDrtFruSlots> luns);
void drt_mark_fru_printed(std::int32_t fru);

// The entries as the readers see them: reset values outside the caches.
std::int32_t drt_lu_group(std::int32_t lun);
std::int32_t drt_fru_group(std::int32_t fru);
bool drt_fru_was_printed(std::int32_t fru);
// True when a slot of the FRU's row holds lun (never for a slot holding -1, nor outside the caches).
bool drt_fru_holds_lun(std::int32_t fru, std::int32_t lun);

// The cross-table tests; a filter below 0 is no filter.
bool drt_group_selected(std::int32_t group, std::int32_t lunFilter);
bool drt_fru_sig_selected(std::int32_t fru, std::int32_t lunFilter, std::int32_t rgFilter, std::int32_t showAll);
bool drt_dd_dev_selected(std::int32_t device, std::int32_t lunFilter, std::int32_t rgFilter, std::int32_t showAll);

}  // namespace brendl::t64
