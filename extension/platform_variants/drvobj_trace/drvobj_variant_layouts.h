// The driver-object, request and process records of the second-platform targets, each a copy of
// the newest target's with what differs: the non-volatile image is 77,824 bytes there and the
// device table 17,002 entries, and the SFE scans leave no units out.
#pragma once

#include "drvobj_trace/drvobj_newest_layouts.h"

namespace brendl {

namespace drvobj_variants {

constexpr void secondPlatform(DrvObjLayouts& L) {
    L.unitLog.nvImageSize = 77824;
    L.devices.devices = 17002;
    // The SFE scans visit every unit, 1024-2047 too.
    L.scanGapStart = 0;
    L.scanGapEnd = 0;
}

constexpr DrvObjLayouts secondPlatformLayouts() {
    DrvObjLayouts L = newest::kDrvObj;
    secondPlatform(L);
    return L;
}

}  // namespace drvobj_variants

namespace second_platform {
inline constexpr DrvObjLayouts kDrvObj = drvobj_variants::secondPlatformLayouts();
}

}  // namespace brendl
