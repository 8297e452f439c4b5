// The Fibre Channel port driver's records of a 32-bit target: the OS-wrapper database with its
// device entries, the topology database, the port record, the controller's registers, the device
// manager's database and device records, and the exchange manager's records. A member of
// FrontendLayouts (frontend/frontend_layouts.h).
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// A run of bytes inside a record.
struct FcBytes {
    std::uint32_t offset, size;
};

// A queue: the word with its first record and the word with its record count.
struct FcQueue {
    Field first, count;
};

struct FcLayouts {
    // CPD_OSW_DB and its device entries (fields relative to an entry).
    std::uint32_t oswSize;
    Field topologyDb;
    Table devices;
    Field deviceHandle, loginContext, targetLoginContext, aliasIndex, redirectionIndex, loginPendCbs,
        loggedInCbs, prevLoggedInCbs, keepLoggedInCbs, tgtLoginAssocCbs, deviceFlags;
    std::uint32_t deviceFlagBits;  // flag bits shown, from bit 0

    // FC_TGDB.
    std::uint32_t tgdbSize;
    Field dvmDb, exmDb, cfgDb, diagDb, htdDb, tachlite;

    // FC_HTD, the port record.
    std::uint32_t htdSize;
    Field sfqBase, portState, linkStatus;
    Field itrHwPtr, itrTablePtr, itrTableIndex;
    TextField hwItr, tableItr;
    Field txPreemphasis, rxEqualization, rxZero, voltage;
    FcBytes lmLog;
    Field lmLogIndex;
    std::uint32_t sfpOffset;  // FC_SFP, to the end of the record

    // FC_DVM_GDB.
    std::uint32_t dvmSize;
    Field gidFtCount, gidPtCount;
    Table gidFt, gidPt;  // the answers' entries; count: entries the copy holds
    FcQueue activeDdbs, freeInitiatorDdbs, freeTargetDdbs, freeDualDdbs;

    // FC_DDB.
    std::uint32_t ddbSize;
    Field ddbNext, ulLoginContext, nodeNameLow, nodeNameHigh, portNameLow, portNameHigh, addressId, secError,
        deviceState, desiredMode, currentMode, ddbFlags, exchangeContext, targetQueueDepth, initQueueDepth;
    FcBytes stateLog;  // two bytes an entry: state, event
    Field stateLogIndex;
    FcBytes lastPlogi, lastPrli, lastFlogi;

    // FC_TACHLITE, the controller's registers.
    std::uint32_t tachliteSize;
    Field fmStatus, control1, config1;

    // FC_EXM_GDB.
    std::uint32_t exmSize;
    FcQueue fcpInitTcbs, xlsInitTcbs, targetTcbs, freeAibs, exmTcbs, secondAibs;

    // FC_TCB.
    std::uint32_t tcbSize;
    Field tcbNext, tcbFlags, errorStatus, tcbDevice, oxId;
    std::uint32_t pendingFreeze;  // flags bit

    // FC_AIB.
    std::uint32_t aibSize;
    Field aibNext, requestingTcb, aibDevice;
    FcQueue aibTcbs;

    // The single-frame queue's FC_HEADER entries and the inbound message queue's
    // FC_TL_GENERIC_COMP_MSG entries, scanned as tables.
    std::uint32_t sfqEntries, sfqStride, sfqWords, sfqShortWords;
    Field frameKind;
    std::uint32_t frameKept;  // bits of frameKind that keep an entry
    Field sourceId, oxIdWord;
    std::uint32_t imqEntries, imqStride;
    Field msgType, exchangeId;
};

}  // namespace brendl
