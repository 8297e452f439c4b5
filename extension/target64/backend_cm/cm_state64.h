// The configuration manager's busy log, local state and resume-PROM copies as a 64-bit target
// keeps them; records are read by type and field name, the busy-log records and PROM images raw.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kCmState64 = flavourBit(Flavour::t64);

// CM_LOCAL at address: the short lines, and with verbose the timers, descriptors, queues and the
// database FRU numbers.
void cm_localstate_print(std::uint64_t address, bool verbose);
// The name of a CM_LOCAL state, peer state, peer death reason or cache state, printed alone
// without a line end; "Unknown State" for a value with any of its high 32 bits set.
void cm_print_state_name(std::uint64_t state);
void cm_print_peer_state_name(std::uint64_t state);
void cm_print_peer_death_reason(std::uint64_t reason);

// PROM id of disk enclosure encl (0-63, id 1-5) and of the processor enclosure (id 1-24); the
// command checks both first.
void getprominfo_read_encl_prom(std::int32_t encl, std::uint32_t id);
void getprominfo_read_prom(std::uint32_t id);
// The lines of the 2048-byte CM_RESUME_PROM_INFO image at address; nothing more after a failed read.
void getprominfo_print_prom(std::uint64_t address);

}  // namespace brendl::t64
