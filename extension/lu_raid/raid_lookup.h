// The decoders of !raid_lookup: one name line per set bit (in the order of their rows), or one
// line for a whole code.
#pragma once

#include <cstdint>

namespace brendl {

void raid_lookup_algorithm(std::uint32_t code);
void raid_lookup_siots_flags(std::uint32_t value);
void raid_lookup_iots_flags(std::uint32_t value);
// The 64-bit target's per-drive request flags; no type keyword selects it.
void raid_lookup_fruts_flags(std::uint32_t value);
void raid_lookup_vrts_flags(std::uint32_t value);
void raid_lookup_common_flags(std::uint32_t value);
void raid_lookup_raid_level(std::uint32_t code);
void raid_lookup_db_attributes(std::uint32_t value);
void raid_lookup_db_flags(std::uint32_t value);
void raid_lookup_gb_lock_flags(std::uint32_t value);

}  // namespace brendl
