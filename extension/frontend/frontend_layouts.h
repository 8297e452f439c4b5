// The front end's records of a 32-bit target as its views read them: the storage driver's
// non-volatile write-record lists and the remap thread's database. Each 32-bit-target profile
// points at one FrontendLayouts (frontend/frontend_newest_layouts.h for the newest first-platform
// target).
#pragma once

#include "framework/profile.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// NTFE_LU_DM_REQUEST, DRAVEL_DM_ARG and the heads of the data-movement lists. The IRP wait queue
// is laid out as the driver-object layouts' IRP queue.
struct DataMoveLayout {
    std::uint32_t requestSize;
    Field next, prev, srcArg, dstArg, type, srcBlocksRemaining, dstBlocksRemaining, blocksTransferred, iopb, tag;
    std::uint32_t argSize;
    Field link, argTag, argFlags, driver, handshakeCallback, assignedIrp;
    std::uint32_t activeListSize;  // DLListOfDMRQ
    Field activeHead;
    std::uint32_t readyQueueSize;  // ListOfDM_ARG
    Field readyHead;
};

// NTFE_LU_DCA_REQUEST. Its completed-request queue is laid out as the driver-object layouts' IRP
// queue.
struct DcaLayout {
    std::uint32_t requestSize;
    Field next, status, mcb, iopb, offset, sgPhysicalOffset, callback, context1, sglType;
    std::uint32_t sgList;  // offset of the embedded scatter-gather list
};

// NTFE_LU_DATA_TYPE, one a unit of the front end's table (the driver-object layouts' units).
struct FrontLuLayout {
    std::uint32_t size;
    Field flags, attachData, device, notificationIrps, pendingCapacityChange;
};

// The non-volatile image: the driver's defines (most only printed), the list tables' size and one
// NV_WRITE_RECORD (lba and count stored big-endian).
struct NvLayout {
    std::uint32_t writeRecordSize, statusRecordSize, normalRecords, maxSize;
    std::uint32_t revisionOffset, assignWords, nextAvailableFreeByte;
    std::uint32_t headerOffset;  // image offset of list 0
    std::uint32_t listLength;    // records a list holds at most: the bound of a list walk
    std::uint32_t listBytes;     // listSlots write records
    std::uint32_t listSlots;
    std::uint32_t hashTableSize;
    std::uint32_t numLists;  // words of each list table
    std::uint32_t nextByteAfterWriteRecords;
    Field lba, count, nextIndex, unitId;
};

// REMAP_DATABASE and REMAP_TS.
struct RemapLayout {
    std::uint32_t databaseSize;
    Field requestList, listCount, listFullCount, waitListFullCount, master, peerSyncing, peerInitted;
    Field state, activeRemapTs;
    Table stateHistory;
    Field prevStateIndex, sleepTimeTenths;
    std::uint32_t requestSize;
    Field type, object, address, blocks, blocksRemaining, nextAddress, aborted, requestModified;
    Field currentAddress, currentBlocks, retryCount, progressCheckpoint, link;
    std::uint32_t lunType;  // the Type of a request that names a unit
};

struct FrontendLayouts {
    DataMoveLayout dataMove;
    DcaLayout dca;
    FrontLuLayout lu;
    NvLayout nv;
    RemapLayout remap;
};

inline const FrontendLayouts& frontendLayouts() { return *target32().frontend; }
inline const DataMoveLayout& dataMoveLayouts() { return frontendLayouts().dataMove; }
inline const DcaLayout& dcaLayouts() { return frontendLayouts().dca; }
inline const FrontLuLayout& frontLuLayouts() { return frontendLayouts().lu; }
inline const NvLayout& nvLayouts() { return frontendLayouts().nv; }
inline const RemapLayout& remapLayouts() { return frontendLayouts().remap; }

}  // namespace brendl
