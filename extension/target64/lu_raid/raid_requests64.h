// The RAID-group driver's request-tracking records of a 64-bit target (IOTS, SIOTS and the records
// they own), read field by field by type and field name: the shared time-stamp and state-history
// lines and the VRTS line. Every address is the record's 64-bit target address.
#pragma once

#include "lu_raid/raid_names.h"

#include <cstdint>

namespace brendl::t64 {

// The driver's VRTS item names, entry i for item i (31 entries; the VRTS line uses 0-28).
raid::BitNames raid_vrts_field_names();

// The VRTS line decodes this many bytes of the record, by offset.
constexpr std::uint32_t kVrtsBlockSize = 76;
// Items on one VRTS line before it wraps, and the blanks that start its continuation lines.
constexpr std::uint32_t kVrtsItemsPerLine = 3;
constexpr std::uint32_t kVrtsContinuation = 20;
// History entries on one line, and the blanks the continuation lines add after the width.
constexpr std::uint32_t kHistoryPerLine = 3;
constexpr std::uint32_t kHistoryContinuation = 9;

// " DeltaSeconds: %d DeltaTicks: %d" of the FL_TIMESTAMP at stamp against the tick count cached
// at load time; nothing for a stamp of 0 or one not older than the cached count. No line end.
void print_timestamp_delta(std::uint64_t stamp);

// "History: " after width blanks, then the state-function symbols of the ring of count
// RAID_COMMON_STATE entries at ring, newest (just below next_index) first, three to a line; ends
// at the first entry without a symbol. A next_index above count is taken as 0 (newest last).
void raid_print_state_history(std::uint64_t ring, std::uint32_t count, std::uint32_t next_index,
                              std::uint32_t width);

// The VRTS line at level's indentation, or its null form for 0.
void raid_print_vrts(std::uint64_t vrts, std::uint32_t level);

}  // namespace brendl::t64
