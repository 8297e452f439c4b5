// The generic pool printer that the host front-end pool views share.
#pragma once

#include <cstdint>

namespace brendl {

// One GENERIC_POOL with its name; nothing more after a failed pool or name read, or a break.
void genpool_print_pool(std::uint32_t address);

}  // namespace brendl
