// !nlmlock and !nlmlockq of the 64-bit-target flavour: one range-lock request of the lock manager,
// and the requests on every unit's read, write and wait lock queues, read by type and field name.
#include "drvobj_trace/backend_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kLockRequest = "LOCK_REQUEST";
constexpr const char* kQueueHeader = "QUEUE_HEADER";

// Queue headers per array: units 0-4133.
constexpr std::uint32_t kUnits = 4134;
constexpr std::uint32_t kPerLine = 4;

struct BoundRow {
    const char* field;
    const char* format;
};
const BoundRow kBounds[] = {
    {"start", "    Start:            0x%I64x\n"},
    {"mid_end", "    Mid End:          0x%I64x\n"},
    {"mid_start", "    Mid Start:        0x%I64x\n"},
    {"end", "    End:              0x%I64x\n"},
};

// The requests of the queue whose header is at header, four to a line. A link of 0 ends the
// queue as its header does, and so does a cycle; false when a break or the spent budget ends the
// command.
bool nlmlockq_print_queue(std::uint64_t header, std::uint64_t first, std::uint64_t linkOffset) {
    WalkGuard walk;
    std::uint32_t count = 0;
    for (std::uint64_t at = first;;) {
        // The line is open here (at least its indent is out): a stop line ends it first.
        bool lineEnded = false;
        if (!walk.nextOnRow(at, true, lineEnded))
            return !walk.commandOver();
        out("0x%I64x", at);
        ++count;
        std::uint64_t next = readTargetPointer(at + linkOffset, kQueueHeader);
        bool last = next == header || next == 0;
        if (!last)
            out(", ");
        if (count == kPerLine) {
            out("\n");
            count = 0;
            if (!last)
                out("        ");
        }
        if (last) {
            if (count != 0)
                out("\n");
            return true;
        }
        at = next;
    }
}

}  // namespace

void nlm_print_lock_request(std::uint64_t address) {
    out("LOCK_REQUEST: 0x%I64x\n", address);
    std::uint64_t sptbl = 0;
    if (!readPointerField(address, kLockRequest, "sptbl_ptr", &sptbl))
        return;
    std::uint32_t fd = 0, lun = 0;
    std::uint16_t flags = 0;
    if (!readFieldReported(address, kLockRequest, "fd", fd) || !readFieldReported(address, kLockRequest, "lun", lun) ||
        !readFieldReported(address, kLockRequest, "flags", flags))
        return;
    out("    SPTBL Pointer:    0x%I64x\n", sptbl);
    out("    VID:              0x%x\n", fd);
    out("    LUN:              0x%x\n", lun);
    out("    Flags:            0x%x\n", std::uint32_t{flags});
    printFlagBits(8, lock_flag_name, flags);
    for (const BoundRow& row : kBounds) {
        std::uint64_t bound = 0;
        if (!readPointerField(address, kLockRequest, row.field, &bound))
            return;
        out(row.format, bound);
    }
    std::uint32_t message = 0;
    if (!fieldOffset(kLockRequest, "message", &message))
        return;
    out("    Message:          0x%I64x\n", address + message);
    out("\n");
}

}  // namespace t64

namespace cmd {

void nlmlock(const Call& call) {
    if (call.args[0] == '\0')
        return;
    t64::nlm_print_lock_request(t64::getArgN64(call.args, 1));
}

void nlmlockq(const Call&) {
    out("%s", kLockQueues[0].title);
    std::uint64_t headerSize = t64::GetTypeSize(t64::kQueueHeader);
    std::uint32_t first = 0, element = 0, next = 0;
    if (!t64::fieldOffset(t64::kQueueHeader, "first", &first) ||
        !t64::fieldOffset(t64::kLockRequest, "q_element", &element) || !t64::fieldOffset("QUEUE_ELEMENT", "next", &next))
        return;
    std::uint64_t linkOffset = std::uint64_t{element} + next;
    for (const LockQueue& queue : kLockQueues) {
        if (&queue != &kLockQueues[0])
            out("%s", queue.title);
        WalkGuard units(t64::kUnits);
        for (std::uint32_t unit = 0; units.next(); ++unit) {
            std::uint64_t header = host::getExpression(queue.symbol) + unit * headerSize;
            std::uint64_t head = t64::readTargetPointer(header + first, t64::kQueueHeader);
            if (head == header || head == 0)
                continue;
            out("    LU %d\n", unit);
            out("        ");
            if (!t64::nlmlockq_print_queue(header, head, linkOffset))
                return;
        }
        if (stickyAbort)
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
