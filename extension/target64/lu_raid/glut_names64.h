// The unit and group attribute names of the 64-bit-target flavour: its drivers have more attribute
// bits, and other catch-all texts, than the 32-bit drivers' group attributes. No record access.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// LOGICAL_UNIT lu_attributes bits.
const char* lu_attribute_name(std::uint32_t bit);
// RAID_GROUP rg_attributes bits.
const char* rg_attribute_name64(std::uint32_t bit);

}  // namespace brendl::t64
