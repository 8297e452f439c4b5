// What the front-end unit views of the 64-bit-target flavour offer beyond their commands.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Front-end unit n of the driver's unit array (n as given, not bounded to the array): its device
// object, flags, attach bits, pending capacity change and notification IRPs.
void ntfelu_print(std::uint32_t unit);

}  // namespace brendl::t64
