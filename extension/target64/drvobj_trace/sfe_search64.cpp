// !brendl_b264 of the 64-bit-target flavour: the HIQE that carries an IRP, searched for on the
// execute queues of every unit, or every HIQE of those queues listed.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {
namespace {

struct OffsetRow {
    const char* type;
    const char* field;
};
// Looked up in this order.
enum { kExecq, kHead, kIrp, kNext, kIopb, kOffsets };
const OffsetRow kOffsetRows[kOffsets] = {
    {"SFE_ITLQ_DB", "execq"},           {"HI_QUEUE_HEADER", "head"},       {"FED_IOPB", "irp_p"},
    {"HI_QUEUE_ELEMENT", "sfe_next_hiqe"}, {"HI_QUEUE_ELEMENT", "iopb_ptr"},
};

// These reads are not checked one by one: a value that cannot be read is 0, which ends a queue and
// never matches an IRP.
std::uint64_t readSized(std::uint64_t address, std::uint32_t size) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    size = std::min<std::uint32_t>(size, sizeof value);
    if (!host::readMemory(address, &value, size, &done) || done != size)
        return 0;
    return value;
}

// The flag is set by a break and otherwise cleared.
void pollAbort() {
    if (!abortRequested())
        clearAbort();
}

}  // namespace

bool sfe_find_irp_hiqe(std::uint64_t irp) {
    std::uint64_t symbol = host::getExpression("VERIDADOR!sfe_itlq_db");
    std::uint32_t offsets[kOffsets] = {};
    for (int i = 0; i < kOffsets; ++i)
        if (!fieldOffset(kOffsetRows[i].type, kOffsetRows[i].field, &offsets[i]))
            return false;
    std::uint64_t entrySize = GetTypeSize("SFE_ITLQ_DB");
    std::uint32_t wordSize = GetTypeSize("ULONG64");
    std::uint64_t table = readSized(symbol, wordSize);
    bool listing = irp == kListEveryHiqe;
    std::int32_t count = 0;
    if (abortRequested())
        return false;
    WalkGuard units(kSfeUnitEntries);
    for (std::uint32_t i = 0; i < kSfeUnitEntries; ++i) {
        if (!units.next())
            return false;
        std::uint64_t entry = table + i * entrySize;
        if (entry == 0) {
            out("    failed to read sfe_itlq_db [%d][%d]\n", 0, i);
            return false;
        }
        WalkGuard walk;
        for (std::uint64_t at = readSized(entry + offsets[kExecq] + offsets[kHead], wordSize); at != 0;
             at = readSized(at + offsets[kNext], wordSize)) {
            if (!walk.next(at)) {
                // A queue that closes into a cycle ends there; the spent budget stops the search
                // as a break does.
                if (walk.walkOver())
                    break;
                stickyAbort = 1;
                return false;
            }
            if (listing) {
                print_hiqe(at);
                ++count;
                continue;
            }
            std::uint64_t iopb = readSized(at + offsets[kIopb], wordSize);
            std::uint64_t carried = iopb == 0 ? 0 : readSized(iopb + offsets[kIrp], wordSize);
            if (carried != 0 && carried == irp) {
                out("    Irp 0x%I64x is associated with the HIQE at 0x%I64x:\n\n", irp, at);
                print_hiqe(at);
                out("\n");
                return true;
            }
        }
    }
    if (count != 0)
        out("  %d HI_QUEUE_ELEMENT active (execq) entries were found.\n", count);
    return false;
}

}  // namespace t64

namespace cmd {

void brendl_b264(const Call& call) {
    out("Begin brendl_b264 command.\n");
    t64::pollAbort();
    if (call.args[0] == '\0') {
        t64::sfe_find_irp_hiqe(t64::kListEveryHiqe);
    } else {
        for (unsigned n = 1;; ++n) {
            std::uint64_t irp = t64::getArgN64(call.args, n);
            if (irp == 0 || stickyAbort)
                break;
            out("  Looking for IRP 0x%I64x in Dravel.\n", irp);
            if (!t64::sfe_find_irp_hiqe(irp)) {
                if (stickyAbort)
                    out("  command stopped.\n");
                else
                    out("  Irp 0x%I64x not found in Dravel.\n", irp);
            }
            t64::pollAbort();
        }
    }
    out("End brendl_b264 command.\n");
}

}  // namespace cmd
}  // namespace brendl
