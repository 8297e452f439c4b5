// The readable drive blocks: the FRU table's (!fru, !frutbl) and the signature cache's (!frusig).
#pragma once

#include <cstdint>

namespace brendl {

// Drive n of the FRU table (n used as given: it only computes the entry's address), read afresh
// with the table pointer, and printed as one block; a failed lookup or read prints its message,
// a break nothing.
void fru_print_entry(std::int32_t n);
// Drive n's entry of the signature cache, likewise (n used as given).
void frusig_print(std::int32_t n);

}  // namespace brendl
