// The driver-object, request and process records of the older first-platform, second-platform and
// older second-platform targets, each a copy of the newest target's with what differs. The older
// source level has a 280-byte device-handler disk record without a hard-read-error count, 376-byte
// IOPBs, 116-byte SCBs, a 1,744-byte back-end I/O context and no data move. The second platform has
// a 77,824-byte non-volatile image, a device table of 17,002 entries, SFE scans that leave no units
// out, a 296-byte disk record, 480 drives and a short I/O context read whole (200 bytes on the older
// source level, else 208).
#pragma once

#include "drvobj_trace/drvobj_newest_layouts.h"

#include <array>
#include <cstddef>

namespace brendl {

namespace older_source {
// A HIQE's one LU line: the older drivers know no data move.
void hiqeLunLines(const Record& hiqe);
inline constexpr DrvObjBodies kDrvObjBodies = {.hiqeLunLines = &hiqeLunLines};
}  // namespace older_source

namespace drvobj_variants {

// A disk's dead-information retry counters of the older drivers: the newest's rows, each 16 bytes
// earlier.
constexpr std::size_t kDhCounterRows = sizeof newest::kDhCounters / sizeof newest::kDhCounters[0];
constexpr std::array<DhCounterRow, kDhCounterRows> olderDhCounters() {
    std::array<DhCounterRow, kDhCounterRows> rows{};
    for (std::size_t i = 0; i < kDhCounterRows; ++i) {
        rows[i] = newest::kDhCounters[i];
        rows[i].counter.offset -= 16;
    }
    return rows;
}
inline constexpr std::array<DhCounterRow, kDhCounterRows> kOlderDhCounters = olderDhCounters();

constexpr void olderSourceLevel(DrvObjLayouts& L) {
    // DD_DEV_INFO: from the log pointer on the fields lie earlier, and there is no hard-read-error
    // count.
    DdDevInfoLayout& d = L.ddDevInfo;
    d.size = 280;
    d.logPtr = u32(36);
    d.runningQ = u32(48);
    d.waitingQ = {52, 4, 4};
    d.reservedQ = u32(68);
    d.suspendedQ = u32(72);
    d.waitingCount = u16(126);
    d.runningCount = u16(128);
    d.reservedCount = u16(130);
    d.suspendedCount = u16(132);
    d.recoveredErrors = u16(136);
    d.unrecoveredErrors = u16(138);
    d.writeFaultHealth = u32(140);
    d.readHardErrors = kNoField;
    d.deadDdrb = u32(144);
    d.deadQueueStatus = u32(148);
    d.deadFlags = u32(152);
    d.deadExtStatus = u32(164);
    d.deadReqState = u32(168);
    d.deadOpcode = u32(216);
    d.runningDepth = u32(260);
    d.counters = kOlderDhCounters.data();
    d.counterRows = kDhCounterRows;
    d.iosEmptyLines = false;
    // FED_IOPB: 376 bytes, the fields read where the newest has them.
    L.iopb.size = 376;
    // SCB: 116 bytes, the notify block and the TCB pointer 4 bytes earlier.
    ScbLayout& scb = L.scb;
    scb.size = 116;
    scb.notifyFunction = u32(80);
    scb.notifyArg1 = u32(84);
    scb.notifyArg2 = u32(88);
    scb.tcbPtr = u32(104);
    L.ntbe.contextSize = 1744;
    L.bodies = &older_source::kDrvObjBodies;
}

constexpr void secondPlatform(DrvObjLayouts& L) {
    L.unitLog.nvImageSize = 77824;
    L.devices.devices = 17002;
    // The SFE scans visit every unit, 1024-2047 too.
    L.scanGapStart = 0;
    L.scanGapEnd = 0;
    // DD_DEV_INFO: 296 bytes, the running-queue depth 4 bytes earlier; !dh_ios scans 480 drives.
    L.ddDevInfo.size = 296;
    L.ddDevInfo.runningDepth = u32(276);
    L.ddDevInfo.iosFrus = 480;
    // The back end's I/O context is short enough for one read.
    L.ntbe.contextSize = 208;
    L.ntbe.contextOneRead = true;
}

constexpr DrvObjLayouts olderFirstLayouts() {
    DrvObjLayouts L = newest::kDrvObj;
    olderSourceLevel(L);
    return L;
}

constexpr DrvObjLayouts secondPlatformLayouts() {
    DrvObjLayouts L = newest::kDrvObj;
    secondPlatform(L);
    return L;
}

constexpr DrvObjLayouts olderSecondLayouts() {
    DrvObjLayouts L = newest::kDrvObj;
    secondPlatform(L);
    olderSourceLevel(L);
    L.ntbe.contextSize = 200;
    return L;
}

}  // namespace drvobj_variants

namespace older_first {
inline constexpr DrvObjLayouts kDrvObj = drvobj_variants::olderFirstLayouts();
}
namespace second_platform {
inline constexpr DrvObjLayouts kDrvObj = drvobj_variants::secondPlatformLayouts();
}
namespace older_second {
inline constexpr DrvObjLayouts kDrvObj = drvobj_variants::olderSecondLayouts();
}

}  // namespace brendl
