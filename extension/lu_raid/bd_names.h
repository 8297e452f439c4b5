// Name tables of the bind-driver views. None reads the target.
#pragma once

#include <cstdint>

namespace brendl {

// The BD_TS algorithm 0..26; "INVALID" for any other value.
const char* bd_algorithm_name(std::uint32_t algorithm);
// One set bit each (FlagNameFn); "Unknown BDTS flag" and "Unknown BDDB flag" for a bit without one.
const char* bd_ts_flag_name(std::uint32_t bit);
const char* bd_db_flag_name(std::uint32_t bit);
// A bind-driver ioctl or a message to the configuration manager; null for a code without a name.
const char* bd_cm_message_name(std::uint32_t code);

}  // namespace brendl
