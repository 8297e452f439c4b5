// The active-set selector the on-disk database commands share.
#pragma once

#include <cstdint>

namespace brendl {

// The address of the active set's first SET_NODE when node n (or -1, all) is on it; 0 after a
// failed read or with the range text printed.
std::uint32_t odbs_active_set_node(std::uint32_t n);

}  // namespace brendl
