// The drive records of the array database as the older first-platform, second-platform and older
// second-platform targets lay them out for the configuration dump and the readable drive blocks.
// The older source level has drive entries without an obituary, whose fields from the capacity on
// lie earlier, a probational record with a DH error word and no reason, and a 280-byte
// device-handler disk record. The second platform's entries end before the speed word. Each of the
// three drivers has a shorter CM_LOCAL. The rest is the newest target's.
#pragma once

#include "cmdb/cmdb_layouts.h"

#include <initializer_list>

namespace brendl::cmdb_variants {

constexpr void olderSourceLevel(CmdbLayouts& L) {
    DrtFruLayout& d = L.drtFru;
    d.capacity = u64(40);
    d.dhErrorCode = kNoField;
    d.serialNum = {0, 0};
    d.obituary = false;
    d.groupList = false;

    FruDisplayLayout& s = L.fruDisplay;
    s.zeroedMark = u64(84);
    s.interval = u32(1264);
    s.numDeaths = u32(1268);
    s.keepDead = u32(1272);
    s.pdOffset = 1280;
    s.pd = {.state = u32(0), .sniffCount = u32(4), .cmElement = u32(8), .flags = u8(16), .reason = kNoField,
            .dhError = u32(12)};
    s.maxSpeed = u32(1301);
    s.deathReason = u32(36);

    // DD_DEV_INFO: the queue and sweep fields lie 4 bytes earlier, the dead information 16.
    DrtDevInfoLayout& x = L.drtDevInfo;
    x.lastLba = u32(108);
    x.sweepLba = u32(112);
    x.startUnitRetryCnt = u32(116);
    x.prevStartLba = u32(120);
    x.maxWaiting = u16(124);
    x.waitingTypes = {44, 1, 4};
    x.sweepQ = {76, 4, 3};
    x.seekCounts = {88, 2, 3};
    x.totalCounts = {96, 4, 3};
    for (Field* f : {&x.deadPrevState, &x.deadPrevSubState, &x.devBusyRetryCnt, &x.devReservedRetryCnt,
                     &x.notReadyRetryCnt, &x.becomingReadyRetryCnt, &x.devDetectErrorRetryCnt,
                     &x.scsiTimeoutRetryCnt, &x.busResetRetryCnt, &x.scsiProtocolRetries, &x.scsiSelectionRetries,
                     &x.otherErrors, &x.remapsThisReqCnt})
        f->offset -= 16;
    for (Table* t : {&x.accumSense, &x.accumCount, &x.accumExtStatus})
        t->offset -= 16;
}

// signatureCache: where ADM_DATA keeps the signature cache's pointer.
constexpr void secondPlatform(CmdbLayouts& L, std::uint32_t signatureCache) {
    L.fruSigCache.admOffset = signatureCache;
    L.fruDisplay.maxSpeed = kNoField;
}

// CM_LOCAL ends earlier in each older or second-platform driver; every field printed keeps its
// offset.
constexpr std::uint32_t kOlderFirstCmLocal = 972;
constexpr std::uint32_t kSecondPlatformCmLocal = 960;
constexpr std::uint32_t kOlderSecondCmLocal = 940;

constexpr CmdbLayouts olderFirst(CmdbLayouts L) {
    olderSourceLevel(L);
    L.local.size = kOlderFirstCmLocal;
    return L;
}

constexpr CmdbLayouts secondPlatformNewer(CmdbLayouts L) {
    secondPlatform(L, 164);
    L.local.size = kSecondPlatformCmLocal;
    return L;
}

constexpr CmdbLayouts olderSecond(CmdbLayouts L) {
    olderSourceLevel(L);
    secondPlatform(L, 160);
    L.local.size = kOlderSecondCmLocal;
    return L;
}

}  // namespace brendl::cmdb_variants
