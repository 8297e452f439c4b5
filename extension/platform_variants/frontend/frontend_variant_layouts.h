// The front end's records of the older first-platform, second-platform and older second-platform
// targets, each a copy of the newest target's with what differs. Of the Fibre Channel records the
// older source level has a 16,636-byte OS-wrapper database with 28-byte device entries from +1024
// (eight flag bits), a 380-byte topology database, a 7,440-byte device manager's database whose
// queue and name-server words lie earlier, and 324-byte TCBs; both other platforms' port record
// is 18,404 bytes, its fields from the iTR settings on 4 bytes earlier. The older source level's
// front end has a default DCA request pool.
#pragma once

#include "frontend/frontend_newest_layouts.h"
#include "platform_variants/frontend/frontend_variant_bodies.h"

namespace brendl {

namespace frontend_variants {

constexpr void olderSourceLevel(FcLayouts& L) {
    L.oswSize = 16636;
    L.devices = {1024, 28, 557};
    L.aliasIndex = u8(12);
    L.redirectionIndex = u8(13);
    L.loginPendCbs = u16(14);
    L.loggedInCbs = u16(16);
    L.prevLoggedInCbs = u16(18);
    L.keepLoggedInCbs = u16(20);
    L.tgtLoginAssocCbs = u16(22);
    L.deviceFlags = u32(24);
    L.deviceFlagBits = 8;
    L.tgdbSize = 380;
    L.dvmSize = 7440;
    L.gidPtCount = u32(3276);
    L.gidFt = {3280, 4, 520};
    L.gidPt = {5360, 4, 520};
    L.activeDdbs = {u32(88), u32(96)};
    L.freeInitiatorDdbs = {u32(112), u32(120)};
    L.freeTargetDdbs = {u32(124), u32(132)};
    L.freeDualDdbs = {u32(136), u32(144)};
    L.tcbSize = 324;
}

// The 18,404-byte port record of every flavour but the newest.
constexpr void smallerPortRecord(FcLayouts& L) {
    L.htdSize = 18404;
    L.itrHwPtr = u32(296);
    L.itrTablePtr = u32(300);
    L.itrTableIndex = u32(304);
    L.hwItr = {308, 132};
    L.tableItr = {440, 132};
    L.txPreemphasis = u32(572);
    L.rxEqualization = u32(576);
    L.rxZero = u32(580);
    L.voltage = u32(584);
    L.lmLog = {628, 8192};
    L.lmLogIndex = u32(8824);
    L.sfpOffset = 9096;
}

constexpr FrontendLayouts olderFirst() {
    FrontendLayouts L = newest::kFrontend;
    olderSourceLevel(L.fc);
    smallerPortRecord(L.fc);
    L.bodies = &older_source::kFrontendBodies;
    return L;
}

constexpr FrontendLayouts secondPlatformNewer() {
    FrontendLayouts L = newest::kFrontend;
    smallerPortRecord(L.fc);
    return L;
}

constexpr FrontendLayouts olderSecond() {
    FrontendLayouts L = newest::kFrontend;
    olderSourceLevel(L.fc);
    smallerPortRecord(L.fc);
    L.bodies = &older_source::kFrontendBodies;
    return L;
}

}  // namespace frontend_variants

namespace older_first {
inline constexpr FrontendLayouts kFrontend = frontend_variants::olderFirst();
}
namespace second_platform {
inline constexpr FrontendLayouts kFrontend = frontend_variants::secondPlatformNewer();
}
namespace older_second {
inline constexpr FrontendLayouts kFrontend = frontend_variants::olderSecond();
}

}  // namespace brendl
