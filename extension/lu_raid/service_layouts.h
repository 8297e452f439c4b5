// The driver services beside the array database as a 32-bit-target flavour lays them out: rebuild
// logging, the rebuild table, verify and sniff, RAID-group expansion and the log-RAID layer. Held
// by LuRaidLayouts (lu_raid/lu_layouts.h) as its services member.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// First element, last element, count of a queue head inside a record.
struct ServiceQueueLayout {
    Field first, last, count;
};

// Rebuild logging: RL_GLOBAL_DATA, RL_PROB_FRU_TS, RL_LOG_TS and RL_LOG.
struct RebuildLogLayouts {
    std::uint32_t globalSize;
    Field globalFirst, globalCount;
    std::uint32_t probFruTsSize;
    Field next, peerRequestId, localRequestId, stateRoutine, command, fru;  // shared with RL_LOG_TS
    ServiceQueueLayout logQueue, lunQueue, pendingQueue;
    Field logSynched;
    std::uint32_t logTsSize;
    Field logTsLun, logTsLba, logTsBlockCount, logTsSenderId;
    std::uint32_t logSlots;  // VERIDADOR!rlt_logs_ptr
    std::uint32_t logSize;
    Field logFru, logActive;
    Table dirtyPartitions, startDirty, endDirty;  // one bit a partition slot
    Table regions;                                // the region bitmap words
    std::uint32_t regionBlocks, pieceBlocks;      // blocks a region word and one of its bits cover
};

// The rebuild service: the table of RB_TE addresses, RB_TE and RBLD_RB.
struct RebuildLayouts {
    Table table;              // VERIDADOR!RB_table_ptr, one address a drive
    std::uint32_t shownDrives;  // drives !rbte looks at
    std::uint32_t teSize;
    Field request, realUnit, realFru, threadState, nextSectorAddr, nextSectorCount, sectorsRemaining,
        lastCheckpoint, checkpointGap, operation, requestsSent, currentPeriod, originalPeriod, requestId,
        termination, lastAdjustTime, lastIoTime, startTime, unitType, unit, partitionSize;
    std::uint32_t rbSize;
    Field rbFru, rbGlutEntry, rbRealUnit, rbHalvoStart, rbHalvoEnd, rbRebuildStart, rbRebuildSize;
};

// Verify and sniff: VP_DB, VP_TE, VR_TE and the sniff user-control bit of ADM_DATA.
struct VerifyLayouts {
    std::uint32_t dbSize;
    Table vpTe, vrTe;  // per unit: the record's address
    std::uint32_t vpTeSize;
    Field sniffRequestSize;
    std::uint32_t vrTeSize;
    Table vrTeWords;  // the word of pass counter i
    std::uint32_t passesWord;
    Field admSniffControl;  // byte of ADM_DATA
    std::uint32_t sniffControlBit;
};

// RAID-group expansion: the XD_DATA table and XD_TRACKING_STRUCTURE.
struct ExpansionLayouts {
    Table table;  // VERIDADOR!xd_data, one entry a RAID group
    Field opened, deviceId, xdts, cmPipe, ddMsVid, xorVid;
    std::uint32_t tsSize;
    Field requestId, haltRequestId, state, group, lun, lunType, raidDriverVid, chkptBuffer, bmMemoryId, lockPtr,
        delayTimeout, beginStripeTime, blockCount, writeBlockCount, totalRequest, totalSmallRequest,
        subRequestCount, subRequestBlocks, nextAddress, lastRequest, requestRemaining, chkptWaitCount,
        haltExpansion, fullStripeOpt, degraded, smallCheckpoint, invalidateBlocks, newLogicalChkpt,
        newPhysicalChkpt;
};

// The log-RAID layer.
struct LogRaidLayouts {
    // LG_SYSTEM_LOG
    std::uint32_t systemLogSize;
    Field devId, state, cacheState, peerState, cmiOpen, cmiPeerOpen, flags, openCount, runningCount,
        resourceState, resourceSize, reserveQueue, activeBusys, maxBusyDepth, cmiOutstanding;
    // LG_RESERVE_ELEMENT
    std::uint32_t reserveSize;
    Field reserveNext, reserveOrigVid, reserveReqVid, reserveReqId, reserveLgqe;
    // LG_MINOR_DEVICE_TABLE, one entry a unit
    std::uint32_t minorSize;
    Field minorGroupId, minorOpenCount, minorSequence, minorFlags, minorCleanMatrix, minorHostList, ioActiveFirst,
        ioActiveCount, internalActiveFirst, internalActiveCount, waitR5, waitL2, busyR5, busyL2, idle, timer,
        shutdownSender, shutdownReqId, shutdownStatus, shutdownExtra, minorResourceState, minorResourceSize,
        peerQuiesce;
    // LGQE and the buffer-manager request inside it
    std::uint32_t lgqeSize;
    Field lgqeState, lgqeMinorState, lgqeType, lgqeSender, lgqeRequestId, lgqeFlags, lgqeRequestCount, lgqeNext;
    std::uint32_t bmReqOffset, bmReqSize;
    Field bmType, bmRegion, bmBytes, bmPriority, bmCount, bmCallback, bmArg1, bmArg2;
    std::uint32_t poolShown;  // LGQEs a pool dump shows
    // RG_MEMORY_T, RG_MEMORY_SECTION_T, LG_MAP_ELEMENT
    std::uint32_t rgMemorySize;
    Field firstSection, mapMemory, highestMap, mapsPerSection;
    std::uint32_t sectionSize;
    Field sectionElements, sectionFirstIndex, sectionNext;
    std::uint32_t mapElementSize;
    Field hostLba, mapNext, segment, packed;
    // LG_LIST and LG_SEGMENT_LIST heads, LG_CLEAN_MATRIX, LG_HOSTLIST
    std::uint32_t listSize;
    Field listCount;
    std::uint32_t cleanMatrixSize;
    Field cleaningCount;
    std::uint32_t hostListSize;
    std::uint32_t hostListSegments;  // where the hot list's LG_SEGMENT_LIST lies in LG_HOSTLIST
    // RAID_GROUP: the unit in each slot
    Table groupLunSlots;
    // The layer's limits
    std::uint32_t maxGroup, maxLun;
    // LG_MAP_ELEMENT's packed word: segment offset, LUN slot and length, low bits first
    std::uint32_t offsetBits, slotBits, lengthBits;
};

struct LuServiceLayouts {
    RebuildLogLayouts rl;
    RebuildLayouts rb;
    VerifyLayouts vp;
    ExpansionLayouts xd;
    LogRaidLayouts lg;
};

}  // namespace brendl
