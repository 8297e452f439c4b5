// The cache driver's records of the older first-platform, second-platform and older
// second-platform targets, each a copy of the newest target's with what differs. The older source
// level has 304-byte CAQEs without data-movement fields, 152-byte HIQEs and a 733,584-byte
// write-cache table of 100-byte unit entries; the second platform has 1,984 internal and 528
// host CAQEs, 8-byte SG elements and smaller SG pools, a 64-byte MDB and a 48-byte EMM table.
#pragma once

#include "cache/newest_layouts.h"
#include "platform_variants/cache/cache_variant_bodies.h"

namespace brendl {

namespace cache_variants {

constexpr void olderSourceLevel(CacheLayouts& L) {
    CaqeLayout& c = L.caqe;
    c.size = 304;
    c.dstLu = kNoField;
    c.dstStartingLda = kNoField;
    c.dstCurrentLda = kNoField;
    c.dstXferLda = kNoField;
    L.hiqe.size = 152;
    L.hiqe.dstLuNum = kNoField;

    CachePageLayouts& p = L.pages;
    p.unit.size = 100;
    p.unit.performance = kNoField;
    WriteCacheTableLayout& w = p.writeTable;
    w.size = 733584;
    w.firstDirtyUnit = u32(88);
    w.dirtyUnitCount = u32(92);
    w.units = {4064, 100, 2052};
    w.forcedFlushesNeeded = u32(209264);
    w.watermarkFlushesRunning = u32(209268);
    w.flagWord1 = u32(209272);
    w.flagWord2 = u32(209276);
    w.flagWord3 = u32(209280);
    w.restartCmEvent = u32(209284);
    w.hashTableSize = u32(209288);
    w.hashTable = {209292, 4, 131073};
    // The last word of the copy.
    w.tempWriteAside = u32(733580);

    L.forms.pageMoveFlag = 0;
    L.forms.dataMovement = false;
    L.forms.vaultCaqe = false;
    L.forms.cacheSizeShift = 20;
    L.forms.pwcHeadingBreaks = false;
    L.forms.pmsgUsage = false;
    L.bodies = &older_source::kCacheBodies;
}

constexpr void secondPlatform(CacheLayouts& L) {
    L.internalCaqes = 1984;
    L.hostCaqes = 528;
    L.allHiqes = 528;
    CacheSgLayouts& sg = L.sg;
    sg.elementSize = 8;
    sg.elementCount = u32(0);
    sg.elementAddress = u32(4);
    sg.elementPhysical = kNoField;
    sg.poolBytes[0] = 1685376;
    sg.poolBytes[2] = 561792;
    // The CMB points at a plain 8-byte SG element.
    L.messages.virtualSgSize = 8;
    L.messages.virtualSgData = u32(4);
    L.messages.virtualSgName = "BM_SG_ELEMENT";
    L.messages.mdbSize = 64;

    EmmTableLayout& emm = L.pages.emm;
    emm.size = 48;
    emm.entrySize = 16;
    emm.entryStart = u32(0);
    emm.entryLast = u32(4);
    L.pages.sysconfig.offset = 36;
    // Read with the record, never shown.
    L.pages.sysconfig.conversionCommitCheckDisabled = kNoField;

    L.forms.vaultCaqe = false;
    L.forms.cacheSizeShift = 20;
}

constexpr CacheLayouts olderFirst() {
    CacheLayouts L = newest::kCache;
    olderSourceLevel(L);
    L.pages.cmLocalSize = 972;
    return L;
}

constexpr CacheLayouts secondPlatformNewer() {
    CacheLayouts L = newest::kCache;
    secondPlatform(L);
    L.pages.writeTable.size = 741816;
    L.pages.writeTable.hashTable.count = 131073;
    // The last word of the copy.
    L.pages.writeTable.tempWriteAside = u32(741812);
    L.pages.sysconfig.admGlutTable = u32(152);
    L.pages.cmLocalSize = 960;
    L.forms.pageMoveFlag = 1u << 26;
    L.bodies = &second_platform::kCacheBodies;
    return L;
}

constexpr CacheLayouts olderSecond() {
    CacheLayouts L = newest::kCache;
    secondPlatform(L);
    olderSourceLevel(L);
    L.pages.sysconfig.size = 112;
    L.pages.sysconfig.admGlutTable = u32(148);
    L.pages.cmLocalSize = 940;
    L.forms.hostcmdsExecqElement = "CA_QUEUE_ELEMENT";
    return L;
}

}  // namespace cache_variants

namespace older_first {
inline constexpr CacheLayouts kCache = cache_variants::olderFirst();
}
namespace second_platform {
inline constexpr CacheLayouts kCache = cache_variants::secondPlatformNewer();
}
namespace older_second {
inline constexpr CacheLayouts kCache = cache_variants::olderSecond();
}

}  // namespace brendl
