// The array database, status globals, RAID-group driver and disk-service records of the older
// first-platform target: drive entries of 1,305 bytes whose fields from the group list on lie 24
// bytes earlier, a shorter ADM_DATA, the older unit types, and the older RAID driver's larger
// group databases and shorter requests. The rest is the newest target's.
#pragma once

#include "lu_raid/bd_newest_layouts.h"
#include "lu_raid/newest_layouts.h"
#include "lu_raid/raid_newest_layouts.h"
#include "platform_variants/lu_raid/older_unit_bodies.h"

namespace brendl::older_first {

// FRU of the older drivers: from the group list on every field lies 24 bytes earlier.
constexpr FruLayout olderFru(std::uint32_t size) {
    FruLayout f = newest::kLuRaid.fru;
    f.size = size;
    f.groups = {48, 4, 8};
    f.numLuns = u32(80);
    f.cmElement = u32(92);
    f.rebuildCmElement = u32(96);
    f.deadsInProgress = u32(100);
    f.partitions = {104, 8, 144};
    f.pdState = u32(1280);
    return f;
}

// The older drivers know the Hi-5 array and log and no RAID-6.
inline constexpr UnitTypeRules kOlderUnitTypes = {.parityTypes = 0x701000, .doubleParity = 0, .typeMask = 0x7FF000,
                                                  .slotFlagTypes = {0x1000, 0x100000, 0x200000},
                                                  .readOnlyBvFlag = 0};

constexpr LuRaidLayouts luRaid() {
    LuRaidLayouts L = newest::kLuRaid;
    L.fru = olderFru(1305);
    AdmDataLayout& a = L.adm;
    a.size = 4987680;
    a.units = {3640, 646, 2086};
    a.frus = {1351196, 1305, 480};
    a.groups = {1977596, 1050, 487};
    const AdmDataLayout::TablePointer pointers[AdmDataLayout::kTablePointers] = {
        {168, 3640},     {172, 1351196},  {176, 1977596},  {180, 2488952},  {3572, 3341432},
        {3576, 3373760}, {3580, 3674144}, {3584, 3743264}, {3628, 3797808}, {3632, 4949280},
    };
    for (int k = 0; k < AdmDataLayout::kTablePointers; ++k)
        a.tablePointers[k] = pointers[k];
    L.snapshot.writeCacheTableSize = 733584;
    L.snapshot.cmLocalSize = 972;
    L.services.rb.teSize = 152;
    // XD_TRACKING_STRUCTURE: the flag words and the new checkpoints lie 16 bytes earlier.
    ExpansionLayouts& x = L.services.xd;
    x.tsSize = 784;
    x.haltExpansion = u32(676);
    x.fullStripeOpt = u32(680);
    x.degraded = u32(684);
    x.smallCheckpoint = u32(688);
    x.invalidateBlocks = u32(692);
    x.newLogicalChkpt = u64(768);
    x.newPhysicalChkpt = u64(776);
    L.types = kOlderUnitTypes;
    // The group views of the older drivers show no attributes.
    L.group.rgAttributes = kNoField;
    L.bodies.lastDiskLba = &older_source::lastDiskLba;
    L.bodies.lustatState = &older_source::lustatState;
    return L;
}

// The older RAID driver: 1,904-byte group databases, 1,024-byte sub-requests read in one piece,
// 1,320-byte requests, 52-byte verify records and 120-byte LUN databases.
constexpr RaidDriverLayouts raidDriver() {
    RaidDriverLayouts R = newest::kRaidDriver;
    R.iots.size = 1320;
    SiotsLayout& s = R.siots;
    s.size = 1024;
    s.dataPosition1 = kNoField;
    s.waitCount = u32(60);
    s.parityStart = u64(64);
    s.parityCount = u32(72);
    s.error = u32(88);
    s.algorithm = u32(92);
    s.dataOps = u32(104);
    s.fedFlags = u8(620);
    s.fedStatus = u32(624);
    s.fedCode = u32(628);
    s.cxStatus = u32(668);
    s.requestStatus = u32(672);
    s.readChain = u32(736);
    s.read2Chain = u32(740);
    s.writeChain = u32(744);
    s.vrts = u32(748);
    s.bufferId = u32(756);
    s.freedVector = u32(856);
    s.nestedChain = u32(944);
    s.history = {956, 4, 6};
    s.historyIndex = u32(980);
    s.continueMask = kNoField;
    s.needsContinueMask = kNoField;
    s.startTick = u64(1008);
    R.vrts = {.size = 52, .low = {0, 2, 13}, .wide = u32(28), .high = {32, 2, 6}, .currentCrcRetry = u16(48),
              .retriedCrc = u16(50)};
    // Sectors are shown without their checksum, and the stamp of an invalidated block ends at its
    // reason code.
    R.sector.checksumChecked = false;
    R.sector.detections = kNoField;
    R.sector.created = kNoField;
    RgdbLayout& g = R.rgdb;
    g.size = 1904;
    g.iotsQueue = u32(1472);
    g.ioctlLog = 1496;
    g.position = u32(1864);
    g.spareLink = u32(1872);
    g.checkpoint0 = u64(1880);
    g.checkpoint1 = u64(1888);
    g.needsContinueMask = kNoField;
    // No RAID-6 group type: mirror and disk are one lower.
    g.mirrorType = 3;
    g.diskType = 4;
    // LUN_DB: from the flags on every field lies 12 bytes earlier.
    LunDbLayout& l = R.lunDb;
    l.size = 120;
    l.flags = u32(48);
    l.state = u32(52);
    l.stopFlags = u32(56);
    l.stopInfo = u32(60);
    l.stopCount = u32(64);
    l.freezeCount = u32(68);
    l.cleanDirtyVid = u32(72);
    l.waitingForDirty = {u32(76), u32(80), u32(84)};
    l.writesOutstanding = u32(88);
    R.bodies = {.raidIos = &older_source::raidIos, .raidSiots = &older_source::raidSiots};
    return R;
}

// The bind driver's global block is shorter before its pending queues; BD_TS and the bind-driver
// database end earlier. The second-platform driver has the same.
constexpr void olderBindDriver(DiskServiceLayouts& D) {
    BindDriverGbLayout& gb = D.bind.gb;
    gb.freedSubQueue = 2531504;
    gb.pendingSub = 2531516;
    gb.pendingUserBuffer = 3162312;
    gb.pendingZeroFill = 3162324;
    gb.pendingMemory = 3320072;
    D.bind.db.size = 2028;
    D.bind.db.bzRate = u32(2024);
    BdtsLayout& t = D.bind.bdts;
    t.size = 616;
    t.historyIndex = u32(572);
    t.history = {576, 4, 4};
    t.stamp = u64(600);
}

// CLD_FRU ends earlier too.
constexpr DiskServiceLayouts diskServices() {
    DiskServiceLayouts D = newest::kDiskServices;
    olderBindDriver(D);
    D.cld.fruSize = 280;
    return D;
}

inline constexpr LuRaidLayouts kLuRaid = luRaid();
inline constexpr RaidDriverLayouts kRaidDriver = raidDriver();
inline constexpr DiskServiceLayouts kDiskServices = diskServices();

}  // namespace brendl::older_first
