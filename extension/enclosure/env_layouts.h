// The configuration manager's environment records as a 32-bit-target flavour lays them out:
// the per-bus local environment with its enclosure and processor-enclosure descriptors, the
// back-end environment, the loop map, the peer boot record and the platform limits. Each
// flavour's profile holds one EnclosureLayouts; a field a flavour's record lacks is kNoField, and
// the line that shows it is left out.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// CM_ENVIRON_LOCAL, one record per back-end bus.
struct EnvironLocalLayout {
    std::uint32_t size;
    Table descriptors;  // CM_ENCL_DESC of enclosures 0 to count - 1 of the bus
    Field maxEnclosures, numEnclosures, flags, statusChangeCount, pbuState, mdDeadsOutstanding,
        pfSniffsOutstanding, enclMapType, hbaAlpa, currentBusSpeed, possibleBusSpeed, speedState,
        speedEnclCount, requestedSpeed, duplicateEnclAddress, lastEnclosureGone, lastDriveGone,
        unstableEnclAddress;
    Table stability;           // ENCL_STABILITY_INFO per enclosure of the bus
    std::uint32_t xpe;         // CM_XPE_ENV_DESC
    // What !xpewritedata, !cmxpedesc and !cmenclflt read of bus 0's record: size, or a few bytes
    // more where the flavour's views were built so.
    std::uint32_t oneBusReadSize;
};

// ENCL_STABILITY_INFO.
struct StabilityLayout {
    Field firstRemoval, lastRemoval, removals, isUnstable;
};

// CM_ENCL_DESC.
struct EnclDescLayout {
    Field address, position, state, faultSymptom, flags, driveDiscoveryPending, driveInsertsPending,
        driveRemovesPending, driveInsertRetries, driveRemoveRetries, softwarePbcMask, softwareLedMask,
        numWritesOutstanding, debounceCount, debounceMatches, twoGigMode, cablePortOpen, enclType,
        enclDriveType, psWattageA, psWattageB, currentEnclSpeed, maxEnclSpeed, maxLccSpeed, currentLccSpeed,
        lccType, lccChannelFault, duplicateEnclCount, verifyAfterWrite, disableReadErrors, disableWriteErrors,
        newlyAdded, faultLedReason;
    std::uint32_t writeState;   // LCC_WB
    std::uint32_t readState;    // LCC_ReadB
    std::uint32_t enclStatus;   // LCC_RetEnclStatB
    Table debugRegisters;       // LCC_DebugB
    Table portStats;            // LCC_RetEnclCTSStatsElement per LCC port
};

// LCC_WB, from the descriptor's writeState.
struct LccWriteLayout {
    Field pbcBmask, pbcOdisBmask, drvLedBmask, shutdownA, shutdownB, lccFaultLed, enclFaultLed, bypassLoop0,
        bypassLoop1, disableCableOut0, disableCableOut1, bypassCable0, bypassCable1, disablePbcOutSpa,
        disablePbcOutSpb, disableMcOut0, disableMcOut1;
};

// LCC_ReadB, from the descriptor's readState.
struct LccReadLayout {
    Field drvPbcBmask, drvInsBmask, drvFltBmask, drvPbcStatusBmask, psShutA, psShutB, psPresentA, psPresentB,
        psFaultA, psFaultB, singleFanFaultA, singleFanFaultB, multFanFaultA, multFanFaultB, thermalFaultA,
        thermalFaultB, peerLccIns, peerLccFault, rackMount, midplaneRev, lccSlot, dpeEncl, busId,
        enclFaultIndicated, cablePortByp0, cablePortByp1, cableIn1Gig0, cableIn1Gig1, cableSignalLoss0,
        cableSignalLoss1, cableLatchedSignalLoss0, cableLatchedSignalLoss1, psAcFailA, psAcFailB, mcCableFault0,
        mcCableFault1, cable1Input, enclType, extStateChg, enclMapReq, voltMarginHigh, voltMarginLow;
};

// LCC_RetEnclStatB, from the descriptor's enclStatus.
struct LccEnclStatusLayout {
    Field drvInitFltBmask, genFltChg, genFltBytes0, genFltBytes1, drvWrongSpeedBmask, midplaneSpeed, currentSpeed,
        peerCmiError, peerComError, peerRcvError, midplaneId, pcbId;
};

// One register of LCC_DebugB.
struct LccDebugLayout {
    Field andMask, orMask;
};

// LCC_RetEnclCTSStatsElement: running sums and the addresses of the sample histories.
struct LccPortStatsLayout {
    Field lcvSum, crcSum, lipSum, lcvHistory, crcHistory, lipHistory, timeHistory;
};

// CM_XPE_ENV_DESC, from the local environment's xpe.
struct XpeLayout {
    Field state, faultSymptom, flags, numWritesOutstanding, writeShutdownA, writeShutdownB, writeEnclFaultLed,
        psInsertedA, psFaultedA, psShutdownA, psAcFailA, psThermalA, psInsertedB, psFaultedB, psShutdownB,
        psAcFailB, psThermalB, fanCount, multFanFault, enclFaultIndicated, debounceCount, debounceMatches,
        faultLedReason;
    Table fanFaults;  // fan k (from 1) is element k - 1
    Table portStats;  // XPE_Port_Error_Stats; only the elements inside the local environment
    // Fan modules reported one word each (FanC, FanB, FanA); count 0 where the xPE reports its
    // fans by the count byte and fanFaults instead.
    Table fanModules;
};

// XPE_Port_Error_Stats: link failures, loss of sync, loss of signal, primitive-sequence errors,
// invalid transmission words, invalid CRCs.
struct XpePortStatsLayout {
    static constexpr int kCounters = 6;
    Field sums[kCounters];
    Field histories[kCounters];
    Field timeHistory;
};

// CM_GLOBAL_PLATFORM_LIMITS.
struct PlatformLimitsLayout {
    std::uint32_t size;
    Table maxDrives, minDrives, maxEnclosures;  // per-bus words
    Field busCount, maxFruCount, enableHa;
    std::uint32_t maxLuns;  // shown as the platform's LUN limit; not a field of the record
};

// CM_BE_ENVIRON and its CM_BE_BUS_INFO entries.
struct BeEnvironLayout {
    std::uint32_t size;
    Table buses;
    Field flags, busNumber, timeoutId, discoverMode, discoverRetries, discoverCount, discoverFound,
        discoverAttempts, discoverSuccess, loopFaultSymptom, smuId;
    std::uint32_t spAMarker;  // smuId of storage processor A
    // CM_BE_FLT_RECOVERY, in the bus entry.
    Field recoveryState, chainPos, loopState;
    Table recoveryEnclosures;  // CM_BE_FLT_RECOVERY_ENC_INFO
    Field recoveryEnclState, recoveryEnclDesc;
    Field drvEnclosure, drvArrayIndex, drvDiscovered, drvFailed;
    Table drvEntries;  // CM_BE_FLT_RECOVERY_DRV_ENTRY
    Field drvPosition, drvInitState, drvWorkState;
    std::uint32_t sfp;  // the SFP information of the bus's back-end port
};

// The SFP information of a back-end port.
struct SfpLayout {
    Field condition, subcondition, cableLengthStatus, cableLength, speedStatus, speedMask, hwTypeStatus, hwType,
        frumonNotified, equalization, preEmphasis;
};

// CPD_CM_LOOP_COMMAND, one per bus.
struct LoopCommandLayout {
    std::uint32_t size;
    Field commandType, ioctlStatus, discoverStatus, loopFailStatus, commandPort;
    Table slots;  // CPD_CM_SLOT state words
};

// PEER_BOOT_INFO and the driver's name tables of software components and their status.
struct PeerBootLayout {
    std::uint32_t size;
    Field code, description, bootState, timeout, component, status;
    std::uint32_t textRoom;        // target texts are read up to this many bytes
    std::uint32_t nameEntrySize;   // entries of the name tables
    Field nameEntryText;           // the address of an entry's name
    std::uint32_t components;      // component codes 0 to components - 1
    std::uint32_t progressCodes;   // status codes 0 to progressCodes - 1
    std::uint32_t exceptionFirst;  // exception status codes from here
    std::uint32_t exceptionCodes;
};

struct EnclosureLayouts {
    std::uint32_t buses;  // back-end buses 0 to buses - 1
    EnvironLocalLayout environLocal;
    StabilityLayout stability;
    EnclDescLayout enclDesc;
    LccWriteLayout lccWrite;
    LccReadLayout lccRead;
    LccEnclStatusLayout lccEnclStatus;
    LccDebugLayout lccDebug;
    LccPortStatsLayout lccPortStats;
    XpeLayout xpe;
    XpePortStatsLayout xpePortStats;
    PlatformLimitsLayout platformLimits;
    BeEnvironLayout beEnviron;
    SfpLayout sfp;
    std::uint32_t slotsPerEnclosure;  // drive slots; a drive's FRU number is enclosure x this + slot
    LoopCommandLayout loopCommand;
    PeerBootLayout peerBoot;
};

}  // namespace brendl
