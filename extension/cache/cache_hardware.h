// The safe-disk state printer of the cache hardware view.
#pragma once

#include "cache/cache_state_words.h"

#include <cstdint>

namespace brendl {

struct SpstatSlot;  // lu_raid/spstat_slots.h
// "(0x%X) " with the slot's display-state code, then " %s" with its text; the slot keeps
// the text as far as its field holds it.
void print_safe_disk_state(SpstatSlot& slot);

}  // namespace brendl
