// The link-control-card traffic as a 32-bit-target flavour lays it out: request blocks and the
// queues that hold them, the microcode update and download state machines, and the named pipes
// between the configuration manager and the diplex service.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// A QUEUE_HEADER inside a record.
struct QueueHeader {
    std::uint32_t offset;
    Field first, count;  // from offset
};

// CM_environGlobal_T and the CM_LCC_REQUEST elements of its queues.
struct EnvGlobalLayout {
    std::uint32_t size;
    QueueHeader completeQueue, diplexInitiatedQueue;
    std::uint32_t requestSize;
    Field requestNext, requestBlock;
};

// LCC_RB.
struct LccRbLayout {
    std::uint32_t size;
    Field prev, next, cmdStatus, command, enclAddr, callback, param1, param2, timeoutId, isAsync;
    std::uint32_t queueSlots;  // queue heads behind VERIDADOR!lcc_rbq_h_ptr
};

// LCC_MC_UPDATE_FSM.
struct McUpdateLayout {
    std::uint32_t size;
    Field upgradeAll, maxEnclTypes, enclUpgrading;
    Table enclTypes;   // one word per bus; entry enclosure / 8 is the upgrading enclosure's type
    std::uint32_t types;  // enclosure types with microcode of their own
    Table revisions;   // 12-byte texts, one per type
    Table paths;       // 16-bit-character texts, one per type
    Table badMc;       // words, one per type
    Table badRevisions;
    Field retryCount, eraseRetryCount, enclToDownload, enclCompleted, percentComplete, pollInterval, statusCode,
        errorCode, issueEdsr;
    Table downloadStatus;  // per enclosure: status, extended status
    Field status, extendedStatus;
};

// LCC_MC_DOWNLOAD_FSM.
struct McDownloadLayout {
    std::uint32_t size;
    Field upgradeAll, maxEnclTypes, enclUpgrading, enclType, nextBytes, offsetMsb, offsetLsb, retryCount,
        pingAttempts, eraseRetryCount, percentComplete, statusCode, errorCode;
};

// NP_INTERNAL_DATA, NPIPE_CNTL and NP_INTERNAL_MSG.
struct DiplexLayout {
    std::uint32_t pipes;  // diplex pipes "dplx_0" to "dplx_<pipes - 1>"
    std::uint32_t internalSize;
    Table minors;  // pipe control record addresses
    std::uint32_t pipeSize;
    TextField pipeName;
    Field process, processPending, readQueue, writeQueue, readIrp, devIndex, deviceObject;
    std::uint32_t messageSize;
    Field messageNext, messageLength, messageData;
    std::uint32_t messageArea;  // the embedded data area
    std::uint32_t dataLimit;    // most bytes of a message shown
};

struct LccLayouts {
    EnvGlobalLayout envGlobal;
    LccRbLayout rb;
    McUpdateLayout mcUpdate;
    McDownloadLayout mcDownload;
    DiplexLayout diplex;
};

}  // namespace brendl
