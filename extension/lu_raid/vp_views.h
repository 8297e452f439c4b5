// The verify and sniff views over the array-database snapshot and the driver's verify database.
#pragma once

#include "lu_raid/service_names.h"  // percent64, shared by every flavour

#include <cstdint>

namespace brendl {

// Percent of unit n's verify done, from its verify checkpoint; 0 when the unit has no VP_TE.
std::uint32_t vpstat_lu_progress(std::uint32_t n);
// Word i of unit n's VR_TE (read fresh); 0 when the unit has none or i is outside the record.
std::uint32_t vpstat_te_word(std::uint32_t n, std::uint32_t i);
// One line of !vpstat; mb: capacities always in megabytes.
void vpstat_print_lu(std::uint32_t n, bool mb);

}  // namespace brendl
