// The 64-bit-target bodies of the small RAID views: the scheduler printers and the bodies behind
// !raid_print_rderr and !raid_print_xor_epu_tracing.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Mode 0: the short form; any other mode the long one. A failed read ends the printer after its
// failure text.
void rg_print_schedule_gb(std::uint64_t gb, std::uint32_t mode);
void rg_print_schedule_db(std::uint64_t db, std::uint32_t mode);

// The simulation's status and entries first to last of the table read whole into the library's
// copy (0 to 127 when either is beyond it); a table that cannot be read leaves the copy as it was.
void raid_print_rderr_table(std::uint32_t first, std::uint32_t last);
// The EPU tracing global: its two words, then the set bits of each loop's 29 words.
void raid_print_xor_epu_trace();

}  // namespace brendl::t64
