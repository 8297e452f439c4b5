// The front end's records of a 32-bit target as its views read them: the storage driver's
// non-volatile write-record lists and the remap thread's database. Each 32-bit-target profile
// points at one FrontendLayouts (frontend/frontend_newest_layouts.h for the newest first-platform
// target).
#pragma once

#include "framework/profile.h"
#include "framework/record.h"
#include "frontend/fc_layouts.h"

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

// A piece of a record read on its own: offset and bytes read.
struct RecordPiece {
    std::uint32_t offset, size;
};

// FED_VIRTUAL_DRIVER_TABLE, read piece by piece (each piece's fields relative to the piece), and
// its FED_TS records.
struct FedLayout {
    RecordPiece openCount, vid, xorVid, freeList, xorBusy, busyTesting, stats;
    Field word;  // the value of each of the first three pieces
    Field freeCount, xorBusyCount, busyTestingCount;
    Table statsWords;  // busy, xor busy, total io, read, write, allocated, max allocated
    Table fedts;       // the tracking structures
    Field status, dhCode, flags, requestId, senderId, errorCode, xferCt, sgDesc, direction;
    std::uint32_t inUseFlag;  // flags bit of a listed structure
};

// EMM_POOL_REC (the pool array) and EMM_MEMORY_VECTOR.
struct EmmLayout {
    Table pools;  // at the pool pointer
    Field numBlocks, tempInuse, totalBlocks, head, tail, activeQHead, permQHead, tempQHead;
    std::uint32_t chainPool;  // the pool whose block chain is listed
    std::uint32_t vectorSize;
    Field dataPtr, magicWord, next;
};

// The messaging interface: CMI_PIB with its per-channel tables, CMI_QUEUE, CMI_CMB,
// CMI_QUEUE_ELEMENT, CMI_CMB_CTL, CMI_MDB, CMI_RB, CMI_OUTSTANDING_REQUEST_ELEMENT and cmi_stats.
struct CmiLayout {
    std::uint32_t channels;  // rows of every per-channel table
    Field cmiPipeId, cmPipeId, flags, connectionStatus, eventScheduled, filterErrorLogging;
    Table sysVid, state, outstanding, maxOutstanding, txmitPending, ackWaiting, partialCmb, initSeqCntr,
        tarSeqCntr, closeMsgReqId;
    RecordPiece completionList;  // empty when its Flink holds its own address
    Field completionFlink;       // within the piece

    std::uint32_t queueSize;
    Field headP, tailP, count, maxCount;

    std::uint32_t cmbSize;
    Field cmbPrev, cmbNext, cmbReqId, cmbFlags, msgSgl, cacheSgl, cmType, bmNum, curMsgSglId, curCacheSglId,
        cmbError, cmbChannel;

    std::uint32_t queueElementSize;
    Field elementNext;

    std::uint32_t cmbCtlSize;
    Field ctlPrev, ctlNext, cmbPtr, ctlMsgSglId, ctlCacheSglId, cmbSeqno;

    std::uint32_t mdbSize;
    Field mdbPrev, mdbNext, mdbReqId, seqNo, mbSeqNum, mdbFlags, bytes;
    Table mdbSg;  // the elements shown
    Field sgAddress, sgCount;  // within an element
    Field mdbStatus, mdbChannel, cmiContext;

    std::uint32_t rbSize;
    Field rbNext, opcode, xferCnt, sgPtr, buffId, cmReqId;

    std::uint32_t requestSize;
    Field allRqesLink, isOutstanding, dataP, conduitId;
    std::uint32_t rbConduit;  // conduit_id of a request whose data is a CMI_RB

    std::uint32_t statsSize;
    Table sent, sendErrors, acked, ackErrors, received, receivedCm, receivedCache, dropped, closes,
        closeAcks, contactLost, cmbAborts;
};

// FC_SFP, the pluggable transceiver's part of the port record (offsets from its start): its
// serial-ID memory image and the port driver's texts and status words of it.
struct FcSfpLayout {
    std::uint32_t size;   // read whole
    std::uint32_t image;  // serial-ID memory byte 0
    TextField vendor, partNumber;
    Field conditionSummary, unqualSummary, alarms, warnings;
};

struct FrontendBodies;  // frontend/frontend_bodies.h

struct FrontendLayouts {
    FcLayouts fc;
    DataMoveLayout dataMove;
    DcaLayout dca;
    FrontLuLayout lu;
    NvLayout nv;
    RemapLayout remap;
    FedLayout fed;
    EmmLayout emm;
    CmiLayout cmi;
    FcSfpLayout sfp;
    const FrontendBodies* bodies;
};

inline const FrontendLayouts& frontendLayouts() { return *target32().frontend; }
inline const FcLayouts& fcLayouts() { return frontendLayouts().fc; }
inline const DataMoveLayout& dataMoveLayouts() { return frontendLayouts().dataMove; }
inline const DcaLayout& dcaLayouts() { return frontendLayouts().dca; }
inline const FrontLuLayout& frontLuLayouts() { return frontendLayouts().lu; }
inline const NvLayout& nvLayouts() { return frontendLayouts().nv; }
inline const RemapLayout& remapLayouts() { return frontendLayouts().remap; }
inline const FedLayout& fedLayouts() { return frontendLayouts().fed; }
inline const EmmLayout& emmLayouts() { return frontendLayouts().emm; }
inline const CmiLayout& cmiLayouts() { return frontendLayouts().cmi; }
inline const FcSfpLayout& fcSfpLayouts() { return frontendLayouts().sfp; }

}  // namespace brendl
