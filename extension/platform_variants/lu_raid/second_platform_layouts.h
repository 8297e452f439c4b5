// The array database, status globals, RAID-group driver and disk-service records of the
// second-platform target: 642-byte units without the read back-end request size, 1,329-byte
// drives, a larger ADM_DATA laid out otherwise, 8-byte SG elements and the older bind-driver and
// clean/dirty records. The rest is the newest target's.
#pragma once

#include "lu_raid/bd_newest_layouts.h"
#include "lu_raid/newest_layouts.h"
#include "lu_raid/raid_newest_layouts.h"
#include "platform_variants/lu_raid/older_first_layouts.h"
#include "platform_variants/lu_raid/second_platform_status.h"

namespace brendl::second_platform {

// LOGICAL_UNIT of the second platform: no read back-end request size, so every field from the
// state on lies 4 bytes earlier.
constexpr LogicalUnitLayout secondUnit() {
    LogicalUnitLayout u = newest::kLuRaid.unit;
    u.size = 642;
    u.readBeRequestSize = kNoField;
    u.state = u32(590);
    u.bgZeroCheckpoint = u64(594);
    u.bgZeroThrottleRate = u32(602);
    u.bdTransitionLba = u64(606);
    u.bdTransitionData = u32(614);
    u.dirtyIoCount = u32(618);
    u.cmElement = u32(622);
    u.diskIoCount = u32(626);
    u.rgNextLun = u32(630);
    u.bgZeroPercent = u32(638);
    return u;
}

constexpr LuRaidLayouts luRaid() {
    LuRaidLayouts L = newest::kLuRaid;
    L.unit = secondUnit();
    L.fru.size = 1329;
    AdmDataLayout& a = L.adm;
    a.size = 5028720;
    // sys_config starts at 36: its system_config word lies at 80.
    a.systemConfig = u32(80);
    a.units = {968, 642, 2086};
    a.frus = {1340180, 1329, 480};
    a.groups = {1978100, 1050, 487};
    const AdmDataLayout::TablePointer pointers[AdmDataLayout::kTablePointers] = {
        {152, 968},     {156, 1340180}, {160, 1978100}, {164, 2489456}, {900, 3341936},
        {904, 3414800}, {908, 3715184}, {912, 3784304}, {956, 3838848}, {960, 4990320},
    };
    for (int k = 0; k < AdmDataLayout::kTablePointers; ++k)
        a.tablePointers[k] = pointers[k];
    L.snapshot.writeCacheTableSize = 741816;
    L.snapshot.cmLocalSize = 960;
    // Every drive slot of the four buses has its rebuild entry shown.
    L.services.rb.shownDrives = 480;
    // No read-only background verify.
    L.types.readOnlyBvFlag = 0;
    // No 2.2 KW supply; the SPS states, processor enclosure and slot map of the second platform.
    L.snapshot.readsTwoKwSps = false;
    L.bodies.spsText = &spsText;
    L.bodies.spstatEnvironment = &spstatEnvironment;
    // !newglut names the unit-table pointer after the drives; !rgroup keeps the common name.
    L.printerTables.unitTable = "FRU";
    return L;
}

constexpr RaidDriverLayouts raidDriver() {
    RaidDriverLayouts R = newest::kRaidDriver;
    R.rgdb.needsContinueMask = u32(1888);
    R.bm.sgElementSize = 8;
    R.bm.sgCount = u32(0);
    R.bm.sgAddress = u32(4);
    return R;
}

// The on-disk database service's records of the second platform: 480 drives, disk addresses of
// 32 bits, a 388-byte FRU_INFO with 28-byte manifest rows from manifestStart and no public bind
// address, 104-byte directory entries and shorter requests.
constexpr void secondPlatformOdbs(OdbsLayouts& o, std::uint32_t manifestStart) {
    FruInfoLayout& f = o.fruInfo;
    f.size = 388;
    f.lastFru = 480;
    f.manifest = {manifestStart, 28, 11};
    f.manPrimary = u32(12);
    f.manSecondary = u32(16);
    f.publicBind = kNoField;
    f.userDirectory = u32(380);
    f.externalDirectory = u32(384);
    DdeDataLayout& d = o.dde;
    d.size = 104;
    d.start = u32(32);
    d.diskCount = u32(36);
    d.disks = {40, 4, 16};
    OdbsRequestLayout& r = o.request;
    r.addr = u32(56);
    r.size = u32(60);
    r.ioReqSize = 232;
    r.subIoReqSize = 84;
    r.fruIndex = u32(68);
    r.dboType = u32(76);
    r.xferSize = u32(80);
    r.fruIoReqSize = 140;
    r.bmReqBlk = u32(68);
}

// The bind driver's global block, BD_TS and the bind-driver database as the older first-platform
// driver has them; CLD_FRU ends earlier still.
constexpr DiskServiceLayouts diskServices() {
    DiskServiceLayouts D = newest::kDiskServices;
    older_first::olderBindDriver(D);
    D.cld.fruSize = 276;
    secondPlatformOdbs(D.odbs, 64);
    return D;
}

inline constexpr LuRaidLayouts kLuRaid = luRaid();
inline constexpr RaidDriverLayouts kRaidDriver = raidDriver();
inline constexpr DiskServiceLayouts kDiskServices = diskServices();

}  // namespace brendl::second_platform
