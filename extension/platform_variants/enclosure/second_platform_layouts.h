// The environment, link-control-card and memory-manager records of the second-platform target:
// four back-end buses of 22,792-byte local environments with eight 2,744-byte enclosure
// descriptors, an xPE with three fan modules, four-bus platform limits and back-end environment,
// smaller LCC queue records, a longer microcode update machine and 48-byte memory descriptors. The
// rest is the newest target's.
#pragma once

#include "enclosure/newest_layouts.h"
#include "platform_variants/enclosure/either_switch_layouts.h"
#include "enclosure/variants.h"

namespace brendl::second_platform {

// The descriptor fields up to the write block lie one word lower; the LCC blocks and the words
// from the debounce count on are the second platform's.
constexpr EnclDescLayout enclDesc() {
    EnclDescLayout d = newest::kEnclosure.enclDesc;
    either_switch::lowerDescriptorHead(d);
    d.debounceCount = u32(556);
    d.debounceMatches = u32(560);
    d.twoGigMode = u32(564);
    d.cablePortOpen = u32(568);
    d.enclType = u32(572);
    d.enclDriveType = u32(576);
    d.psWattageA = u32(604);
    d.psWattageB = u32(608);
    // The descriptor keeps no speeds, LCC type or error-handling switches.
    d.currentEnclSpeed = kNoField;
    d.maxEnclSpeed = kNoField;
    d.maxLccSpeed = kNoField;
    d.currentLccSpeed = kNoField;
    d.lccType = kNoField;
    d.lccChannelFault = kNoField;
    d.duplicateEnclCount = kNoField;
    d.verifyAfterWrite = kNoField;
    d.disableReadErrors = kNoField;
    d.disableWriteErrors = kNoField;
    d.newlyAdded = kNoField;
    d.faultLedReason = u32(2680);
    d.readState = 136;
    d.enclStatus = 328;
    d.debugRegisters = {540, 2, 8};
    d.portStats = {644, 120, 17};
    return d;
}

// The return-status block of the second platform's cards: no speeds, peer errors or identifiers.
constexpr LccEnclStatusLayout lccEnclStatus() {
    LccEnclStatusLayout s = newest::kEnclosure.lccEnclStatus;
    s.drvWrongSpeedBmask = kNoField;
    s.midplaneSpeed = kNoField;
    s.currentSpeed = kNoField;
    s.peerCmiError = kNoField;
    s.peerComError = kNoField;
    s.peerRcvError = kNoField;
    s.midplaneId = kNoField;
    s.pcbId = kNoField;
    return s;
}

// CM_XPE_ENV_DESC: the supplies' words interleaved A and B, three fan-module words, no fan count.
constexpr XpeLayout xpe() {
    XpeLayout x = newest::kEnclosure.xpe;
    x.writeShutdownA = u32(16);
    x.writeShutdownB = u32(20);
    x.writeEnclFaultLed = u32(24);
    x.psInsertedA = u32(28);
    x.psInsertedB = u32(32);
    x.psFaultedA = u32(36);
    x.psFaultedB = u32(40);
    x.psShutdownA = u32(44);
    x.psShutdownB = u32(48);
    x.psAcFailA = u32(52);
    x.psAcFailB = u32(56);
    x.psThermalA = u32(60);
    x.psThermalB = u32(64);
    x.fanCount = kNoField;
    x.fanFaults = {0, 4, 0};
    x.fanModules = {68, 4, 3};
    x.multFanFault = u32(80);
    x.enclFaultIndicated = u32(84);
    x.debounceCount = u32(148);
    x.debounceMatches = u32(152);
    x.faultLedReason = u32(156);
    // The SP port statistics that lie inside the record.
    x.portStats = {160, 104, 6};
    return x;
}

constexpr EnclosureLayouts enclosure() {
    EnclosureLayouts L = newest::kEnclosure;
    L.buses = 4;
    EnvironLocalLayout& env = L.environLocal;
    env.size = 22792;
    env.descriptors = {32, 2744, 8};
    env.statusChangeCount = u32(22560);
    env.pbuState = u32(22564);
    env.mdDeadsOutstanding = u32(22568);
    env.pfSniffsOutstanding = u32(22572);
    // No enclosure map type, HBA ALPA, bus speeds, speed-change process or duplicate flag.
    env.enclMapType = kNoField;
    env.hbaAlpa = kNoField;
    env.currentBusSpeed = kNoField;
    env.possibleBusSpeed = kNoField;
    env.speedState = kNoField;
    env.speedEnclCount = kNoField;
    env.requestedSpeed = kNoField;
    env.duplicateEnclAddress = kNoField;
    env.lastEnclosureGone = u32(22616);
    env.lastDriveGone = u32(22620);
    env.unstableEnclAddress = u32(22624);
    env.stability = {22628, 20, 8};
    env.xpe = 21984;
    env.oneBusReadSize = 22792;
    L.enclDesc = enclDesc();
    L.lccEnclStatus = lccEnclStatus();
    L.xpe = xpe();

    // Per-bus words for four buses, then the platform type, bus count, FRU count and HA flag.
    PlatformLimitsLayout& p = L.platformLimits;
    p.size = 64;
    p.maxDrives = {0, 4, 4};
    p.minDrives = {16, 4, 4};
    p.maxEnclosures = {32, 4, 4};
    p.busCount = u32(52);
    p.maxFruCount = u32(56);
    p.enableHa = u32(60);
    p.maxLuns = 2048;

    // A 24-byte head and four 3,764-byte bus entries; from the fault symptom on the entry's fields
    // lie 4 bytes earlier, the fault recovery 12.
    BeEnvironLayout& b = L.beEnviron;
    b.size = 15080;
    b.buses = {24, 3764, 4};
    b.loopFaultSymptom = u32(36);
    b.smuId = u32(44);
    b.spAMarker = 739;
    b.recoveryState = u32(3492);
    b.chainPos = u32(3496);
    b.loopState = u32(3500);
    b.recoveryEnclosures = {3504, 8, 8};
    b.drvEnclosure = u32(3568);
    b.drvArrayIndex = u32(3572);
    b.drvDiscovered = u32(3576);
    b.drvFailed = u32(3580);
    b.drvEntries = {3584, 12, 15};
    // The bus entry ends with the drive entries: it holds no SFP information.
    b.sfp = 0;
    L.sfp = SfpLayout{};
    return L;
}

constexpr LccLayouts lcc() {
    LccLayouts L = newest::kLcc;
    L.envGlobal.size = 72;
    L.envGlobal.requestSize = 40;
    McUpdateLayout& m = L.mcUpdate;
    m.size = 3624;
    m.enclTypes = {16, 4, 30};
    m.revisions = {136, 12, 4};
    m.paths = {196, 512, 4};
    m.badMc = {2860, 4, 4};
    m.badRevisions = {2880, 12, 4};
    m.retryCount = u8(2944);
    m.eraseRetryCount = u8(2945);
    m.enclToDownload = u8(2947);
    m.enclCompleted = u8(2948);
    m.percentComplete = u8(2981);
    m.pollInterval = u32(3016);
    m.statusCode = u8(3028);
    m.errorCode = u8(3029);
    m.issueEdsr = u32(3036);
    m.downloadStatus = {3040, 8, 73};
    L.diplex.pipes = 4;
    return L;
}

constexpr CmmLayouts cmm() {
    CmmLayouts L = newest::kCmm;
    L.descriptorSize = 48;
    L.allocationUnits = u32(36);
    L.descriptorPool = u32(40);
    L.descriptorClient = u32(44);
    return L;
}

inline constexpr EnclosureLayouts kEnclosure = enclosure();
inline constexpr LccLayouts kLcc = lcc();
inline constexpr CmmLayouts kCmm = cmm();

// !lccrbq's head: four buses for each message type.
bool lccRbqSlot(std::uint32_t messType, std::uint32_t busNum, std::uint32_t& slot);
// !cmlccenclstats reads each sample from the target; one that cannot be read ends its port's lines.
bool lccPortSampleLines(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, const View& element,
                        std::uint32_t samples);

inline constexpr EnclosureBodies kEnclosureBodies = {
    .sfpProcessorName = &newestSfpProcessorName,
    .cmmScanArgument = &newestCmmScanArgument,
    .cmmFragmentation = &newestCmmFragmentation,
    .lccRbqSlot = &lccRbqSlot,
    .lccPortSampleLines = &lccPortSampleLines,
};

}  // namespace brendl::second_platform
