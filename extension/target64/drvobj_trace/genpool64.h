// The generic pool printer of the 64-bit-target flavour, which the front end's DCA-pool view
// shares.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// One GENERIC_POOL read by type and field name: its name, entry counts and the in-use and free
// queues. A failed field read ends the pool after its failure text, without the closing line.
void genpool_print_pool(std::uint64_t pool);

}  // namespace brendl::t64
