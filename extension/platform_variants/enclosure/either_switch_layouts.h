// What the older first-platform and the second-platform descriptors share, and so the older
// second-platform one too: from the fault symptom to the write block every field lies one word
// lower than in the newest descriptor, and the write block starts at 72.
#pragma once

#include "enclosure/env_layouts.h"

namespace brendl::either_switch {

constexpr void lowerDescriptorHead(EnclDescLayout& d) {
    d.faultSymptom = u32(32);
    d.flags = u32(36);
    d.driveDiscoveryPending = u32(40);
    d.driveInsertsPending = u32(44);
    d.driveRemovesPending = u32(48);
    d.driveInsertRetries = u32(52);
    d.driveRemoveRetries = u32(56);
    d.softwarePbcMask = u32(60);
    d.softwareLedMask = u32(64);
    d.numWritesOutstanding = u32(68);
    d.writeState = 72;
}

}  // namespace brendl::either_switch
