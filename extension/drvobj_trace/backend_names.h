// Names of the back-end driver's flag bits. They read no record: the 64-bit-target views share them.
#pragma once

#include <cstdint>

namespace brendl {

// One LOCK_REQUEST flag bit.
const char* lock_flag_name(std::uint32_t bit);

}  // namespace brendl
