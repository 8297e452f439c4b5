// The verify and sniff views over the array-database snapshot and the driver's verify database.
#pragma once

#include <cstdint>

namespace brendl {

// part * 100 / whole in unsigned 64 bits, cut to 32; a zero whole gives 0 and, when part is not
// zero, prints "Divide by zero error".
std::uint32_t percent64(std::uint64_t part, std::uint64_t whole);
// Percent of unit n's verify done, from its verify checkpoint; 0 when the unit has no VP_TE.
std::uint32_t vpstat_lu_progress(std::uint32_t n);
// Word i of unit n's VR_TE (read fresh); 0 when the unit has none or i is outside the record.
std::uint32_t vpstat_te_word(std::uint32_t n, std::uint32_t i);
// One line of !vpstat; mb: capacities always in megabytes.
void vpstat_print_lu(std::uint32_t n, bool mb);

}  // namespace brendl
