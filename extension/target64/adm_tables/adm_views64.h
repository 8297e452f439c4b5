// The array-database table views of the 64-bit-target flavour that other files call: the drive
// entry and signature printers, and the flavour set of their help records.
#pragma once

#include "framework/flavour_sets.h"

#include <cstdint>

namespace brendl::t64 {

inline constexpr FlavourSet kAdmViews64 = flavourBit(Flavour::t64);

// Drive n of the FRU table (n only computes the entry's address), as one block of lines.
void fru_print_entry(std::uint32_t n);
// Entry n of the FRU signature cache, likewise.
void frusig_print(std::uint32_t n);

}  // namespace brendl::t64
