// !sfecmdq, !sfeexecq, !sfeluninfo and !brendl_b264: the SFE command and execute queues, the
// per-unit LU information and the search for the HIQE of an IRP.
#include "drvobj_trace/sfe_views.h"

#include "cache/caqe_records.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "drvobj_trace/hiqe_views.h"
#include "drvobj_trace/iopb_view.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Holds the address of the SFE_ITLQ_DB array, which sfe_itlq_db_address reads as a 32-bit base.
constexpr const char* kItlqSymbol = "VERIDADOR!sfe_itlq_db";

// The two queues of an entry and how each command names its own.
struct QueueRow {
    // Member pointer to the queue-head field, so one printer serves both commands.
    Field SfeItlqLayout::*head;
    const char* searchLine;
    const char* heading;
    // Printed after a single-unit listing when the walk budget is left: nothing for the command
    // queue, a blank line for the execute queue.
    const char* afterSingle;
};
const QueueRow kCommandQueue = {&SfeItlqLayout::cmdqHead, "Searching for non-empty SFE command queue.\n",
                                "HIQEs on SFE command queue for initiator %d and LU %d:\n", ""};
const QueueRow kExecuteQueue = {&SfeItlqLayout::execqHead, "Searching for non-empty SFE execute queue.\n",
                                "HIQEs on SFE execute queue for initiator %d and LU %d:\n", "\n"};


// The units the full scans visit, in order: those before the gap and those after it.
template <class Visit>
void forScannedUnits(Visit visit) {
    const DrvObjLayouts& D = drvObjLayouts();
    WalkGuard walk(D.units);
    for (std::uint32_t unit = 0; unit < D.units; ++unit) {
        // Units from scanGapStart up to but not including scanGapEnd are skipped before the guard
        // counts them; with 4 and 8, units 0 to 3 and 8 onward are visited.
        if (unit >= D.scanGapStart && unit < D.scanGapEnd)
            continue;
        // A spent budget or a visit returning false ends the scan.
        if (!walk.next() || !visit(unit))
            return;
    }
}

void printQueues(const Call& call, const QueueRow& row) {
    clearAbort();
    iopb_clock_reset();
    std::uint32_t base = 0;
    if (!sfe_itlq_db_address(base))
        return;
    const SfeItlqLayout& Q = drvObjLayouts().itlq;
    Record entry(Q.size);
    // Any argument selects a single unit; an empty argument list scans every unit.
    if (call.args[0] != '\0') {
        // The unit only computes a target address: it is used as given.
        std::uint32_t unit = getArgN(call.args, 2);
        // Entries lie Q.size apart, so unit 3 reads base + 3 * Q.size; a failed read ends the
        // command.
        if (!entry.readOnce(base + Q.size * unit, "SFE_ITLQ_DB"))
            return;
        if (std::uint32_t head = entry.word(Q.*row.head))
            sfe_print_hiqe_queue(head);
        if (!walkBudgetSpent())
            out("%s", row.afterSingle);
        return;
    }
    if (abortRequested())
        return;
    // Empty entries since the last printed queue; it is passed to sfe_scan_progress and reset when
    // a queue prints.
    std::uint32_t empty = 0;
    bool complete = false;
    forScannedUnits([&](std::uint32_t unit) {
        if (!entry.readOnce(base + Q.size * unit, "SFE_ITLQ_DB"))
            return false;
        std::uint32_t head = entry.word(Q.*row.head);
        sfe_scan_progress(empty, head != 0, row.searchLine);
        if (head != 0) {
            // The initiator is always shown as 0; the entry's address depends only on the unit.
            out(row.heading, 0, unit);
            empty = 0;
            sfe_print_hiqe_queue(head);
        } else {
            ++empty;
        }
        // True only while the last unit visited is the final one, so a scan stopped early gets no
        // closing blank line.
        complete = unit + 1 == drvObjLayouts().units;
        return true;
    });
    if (complete && !walkBudgetSpent())
        out("\n");
}

// The execute-queue scan of !brendl_b264: every HIQE (listing) or the one whose IOPB carries irp
// (search). True when found.
bool scanExecuteQueues(bool search, std::uint32_t irp) {
    if (abortRequested())
        return false;
    std::uint32_t base = 0;
    if (!sfe_itlq_db_address(base))
        return false;
    const DrvObjLayouts& D = drvObjLayouts();
    const HiqeLayout& H = cacheLayouts().hiqe;
    Record entry(D.itlq.size);
    Record hiqe = hiqeBuffer();
    Record iopb = iopbBuffer();
    // Counts the HIQEs listed; search mode never adds to it.
    std::int32_t count = 0;
    WalkGuard units(D.units);
    for (std::uint32_t i = 0; i < D.units; ++i) {
        if (!units.next())
            return false;
        // A failed read prints the unit's indices and ends the scan.
        if (!entry.readBlock(base + D.itlq.size * i, "SFE_ITLQ_DB")) {
            out("    failed to read sfe_itlq_db [%d][%d]\n", 0, i);
            return false;
        }
        WalkGuard walk;
        for (std::uint32_t at = entry.word(D.itlq.execqHead); at != 0; at = hiqe.word(H.sfeNextHiqe)) {
            if (!walk.next(at)) {
                // A guard that reports the walk over leaves this unit's queue for the next unit;
                // otherwise stickyAbort makes brendl_b264 report the command stopped.
                if (walk.walkOver())
                    break;
                // The spent budget stops the search as a break does.
                stickyAbort = 1;
                return false;
            }
            if (!hiqe.readBlock(at, "HI_QUEUE_ELEMENT")) {
                out("    failed to read sfe_itlq_db [%d][%d] execq hiqe at 0x%X\n", 0, i, at);
                return false;
            }
            if (!search) {
                print_hiqe(at, hiqe);
                ++count;
                continue;
            }
            std::uint32_t iopbAddress = hiqe.word(H.iopbPtr);
            // An HIQE without an IOPB cannot carry the IRP.
            if (iopbAddress == 0)
                continue;
            if (!iopb.readBlock(iopbAddress, "FED_IOPB")) {
                out("    failed to read FED_IOPB 0x%X from hiqe at 0x%X\n", iopbAddress, at);
                return false;
            }
            // The first match ends the search, and later units stay unscanned.
            if (iopb.word(D.iopb.irp) == irp) {
                out("    Irp 0x%X is associated with the HIQE at 0x%x:\n\n", irp, at);
                print_hiqe(at, hiqe);
                out("\n");
                return true;
            }
        }
    }
    // Printed only for a listing with at least one HIQE.
    if (count != 0)
        out("  %d HI_QUEUE_ELEMENT active (execq) entries were found.\n", count);
    // False both when a search finds nothing and after any listing.
    return false;
}

}  // namespace

bool sfe_itlq_db_address(std::uint32_t& base) {
    std::uint64_t symbol = resolveSymbol(kItlqSymbol);
    // The symbol holds a 32-bit pointer; a symbol that resolves to 0 fails without a read.
    return symbol != 0 && readTargetRecord(symbol, kItlqSymbol, &base, sizeof base);
}

void sfe_print_hiqe_queue(std::uint32_t first_hiqe) {
    const DrvObjLayouts& D = drvObjLayouts();
    const HiqeLayout& H = cacheLayouts().hiqe;
    Record hiqe = hiqeBuffer();
    Record iopb = iopbBuffer();
    Record irp(D.irp.size);
    WalkGuard walk;
    // The next link comes from the HIQE record read in this pass.
    for (std::uint32_t at = first_hiqe; at != 0; at = hiqe.word(H.sfeNextHiqe)) {
        // One HIQE is a single piece, which the block reader does not poll for: the walk does. A
        // queue that closes into a cycle ends there; a break or the spent budget ends the scan.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        if (!hiqe.readBlock(at, "HI_QUEUE_ELEMENT")) {
            // A failed HIQE read stops the listing and sets stickyAbort for callers that check it.
            stickyAbort = 1;
            return;
        }
        out("    ");
        std::uint32_t iopbAddress = hiqe.word(H.iopbPtr);
        if (!iopb.readOnce(iopbAddress, "FED_IOPB"))
            return;
        // The age is in tenths: 37 prints as 3.7.
        std::uint32_t age = iopb_age(iopb);
        out("0x%x (%s, %d.%d)", at, sfe_opcode_name(hiqe.word(H.sfeOpcode)), age / 10, age % 10);
        out(" Lba: 0x%x", hiqe.word(H.sfeStartingLda));
        out(" Blks: 0x%x", hiqe.word(H.sfeTransferCount));
        std::uint32_t irpAddress = iopb.word(D.iopb.irp);
        out(" Irp: 0x%x", irpAddress);
        // Only a non-zero IRP is read, to test its cancel flag.
        if (irpAddress != 0) {
            if (!irp.readOnce(irpAddress, "IRP"))
                return;
            if (irp.word(D.irp.cancel) != 0)
                out(" Irp is Canceled");
        }
        out("\n");
    }
    out("\n");
}

void sfe_print_lun_info(std::uint32_t address) {
    const SfeLunInfoLayout& L = drvObjLayouts().lunInfo;
    Record info(L.size);
    if (!info.readOnce(address, "SFE_LUN_INFO"))
        return;
    out("SFE_LUN_INFO 0x%x\n", address);
    out("    Shutdown State:                   0x%08x\n", info.word(L.shutdownState));
    printFlagBits(8, sfe_shutdown_state_name, info.word(L.shutdownState));
    out("    Shutdown Request ID (from CM):    0x%x\n", info.word(L.shutdownReqId));
    out("    Host Request Count:               0x%x\n", info.word(L.reqCount));
    // The debug counters print only when the maximum request count is non-zero.
    if (info.word(L.maxReqCount) != 0) {
        out("    Debug Info (only valid if debug):\n");
        out("        Max Request Count:            0x%x\n", info.word(L.maxReqCount));
        out("        Arrivals:                     0x%x\n", info.word(L.arrivals));
        out("        Departures:                   0x%x\n", info.word(L.departures));
        out("        Departures w/error:           0x%x\n", info.word(L.hijackedCnt));
        out("        LastError:                    0x%x\n", info.word(L.blackBox));
    }
    out("\n");
}

namespace cmd {

void sfecmdq(const Call& call) { printQueues(call, kCommandQueue); }
void sfeexecq(const Call& call) { printQueues(call, kExecuteQueue); }

void sfeluninfo(const Call& call) {
    clearAbort();
    const DrvObjLayouts& D = drvObjLayouts();
    // The LU information array's base; its entries lie lunInfo.size apart.
    std::uint32_t base = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!sfe_lun_info"));
    if (call.args[0] != '\0') {
        std::uint32_t value = getArgN(call.args, 1);
        // A value below the unit count is a unit index, anything else an address: with 256 units,
        // 3 reads base + 3 * size, while 0x80001000 is read as it stands.
        sfe_print_lun_info(value < D.units ? base + D.lunInfo.size * value : value);
        return;
    }
    // A unit that cannot be read shows its failure line and the scan goes on; only a break ends it.
    forScannedUnits([&](std::uint32_t unit) {
        out("LU %5d, ", unit);
        sfe_print_lun_info(base + D.lunInfo.size * unit);
        return true;
    });
}

void brendl_b264(const Call& call) {
    out("Begin brendl_b264 command.\n");
    abortRequested();
    if (call.args[0] == '\0') {
        // With no arguments every execute-queue HIQE is listed.
        scanExecuteQueues(false, 0);
    } else {
        // Each argument is one IRP to search for; the loop stops at the first argument getArgN
        // gives as 0, or once stickyAbort is set.
        for (int n = 1;; ++n) {
            std::uint32_t irp = getArgN(call.args, n);
            if (irp == 0 || stickyAbort)
                break;
            out("  Looking for IRP 0x%X in Dravel.\n", irp);
            // A false result means either a stop or no match; stickyAbort tells them apart.
            if (!scanExecuteQueues(true, irp)) {
                if (stickyAbort)
                    out("  command stopped.\n");
                else
                    out("  Irp 0x%X not found in Dravel.\n", irp);
            }
            abortRequested();
        }
    }
    out("End brendl_b264 command.\n");
}

}  // namespace cmd
}  // namespace brendl
