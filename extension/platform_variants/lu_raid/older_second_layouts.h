// The array database, status globals, RAID-group driver and disk-service records of the older
// second-platform target: the second platform's 642-byte units and 8-byte SG elements, the older
// drivers' drive entries (1,301 bytes here), unit types and RAID records, and an ADM_DATA and
// bind-driver block of its own.
#pragma once

#include "platform_variants/lu_raid/older_first_layouts.h"
#include "platform_variants/lu_raid/second_platform_layouts.h"

namespace brendl::older_second {

constexpr LuRaidLayouts luRaid() {
    LuRaidLayouts L = older_first::kLuRaid;
    L.unit = second_platform::secondUnit();
    L.fru = older_first::olderFru(1301);
    AdmDataLayout& a = L.adm;
    a.size = 5015272;
    // sys_config starts at 36: its system_config word lies at 80.
    a.systemConfig = u32(80);
    a.units = {960, 642, 2086};
    a.frus = {1340172, 1301, 480};
    a.groups = {1964652, 1050, 487};
    const AdmDataLayout::TablePointer pointers[AdmDataLayout::kTablePointers] = {
        {148, 960},     {152, 1340172}, {156, 1964652}, {160, 2476008}, {896, 3328488},
        {900, 3401352}, {904, 3701736}, {908, 3770856}, {952, 3825400}, {956, 4976872},
    };
    for (int k = 0; k < AdmDataLayout::kTablePointers; ++k)
        a.tablePointers[k] = pointers[k];
    L.snapshot.writeCacheTableSize = 733584;
    L.snapshot.cmLocalSize = 940;
    L.services.rb.shownDrives = 480;
    L.snapshot.readsTwoKwSps = false;
    L.bodies.spsText = &second_platform::spsText;
    L.bodies.spstatEnvironment = &second_platform::spstatEnvironment;
    // Both printers name their table pointer after the drives.
    L.printerTables = {.unitTable = "FRU", .groupTable = "FRU"};
    return L;
}

constexpr RaidDriverLayouts raidDriver() {
    RaidDriverLayouts R = older_first::kRaidDriver;
    R.bm.sgElementSize = 8;
    R.bm.sgCount = u32(0);
    R.bm.sgAddress = u32(4);
    return R;
}

constexpr DiskServiceLayouts diskServices() {
    DiskServiceLayouts D = older_first::kDiskServices;
    BindDriverGbLayout& gb = D.bind.gb;
    gb.freedSubQueue = 2465968;
    gb.pendingSub = 2465980;
    gb.pendingUserBuffer = 3080392;
    gb.pendingZeroFill = 3080404;
    gb.pendingMemory = 3238152;
    D.bind.db.size = 1996;
    D.bind.db.bzRate = u32(1992);
    BdtsLayout& t = D.bind.bdts;
    t.size = 600;
    t.historyIndex = u32(556);
    t.history = {560, 4, 4};
    t.stamp = u64(584);
    D.cld.fruSize = 272;
    // The manifest rows start 4 bytes earlier than on the newer second-platform driver.
    second_platform::secondPlatformOdbs(D.odbs, 60);
    return D;
}

inline constexpr LuRaidLayouts kLuRaid = luRaid();
inline constexpr RaidDriverLayouts kRaidDriver = raidDriver();
inline constexpr DiskServiceLayouts kDiskServices = diskServices();

}  // namespace brendl::older_second
