// The environment records of the older second-platform target: the second platform's four buses,
// LCC blocks, xPE and limits in a 6,784-byte local environment with 816-byte enclosure descriptors,
// no stability records and no FRU count; its link-control-card and memory-manager records are the
// second platform's.
#pragma once

#include "platform_variants/enclosure/second_platform_layouts.h"

namespace brendl::older_second {

constexpr EnclosureLayouts enclosure() {
    EnclosureLayouts L = second_platform::kEnclosure;
    EnvironLocalLayout& env = L.environLocal;
    env.size = 6784;
    env.descriptors = {32, 816, 8};
    env.statusChangeCount = u32(6720);
    env.pbuState = u32(6724);
    env.mdDeadsOutstanding = u32(6728);
    env.pfSniffsOutstanding = u32(6732);
    env.lastEnclosureGone = u32(6776);
    env.lastDriveGone = u32(6780);
    env.unstableEnclAddress = kNoField;
    env.stability = {0, 20, 0};
    env.xpe = 6560;
    // The one-bus views of this driver read 12 bytes past the record.
    env.oneBusReadSize = 6796;
    L.enclDesc.psWattageA = u32(588);
    L.enclDesc.psWattageB = u32(592);
    L.enclDesc.faultLedReason = u32(808);
    // No LCC or xPE port statistics views in this flavour.
    L.enclDesc.portStats = {0, 120, 0};
    L.xpe.portStats = {0, 104, 0};
    L.platformLimits.maxFruCount = kNoField;
    return L;
}

inline constexpr EnclosureLayouts kEnclosure = enclosure();

}  // namespace brendl::older_second
