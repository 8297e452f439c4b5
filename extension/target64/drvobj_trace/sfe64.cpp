// !sfecmdq, !sfeexecq and !sfeluninfo of the 64-bit-target flavour: the SFE command and execute
// queues of every unit or of one, and the per-unit LU information, read by type and field name.
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/typed_lines.h"
#include "target64/printers64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kItlqSymbol = "VERIDADOR!sfe_itlq_db";
constexpr const char* kItlqType = "SFE_ITLQ_DB";
constexpr const char* kHeaderType = "HI_QUEUE_HEADER";
constexpr const char* kHiqeTag = "HIQE_TAG";
constexpr const char* kLunInfoType = "SFE_LUN_INFO";

// The two queues of an entry and how each command names its own.
struct QueueRow {
    const char* header;
    const char* searchLine;
    const char* title;        // initiator and LU
    const char* titleLu;      // LU, when the title is in two pieces; else null
    const char* afterSingle;  // after the one-LU form
};
const QueueRow kCommandQueue = {"cmdq", "Searching for non-empty SFE command queue.\n",
                                "HIQEs on SFE command queue for initiator %d and LU %d:\n", nullptr, ""};
const QueueRow kExecuteQueue = {"execq", "Searching for non-empty SFE execute queue.\n",
                                "HIQEs on SFE execute queue for initiator %d ", " and LU %d \n", "\n"};

const char* shutdownStateName(std::uint64_t bit) { return sfe_shutdown_state_name(low32(bit)); }

// The next unit of a full scan after unit (or the first, for none): the host units below the
// host-accessible count, asked afresh each time, then the driver's own; kSfeUnitEntries at the end.
constexpr std::uint32_t kNoUnit = ~0u;
std::uint32_t nextScannedUnit(std::uint32_t unit) {
    std::uint32_t next = unit == kNoUnit ? 0 : unit + 1;
    if (next < kSfeInternalUnits && next >= std::min(ccr_host_lun_count(), kSfeInternalUnits))
        next = kSfeInternalUnits;
    return std::min(next, kSfeUnitEntries);
}

// A pointer-sized number at address, read as the target's ULONG64; false after the read failure
// text naming name.
bool readPointer(std::uint64_t address, const char* name, std::uint64_t& value) {
    value = 0;
    std::uint32_t size = std::min<std::uint32_t>(GetTypeSize("ULONG64"), sizeof value);
    return readBytes(address, name, &value, size);
}

void printQueues(const Call& call, const QueueRow& row) {
    clearAbort();
    iopb_clock_reset();
    // The table's address cannot be used unread: the command ends at its failure text.
    std::uint64_t table = 0;
    if (!readPointer(host::getExpression(kItlqSymbol), kItlqSymbol, table))
        return;
    std::uint32_t queueOffset = 0, headOffset = 0;
    if (!fieldOffset(kItlqType, row.header, &queueOffset) || !fieldOffset(kHeaderType, "head", &headOffset))
        return;
    std::uint64_t entrySize = GetTypeSize(kItlqType);
    // A head that cannot be read is an empty queue after its failure text.
    auto firstOf = [&](std::uint32_t unit, std::uint64_t& first) {
        if (!readPointer(table + unit * entrySize + queueOffset + headOffset, kItlqType, first))
            first = 0;
    };
    std::uint64_t first = 0;
    if (call.args[0] != '\0') {
        // Token 1 names the initiator, which the table does not index. The unit only computes a
        // target address: it is used as given.
        firstOf(getArgN(call.args, 2), first);
        if (first != 0)
            sfe_print_hiqe_queue(first);
        if (!walkBudgetSpent())
            out("%s", row.afterSingle);
        return;
    }
    if (abortRequested())
        return;
    std::uint32_t empty = 0;
    WalkGuard walk(kSfeUnitEntries);
    for (std::uint32_t unit = nextScannedUnit(kNoUnit); unit < kSfeUnitEntries; unit = nextScannedUnit(unit)) {
        if (!walk.next())
            return;
        firstOf(unit, first);
        sfe_scan_progress(empty, first != 0, row.searchLine);
        if (first == 0) {
            ++empty;
            continue;
        }
        empty = 0;
        out(row.title, 0, unit);
        if (row.titleLu != nullptr)
            out(row.titleLu, unit);
        sfe_print_hiqe_queue(first);
    }
    if (!walkBudgetSpent())
        out("\n");
}

}  // namespace

// A queue that closes into a cycle ends there with its closing line; a break or the spent budget
// ends the scan.
void sfe_print_hiqe_queue(std::uint64_t first) {
    WalkGuard walk;
    for (std::uint64_t at = first; at != 0;) {
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        // An element that cannot be read shows its line from the fields as read (0 where unread)
        // and ends the queue: its link is 0.
        const bool read = startRecord(at, kHiqeTag);
        if (!read)
            out("Read %s @ 0x%p failed.\n", kHiqeTag, at);
        out("    ");
        std::uint64_t iopb = fieldValue("iopb_ptr");
        std::uint32_t age = iopb_age(iopb);
        startRecord(at, kHiqeTag);
        out("0x%p (%s, %d.%d)", at, sfe_opcode_name(low32(fieldValue("sfe_opcode"))), age / 10, age % 10);
        out(" Lba: 0x%x", low32(fieldValue("sfe_starting_lda")));
        out(" Blks: 0x%x", low32(fieldValue("sfe_transfer_count")));
        startRecord(iopb, "FED_IOPB_TAG");
        std::uint64_t irp = fieldValue("irp_p");
        out(" Irp: 0x%p", irp);
        if (startRecord(irp, "IRP") && fieldValue("Cancel") != 0)
            out(" Irp is Canceled");
        out("\n");
        startRecord(at, kHiqeTag);
        at = read ? fieldValue("sfe_next_hiqe") : 0;
    }
    out("\n");
}

void sfe_print_lun_info(std::uint64_t address) {
    startRecord(address, kLunInfoType);
    out("SFE_LUN_INFO 0x%p\n", address);
    std::uint64_t state = fieldValue("shutdown_state");
    out("    Shutdown State:                   0x%08x\n", low32(state));
    printFlagBits64(8, shutdownStateName, state);
    out("    Shutdown Request ID (from CM):    0x%I64x\n", fieldValue("shutdown_req_id"));
    out("    Host Request Count:               0x%x\n", low32(fieldValue("req_count")));
    if (std::uint64_t most = fieldValue("max_req_count")) {
        out("    Debug Info (only valid if debug):\n");
        out("        Max Request Count:            0x%x\n", low32(most));
        out("        Arrivals:                     0x%x\n", low32(fieldValue("arrivals")));
        out("        Departures:                   0x%x\n", low32(fieldValue("departures")));
        out("        Departures w/error:           0x%x\n", low32(fieldValue("hijacked_cnt")));
        out("        LastError:                    0x%x\n", low32(fieldValue("black_box")));
    }
    out("\n");
}

}  // namespace t64

namespace cmd {

void sfecmdq(const Call& call) { t64::printQueues(call, t64::kCommandQueue); }
void sfeexecq(const Call& call) { t64::printQueues(call, t64::kExecuteQueue); }

void sfeluninfo(const Call& call) {
    clearAbort();
    std::uint64_t table = host::getExpression("VERIDADOR!sfe_lun_info");
    std::uint64_t entrySize = t64::GetTypeSize(t64::kLunInfoType);
    if (call.args[0] != '\0') {
        std::uint64_t value = t64::getArgN64(call.args, 1);
        t64::sfe_print_lun_info(value < t64::kSfeUnitEntries ? table + value * entrySize : value);
        return;
    }
    WalkGuard walk(t64::kSfeUnitEntries);
    for (std::uint32_t unit = t64::nextScannedUnit(t64::kNoUnit); unit < t64::kSfeUnitEntries;
         unit = t64::nextScannedUnit(unit)) {
        if (!walk.next())
            return;
        out("LU %5d, ", unit);
        t64::sfe_print_lun_info(table + unit * entrySize);
    }
}

}  // namespace cmd
}  // namespace brendl
