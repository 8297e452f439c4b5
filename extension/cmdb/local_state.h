// The configuration manager's own record CM_LOCAL as !cm_localstate prints it.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The name of the copy's state, peer state or peer death reason, without a line end.
void cm_print_cm_state(const View& local);
void cm_print_peer_state(const View& local);
void cm_print_peer_death_reason(const View& local);
// A copy of CM_LOCAL read at address: the short part, and with verbose the counters, descriptors,
// scoreboards, queues, device ids and database FRU numbers.
void cm_localstate_print(const View& local, std::uint32_t address, bool verbose);

}  // namespace brendl
