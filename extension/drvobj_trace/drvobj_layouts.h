// The driver-object and request records as a 32-bit-target flavour lays them out, with the table
// bounds the front-end views check every target index against. The host-interface queue element
// is the cache driver's HiqeLayout (cache/cache_layouts.h), read with its hiqe_read.
#pragma once

#include "drvobj_trace/backend_layouts.h"
#include "drvobj_trace/process_layouts.h"
#include "framework/profile.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// IRP and its IO_STACK_LOCATION.
struct IrpLayout {
    std::uint32_t size;
    Field cancel, currentStackLocation;
    std::uint32_t listEntry;  // Tail.Overlay.ListEntry: a queued IRP lies this far before its link
    std::uint32_t stackSize;
    Field majorFunction, minorFunction, ioControlCode;
    // What the data-movement views show: AssociatedIrp.SystemBuffer, IoStatus, CancelRoutine, and
    // the stack location's Parameters.Read.
    Field systemBuffer, status, information, cancelRoutine, readLength, readByteOffset;
};

// FED_IOPB.
struct IopbLayout {
    std::uint32_t size;
    Field freeLink, allLink, hiqePtr, lun;
    std::uint32_t cdb, cdbBytes;
    Field scsiCcMsg, scsiStatus, iopbFlags, phaseFlags, errorCode, scsiOperation, startingLda, transferCount,
        notifyFunction, notifyArg1, notifyArg2, sfeNextIopb, msgbPtr, state, crcFlag, direction, errorFlag, irp,
        allocTime, dcaStatus, dcaCallback;
};

// SFE_ITLQ_DB: two HI_QUEUE_HEADERs (head, length, most ever queued).
struct SfeItlqLayout {
    std::uint32_t size;
    Field cmdqHead, cmdqLength, cmdqMax, execqHead, execqLength, execqMax;
};

// SFE_LUN_INFO.
struct SfeLunInfoLayout {
    std::uint32_t size;
    Field shutdownState, shutdownReqId, reqCount, maxReqCount, arrivals, departures, hijackedCnt, blackBox;
};

// FED_MSGB, an SFE abort message block.
struct FedMsgbLayout {
    std::uint32_t size;
    Field next, iopb, msgCode, addlMsgCode, lun, aepAbnormal, sfeAbnormal, timeoutId;
};

// GENERIC_POOL_QUEUE, GENERIC_POOL, the request queue and GENERIC_REQUEST_BLOCK, IRP_QUEUE.
struct GenericPoolLayouts {
    std::uint32_t poolQueueSize;
    Field poolQueueFirst;
    std::uint32_t poolSize;
    Field name, next, entries, freeHead, freeTail, freeEntries, freeWatermark, inuseHead, inuseTail,
        inuseEntries, inuseWatermark, currentAddl, maxAddl;
    std::uint32_t nameRoom;  // bytes of a pool name read at most, its NUL included
    std::uint32_t requestQueueSize;
    Field requestQueueHead;
    std::uint32_t requestSize;
    Field requestNext, requestFunction, requestParam1, requestParam2;
    std::uint32_t irpQueueSize;
    Field consumerHead, sharedHead, sharedTail;
    std::uint32_t irpQueues;       // ntfeRequestQueues
    std::uint32_t listEntrySize;  // LIST_ENTRY
    Field listForward, listBackward;
};

// AEP_DB_TYPE.
struct AepLayout {
    std::uint32_t dbSize;
    Field targetQueue;
};

// The request-view functions a flavour replaces whole.
struct DrvObjBodies {
    // A HIQE's LU lines in print_hiqe.
    void (*hiqeLunLines)(const Record& hiqe);
};

struct DrvObjLayouts {
    IrpLayout irp;
    IopbLayout iopb;
    SfeItlqLayout itlq;
    SfeLunInfoLayout lunInfo;
    FedMsgbLayout msgb;
    GenericPoolLayouts pools;
    AepLayout aep;
    // The per-unit tables of the front end (units 0 to units - 1); the full queue and LU-info scans
    // leave out the units from scanGapStart up to scanGapEnd.
    std::uint32_t units, scanGapStart, scanGapEnd;
    // The logical-unit table: host units and the entries after them.
    std::uint32_t luEntries;
    // The host command database view's initiators (each of luEntries entries); the driver keeps
    // units entries of the first.
    std::uint32_t initiators;
    // The process layer, the unit event log, the port driver's traces and the device names.
    ProcessTableLayouts process;
    UnitLogLayouts unitLog;
    HptlLayouts hptl;
    ClockLayouts clock;
    PipeLayouts pipes;
    DeviceNameLayout device;
    // The back-end driver's lock manager, named pipes, device table and buffer manager.
    LockLayouts lock;
    NpLayouts np;
    DeviceTableLayouts devices;
    BmLayouts bm;
    // The device handler's disks, request blocks and SCBs.
    DdDevInfoLayout ddDevInfo;
    DdrbLayout ddrb;
    ScbLayout scb;
    // The driver's memory map and the MCB search.
    MemMapLayouts memMap;
    // The NT back end's I/O contexts and queues.
    NtbeLayouts ntbe;
    const DrvObjBodies* bodies;
};

inline const DrvObjLayouts& drvObjLayouts() { return *target32().drvObj; }

}  // namespace brendl
