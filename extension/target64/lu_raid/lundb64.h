// The LUN driver's per-unit records (LUN_DB) of a 64-bit target, found through the driver's
// global block and read field by field by type and field name.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr const char* kLunGbPointer64 = "VERIDADOR!lungb_ptr";

// The LUN_DB address of unit, 0 when it has none. A nonzero result is also stored into *lundb,
// which is otherwise left as it was. The caller bounds unit.
std::uint64_t raid_read_lundb(std::uint64_t* lundb, std::uint32_t unit);

// The whole LUN_DB at lundb; its queues' heads, tails and counts, not their elements. A failed
// read ends the printer after its failure text.
void raid_print_lundb(std::uint64_t lundb);

}  // namespace brendl::t64
