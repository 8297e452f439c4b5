// The DEVICE record printer of the 64-bit-target flavour, for the device-table view.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The room of a device's name in its record.
constexpr std::uint32_t kDeviceNameBytes = 32;

// Prints the DEVICE record at address (non-zero, from the device table; the caller has printed
// the entry's index).
void dev_print_device(std::uint64_t address);

}  // namespace brendl::t64
