// The back-end driver's records (lock manager, named pipes, device table, buffer manager) as a
// 32-bit-target flavour lays them out, with the table bounds the views check every target index
// against.
#pragma once

#include "drvobj_trace/bm_groups.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// LOCK_REQUEST and the per-unit QUEUE_HEADER arrays of the lock manager.
struct LockLayouts {
    std::uint32_t requestSize;
    Field qElement, sptbl, vid, lun, flags, start, midEnd, midStart, end;
    std::uint32_t message;  // the request's MESSAGE lies this far into it
    std::uint32_t headerSize;
    Field headerFirst;
    std::uint32_t units;  // queue headers of each array
};

// NP_INTERNAL_DATA, NPIPE_CNTL and NP_INTERNAL_MSG.
struct NpLayouts {
    std::uint32_t dataSize;
    Table minor;  // the open pipes' NPIPE_CNTL addresses
    Field freeMsgCount, totalMessages, reloadMessages, reloadCount, npSize, msgSizeInWords;
    std::uint32_t cntlSize;
    TextField pipeName;
    Field process, processPending, readQueue, writeQueue, readIrp, devIndex, deviceObject;
    std::uint32_t messageSize;
    Field flink, length, dataPtr;
};

// The global device table, DEVICE (size and name in DeviceNameLayout) and DEVICE_DRIVER.
struct DeviceTableLayouts {
    std::uint32_t devices;  // table entries examined (ids 0 to devices - 1)
    Field driver, type, mode, minor, openCount, registration, nextDevice;
    std::uint32_t driverSize;
    Table entryPoints;
};

// BM_MEMORY_GROUP, BM_MEMORY_VECTOR and BM_REQ_BLK_S, with the group table.
struct BmLayouts {
    std::uint32_t groupSize;
    Field groupList, groupFree, reqHead, reqTail;
    Table desired, count, lowWater;
    std::uint32_t vectorSize;
    Field vectorFree, vectorList, isAllocated, priority, region, process, groupPtr, memoryPtr;
    std::uint32_t requestSize;
    Field next, type, typeArgument, bytes, requestPriority, quantity, callback, arg1, arg2, requestProcess,
        origQuantity, origCallback, origArg1, origArg2, firstVector;
    std::uint32_t ownerRoom;  // characters of a request's owner name read one at a time
    const BmGroupRow* groups;
    std::uint32_t controlGroups, idGroups;  // the control rows, then the id rows
    std::uint32_t progressEvery;            // vectors between the search's progress lines
};

// One retry counter of a disk's dead information: its format, and the limit it is shown against
// (none for hasLimit false).
struct DhCounterRow {
    Field counter;
    const char* format;
    std::uint32_t limit;
    bool hasLimit;
};

// DD_DEV_INFO, one entry of the device handler's per-disk array.
struct DdDevInfoLayout {
    std::uint32_t size;
    Field devId, ddFlags, capacity, alive, sparingSuggested, queueHold, logPtr, runningQ;
    Table waitingQ;
    Field reservedQ, suspendedQ, waitingCount, runningCount, reservedCount, suspendedCount, recoveredErrors,
        unrecoveredErrors, writeFaultHealth, readHardErrors, deadDdrb, deadQueueStatus, deadFlags, deadExtStatus,
        deadReqState, deadOpcode, runningDepth;
    const DhCounterRow* counters;
    std::uint32_t counterRows;
    std::uint32_t writeFaultLimit;  // shown with the write-fault health
    std::uint32_t dhFrus, iosFrus;  // entries !dh -1 and !dh_ios look at
    // !dh_ios reports a disk without DDRBs, and a scan that found none (the newer drivers only).
    bool iosEmptyLines;
};

// DDRB, a device-handler request block.
struct DdrbLayout {
    std::uint32_t size;
    Field fru, opcode, lba, blocks, flags, sender, reqId, buffer, priority, age, extra, scb, lastDhCode, reqTiming,
        scbTiming, sg, nextState, timer1, timer2, next;
};

// SCB, the back end's SCSI control block.
struct ScbLayout {
    std::uint32_t size;
    Field bus, target, cmiFlag, sgAddr, tagType, freeNext, direction, xferCt, xferFlag, xferTimeout, errorFlag,
        errorCode, badLba, notifyFunction, notifyArg1, notifyArg2;
    Field queueNext, tagNumber, devReset, driverFlags, tcbPtr;
    std::uint32_t cdb, cdbBytes;
};

// NTBE_IO_CONTEXT and the dual queue records of the back end's pending and done queues.
struct NtbeLayouts {
    std::uint32_t contextSize;
    bool contextOneRead;  // a context in one read call, else in pieces with a break test before each
    Field pendingNext, allNext, inUse, pscb;
    std::uint32_t dualSize;
    Field dualHead[2];     // queue 0, queue 1
    std::uint32_t buses;   // dual queue records of the pending table
    std::uint32_t allDmrbsSize;
    std::uint32_t ports;   // entries of the SCSI-port-to-bus map
};

// A region of the memory map with a free region of its own, and where its bounds lie.
struct MemFreeRegionRow {
    std::uint32_t region;
    Field begin, end;
};

// MemData, its region descriptors, MEMORY_LINKS and MEMORY; with the MCB's disk address and buffer
// (an MCB is a FED_IOPB, IopbLayout).
struct MemMapLayouts {
    std::uint32_t dataSize;
    Field beginKernel, endKernel, beginNcExtended, endNcExtended, beginExtended, endExtended;
    Table regions;
    Field allocatedFirst, totalAllocations, freeSpaceFirst, freeSpaceChunks, freeListFirst, freeListChunks,
        allocatedDescriptors;
    const MemFreeRegionRow* freeRegions;
    std::uint32_t freeRegionRows;
    std::uint32_t linksSize;
    Field linkNext, linkElement;
    std::uint32_t memorySize;
    Field start, end, size;
    Field mcbBuff, mcbPda;
    std::uint32_t progressEvery;  // MCBs between the search's progress marks
};

}  // namespace brendl
