// Link-control-card request blocks (LCC_RB): the names of their request codes and states, and
// the one printer that every LCC queue view uses.
#pragma once

#include "enclosure/lcc_names.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// Prints a host copy of one LCC_RB.
void lcc_print_rb(const View& block);

}  // namespace brendl
