// The front end's records of the older first-platform, second-platform and older second-platform
// targets, each a copy of the newest target's with what differs. Of the Fibre Channel records the
// older source level has a 16,636-byte OS-wrapper database with 28-byte device entries from +1024
// (eight flag bits), a 380-byte topology database, a 7,440-byte device manager's database whose
// queue and name-server words lie earlier, and 324-byte TCBs; both other platforms' port record
// is 18,404 bytes, its fields from the iTR settings on 4 bytes earlier. The older source level's
// front end has a default DCA request pool and 496-byte tracking structures; the second platform's
// has 2,116-byte DCA requests, 528 tracking structures, 43 NV write-record lists, its messaging
// pipe block's sequence counters 0x1800 earlier, 64-byte MDBs with 8-byte SG elements and 104-byte
// outstanding-request elements. Every flavour but the newest has the smaller remap records.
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

// A 112-byte remap database whose state history begins at 80, and 96-byte requests linked through
// their last word.
constexpr void smallerRemapRecords(RemapLayout& R) {
    R.databaseSize = 112;
    R.stateHistory = {80, 4, 6};
    R.prevStateIndex = u32(104);
    R.sleepTimeTenths = u32(108);
    R.requestSize = 96;
    R.link = u32(92);
}

constexpr void olderSourceFrontEnd(FrontendLayouts& L) {
    L.fed.fedts.stride = 496;
    L.bodies = &older_source::kFrontendBodies;
}

constexpr void secondPlatformFrontEnd(FrontendLayouts& L) {
    L.dca.requestSize = 2116;
    L.fed.fedts.count = 528;
    L.nv.normalRecords = 3672;
    L.nv.maxSize = 3972;
    L.nv.hashTableSize = 43;
    L.nv.numLists = 43;
    L.nv.nextByteAfterWriteRecords = 60592;
    constexpr std::uint32_t kPibShift = 0x1800;
    L.cmi.filterErrorLogging.offset -= kPibShift;
    L.cmi.initSeqCntr.offset -= kPibShift;
    L.cmi.tarSeqCntr.offset -= kPibShift;
    L.cmi.closeMsgReqId.offset -= kPibShift;
    // Three 8-byte SG elements from 28 instead of 16-byte ones, the words after them 24 earlier.
    L.cmi.mdbSize = 64;
    L.cmi.mdbSg = {28, 8, 2};
    L.cmi.mdbStatus = u32(52);
    L.cmi.mdbChannel = u32(56);
    L.cmi.cmiContext = u32(60);
    L.cmi.requestSize = 104;
}

constexpr FrontendLayouts olderFirst() {
    FrontendLayouts L = newest::kFrontend;
    olderSourceLevel(L.fc);
    smallerPortRecord(L.fc);
    smallerRemapRecords(L.remap);
    olderSourceFrontEnd(L);
    return L;
}

constexpr FrontendLayouts secondPlatformNewer() {
    FrontendLayouts L = newest::kFrontend;
    smallerPortRecord(L.fc);
    smallerRemapRecords(L.remap);
    secondPlatformFrontEnd(L);
    return L;
}

constexpr FrontendLayouts olderSecond() {
    FrontendLayouts L = newest::kFrontend;
    olderSourceLevel(L.fc);
    smallerPortRecord(L.fc);
    smallerRemapRecords(L.remap);
    olderSourceFrontEnd(L);
    secondPlatformFrontEnd(L);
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
