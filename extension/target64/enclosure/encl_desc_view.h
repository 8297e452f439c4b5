// The enclosure descriptor printer of the 64-bit-target flavour, for !cmencldesc and the views
// that show one enclosure the same way.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The descriptor and stability record of enclosure (0 to 63; above, the bound message). An absent
// enclosure (state 0, and not the bus record's unstable one) is reported only when reportAbsent
// says so.
void cmencldesc_print_encl(std::uint32_t encl, bool reportAbsent);

}  // namespace brendl::t64
