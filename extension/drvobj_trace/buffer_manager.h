// The buffer manager's group lookup, which the MCB search shares.
#pragma once

#include "framework/record.h"

namespace brendl {

// The BM_MEMORY_GROUP whose address the word at symbol holds, into a copy of the profile's size;
// false after the message of a symbol that does not resolve or a failed read.
bool bm_read_group(const char* symbol, Record& group);

}  // namespace brendl
