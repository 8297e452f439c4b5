// Link-control-card request blocks (LCC_RB): the names of their request codes and states, and
// the one printer that every LCC queue view uses.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

const char* lcc_cmd_name(std::uint32_t code);
const char* lcc_request_status_name(std::uint32_t status);

// Prints a host copy of one LCC_RB.
void lcc_print_rb(const View& block);

}  // namespace brendl
