// The walks of the request commands of a 64-bit target: over the RAID-group driver's minors and
// the LUN driver's units, along the free IOTS lists and the buffer manager's vector chains; and the
// refresh of the tick values the request lines measure ages against.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Units of the LUN driver's table: 0 to 4133.
constexpr std::uint32_t kLunUnits64 = 4134;

// Every minor from start to end - 1 that has an RGDB: its queued requests with the display mode.
// A range past the minors (or start above end) prints its error line and walks nothing.
void raid_find_iots(std::uint32_t start, std::uint32_t end, std::uint32_t mode);
// Every unit from start to end - 1 that has a LUN_DB: its queued requests with the display mode,
// or the LUN_DB whole. The same range rule with the 4134 units.
void raid_find_lunts(std::uint32_t start, std::uint32_t end, std::uint32_t mode);
void raid_find_lundb(std::uint32_t start, std::uint32_t end);

// The free IOTS of the RAID_RESOURCE_QUEUE at queue from its tail, filtered by the -l, -g and -u
// options of text, each printed with the display mode. Clears the abort flag as it starts.
void raid_print_free_iots(std::uint64_t queue, const char* text, std::uint32_t mode);

// The vector chain from first: each vector's FRUTS or SIOTS (terse), or its SG list's first, last
// and terminating elements. Filters 0xFFFF, 0xFFFF show every FRUTS and SIOTS, else those whose
// IOTS has the unit or the group. A nonzero listing adds the header and a line a vector. The
// group pointers are read once a call.
constexpr std::uint32_t kFreedNoFilter = 0xFFFF;
void raid_walk_freed_list(std::uint64_t first, std::uint32_t unit_filter, std::uint32_t group_filter,
                          std::uint32_t listing);

// The tick count and clock increment read again; one that cannot be read stays 0, and then no
// age is printed.
void refresh_tick_info();

}  // namespace brendl::t64
