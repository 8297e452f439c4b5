// The environment, link-control-card and memory-manager records of the older first-platform
// target: an 8,576-byte local environment of one bus with eight 904-byte enclosure descriptors and
// no stability records, and a microcode update machine 4 bytes shorter. The rest is the newest
// target's.
#pragma once

#include "enclosure/newest_layouts.h"
#include "platform_variants/enclosure/either_switch_layouts.h"
#include "enclosure/variants.h"

namespace brendl::older_first {

constexpr EnclosureLayouts enclosure() {
    EnclosureLayouts L = newest::kEnclosure;
    EnvironLocalLayout& env = L.environLocal;
    env.size = 8576;
    env.descriptors = {32, 904, 8};
    env.statusChangeCount = u32(7836);
    env.pbuState = u32(7840);
    env.mdDeadsOutstanding = u32(7844);
    env.pfSniffsOutstanding = u32(7848);
    env.enclMapType = u32(7884);
    env.hbaAlpa = u8(7888);
    env.currentBusSpeed = u32(7892);
    env.possibleBusSpeed = u32(7896);
    env.speedState = u32(7900);
    env.speedEnclCount = u32(7904);
    env.requestedSpeed = u32(7912);
    env.duplicateEnclAddress = u32(8564);
    env.lastEnclosureGone = u32(8568);
    env.lastDriveGone = u32(8572);
    env.unstableEnclAddress = kNoField;
    env.stability = {0, 20, 0};
    env.xpe = 7264;
    env.oneBusReadSize = 8576;

    // From the fault symptom on, every field lies 4 bytes earlier than in the newest descriptor.
    EnclDescLayout& d = L.enclDesc;
    either_switch::lowerDescriptorHead(d);
    d.debounceCount = u32(616);
    d.debounceMatches = u32(620);
    d.twoGigMode = u32(624);
    d.cablePortOpen = u32(628);
    d.enclType = u32(632);
    d.enclDriveType = u32(636);
    d.psWattageA = u32(648);
    d.psWattageB = u32(652);
    d.currentEnclSpeed = u32(656);
    d.maxEnclSpeed = u32(660);
    d.maxLccSpeed = u32(664);
    d.currentLccSpeed = u32(668);
    d.lccType = u32(672);
    d.lccChannelFault = u32(676);
    d.duplicateEnclCount = u32(680);
    d.verifyAfterWrite = u32(684);
    d.disableReadErrors = u32(688);
    d.disableWriteErrors = u32(692);
    d.newlyAdded = u32(696);
    d.faultLedReason = u32(896);
    d.readState = 168;
    d.enclStatus = 360;
    d.debugRegisters = {600, 2, 8};
    // No LCC port statistics view in this flavour.
    d.portStats = {0, 120, 0};

    // Up to the fault LED word the xPE keeps the newest layout; from the debounce count on its
    // fields lie 8 bytes earlier. No port statistics view in this flavour.
    L.xpe.debounceCount = u32(504);
    L.xpe.debounceMatches = u32(508);
    L.xpe.faultLedReason = u32(516);
    L.xpe.portStats = {0, 104, 0};

    L.platformLimits.maxFruCount = kNoField;
    return L;
}

constexpr LccLayouts lcc() {
    LccLayouts L = newest::kLcc;
    // The upgrade flags, types, paths and revisions keep their places; the rest lies 4 bytes earlier.
    McUpdateLayout& m = L.mcUpdate;
    m.size = 3372;
    m.retryCount = u8(2932);
    m.eraseRetryCount = u8(2933);
    m.enclToDownload = u8(2935);
    m.enclCompleted = u8(2936);
    m.percentComplete = u8(2945);
    m.pollInterval = u32(2956);
    m.statusCode = u8(2968);
    m.errorCode = u8(2969);
    m.issueEdsr = u32(2976);
    m.downloadStatus = {2980, 8, 49};
    return L;
}

inline constexpr EnclosureLayouts kEnclosure = enclosure();
inline constexpr LccLayouts kLcc = lcc();

// The argument scanned without a count test, the fragmentation figure in floating point and the
// SFP's storage processor from the local-SP word.
const char* sfpProcessorName(std::uint32_t smuId);
bool cmmScanArgument(const char* args, const char* command, bool wide, std::uint64_t& value);
void cmmFragmentation(std::uint32_t freeEntries, std::uint32_t totalUnits);

inline constexpr EnclosureBodies kEnclosureBodies = {
    .sfpProcessorName = &sfpProcessorName,
    .cmmScanArgument = &cmmScanArgument,
    .cmmFragmentation = &cmmFragmentation,
    .lccRbqSlot = &newestLccRbqSlot,
    .lccPortSampleLines = &newestLccPortSampleLines,
};

}  // namespace brendl::older_first
