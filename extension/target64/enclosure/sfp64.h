// The SFP view of the 64-bit-target flavour: its printer and its own condition names (the status
// and speed texts are the common ones).
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The blocks of the ports of the inserted local Fibre Channel modules.
void sfp_info_print();

// A constant text, or one composed in an 80-byte buffer of its own, valid until the next call.
const char* sfp_condition_name(std::uint32_t condition, std::uint32_t subcondition);

}  // namespace brendl::t64
