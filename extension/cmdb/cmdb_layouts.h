// The configuration-manager records of a 32-bit target as the views read them, with the bounds of
// their walks. Each 32-bit-target profile points at one CmdbLayouts (cmdb/cmdb_newest_layouts.h for
// the newest first-platform target); the FRU entries are the array database's (LuRaidLayouts::fru).
#pragma once

#include "framework/profile.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// CM_REQUEST; db* is the database operation u.db_op (its DB_ACTION first).
struct CmRequestLayout {
    std::uint32_t size;
    Field next, prev, op, state, group, lun, fru, errorCode;
    Field dbWakeup, dbParam1, dbBufPtr, dbCommand, dbType, dbIndex, dbFru, dbSize, dbData;
    Field cmQueueId, requestBlock, senderInfo;  // the last two in the PIO transaction xaction
    Field subRequestCount, subRequestComplete, failureCount, totalTransferCount;
    Table statusData;
    Field extId, lccRequest, chain, flags, creationTimestamp;
};

// REQUEST_BLOCK, the host-interface request block of a request.
struct RequestBlockLayout {
    std::uint32_t size;
    Field flags1, flags, opcode;
};

// QUEUE_HEADER.
struct QueueHeaderLayout {
    std::uint32_t size;
    Field first, count;
};

// CM_DB_OP and the DB_ACTION of a database operation.
struct CmDbOpLayout {
    std::uint32_t size;
    std::uint32_t activeQueue, busyQueue, reservationQueue;  // QUEUE_HEADERs
    std::uint32_t actionSize;
    Field actionWakeup, actionParam1, actionBufPtr;
};

// The ring of CM_RG_BUSY_LOG_T records and the bound of a record's source path text.
struct BusyLogLayout {
    Table records;  // offset 0 of the ring
    Field line, action, group, unit, path;
    std::uint32_t pathRoom;
};

// CM_LOCAL; the scoreboards, queues and the lock show their first word.
struct CmLocalLayout {
    std::uint32_t size;
    Field state, cmRevision, peerState, peerCmRevision, peerDeathReason, cacheState, peerDeathMessage;
    Field flags, chassisType, hoursSinceLastResend, maxFruNum, numValidFrus, numDbFrus;
    Table dbFruNumbers;
    Field frusSpinningUp, frusPoweringUp, apluFrusPoweringUp, frusCoreReq, frusInitRemoved, maxEnclAllowed;
    Field origSysconfig;
    Field peerSniffTimeoutCnt, peerSniffTimeoutId, peerSniffActiveCount, peerSniffActiveMax;
    Field environSniffTimeoutCnt, environSniffTimeoutId, environUnsolTimeoutCnt, environUnsolTimeoutId;
    Field fruSniffTimeoutCnt, fruSniffTimeoutId, clockUpdateTimeoutCnt, clockUpdateTimeoutId;
    Field cmScoreboard, oneshotScoreboard, beReplyScoreboard, hostRequestQueue, peerMessageQueue, peerQueueLock;
    Field r3mFd, pioFd, zovFd, aepFd, bemFd, cmiFd, cmFd, cmInitFd;
    Field sysCacheVid, sysDsaVid, sysLogVid, ddMsVid, peerInitingFlags;
};

// The FRU fields the configuration dump prints beyond LuRaidLayouts::fru: the drive's place and
// size, and its obituary (disk_obit).
struct DrtFruLayout {
    Field revNum, bus, deviceId, enclosure, slotMask, deathReason, dhErrorCode, capacity;
    TextField serialNum;
    // The older entries have no obituary: no obituary lines, and no drive shown for it alone.
    bool obituary = true;
    // ".group_id" shows the whole group list; else the user group alone.
    bool groupList = true;
};

// PD_FRU_INFO, the probational-drive record of a drive; fields from the record's start. The
// record is packed: the reason word is not aligned.
struct PdFruInfoLayout {
    Field state, sniffCount, cmElement, flags, reason;
    Field dhError;  // the older record's DH error for the drive
};

// The FRU fields the readable drive block (!fru, !frutbl) shows beyond LuRaidLayouts::fru and
// DrtFruLayout: the zero mark, the stability counters (fru_stability), where the probational
// record lies and the speed word (kNoField where the flavour's entry has none).
struct FruDisplayLayout {
    Field zeroedMark;
    Field interval, numDeaths, keepDead;
    std::uint32_t pdOffset;  // fru_pd
    PdFruInfoLayout pd;
    Field maxSpeed;
    Field deathReason;  // shown after the flags by the entries without an obituary
};

// DBA_FRU_SIG_CACHE, one drive's entry of the array database's signature cache (fru_sig_cache in
// ADM_DATA), with the FRU_SIGNATURE it holds; fields at their offsets in the entry.
struct FruSigCacheLayout {
    std::uint32_t admOffset;  // the table pointer
    std::uint32_t size;
    Field flags, cmElement, busyQueue;
    Field revNum, wwnSeed, fru, zeroedMark, zeroedStamp;
    Table partitions;               // FRU_SIG_PARTITION_TABLE
    Field lun, timestamp, groupId;  // of one partition slot
};

// The DD_DEV_INFO fields the configuration dump prints beyond DrvObjLayouts::ddDevInfo.
struct DrtDevInfoLayout {
    Field fruNumber, busNumber, driveType, lastLba, sweepLba, startUnitRetryCnt, prevStartLba, maxWaiting;
    Table waitingTypes, sweepQ, seekCounts, totalCounts;
    Field deadPrevState, deadPrevSubState;
    Table accumSense, accumCount, accumExtStatus;  // accum.sense: 7-byte records
    Field devBusyRetryCnt, devReservedRetryCnt, notReadyRetryCnt, becomingReadyRetryCnt, devDetectErrorRetryCnt,
        scsiTimeoutRetryCnt, busResetRetryCnt, scsiProtocolRetries, scsiSelectionRetries, otherErrors,
        remapsThisReqCnt;
};

// One printed field of a CM_RESUME_PROM_INFO image: a text of width characters, or a number
// (width 0: the byte or word field).
struct PromLine {
    const char* format;
    std::uint32_t offset;
    std::uint32_t width;
    Field number;
};

// The resume-PROM records of the disk enclosures and of the processor enclosure.
struct ResumePromLayout {
    std::uint32_t enclosureRecordSize;  // CM_VDX_RESUME_PROM
    Table enclosureSlots;               // CM_RESUME_PROM_DESC by PROM id
    std::uint32_t peRecordSize;         // CM_PE_RESUME_PROM
    Table peSlots;
    Field status;          // error_code of a slot
    std::uint32_t image;   // rp_info of a slot
    std::uint32_t imageSize;
    const PromLine* lines;  // CM_RESUME_PROM_INFO, in print order
    std::uint32_t lineCount;
    std::int32_t lastEnclosure;  // the disk enclosures are 0 to this
    const char* peRecord;        // where CM_PE_RESUME_PROM lies
    std::uint32_t lastPeId;      // the processor enclosure's PROMs are 1 to this
};

// The LOGICAL_UNIT fields the configuration dump prints beyond those of the array-database views
// (LuRaidLayouts::unit), with the two halves of the unit's world-wide name.
struct DrtUnitLayout {
    Field assignWord, l2Stage, bindOffset, alignedSector, externalCapacity, nhead, nsec, ncyl;
    Table wwnPort, wwnNode;  // one byte an element
};

// The RAID_GROUP fields the configuration dump prints beyond LuRaidLayouts::group.
struct DrtGroupLayout {
    Field expRate;
    Table timestamp;  // 16-bit stamp words
    Table lunList;
};

// ADM_DYNAMIC_SP_INFO inside ADM_DATA, and the CMI SP id record.
struct SpInfoLayout {
    std::uint32_t admOffset;
    std::uint32_t size;
    Field spId;
    std::uint32_t cmiSize;
    Table cmiNode;  // node.bytes
    Field cmiEngine, cmiSignature;
    // What the configuration dump's system lines show.
    Field cabinetId, spModelNumber, majorRev, minorRev, passNumber, writeHitRatio, enclosureCount, wwnSeed,
        peerSpPresent;
};

// How the request views of a driver level go on after a request they could not print whole. The
// older drivers' printer tells its callers nothing, their queue row needs the clock, their queue
// walks read on to a null link's failed read and their FRU scan ends at an unreadable entry alone.
struct CmRequestRules {
    bool printEndsWalk = true;      // !cmrbq and !cmdbop stop after a request not printed to its end
    bool rowWithoutClock = true;    // a row whose clock cannot be read shows the age 0.0
    bool nullLinkEndsQueue = true;  // a queue walk stops at a null link
    // A FRU row that cannot be printed ends !cmrequests' FRU part; else the scan reads on and an
    // entry that cannot be read ends the command without the count line.
    bool fruRowEndsScan = true;
};

struct CmdbLayouts {
    CmRequestLayout request;
    RequestBlockLayout requestBlock;
    QueueHeaderLayout queue;
    CmDbOpLayout dbOp;
    BusyLogLayout busyLog;
    CmLocalLayout local;
    ResumePromLayout prom;
    DrtFruLayout drtFru;
    FruSigCacheLayout fruSigCache;
    DrtDevInfoLayout drtDevInfo;
    SpInfoLayout spInfo;
    std::uint32_t fruWalk;  // FRU entries !cmrequests, !drt and !frutbl -1 visit
    std::uint32_t drtUnitWalk;   // units !drt visits (fewer than the unit table holds)
    std::uint32_t drtGroupWalk;  // RAID groups !drt visits
    DrtUnitLayout drtUnit;
    DrtGroupLayout drtGroup;
    FruDisplayLayout fruDisplay;
    CmRequestRules requestRules{};
};

inline const CmdbLayouts& cmdbLayouts() { return *target32().cmdb; }

}  // namespace brendl
