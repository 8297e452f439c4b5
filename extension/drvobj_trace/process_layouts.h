// The process layer's records (process table, clock events, message pipes, scoreboards), the unit
// event log, the port driver's trace rings and the device record's name, as a 32-bit-target
// flavour lays them out, with the table bounds the views check every target number against.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// SOVRA_PROCESS_GLOBALS, SPTBL and UPTBL.
struct ProcessTableLayouts {
    std::uint32_t globalsSize;
    Field headNonPreempt, processChain;
    std::uint32_t sptblSize;
    Field state, waitList, waitingOn, userPtbl, next, numUnschedules, currentPriority, preemptable, threadKey,
        nextNonPreempt;
    std::uint32_t uptblSize;
    Field name;
    std::uint32_t nameRoom;  // bytes of a name read in one piece; the last is always its end
};

// ULOG_RING_RECORD, ULOG_PAGE and the non-volatile image's event ring.
struct UnitLogLayouts {
    Field cru, kind, statusByte, code, time, argument, status1, status2;
    std::uint32_t pageSize;
    Table records;  // the page's record slots
    Field pageIndex, pageStatus, pageAge;
    std::uint32_t pages;  // pages behind ulogPages
    std::uint32_t nvImageSize;
    std::uint32_t nvNextRecord;  // the big-endian ring position of the next record
    std::uint32_t nvRing;        // the first slot
    std::uint32_t nvRecordSize, nvSlots;
};

// The port driver's instance table, cthread and trace rings.
struct HptlLayouts {
    std::uint32_t instances;  // entries of the instance table kept
    std::uint32_t entrySize;
    Field cthread, eventQueue, messageQueue;
    Field threadType;
    std::uint32_t threadName, threadNameRoom;
    Field tail, count;
    std::uint32_t ring, ringSlots;  // ring entries from ring; ringSlots a power of two
    std::uint32_t eventSize;
    Field eventThread, eventCode, oldState, newState;
    std::uint32_t messageSize;
};

// CLK_LIST_HEAD and CLK_EVENT.
struct ClockLayouts {
    std::uint32_t headSize;
    Field headNext, headLast;
    std::uint32_t eventSize;
    Field next, time, function, parm1, parm2, psptbl, eventId;
    std::uint32_t shortLists;  // the short-timeout wheel; a power of two
};

// MSG_CTRL and SCOREBOARD.
struct PipeLayouts {
    std::uint32_t msgCtrlSize;
    Field pipeId, firstMessage, semValue, semListHead, status, openCount, name;
    std::uint32_t pipes;
    std::uint32_t nameRoom;  // pipe and waiting-process names, the end included
    std::uint32_t scoreboardSize;
    Field mask, history, waiting;
    std::uint32_t scoreboardNameRoom;
};

// DEVICE, as far as the event dispatcher's queue view reads it.
struct DeviceNameLayout {
    std::uint32_t size;
    TextField name;
};

}  // namespace brendl
