// The buffer manager's group lookup, which the MCB search shares, and the group listings.
#pragma once

#include "framework/record.h"

namespace brendl {

// The BM_MEMORY_GROUP whose address the word at symbol holds, into a copy of the profile's size;
// false after the message of a symbol that does not resolve or a failed read.
bool bm_read_group(const char* symbol, Record& group);

// The groups of the control rows, then of the id rows, of the profile's group table, each after
// its label; count_only leaves out the vector lists.
void bm_print_control_groups(bool countsOnly);
void bm_print_id_groups(bool countsOnly);

}  // namespace brendl
