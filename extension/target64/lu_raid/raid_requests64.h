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

// " DeltaSeconds: %d DeltaTicks: %d" of a tick count the caller holds, against the tick count
// cached at load time; nothing for 0 or a count not below the cached one. No line end.
void print_delta_time(std::uint64_t ticks);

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

// The free-list filters: an unset filter passes every IOTS.
constexpr std::uint64_t kNoLbaFilter = 0x007FFFFFFFFFFFFF;
constexpr std::uint32_t kNoFilter = 0xFFFFFFFF;

// Reads -l lba, -g group and -u unit ("l:g:u:") from the start of text into the caller's filters
// and prints a line for each filter set. 1 when an option was taken, 0 when none; a bad switch
// prints its line and ends the parse without the filter lines.
int raid_parse_io_filter(const char* text, std::uint64_t* lba, std::uint32_t* group, std::uint32_t* unit);

// Whether an IOTS whose IORB covers blocks from lba, of unit and group, passes every set filter.
// An IORB of 0 blocks covers no LBA.
bool raid_io_filter_passes(std::uint64_t lba_filter, std::uint32_t group_filter, std::uint32_t unit_filter,
                           std::uint64_t lba, std::uint32_t blocks, std::uint32_t unit, std::uint32_t group);

}  // namespace brendl::t64
