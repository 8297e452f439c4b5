// The software component names of the peer-boot view of the 64-bit-target flavour.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr std::uint32_t kPeerBootComponents = 50;  // codes 1 to 50

// The component of code 1 to 50; any other code gives " *** Unknown Status Code *** ".
const char* peer_boot_component_name(std::uint32_t code);

}  // namespace brendl::t64
