// The cache hardware view of the 64-bit-target flavour: the state word of a safe disk, over the
// view's copy of the array database.
#pragma once

#include "target64/lu_raid/slot_status64.h"

namespace brendl::t64::cache {

// "(0x%X) " with the slot's display-state code, then " %s" with its word, which the record keeps;
// an enabled drive shows DFR when a RAID group of its groups has flag 0x8 in the view's copy.
void cachehw_print_slot_state(SlotStatusRecord& slot);

}  // namespace brendl::t64::cache
