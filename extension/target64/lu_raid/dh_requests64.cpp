// The device handler's request blocks of a 64-bit target: a block with its IORB and timing, the
// rings of a drive's entry, and the entry of one FRU, which the request drill-down shows below a
// per-drive request.
#include "target64/lu_raid/dh_requests64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl::t64 {
namespace {

// Type names passed to the field lookups; kContinuation is six spaces, the width of "DDRB: ", so
// each continuation line of a block starts under the first line's text.
constexpr const char* kDdrb = "DDRB";
constexpr const char* kIorb = "IORB";
constexpr const char* kEntry = "DD_DEV_INFO";
constexpr const char* kContinuation = "      ";
// timing_info: the request's stamp in bytes 0-7, the SCB's in bytes 16-23.
constexpr std::uint32_t kTimingBytes = 32, kRequestStamp = 0, kScbStamp = 16;

// On failure, prints the failure text (field first, then type, as printFieldOffsetFailure takes
// them) and returns false, so callers can simply return.
bool offsetOf(const char* type, const char* field, std::uint32_t* offset) {
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}
// Reads a 4-byte field. *value is zeroed first, so a failed read leaves 0 rather than stale data;
// prints the failure and returns false.
bool word(std::uint64_t record, const char* type, const char* field, std::uint32_t* value) {
    *value = 0;
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}
// The pointer in field; a short read is reported under the quoted name and its value used.
bool pointerAt(std::uint64_t record, const char* type, const char* field, const char* name, std::uint64_t* value) {
    std::uint32_t offset = 0;
    if (!offsetOf(type, field, &offset))
        return false;
    *value = readTargetPointer(record + offset, name);
    return true;
}

// Ends the current line and starts the next at the same indent plus the six-space prefix, so one
// block's field groups read as a single entry.
void continuation(std::uint32_t level) {
    out("\n");
    printIndent(level);
    out("%s", kContinuation);
}

// memcpy rather than a pointer cast, because the 8-byte stamp sits at an arbitrary offset in a
// byte buffer; offset 16 takes bytes 16-23.
std::uint64_t stampAt(const unsigned char* timing, std::uint32_t offset) {
    std::uint64_t ticks = 0;
    std::memcpy(&ticks, timing + offset, sizeof ticks);
    return ticks;
}

// The bound entry's field (after a successful record bind).
std::uint64_t entryField(const char* field) { return GetShortField(0, field, kShortField); }

// The head of waiting ring i, 8 bytes into a value that starts at 0; the read is not checked.
std::uint64_t waitingHead(std::uint64_t entry, std::uint32_t offset, std::uint32_t i) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    // Ring heads lie one ULONG_PTR apart: with an 8-byte ULONG_PTR, ring 2's head is 16 bytes past
    // waiting_q.
    host::readMemory(entry + offset + std::uint64_t(i) * GetTypeSize("ULONG_PTR"), &value, sizeof value, &done);
    return value;
}

}  // namespace

// The IORB is embedded in the DDRB at the iorb offset, not pointed to. Each group of fields is
// read before its line is printed, so a failed read returns after the last complete line.
void dh_print_ddrb(std::uint64_t ddrb, std::uint32_t level) {
    std::uint32_t fru = 0, iorbOffset = 0, opcode = 0;
    std::uint64_t next = 0;
    if (!word(ddrb, kDdrb, "fru_num", &fru) || !offsetOf(kDdrb, "iorb", &iorbOffset))
        return;
    const std::uint64_t iorb = ddrb + iorbOffset;
    if (!word(iorb, kIorb, "opcode", &opcode) || !pointerAt(ddrb, kDdrb, "next", "\"next\"", &next))
        return;
    printIndent(level);
    out("DDRB: 0x%I64x Fru: 0x%x iorb Opcode 0x%x Next 0x%I64x", ddrb, fru, opcode, next);

    std::uint64_t scb = 0;
    std::uint32_t dhCode = 0;
    if (!pointerAt(ddrb, kDdrb, "scb_ptr", "\"scb_ptr\"", &scb) || !word(ddrb, kDdrb, "dh_code", &dhCode))
        return;
    continuation(level);
    out("Scb: 0x%I64x  last dh code: 0x%x", scb, dhCode);

    std::uint64_t sg = 0;
    std::uint32_t timer = 0, timer2 = 0;
    if (!pointerAt(ddrb, kDdrb, "sg_ptr", "\"sg_ptr\"", &sg) || !word(ddrb, kDdrb, "timer_id", &timer) ||
        !word(ddrb, kDdrb, "timer_id2", &timer2))
        return;
    continuation(level);
    out("Sg ptr: 0x%I64x", sg);
    out("  Timer_id: 0x%x  Timer_id2: 0x%x", timer, timer2);

    std::uint64_t requestId = 0, buffer = 0, lba = 0;
    std::uint32_t blocks = 0;
    if (!pointerAt(iorb, kIorb, "request_id", "\"IORB\"", &requestId) ||
        !pointerAt(iorb, kIorb, "buffer", "\"IORB\"", &buffer))
        return;
    // lba is read as 8 bytes, so it uses GetFieldData directly instead of the 4-byte word helper.
    if (GetFieldData(iorb, kIorb, "lba", sizeof lba, &lba) != 0) {
        printFieldDataFailure(kIorb, "lba", iorb);
        return;
    }
    if (!word(iorb, kIorb, "blocks", &blocks))
        return;
    continuation(level);
    out("IORB:  ReqId: 0x%I64x  Buffer: 0x%I64x", requestId, buffer);
    out("  Lba: 0x%I64x", lba);
    out("  Blocks: 0x%x", blocks);

    std::uint32_t flags = 0, sender = 0, priority = 0, age = 0;
    std::uint64_t extra = 0;
    if (!word(iorb, kIorb, "flags", &flags) || !word(iorb, kIorb, "sender_id", &sender) ||
        !word(iorb, kIorb, "priority", &priority) || !word(iorb, kIorb, "age_threshold", &age) ||
        !pointerAt(iorb, kIorb, "extra_req_info", "\"IORB\"", &extra))
        return;
    continuation(level);
    out("IORB:  Flags: 0x%x  Sender: 0x%x  Priority: 0x%x  Age: 0x%x  ExtraReqInfo: 0x%I64x", flags, sender, priority,
        age, extra);

    continuation(level);
    out("REQ TIMING: ");
    std::uint32_t timingOffset = 0;
    if (!offsetOf(kDdrb, "timing_info", &timingOffset))
        return;
    unsigned char timing[kTimingBytes] = {};
    std::uint32_t done = 0;
    // The read result is not checked. Bytes that were not read stay 0, so a failed read prints
    // both stamps from 0.
    host::readMemory(ddrb + timingOffset, timing, sizeof timing, &done);
    print_delta_time(stampAt(timing, kRequestStamp));
    out("\n");
    printIndent(level);
    out("%s", kContinuation);
    out("SCB TIMING: ");
    print_delta_time(stampAt(timing, kScbStamp));
    out("\n");
}

// Follows each block's next pointer. The walk ends when the link returns to head, is 0, cannot be
// read in full, or guard.next returns false. A request id of 0 prints every block; any other id
// compares it with each block's IORB request_id and stops at the first match.
void dh_print_ddrb_ring(std::uint64_t head, std::uint64_t request_id, std::uint32_t* found, std::uint32_t level) {
    if (head == 0)
        return;
    std::uint32_t nextOffset = 0;
    if (!offsetOf(kDdrb, "next", &nextOffset))
        return;
    WalkGuard guard;
    for (std::uint64_t current = head; guard.next(current);) {
        if (request_id == 0) {
            dh_print_ddrb(current, level);
            if (found)
                *found = 1;
        } else {
            std::uint32_t iorbOffset = 0;
            if (!offsetOf(kDdrb, "iorb", &iorbOffset))
                return;
            std::uint64_t id = 0;
            // request_id is a pointer-sized field, so it is read as 8 bytes rather than through
            // the 4-byte word helper.
            if (GetFieldData(current + iorbOffset, kIorb, "request_id", sizeof id, &id) != 0) {
                printFieldDataFailure(kIorb, "request_id", current + iorbOffset);
                return;
            }
            if (id == request_id) {
                dh_print_ddrb(current, level);
                if (found)
                    *found = 1;
                return;
            }
        }
        std::uint64_t link = 0;
        std::uint32_t done = 0;
        if (!host::readMemory(current + nextOffset, &link, sizeof link, &done) || done != sizeof link)
            return;
        // Returning to head closes a circular ring; 0 ends a chain that is not circular.
        if (link == head || link == 0)
            return;
        current = link;
    }
}

void dh_print_ddrb_queues(std::uint64_t entry, std::uint64_t request_id, std::uint32_t with_counts,
                          std::uint32_t level) {
    out("\n");
    // Binds the entry, so entryField's reads at address 0 take their fields from it.
    if (GetShortField(entry, kEntry, kShortRecord) != 0) {
        out("Error reading into DD_DEV_INFO at %p\n", entry);
        return;
    }
    // The bound record's fields, read before any ring walk reads fields of its own.
    const std::uint64_t running = entryField("running_q"), suspended = entryField("suspended_q"),
                        reserved = entryField("reserved_q");
    const auto runningCount = static_cast<std::uint32_t>(entryField("running_count"));
    const auto depth = static_cast<std::uint32_t>(entryField("running_queue_depth"));
    const auto waitingCount = static_cast<std::uint32_t>(entryField("waiting_count"));
    const auto suspendedCount = static_cast<std::uint32_t>(entryField("suspended_count"));
    const auto reservedCount = static_cast<std::uint32_t>(entryField("reserved_count"));
    // Shared by all the rings of this entry; any ring that prints a block sets it to 1.
    std::uint32_t found = 0;
    // A ring that comes back ends only itself; a spent budget ends the queues.
    const auto done = [&] { return (request_id != 0 && found != 0) || walkBudgetSpent(); };

    if (with_counts)
        out("Running queue has 0x%x (Queue depth = 0x%x)\n", runningCount, depth);
    dh_print_ddrb_ring(running, request_id, &found, level);
    if (done())
        return;
    if (with_counts)
        out("Waiting queue has 0x%x \n", waitingCount);
    std::uint32_t waitingOffset = 0;
    if (!offsetOf(kEntry, "waiting_q", &waitingOffset))
        return;
    // The waiting rings are an array inside the entry, so their heads are read from memory at
    // waiting_q plus i pointer sizes, not through the bound record.
    for (std::uint32_t i = 0; i < kDdWaitingQueues; ++i) {
        const std::uint64_t head =
            readTargetPointer(entry + waitingOffset + std::uint64_t(i) * GetTypeSize("ULONG_PTR"), kDdrb);
        dh_print_ddrb_ring(head, request_id, &found, level);
        if (done())
            return;
    }
    if (with_counts)
        out("Suspended queue has 0x%x \n", suspendedCount);
    dh_print_ddrb_ring(suspended, request_id, &found, level);
    if (done())
        return;
    if (with_counts)
        out("Reserved queue has 0x%x \n", reservedCount);
    dh_print_ddrb_ring(reserved, request_id, &found, level);
}

// Any non-zero head gives 1. The waiting loop does not stop early, so all four heads are read. If
// the waiting_q offset cannot be found, the result is 0 even when running_q was set.
std::uint32_t dh_has_ddrbs(std::uint64_t entry) {
    if (GetShortField(entry, kEntry, kShortRecord) != 0) {
        out("Initing of DD_DEV_INFO at %p failed\n", entry);
        return 0;
    }
    std::uint32_t result = entryField("running_q") != 0 ? 1 : 0;
    std::uint32_t waitingOffset = 0;
    if (!offsetOf(kEntry, "waiting_q", &waitingOffset))
        return 0;
    for (std::uint32_t i = 0; i < kDdWaitingQueues; ++i)
        if (waitingHead(entry, waitingOffset, i) != 0)
            result = 1;
    if (entryField("suspended_q") != 0 || entryField("reserved_q") != 0)
        result = 1;
    return result;
}

std::uint32_t dh_print_fru_ddrbs(std::uint32_t fru, std::uint64_t request_id, std::uint32_t level) {
    // The entry sits fru entries past the dd_dev_info symbol: fru 3 with a 0x100-byte DD_DEV_INFO
    // is 0x300 past it. The return value only says that blocks exist; it does not say that
    // request_id was found.
    const std::uint64_t entry = host::getExpression(kDdDevInfo64) + std::uint64_t(fru) * GetTypeSize(kEntry);
    if (dh_has_ddrbs(entry) != 1)
        return 0;
    dh_print_ddrb_queues(entry, request_id, 0, level);
    return 1;
}

}  // namespace brendl::t64
