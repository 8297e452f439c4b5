// The small printers of the raid_* views that read no target record: the names of a flag word's
// set bits, a ring's newest slot and a bounded name lookup. Both target widths share them.
#pragma once

#include "lu_raid/raid_names.h"

#include <cstdint>

namespace brendl {

// "fl:(%s)" per set bit with a name, bit 31 first, then "\n".
void raid_print_flag_names(std::uint32_t word, raid::BitNames names);
// " %s " per set bit from bit 0, up to and including the bit last_bit (a single-bit mask).
void raid_print_bit_names(std::uint32_t value, std::uint32_t last_bit, raid::BitNames names);
// The newest slot of a ring of slots whose next-write index is next: the slot before it, the last
// slot for 0; an index beyond the ring is taken as 0.
std::uint32_t raid_ring_newest(std::uint32_t next, std::uint32_t slots);
// Entry i when below limit, else the catch-all entry at limit.
const char* raid_name_at(std::uint32_t i, raid::BitNames names, std::uint32_t limit);

}  // namespace brendl
