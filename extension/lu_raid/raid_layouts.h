// The RAID-group driver, LUN driver and buffer-manager records as a 32-bit-target flavour lays
// them out, with the driver's number spaces and ring sizes. Each 32-bit-target profile holds one
// RaidDriverLayouts.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

struct Call;  // framework/command.h

// The RAID-group driver's minors and the LUN driver's units.
struct RaidNumberSpaces {
    std::uint32_t minors;         // table bound of the RGDB pointer table
    std::uint32_t groupMinors;    // minors 0..groupMinors-1: one per RAID group
    std::uint32_t diskMinorBase;  // first disk minor; mirrors lie between the groups and the disks
    std::uint32_t mirrorsPerGroup;  // mirror minors g + groupMinors * k, k = 1..mirrorsPerGroup
    std::uint32_t units;          // table bound of the LUN_DB pointer table
    std::uint32_t disksPerBus, disksPerEnclosure;  // disk names bus_enclosure_slot
};

// Head, tail, count of a queue header.
struct QueueLayout {
    Field head, tail, count;
};

// RAID_GROUP_GB_PTRS.
struct RaidGbPointersLayout {
    std::uint32_t size;
    Field rgdbTable, scheduleGb, freeIotsQueue, freeMirrorIotsQueue;
};

// LUN_GB: the LUN_DB pointer table from byte 0 and the available-LUN_TS queue.
struct LunGbLayout {
    std::uint32_t availableQueue;
};

// RAID_RESOURCE_QUEUE.
struct ResourceQueueLayout {
    std::uint32_t size;
    Field head, tail, count, reservedList;
};

// RAID_RESERVED_RESOURCE.
struct ReservedResourceLayout {
    std::uint32_t size;
    Field next, originatingVid, requestingVid, requestId, resource;
};

// DEVICE.
struct DeviceLayout {
    std::uint32_t size;
    TextField name;
    Field minor;
};

// RAID_COMMON, the header of every request-tracking structure.
struct RaidCommonLayout {
    std::uint32_t size;
    Field next, previous, parent, state, flags;
};

// IORB, at iorb of a request record.
struct IorbLayout {
    Field opcode, lba, blocks, flags, senderVid, requestId, buffer;
};

// RAID_IOTS.
struct IotsLayout {
    std::uint32_t size;
    std::uint32_t iorb;
    Field unit, group, flags;
    std::uint32_t siotsQueue;
    Field error, currentLba, outstanding, remaining, transferred;
    std::uint32_t embeddedSiots;
    Field startTick;
};

// RAID_SUB_IOTS.
struct SiotsLayout {
    std::uint32_t size;
    Field flags, startLba, blocks, parityPosition, startPosition, diskCount, dataPosition, dataPosition1, waitCount,
        parityStart, parityCount, error, algorithm, dataOps, fedFlags, fedStatus, fedCode, cxStatus, requestStatus,
        readChain, read2Chain, writeChain, vrts, bufferId, freedVector, nestedChain;
    Table history;  // state-function addresses
    Field historyIndex, continueMask, needsContinueMask, startTick;
};

// RAID_FRU_TS.
struct FrutsLayout {
    std::uint32_t size;
    Field position, flags, opcode, lba, blocks, vectorId, status, dhCode, transferCount;
};

// RAID_VR_TS: the named fields 0..low.count-1, then wide, then high.
struct VrtsLayout {
    std::uint32_t size;
    Table low;   // 16-bit fields
    Field wide;  // the one 32-bit field
    Table high;  // 16-bit fields
    Field currentCrcRetry, retriedCrc;
};

// RAID_GROUP_DB and its member entries.
struct RgdbLayout {
    std::uint32_t size;
    Field vid, openCount, group, minor, unitType, flags, attributes;
    Table members;
    Field memberVid, memberSwapped, readIos, writeIos;
    Table memberLbas;
    Field memberIndex;
    Field health;
    QueueLayout active, wait;
    Field degradedMask, iotsQueue;
    std::uint32_t ioctlLog;
    Field position, spareLink, checkpoint0, checkpoint1, needsContinueMask;
    std::uint32_t mirrorType, diskType;  // unit-type codes of a mirror and of a disk
};

// RAID_IOTS_Q.
struct IotsQueueLayout {
    std::uint32_t size;
    Field busies;
};

// LUN_DB.
struct LunDbLayout {
    std::uint32_t size;
    Field vid, unit, group;
    QueueLayout active;
    Field flags, state, stopFlags, stopInfo, stopCount, freezeCount, cleanDirtyVid;
    QueueLayout waitingForDirty;
    Field writesOutstanding;
};

// LUN_TS.
struct LunTsLayout {
    std::uint32_t size;
    std::uint32_t iorb;
    Field unit, flags, error, bufferId, historyIndex;
    Table history;
};

// RAID_SCHEDULE_GB and RG_SCHEDULE_DB.
struct ScheduleLayout {
    std::uint32_t gbSize;
    Field first, count, wait, generating, maxGenerated;
    std::uint32_t dbSize;
    Field next, previous, group, maxdo, actdo, avload;
};

// BM_MEMORY_GROUP, BM_MEMORY_VECTOR and BM_SG_ELEMENT.
struct BufferManagerLayout {
    std::uint32_t groupSize;
    Field freedChain;
    std::uint32_t vectorSize;
    Field vectorNext, vectorGroup, vectorMemory;
    std::uint32_t sgElementSize;
    Field sgCount, sgAddress;
};

// SECTOR and the stamp of an invalidated block.
struct SectorLayout {
    std::uint32_t size;
    Table data;  // 32-bit words
    Field checksum, meta1, meta2, meta3;
    Field magic, pad, constant, time, platform, sp, dravelRev, promRev, reason, why, detections, created;
    bool checksumChecked;  // whether the views compute the checksum and show their verdict
};

// RAID_IOCTL_LOG inside an RGDB.
struct IoctlLogLayout {
    std::uint32_t size;
    Field next;
    Table entries;
    Field code, lba, extra;
};

// XOR_SECTOR_HISTORY_GB.
struct XorHistoryLayout {
    std::uint32_t size;
    Field firstCount, total;
    Table first, last;
    Field lba, unit, position;
    std::uint32_t sector;
    Field firstTime, group, fru, hits, lastTime;
};

// RG_ERROR_SIM_GB.
struct ErrorSimLayout {
    std::uint32_t size;
    Table entries;
    TextField title;
    Field enabled;
    Field position, width, op, lba, blocks, errorType, errorMode, errorCount, errorLimit, errorAdjust, startBit,
        numBits, bitAdjust, crcDetect;
};

// XOR_EPU_TRACING_GLOBAL.
struct EpuTracingLayout {
    std::uint32_t size;
    Field initialized, loopCount;
    Table records;
    Table masks;  // in a record
};

// The RAID-group driver commands a flavour replaces whole; the newest target's bodies are in
// lu_raid/raid_requests.cpp.
struct RaidDriverBodies {
    void (*raidIos)(const Call& call);
    void (*raidSiots)(const Call& call);
};

struct RaidDriverLayouts {
    RaidNumberSpaces spaces;
    RaidGbPointersLayout gbPointers;
    LunGbLayout lunGb;
    ResourceQueueLayout resourceQueue;
    ReservedResourceLayout reserved;
    DeviceLayout device;
    RaidCommonLayout common;
    IorbLayout iorb;
    IotsLayout iots;
    SiotsLayout siots;
    FrutsLayout fruts;
    VrtsLayout vrts;
    RgdbLayout rgdb;
    IotsQueueLayout iotsQueue;
    LunDbLayout lunDb;
    LunTsLayout lunTs;
    ScheduleLayout schedule;
    BufferManagerLayout bm;
    SectorLayout sector;
    IoctlLogLayout ioctlLog;
    XorHistoryLayout xorHistory;
    ErrorSimLayout errorSim;
    EpuTracingLayout epu;
    RaidDriverBodies bodies;
};

}  // namespace brendl
