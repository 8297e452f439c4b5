// The 64-bit-target process, clock and front-end abort views: what the IOPB and queue views of
// the flavour use, and the process-name read the process and clock views share.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kDrvObjViews64 = flavourBit(Flavour::t64);

// A process name: 64 bytes read at the name pointer, the last always 0 (at most 63 characters).
constexpr std::uint32_t kProcessNameRoom = 64;

// The 64 bytes of text at address into name (kProcessNameRoom bytes); empty when address is 0 or
// the read fails or comes back short.
void readProcessName(std::uint64_t address, char* name);

// Ticks of the driver's clock since the IOPB at address was allocated, against the clock copy
// that the first call after a reset reads. Leaves the IOPB as the opened record.
std::uint32_t iopb_age(std::uint64_t iopb);
// The IOPB views clear the clock copy as they start.
void iopb_clock_reset();
// IOPB flag bit names of this flavour (a FlagNameFn of printFlagBits64).
const char* iopb_flag_name64(std::uint64_t bit);

}  // namespace brendl::t64
