// The cache driver's records as a 32-bit-target flavour lays them out, with the sizes of the
// driver's tables that the cache views bound their walks and maps by.
#pragma once

#include "cache/page_layouts.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// CA_QUEUE_ELEMENT.
struct CaqeLayout {
    std::uint32_t size;
    Field state, minorState, requestId, senderId, opcode, infoFlags, hostXferId, lu, startingLda, currentLda,
        xferLda, totalXferCount, transferCount, blocksRemaining, cmRequestCode, dataSet, pageCount,
        missingPageCount, flags, sgLen, dataSgId, cacheSgId, cacheBdId, fedVdError, fedVdExtStatus,
        currentSgEntry, currentSgOffset, errorInfo, extStatus, tempChain, nextRequestCaqe, nextCaqe, prevCaqe,
        nextWaiter, nextSync, workingPageCount, dstLu, dstStartingLda, dstCurrentLda, dstXferLda;
};

// HI_QUEUE_ELEMENT, the front end's host I/O queue element.
struct HiqeLayout {
    std::uint32_t size;
    Field iopbPtr, allLink, initiator, luNum, scsiErrorInfo, autoStatusSent, sfeOpcode, sfeFlags, sfeStartingLda,
        sfeCurrentLda, sfeTransferCount, sfeBlocksRemaining, sfeMinLda, sfeMaxLda, sfeNextHiqe, aepNext, aepState,
        aepAddlCcInfo, aepCcByteOffset, aepFlags, statusIopbPtr, dstLuNum;
};

// CA_QUEUE_HEADER.
struct CaQueueHeaderLayout {
    std::uint32_t size;
    Field first, queueLength, maxQueueLength, arrivals, queueBusy;
};

// CACHE_DRIVER_DATA, one per unit and one for the system.
struct CacheDriverDataLayout {
    std::uint32_t size;
    Field devId, openCount, driverVid, lowerDriverBusy;
    std::uint32_t waitingForReady, waitingForCd;  // embedded CA_QUEUE_HEADERs
    Field cacheDirty, dirtyOutstanding, cleanOutstanding, flags;
};

// The scatter-gather records: BM_MEMORY_VECTOR, BM_SG_ELEMENT, CMI_PHYSICAL_SG_ELEMENT, CA_HEAP.
struct CacheSgLayouts {
    std::uint32_t vectorSize;
    Field vectorSgPtr;
    std::uint32_t elementSize;
    Field elementCount, elementAddress, elementPhysical;
    std::uint32_t cmiElementSize;
    Field cmiLength, cmiAddress;
    std::uint32_t heapSize;
    Field heapNext, heapFreeSize;
    // The four SG pools, one after another from the pool base: WRITE, FLUSH, READ, PREFETCH.
    std::uint32_t poolBytes[4];
};

// MESSAGE with its queued form, the event dispatcher's queue and the CMI records of the cache.
struct CacheMessageLayouts {
    std::uint32_t messageSize;
    Field sender, msgType, requestId;
    std::uint32_t body;  // m_tag: the printers take their fields at body offsets of the message
    std::uint32_t internalSize;
    Field internalNext;
    std::uint32_t internalMessage;
    std::uint32_t edQueueSize;
    Field edHead, edCount;
    std::uint32_t cmbSize;
    Field cmbFirstElement;
    std::uint32_t virtualSgSize;  // the element a CMB points at, named so in read failures
    Field virtualSgData;
    const char* virtualSgName;
    std::uint32_t mdbSize;
    std::uint32_t mdbSgList;  // the embedded BM_SG_ELEMENT list
    std::uint32_t cacheRecordSize;
    Field recordAction, recordLun, recordLda, recordGetPages, recordPage, recordPeerDirty;
};

struct CacheBodies;  // cache/cache_bodies.h

// What the driver's source level and platform change in the cache views' steps and texts.
struct CacheForms {
    // The flags bit of a page-move CAQE; 0 where the driver knows no data-movement requests.
    std::uint32_t pageMoveFlag;
    // Data-movement requests are counted and their count line printed.
    bool dataMovement;
    // ca_caqe has -x, the vault-transfer CAQE.
    bool vaultCaqe;
    // SYSCONFIG holds the cache sizes in bytes (shift to MB), else in MB (0).
    std::uint32_t cacheSizeShift;
    // ca_pwc's "Dirty Units", "WC Table" and "PWC Table" headings begin with an empty line.
    bool pwcHeadingBreaks;
    // pmsg without an address prints its usage line, and only a cache flag of 1 turns the cache
    // decode on; else address 0 is read and any non-zero flag decodes.
    bool pmsgUsage;
    // The record hostcmds names when an element of the execute queue cannot be read (the command
    // queue's elements are "HI_QUEUE_ELEMENT" everywhere).
    const char* hostcmdsExecqElement;
};

struct CacheLayouts {
    CaqeLayout caqe;
    std::uint32_t internalCaqes;  // ca_internal_caqe_array
    std::uint32_t hostCaqes;      // ca_caqe_array
    std::uint32_t units;          // the driver's per-unit arrays
    CaQueueHeaderLayout queueHeader;
    HiqeLayout hiqe;
    std::uint32_t allHiqes;  // the all-HIQE table
    CacheDriverDataLayout driverData;
    CacheSgLayouts sg;
    CacheMessageLayouts messages;
    // The state-machine log (u32 entries) and the read change log.
    std::uint32_t smLogEntries;
    Table readChangeLog;
    Field changeTime, changeState, changeSize;
    // The system page directory.
    std::uint32_t pdeCount;
    // The page records, page tables and memory tables.
    CachePageLayouts pages;
    CacheForms forms;
    const CacheBodies* bodies;
};

}  // namespace brendl
