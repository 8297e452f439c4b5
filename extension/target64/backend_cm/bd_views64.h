// The bind driver's unit, zero-map and request views of a 64-bit target, read field by field by
// type and field name; nothing is kept between commands.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kBindViews64 = flavourBit(Flavour::t64);

// A chunk index for "no chunk": a unit without chunks, or outside ZOD.
constexpr std::uint32_t kNoChunk64 = 0xFFFFFFFF;

// The chunk holding lba (user: a logical LBA, else a physical one); kNoChunk64 when the unit has
// no chunk map, after "ERROR: No BDDB exists.\n" for bddb 0 or a failed read's text.
std::uint32_t bd_lba_to_chunk(std::uint64_t bddb, std::uint64_t lba, bool user);
// Where the chunk's state lies and the state itself.
void bd_print_chunk_state(std::uint64_t bddb, std::uint32_t chunk);

// The BD_TS at the top of bdts's chain, at most three parents up; 0 when parent_ptr has no
// offset, all ones when a flags read fails (both after their texts).
std::uint64_t bd_find_root_bdts(std::uint64_t bdts);
// True when the request passes both filters (all ones: no filter).
bool bd_freed_bdts_match(std::uint64_t lba, std::uint64_t request_id, std::uint64_t lba_filter,
                         std::uint32_t request_id_filter);

}  // namespace brendl::t64
