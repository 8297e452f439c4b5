// The decoders of the drt RAID-group, drive and system lines: each takes the whole word the line
// showed, appends its names (or the one fallback) and ends the line. None reads a target record,
// so the 64-bit-target dump prints through the same rows.
#pragma once

#include <cstdint>

namespace brendl {

// RAID_GROUP words: the names of the set bits in table order (state and verify words name zero too).
void drt_print_rg_state_flags(std::uint32_t flagWord);
void drt_print_rg_attributes(std::uint32_t flagWord);
void drt_print_rg_vp_flags(std::uint32_t flagWord);
void drt_print_rg_status_flags(std::uint32_t flagWord);

// FRU words: the power state 0-4, the flag bits in table order, the death reason 0-21 (its name
// without a blank: the line already ends in one) and the partition bits lowest first.
void drt_print_pfsm_state(std::uint32_t value);
// The same state read as bits, as the 64-bit-target driver keeps it; the bits above 0x4 have no name.
void drt_print_pfsm_state_bits(std::uint32_t value);
void drt_print_fru_flags(std::uint32_t value);
void drt_print_death_reason(std::uint32_t value);
void drt_print_partition_flags(std::uint32_t value);

// System words: one name line each, " <unknown>\n" for a value without a name.
void drt_print_cache_state(std::uint32_t value);
void drt_print_ca_status(std::uint32_t value);
void drt_print_safe_state(std::uint32_t value);
void drt_print_system_type(std::uint32_t value);
// System flag words: the names of the set bits, lowest first, then the line end.
void drt_print_misc_flags(std::uint32_t value);
void drt_print_perf_flags(std::uint32_t value);
void drt_print_characteristics_flags(std::uint32_t value);

}  // namespace brendl
