// The array database (ADM_DATA) and the driver globals beside it as a 32-bit-target flavour lays
// them out: the unit, drive and RAID-group records with their tables, where ADM_DATA keeps its
// tables, and the records that the status views copy. Each 32-bit-target profile holds one
// LuRaidLayouts.
#pragma once

#include "framework/record.h"
#include "lu_raid/service_layouts.h"

#include <cstdint>

namespace brendl {

class AdmImage;  // lu_raid/adm_image.h

// LOGICAL_UNIT.
struct LogicalUnitLayout {
    std::uint32_t size;
    Field revNum, unitType, dirtyWord, status, capacity, rebuildTime, addressOffset, requestCount, numFrus;
    Table fruInfo;  // GLUT_FRU_INFO per disk position
    Field timestamp, sectorsPerElement, totalElementCount, chkptVerifyTime, chkptVerifyCheckpoint, luAttributes,
        flags, elementsPerParityStripe, sessionId, vpSniffTime, groupId, partitionIndex, preExpNumFrus,
        preExpAddrOffset, expTimestamp;
    Table wwn;          // the world-wide name, one byte an element
    TextField name;     // the user-defined name
    // unit_cache_params
    Field priorityLruLength, prefetchSegment, prefetchTotal, prefetchMaximum, prefetchDisable, cacheFlags,
        readRetentionPriority, idleThreshold, idleDelay, writeAside, cacheDirtyWord, idleCount, readBeRequestSize;
    Field state, bgZeroCheckpoint, bgZeroThrottleRate, bdTransitionLba, bdTransitionData, dirtyIoCount, cmElement,
        diskIoCount, rgNextLun, bgZeroPercent;
};

// GLUT_FRU_INFO, one disk position of a unit.
struct GlutFruInfoLayout {
    Field drive, flags, checkpoint;
};

// FRU, one drive.
struct FruLayout {
    std::uint32_t size;
    Field fruFlags, hotFru, hotFruType, state;
    Table groups;  // the RAID groups of the drive, -1 for none
    Field numLuns, cmElement, rebuildCmElement, deadsInProgress;
    Table partitions;  // FRU_TBL_PARTITION_TABLE
    Field pdState;     // fru_pd.pd_state
};

// FRU_TBL_PARTITION_TABLE.
struct PartitionLayout {
    Field lun, lunFruInfoIndex;
};

// RAID_GROUP.
struct RaidGroupLayout {
    std::uint32_t size;
    Field revNum, stateFlags, numDisks;
    Table diskSet;
    Field rgAttributes, statusFlags, addressOffset, expTimestamp, expLun, unitType;
    Table hotFruInfo;  // RG_HOT_FRU_INFO per member
    Field vpFlags, vpLun, logicalExpChkpt, physicalExpChkpt, lunList, numLuns;
};

// RG_HOT_FRU_INFO.
struct HotFruInfoLayout {
    Field drive, type;
};

// ADM_DATA as the snapshot copies it: its size, its own tables (units, drives, groups) and the
// table pointer fields with the position in the record of the table each points to.
struct AdmDataLayout {
    std::uint32_t size;
    Field systemConfig;  // sys_config.system_config: bit 0 SP A configured, bit 1 SP B
    Table units, frus, groups;
    static constexpr int kTablePointers = 10;
    struct TablePointer {
        std::uint32_t field;  // the pointer word
        std::uint32_t table;  // where its table lies in the record
    };
    TablePointer tablePointers[kTablePointers];
};

// The further driver globals of the status snapshot.
struct SnapshotLayout {
    std::uint32_t fruMapEntries;  // phy_to_log_fru and log_to_phy_fru
    std::uint32_t hostInfoSize;
    Field requestsComplete;  // host_info
    std::uint32_t writeCacheTableSize;
    Field totalPages, unassignedPages, dirtyPages;  // CA_WRITE_CACHE_TABLE; dirty: cache_lru.queue_length
    std::uint32_t cmLocalSize;
    Field peerState;  // CM_LOCAL
    Table validDrives;  // CM_LOCAL, one byte a drive
    std::uint32_t hardwareInformationSize;
    Field localSpsStatus, peerSpsStatus;  // hardware_information
    Field xpePeerPowerSupplies;  // in the processor-enclosure descriptor (CM_XPE_ENV_DESC)
    bool readsTwoKwSps;          // whether VERIDADOR!ZOV_2_2KwSpsPresent is copied
};

// The unit types the flavour's driver knows, as the views compute with them.
struct UnitTypeRules {
    std::uint32_t parityTypes;   // one disk of the width holds parity
    std::uint32_t doubleParity;  // two disks hold parity; 0 where the driver has no such type
    std::uint32_t typeMask;      // every unit-type bit
    static constexpr int kSlotFlagTypes = 3;
    std::uint32_t slotFlagTypes[kSlotFlagTypes];  // first units that may flag an spstat slot; 0 ends
    std::uint32_t readOnlyBvFlag;  // flags bit of a read-only background verify; 0 where none
};

// The unit functions a flavour replaces whole; the newest target's bodies are in lu_raid/.
struct LuRaidBodies {
    // Last disk block of unit n of the snapshot.
    std::uint64_t (*lastDiskLba)(const AdmImage& adm, std::uint32_t n);
    // The state column of unit n's !lustat line, from its entry, its group's entry and its owner.
    void (*lustatState)(std::uint32_t n, const View& unit, const View& group, char owner);
    // The SPS text of the local SP's supply (which 0) or the peer's (1), into 100 bytes.
    void (*spsText)(int which, char (&text)[100]);
    // What !spstat prints after the SPS lines: the processor enclosure and the slot map.
    void (*spstatEnvironment)();
};

// What the printers of !newglut and !rgroup name a table pointer in ADM_DATA they cannot read.
struct PrinterTableNames {
    const char* unitTable;
    const char* groupTable;
};

struct LuRaidLayouts {
    LogicalUnitLayout unit;
    GlutFruInfoLayout fruInfo;
    FruLayout fru;
    PartitionLayout partition;
    RaidGroupLayout group;
    HotFruInfoLayout hotFruInfo;
    AdmDataLayout adm;
    SnapshotLayout snapshot;
    // The rebuild-logging, rebuild, verify, expansion and log-RAID records.
    LuServiceLayouts services;
    UnitTypeRules types;
    LuRaidBodies bodies;
    PrinterTableNames printerTables;
};

}  // namespace brendl
