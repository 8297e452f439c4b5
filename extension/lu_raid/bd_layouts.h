// The on-disk database service, bind-driver and clean/dirty table records as a 32-bit-target
// flavour lays them out, with the bounds of their tables. Each 32-bit-target profile holds one
// DiskServiceLayouts.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// ODBS, the service record.
struct OdbsLayout {
    std::uint32_t size;
    Field vid, state, openCount, xorVid, fruInfoTable, fruCount, frusIniting, requestsSent, activeSet, busyQueue;
};

// FRU_INFO and its manifest entries; the manifest table holds as many entries as fit the record.
struct FruInfoLayout {
    std::uint32_t size;
    std::uint32_t lastFru;  // FRU numbers 0..lastFru are taken by !odbsfruinfo
    Field state, diskHandle, flags, lockSender, lockRequest, lockMessage, revision, updateCount, manifestQuota,
        manifestTypes;
    Table manifest;
    Field manType, manEntrySize, manEntries, manPrimary, manSecondary;
    Field publicBind, userDirectory, externalDirectory;
};

// DDE_DATA, one directory entry.
struct DdeDataLayout {
    std::uint32_t size;
    Field revision, updateCount, dboType, algorithm, entries, infoRev, infoBpe, start, diskCount;
    Table disks;
};

// SET, SET_NODE, DQUEUE and a busy-queue element.
struct OdbsSetLayout {
    std::uint32_t setSize;
    Field first, count;
    std::uint32_t nodeSize;
    Field next, setNode, request;
    std::uint32_t queueSize;
    Field queueFirst, queueCount;
    std::uint32_t elementSize;
    Field elementRequest;
};

// The common request header of IoReq, SUBIO_REQ and FruIoReq, and what each adds.
struct OdbsRequestLayout {
    Field id, opcode, flags, status1, status2, errors, outSubreqs, subreqs, subReqArray, state, bufId, addr, size;
    std::uint32_t ioReqSize, ioReqIorb, ioReqDde;
    std::uint32_t subIoReqSize;
    Field fruIndex, dboType, xferSize;
    std::uint32_t fruIoReqSize;
    Field bmReqBlk;
};

// IORB as the on-disk database views decode it.
struct OdbsIorbLayout {
    std::uint32_t size;
    Field opcode, lba, blocks, flags, sender, requestId, buffer, priority, age, status, extra;
};

// Every bit of the field set: how the records mark an address as none, whatever its width.
constexpr std::uint64_t allOnes(Field f) { return f.width >= 8 ? ~0ull : (1ull << (8u * f.width)) - 1u; }

struct OdbsLayouts {
    OdbsLayout odbs;
    FruInfoLayout fruInfo;
    DdeDataLayout dde;
    OdbsSetLayout set;
    OdbsRequestLayout request;
    OdbsIorbLayout iorb;
};

// BIND_DRIVER_GB: the BIND_DRIVER_DB pointer table from byte 0 and the global queues.
struct BindDriverGbLayout {
    std::uint32_t units;  // entries of the BIND_DRIVER_DB pointer table
    std::uint32_t freedQueue, freedQueueSize;  // bdts_pair_q
    std::uint32_t freedSubQueue, pendingSub, pendingUserBuffer, pendingZeroFill, pendingMemory;
    std::uint32_t queueSize;  // head, tail, count
    Field head, tail, count;
};

// BIND_DRIVER_DB fields, each read on its own.
struct BindDriverDbLayout {
    std::uint32_t size;  // the fields read lie in the first size bytes
    std::uint32_t activeQueue;
    Field zeroMapTable, zeroMapTableSize, unit, group, dataDrives, flags;
    std::uint32_t ioctlLog;
    Field chunkSize, zeroCheckpointLba, zeroCheckpointChunk, totalChunks, uninitChunks, zeroMapLba, zeroMapChunk,
        userDataLba, userDataChunk;
    std::uint32_t stats;
    Field bzRate;
};

// BD_TS, LOCK_REQUEST, BD_ZM_PAGE and BD_ZM_SECTOR.
struct BdtsLayout {
    std::uint32_t size;
    std::uint32_t iorb;
    Field iorbOpcode, iorbLba, iorbBlocks, iorbFlags, iorbSender, iorbRequestId, iorbBuffer;
    std::uint32_t iorbSize;
    Field algorithm, unit, group, startLba, currentLba, count, remaining, transferred, flags, error, lock, udataLock,
        zmLock, subBdts, historyIndex;
    Table history;  // entries 1..count
    Field stamp;
    std::uint32_t lockSize;
    Field lockStart, lockMidend, lockMidstart, lockEnd;
};

struct ZeroMapLayout {
    std::uint32_t pageSize;
    Field pageFlags, sectors, callbackHead, callbackTail, callbackCount;
    std::uint32_t sectorSize;
    std::uint32_t sectorsPerPage;
    Table bitmap;  // bytes
};

// BD_STATISTICS and BD_IOCTL_LOG.
struct BdLogLayout {
    std::uint32_t statsSize;
    Table counters;
    std::uint32_t ioctlLogSize;
    Field index;
    Table records;
    Field code, sender, lba, extra;
};

struct BindDriverLayouts {
    BindDriverGbLayout gb;
    BindDriverDbLayout db;
    BdtsLayout bdts;
    ZeroMapLayout zeroMap;
    BdLogLayout logs;
};

// CLDT, CLDUB, CLD_FRU, CLDTS and CLD_MEMORY_TS.
struct CldLayouts {
    std::uint32_t tableSize;
    Field availableHead, cmVid;
    Table cldubs;   // CLDUB addresses by LU
    Table cldts;    // the CLDTS array
    Field memWaitCount, freeHead, freeTail, freeCount;
    std::uint32_t cldubSize;
    Field vid, openCount, lu, firstActive, lastActive, state, cleanTimeout, memoryTs, fruCount, waitCount;
    Table frus;  // CLD_FRU addresses
    Field lastAck, kludgeTimeout, kludgeCount, stopVid, stopRequest, stopFlags;
    std::uint32_t fruSize;
    Field fru, hstart, vdAck, dhCode, odbRequest;
    std::uint32_t tsSize;
    Field tsVid, tsFlags, tsRequest, tsBusyRequest, tsNext;
    std::uint32_t memoryTsSize;
    Field memoryTsNext;
};

struct DiskServiceLayouts {
    OdbsLayouts odbs;
    BindDriverLayouts bind;
    CldLayouts cld;
};

}  // namespace brendl
