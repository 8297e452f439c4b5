// !nlmlock and !nlmlockq: the lock manager's range-lock requests and its per-unit lock queues.
#include "drvobj_trace/backend_names.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/lock_views.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/walk.h"

namespace brendl {
namespace {

const LockLayouts& layouts() { return drvObjLayouts().lock; }

constexpr std::uint32_t kPerLine = 4;

// The requests of one unit's queue, four to a line; false when a break or the spent budget ends
// the command. A request that cannot be read ends its queue: its link is unknown. A queue that
// closes into a cycle ends there.
bool nlmlockq_print_queue(std::uint32_t header, std::uint32_t first) {
    const LockLayouts& L = layouts();
    Record request(L.requestSize);
    WalkGuard walk;
    std::uint32_t printed = 0;
    for (std::uint32_t at = first; at != header && at != 0;) {
        // The line is open here: at least its indent is out.
        bool lineEnded = false;
        if (!walk.nextOnRow(at, true, lineEnded)) {
            if (walk.commandOver())
                return false;
            if (lineEnded)
                printed = 0;
            break;
        }
        out("0x%x", at);
        if (!lock_request_read(at, request))
            return true;
        std::uint32_t next = request.word(L.qElement);
        bool last = next == header || next == 0;
        if (!last)
            out(", ");
        if (++printed % kPerLine == 0) {
            out("\n");
            if (!last)
                out("        ");
        }
        at = next;
    }
    if (printed % kPerLine != 0)
        out("\n");
    return true;
}

}  // namespace

bool lock_request_read(std::uint32_t address, Record& request) { return request.readOnce(address, "LOCK_REQUEST"); }

namespace cmd {

void nlmlock(const Call& call) {
    if (call.args[0] == '\0')
        return;
    const LockLayouts& L = layouts();
    std::uint32_t address = getArgN(call.args, 1);
    Record request(L.requestSize);
    if (!lock_request_read(address, request))
        return;
    out("LOCK_REQUEST: 0x%x\n", address);
    out("    SPTBL Pointer:    0x%x\n", request.word(L.sptbl));
    out("    VID:              0x%x\n", request.word(L.vid));
    out("    LUN:              0x%x\n", request.word(L.lun));
    std::uint32_t flags = request.word(L.flags);
    out("    Flags:            0x%04x\n", flags);
    printFlagBits(8, lock_flag_name, flags);
    out("    Start:            0x%I64x\n", request.get(L.start));
    out("    Mid End:          0x%I64x\n", request.get(L.midEnd));
    out("    Mid Start:        0x%I64x\n", request.get(L.midStart));
    out("    End:              0x%I64x\n", request.get(L.end));
    out("    Message:          0x%x\n", address + L.message);
    out("\n");
}

void nlmlockq(const Call&) {
    const LockLayouts& L = layouts();
    Record header(L.headerSize);
    for (const LockQueue& queue : kLockQueues) {
        out("%s", queue.title);
        for (std::uint32_t unit = 0; unit < L.units; ++unit) {
            auto at = static_cast<std::uint32_t>(host::getExpression(queue.symbol)) + L.headerSize * unit;
            if (!header.readOnce(at, "QUEUE_HEADER"))
                return;
            std::uint32_t first = header.word(L.headerFirst);
            if (first == at)
                continue;
            out("    LU %d\n", unit);
            out("        ");
            if (!nlmlockq_print_queue(at, first))
                return;
        }
    }
}

}  // namespace cmd
}  // namespace brendl
