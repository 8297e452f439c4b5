// The -f drive and -l unit switches of the rebuild-logging views, shared by every flavour.
#pragma once

#include <cstdint>

namespace brendl {

// Switches "f:l:" of text into fru and lun (decimal; a value that converts nothing is not taken
// and leaves -1). An empty text sets nothing. A missing value or unknown switch prints its line
// and the usage of rl_log_ts, a repeated switch "-f specified more than once.\n" (or -l); each
// of these ends parsing, and the caller goes on with the values taken so far.
void rl_parse_options(const char* text, std::int32_t* fru, std::int32_t* lun);

}  // namespace brendl
