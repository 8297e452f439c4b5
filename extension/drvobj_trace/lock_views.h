// The lock manager's request reader.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The LOCK_REQUEST at address into a copy of the profile's size; false after the read-failure
// message.
bool lock_request_read(std::uint32_t address, Record& request);

}  // namespace brendl
