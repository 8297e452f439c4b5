// Names of the cache state-machine and read change logs. Record-free: both target widths share
// them.
#pragma once

#include <cstdint>

namespace brendl {

// Write-cache states 0-9 and the state-machine events of the flavour's driver (0-77 newest, 0-70
// second platform, 0-67 older); "UNKNOWN" beyond them.
const char* ca_wc_state_name(std::uint32_t state);
const char* ca_sm_event_name(std::uint32_t event);
// The text that ends a state-machine log line for its hardware state byte, with its line end.
const char* ca_hw_state_text(std::uint32_t state);
// The read cache state of a change log entry.
const char* ca_rc_state_name(std::uint32_t state);

}  // namespace brendl
