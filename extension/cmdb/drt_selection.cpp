#include "cmdb/drt_sections.h"

#include <cstring>

namespace brendl {

DrtSelection drt_selection;

void drt_reset_selection() {
    // -1 in every byte, as the tables of units, slots and groups are read for "none".
    std::memset(drt_selection.luRaidGroup, 0xFF, sizeof drt_selection.luRaidGroup);
    std::memset(drt_selection.fruLunSlots, 0xFF, sizeof drt_selection.fruLunSlots);
    std::memset(drt_selection.fruRaidGroup, 0xFF, sizeof drt_selection.fruRaidGroup);
    std::memset(drt_selection.fruSelected, 0, sizeof drt_selection.fruSelected);
}

}  // namespace brendl
