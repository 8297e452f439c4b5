// The device handler's disks and the request blocks queued on them as the shared !dh and !dh_ios
// show them, !ddrb, !dh_free_queue and !dh_free_scbs: its free request blocks and SCBs.
#include "drvobj_trace/buffer_manager.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/handler_bodies.h"
#include "drvobj_trace/handler_texts.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"

namespace brendl {
namespace {

// Every device-handler view takes its DD_DEV_INFO offsets, sizes and FRU bounds from the target
// flavour's layout through this, so a flavour with a different record needs no change here.
const DdDevInfoLayout& devInfo() { return drvObjLayouts().ddDevInfo; }

// DD_DEV_INFO entry n; the number only computes a target address.
bool dh_read_dev_info(std::uint32_t n, Record& info) {
    // Entries lie back to back from the table symbol, each of the layout's size; with the newest
    // layout's 304 bytes, entry 2 starts 608 bytes past the symbol.
    auto base = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!dd_dev_info"));
    // False when the read fails, and every caller then stops its view or scan at this entry.
    return info.readOnce(base + devInfo().size * n, "DD_DEV_INFO");
}

// The queue counts are 16-bit fields. The low half of the word is kept and sign-extended, so
// 0x0003 gives 3 and 0xFFFF gives -1, which the "0x%x" lines then print as 0xffffffff.
std::int32_t count16(const Record& info, Field field) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(info.word(field)));
}

// Formats a DDRB that has already been read; the address is passed beside the copy for the head
// line. The LBA and both timings are 64-bit fields taken with get, and the next-state word is a
// code address shown with its symbol.
void dh_print_ddrb(std::uint32_t address, const Record& ddrb) {
    const DdrbLayout& L = drvObjLayouts().ddrb;
    out("DDRB:  0x%x Fru: 0x%x iorb Opcode 0x%x Next 0x%x\n", address, ddrb.word(L.fru), ddrb.word(L.opcode),
        ddrb.word(L.next));
    out("       Scb: 0x%x  last dh code: 0x%x\n", ddrb.word(L.scb), ddrb.word(L.lastDhCode));
    out("       Sg ptr: 0x%x  Timer_id: 0x%x  Timer_id2: 0x%x\n", ddrb.word(L.sg), ddrb.word(L.timer1),
        ddrb.word(L.timer2));
    std::uint32_t nextState = ddrb.word(L.nextState);
    out("       Next state: 0x%x (%s)\n", nextState, symbolName(nextState));
    out("       IORB:  ReqId: 0x%x  Buffer: 0x%x  Lba: 0x%I64X  Blocks: 0x%x \n", ddrb.word(L.reqId),
        ddrb.word(L.buffer), ddrb.get(L.lba), ddrb.word(L.blocks));
    out("       IORB:  Flags: 0x%x  Sender: 0x%x  Priority: 0x%x  Age: 0x%x  ExtraReqInfo: 0x%x\n", ddrb.word(L.flags),
        ddrb.word(L.sender), ddrb.word(L.priority), ddrb.word(L.age), ddrb.word(L.extra));
    out("       REQ TIMING: ");
    print_delta_time(ddrb.get(L.reqTiming));
    out("\n");
    out("       SCB TIMING: ");
    print_delta_time(ddrb.get(L.scbTiming));
    out("\n");
}

// The ring from first until a zero link or first again; a ring that never comes back stops at
// the walk bound.
void dh_walk_ddrb_ring(std::uint32_t first) {
    const DdrbLayout& L = drvObjLayouts().ddrb;
    Record ddrb(L.size);
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0;) {
        // The guard bounds the walk. Its refusal, or a DDRB that cannot be read, ends this ring
        // only; callers check walkBudgetSpent to tell a spent budget from a merely broken ring.
        if (!walk.next(at) || !ddrb.readOnce(at, "DDRB"))
            return;
        dh_print_ddrb(at, ddrb);
        at = ddrb.word(L.next);
        // Checking after the step ends a proper ring after one lap: for A→B→A, A and B are
        // printed, and the walk stops when B's link gives A again.
        if (at == first)
            return;
    }
}

// A ring that comes back short of its first DDRB ends only itself and the next queue follows; a
// spent budget ends the command (false).
bool dh_print_ddrb_queues(const Record& info) {
    // The queues print in a fixed order: running, each waiting ring, suspended, reserved. A spent
    // budget is checked after each, so the later queues are skipped once it runs out.
    const DdDevInfoLayout& L = devInfo();
    out("\n");
    out("Running queue has 0x%x (Queue depth = 0x%x)\n", count16(info, L.runningCount), info.word(L.runningDepth));
    dh_walk_ddrb_ring(info.word(L.runningQ));
    if (walkBudgetSpent())
        return false;
    out("Waiting queue has 0x%x \n", count16(info, L.waitingCount));
    // The waiting queue is an array of ring heads (four 4-byte heads from offset 56 in the newest
    // layout), and each element's first word is one ring's head pointer.
    for (std::uint32_t i = 0; i < L.waitingQ.count && !walkBudgetSpent(); ++i)
        dh_walk_ddrb_ring(info.view().element(L.waitingQ, i).word(u32(0)));
    if (walkBudgetSpent())
        return false;
    out("Suspended queue has 0x%x \n", count16(info, L.suspendedCount));
    dh_walk_ddrb_ring(info.word(L.suspendedQ));
    if (walkBudgetSpent())
        return false;
    out("Reserved queue has 0x%x \n", count16(info, L.reservedCount));
    dh_walk_ddrb_ring(info.word(L.reservedQ));
    return !walkBudgetSpent();
}

// This goes by the queue head pointers, not by the 16-bit counts, so a disk whose count is nonzero
// but whose heads are all zero counts as having none.
bool dh_has_ddrbs(const Record& info) {
    const DdDevInfoLayout& L = devInfo();
    bool any = info.word(L.runningQ) != 0 || info.word(L.reservedQ) != 0 || info.word(L.suspendedQ) != 0;
    for (std::uint32_t i = 0; i < L.waitingQ.count; ++i)
        any = any || info.view().element(L.waitingQ, i).word(u32(0)) != 0;
    return any;
}

void dh_ios_scan(std::uint32_t fru) {
    const DdDevInfoLayout& L = devInfo();
    // kAllFrus scans FRUs 0 to iosFrus - 1 (0 to 0x77 for the newest layout's 120); any other
    // value is taken as a single FRU.
    bool all = fru == kAllFrus;
    std::uint32_t first = all ? 0 : fru;
    Record info(L.size);
    bool found = false;
    // The guard's count lets the loop run for iosFrus entries, or for a single entry when one FRU
    // was asked for.
    WalkGuard frus(all ? L.iosFrus : 1);
    for (std::uint32_t i = first; frus.next(); ++i) {
        // A failed entry read ends the scan outright, so the closing "No ddrbs found" summary is
        // not printed either.
        if (!dh_read_dev_info(i, info))
            return;
        if (dh_has_ddrbs(info)) {
            found = true;
            out("\nFru 0x%x(%d) has ddrbs\n", i, i);
            if (!dh_print_ddrb_queues(info))
                return;
        } else if (!all && L.iosEmptyLines) {
            out("\nFru 0x%x(%d) has no ddrbs\n", i, i);
        }
    }
    // The summary is printed only for a full scan that found nothing, when stickyAbort is clear
    // and the flavour prints empty lines.
    if (all && !found && !stickyAbort && L.iosEmptyLines)
        out("\nNo ddrbs found for FRUs 0x%x (%d) - 0x%x (%d)\n", 0, 0, L.iosFrus - 1, L.iosFrus - 1);
}

// Prints a single line only for a disk whose alive word is exactly 1. Any other value, or a failed
// read, prints nothing. Each line starts with a newline and ends without one.
void dh_print_alive_line(std::uint32_t n) {
    const DdDevInfoLayout& L = devInfo();
    Record info(L.size);
    if (!dh_read_dev_info(n, info) || info.word(L.alive) != 1)
        return;
    out("\nDH[%d] is alive. VID 0x%x", n, info.word(L.devId));
    out(" Capacity 0x%x", info.word(L.capacity));
    out(info.word(L.queueHold) == 0 ? " Queue is open" : " Queue is not open");
    if (std::uint32_t flags = info.word(L.ddFlags); flags != 0)
        out(" Flags 0x%x", flags);
    // Unlike dh_has_ddrbs, the waiting rings are not consulted here.
    bool active = info.word(L.runningQ) != 0 || info.word(L.suspendedQ) != 0 || info.word(L.reservedQ) != 0;
    out(active ? " Has active requests" : " No active requests");
}

void dh_print_dev_info(std::uint32_t n) {
    const DdDevInfoLayout& L = devInfo();
    const DdrbLayout& R = drvObjLayouts().ddrb;
    Record info(L.size);
    if (!dh_read_dev_info(n, info))
        return;
    std::uint32_t alive = info.word(L.alive);
    // Only a value of 1 reads as alive; every other value is shown as dead.
    out(alive == 1 ? "\nDH[%d] is alive. VID 0x%x" : "\nDH[%d] is dead. VID 0x%x", n, info.word(L.devId));
    out("\nCapacity 0x%x", info.word(L.capacity));
    dh_print_hold(info.word(L.queueHold), kDhHoldNow);
    dh_print_flags(info.word(L.ddFlags), kDhFlagsNow);
    out("\nLog ptr 0x%x", info.word(L.logPtr));
    // Each row pairs a queue head field with its read label and with its lines for the nonempty
    // and the empty case.
    const struct {
        Field head;
        const char *name, *line, *empty;
    } queues[] = {
        {L.runningQ, "DDRB running", "\nRunning queue head 0x%x", "\nRunning queue empty"},
        {L.reservedQ, "DDRB reserved", "\nReserved queue head 0x%x", "\nReserved queue empty"},
        {L.suspendedQ, "DDRB suspended", "\nSuspend queue head 0x%x", "\nSuspend queue empty"},
    };
    Record ddrb(R.size);
    for (const auto& queue : queues) {
        std::uint32_t head = info.word(queue.head);
        if (head == 0) {
            out("%s", queue.empty);
            continue;
        }
        // A queue head that cannot be read ends the whole device view there, before the dead
        // information and the queues.
        if (!ddrb.readOnce(head, queue.name))
            return;
        out(queue.line, ddrb.word(R.next));
    }
    // The dead-information block is printed only when the alive word is 0.
    if (alive == 0) {
        out("\n\tDead Info");
        out("\nddrb ptr that took dead: 0x%x", info.word(L.deadDdrb));
        out("\nState %d, Opcode %d", info.word(L.deadReqState), info.word(L.deadOpcode));
        out("\nextended status 0x%x", info.word(L.deadExtStatus));
        dh_print_hold(info.word(L.deadQueueStatus), kDhHoldDead);
        dh_print_flags(info.word(L.deadFlags), kDhFlagsDead);
        for (std::uint32_t i = 0; i < L.counterRows; ++i) {
            const DhCounterRow& row = L.counters[i];
            // A row with a limit prints two values. For the newest layout's first row, a 16-bit
            // count of 3 at offset 236 prints as "Dev busy count 3 out of 30"; the "Other count"
            // row prints its count alone.
            if (row.hasLimit)
                out(row.format, info.word(row.counter), row.limit);
            else
                out(row.format, info.word(row.counter));
        }
    }
    // The result is ignored here, so the sparing section still prints after the budget is spent.
    dh_print_ddrb_queues(info);
    out("\n-------------------- Proactive Sparing Information -----------------\n");
    if (info.word(L.sparingSuggested) == 1) {
        out("\nDH[%d] suggested Proactive Sparing. VID 0x%x", n, info.word(L.devId));
        out("\nProactive Spare recovered errors \t\t\t%d", info.word(L.recoveredErrors));
        out("\nProactive Spare unrecovered errors \t\t\t%d", info.word(L.unrecoveredErrors));
    } else {
        out("\nDH[%d] Proactive Sparing not suggested. VID 0x%x", n, info.word(L.devId));
        // The limit is a constant of the layout (7833000 in the newest), not a value read from the
        // target.
        out("\nWrite fault threshold health \t\t\t%d out of %d", info.word(L.writeFaultHealth), L.writeFaultLimit);
    }
    // The older drivers keep no hard-read-error count.
    if (present(L.readHardErrors))
        out("\nHard Read Error Count Field: 0x%I64X", info.get(L.readHardErrors));
    out("\n--------------- End Of Proactive Sparing Information ---------------\n");
}

// Formats an SCB that has already been read. The tag type is a single byte, and every other value
// is a 32-bit word.
void dh_print_free_scb(std::uint32_t address, const Record& scb) {
    const ScbLayout& L = drvObjLayouts().scb;
    out("SCB:   0x%x Bus: 0x%x Target: 0x%x CMIFlag: 0x%x SGAddr: 0x%x\n", address, scb.word(L.bus),
        scb.word(L.target), scb.word(L.cmiFlag), scb.word(L.sgAddr));
    out("       tag_type: 0x%x Direction: 0x%x XferCt: 0x%x XferFlag: 0x%x\n", scb.word(L.tagType),
        scb.word(L.direction), scb.word(L.xferCt), scb.word(L.xferFlag));
    out("       XferTimeout: 0x%x ErrorFlag: 0x%x ErrorCode: 0x%x bad_lba: 0x%x\n", scb.word(L.xferTimeout),
        scb.word(L.errorFlag), scb.word(L.errorCode), scb.word(L.badLba));
    out("       Notify_Function: 0x%x Notify_Arg1: 0x%x Notify_Arg2: 0x%x\n", scb.word(L.notifyFunction),
        scb.word(L.notifyArg1), scb.word(L.notifyArg2));
}

// The word held at a free-list head symbol.
bool dh_free_head(const char* symbol, std::uint32_t& head) {
    auto at = host::getExpression(symbol);
    // Zeroed first so that head never keeps an earlier value; callers walk only when the read
    // reports success.
    head = 0;
    return readTargetRecord(at, "FREE_QUEUE_HEAD", &head, sizeof head);
}

// The number of disks that the alive and device views cover: 240 in the newest layout, compared
// with 120 for the I/O scan.
std::uint32_t dh_alive_frus() { return devInfo().dhFrus; }

}  // namespace

// The 32-bit target's implementations of the shared !dh and !dh_ios commands. The disk views come
// from this file, and the group listings come from the buffer manager.
const HandlerBodies kHandlerBodies32 = {
    .aliveFrus = &dh_alive_frus,
    .printAliveLine = &dh_print_alive_line,
    .printDevInfo = &dh_print_dev_info,
    .iosScan = &dh_ios_scan,
    .printControlGroups = &bm_print_control_groups,
    .printIdGroups = &bm_print_id_groups,
};

namespace cmd {

// Argument 1 is the DDRB's address. A failed read prints nothing more.
void ddrb(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    Record ddrb(drvObjLayouts().ddrb.size);
    if (ddrb.readOnce(address, "DDRB"))
        dh_print_ddrb(address, ddrb);
}

void dh_free_queue(const Call&) {
    std::uint32_t head = 0;
    // The free DDRBs form a ring that follows the same stopping rules as the queue rings: a zero
    // link, the first DDRB again, the walk bound, or an unreadable DDRB.
    if (dh_free_head("VERIDADOR!dd_free_q_head", head))
        dh_walk_ddrb_ring(head);
}

void dh_free_scbs(const Call&) {
    clearAbort();
    const ScbLayout& L = drvObjLayouts().scb;
    std::uint32_t first = 0;
    if (!dh_free_head("VERIDADOR!DH_scb_pool_head", first))
        return;
    Record scb(L.size);
    WalkGuard walk;
    // The free SCBs are chained through freeNext. The walk ends at a zero link, back at the first
    // SCB, at the guard's bound, or at an SCB that cannot be read.
    for (std::uint32_t at = first; at != 0;) {
        if (!walk.next(at) || !scb.readOnce(at, "SCB"))
            return;
        dh_print_free_scb(at, scb);
        at = scb.word(L.freeNext);
        if (at == first)
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
