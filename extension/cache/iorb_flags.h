// Names of the flag bits of a request's IORB flags word, as the cache driver views print them.
#pragma once

#include <cstdint>

namespace brendl {

// A FlagNameFn: one flag bit in, a constant text out ("Unknown IORB Flag" for the rest).
const char* ca_iorb_flag_name(std::uint32_t bit);

}  // namespace brendl
