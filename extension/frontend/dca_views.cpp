// !ntfedcarequest, !ntfedca, !ntfedcapool: the front end's DCA requests, its queue of completed
// requests and its DCA request pools. !ntfelu: the front end's logical units. !ntfestats: its
// counters and the state of its three request queues.
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/genpool_views.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "frontend/frontend_bodies.h"
#include "frontend/frontend_layouts.h"
#include "frontend/ntfe_counters.h"
#include "frontend/symbol_reads.h"

#include <cstdint>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ntfedcarequest <DCA request pointer>\n   Display information on the specified NTFE DCA request structure\n",
     kNewerSourceLevel},
    {"!ntfedcarequest\n   Display information on all *IN USE* NTFE DCA request structures\n"
     "!ntfedcarequest <DCA request pointer>\n   Display information on the specified NTFE DCA request structure\n",
     kOlderSourceLevel},
    {"!ntfedca\n   Display all NTFE DCA information\n", kTarget32Flavours},
    {"!ntfedcapool\n   Display information on all NTFE DCA pools\n!ntfedcapool <DCA pool pointer>\n"
     "   Display information on the specified NTFE DCA pool\n",
     kTarget32Flavours},
    {"!ntfelu\n  Display information on all NTFE LUs.\n!ntfelu <lun>\n  TDisplay information on the specified NTFE LU.\n\n",
     kTarget32Flavours},
    {"!ntfestats\n   Display NTFE stats information\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kDcaRequestName = "NTFE LU DCA REQUEST";

// NTFE_LU_DATA_TYPE flags and attachData bits.
constexpr std::uint32_t kReadyForIo = 0x1;
constexpr std::uint32_t kAllowAttaching = 0x1, kDeleteOnLastAttach = 0x2;

// One request from its host copy (address: where it lies in the target).
void printDcaRequest(const View& request, std::uint32_t address) {
    const DcaLayout& C = dcaLayouts();
    out("DCA Request 0x%x:\n", address);
    out("    MCB (IOPB) Ptr:          0x%x\n", request.word(C.mcb));
    out("    hiqe->iopbPtr:                0x%x\n", request.word(C.iopb));
    out("    Status:                  0x%x\n", request.word(C.status));
    out("    DCA Argument:\n");
    out("        Request Byte Offset: 0x%x\n", request.word(C.offset));
    out("        SG Physical Offset:  0x%x\n", request.word(C.sgPhysicalOffset));
    out("        Callback:\n");
    out("            Function:        0x%x\n", request.word(C.callback));
    out("            Argument 1:      0x%x\n", request.word(C.context1));
    out("            SglType  :      0x%x\n", request.word(C.sglType));
    out("    DCA SG List Ptr:         0x%x\n", address + C.sgList);
    out("\n");
}

// A failed read has printed its line; the request's lines follow all the same, with what the copy
// holds (zero where nothing was read).
void ntfedcarequest_print(std::uint32_t address) {
    Record request(dcaLayouts().requestSize);
    request.readBlock(address, kDcaRequestName);
    printDcaRequest(request.view(), address);
}

// The completed-request queue: its consumer FIFO, then its shared FIFO. The walk reads each request
// for its link and the view reads it again, so a request that cannot be read shows the failure
// line twice.
void ntfe_print_dca_requests() {
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    clearAbort();
    out("Outstanding DCA Requests no longer directly maintained\n");
    out("   The MCB/IOPB contains a count of outstanding dca recquests\n");
    Record queue(G.irpQueueSize);
    if (!readRecordAtSymbol("VERIDADOR!dcaCallbackFromHostQueue", 0, "DCA Completed Request Queue", queue))
        return;
    out("Completed DCA Requests, not yet serviced: \n");
    Record request(dcaLayouts().requestSize);
    for (Field head : {G.consumerHead, G.sharedHead}) {
        // A request whose link cannot be read, or a FIFO that comes back on itself, ends that FIFO;
        // a break or the spent walk budget ends both. Each FIFO is a list of its own.
        WalkGuard walk;
        for (std::uint32_t at = queue.word(head); at != 0; at = request.word(dcaLayouts().next)) {
            if (!walk.next(at)) {
                if (walk.commandOver())
                    return;
                break;
            }
            const bool linked = request.readBlock(at, kDcaRequestName);
            ntfedcarequest_print(at);
            if (!linked)
                break;
        }
    }
}

void ntfe_print_dca_pool(std::uint32_t pool) { frontendLayouts().bodies->printDcaPool(pool); }

// A unit that cannot be read shows its lines with 0 and no notification IRPs.
void ntfelu_print(std::uint32_t unit) {
    const FrontLuLayout& L = frontLuLayouts();
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    Record lu(L.size);
    const bool read = readRecordAtSymbol("VERIDADOR!ntfeLuns", unit * L.size, "NTFE_LU_DATA_TYPE", lu);
    std::uint32_t flags = lu.word(L.flags), attach = lu.word(L.attachData);
    out("NTFE Logical Unit %d:\n", unit);
    out("    Device Object:                0x%x\n", lu.word(L.device));
    out("    Data Flags:\n");
    out("        Ready for I/O:            %s\n", yesNo(flags & kReadyForIo));
    out("    Attach Data:\n");
    out("        Allow Attaching:          %s\n", yesNo(attach & kAllowAttaching));
    out("        Delete on Last Attach:    %s\n", yesNo(attach & kDeleteOnLastAttach));
    out("    Pending Capacity Notify:      %s\n", yesNo(lu.flag(L.pendingCapacityChange)));
    if (std::uint32_t first = read ? lu.word(L.notificationIrps) : 0; first != 0) {
        out("    Notification Irps: ");
        markRowOpen(true);
        Record entry(G.listEntrySize);
        WalkGuard walk;
        for (std::uint32_t at = first; at != 0; at = entry.word(G.listForward)) {
            // A list that comes back on itself ends here; its stop line ended the row.
            if (!walk.next(at)) {
                if (walk.commandOver())
                    return;
                break;
            }
            out("0x%x ", at);
            if (!entry.readOnce(at, "IRP")) {
                markRowOpen(false);  // the failure line ended it
                return;
            }
        }
    }
    if (!rowClosedByStop())
        out("\n");
    markRowOpen(false);
}

// A queue's state from its shared FIFO.
const char* queueState(const View& queue) {
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    return ntfeQueueState(queue.word(G.sharedTail), queue.word(G.sharedHead));
}

}  // namespace

// The newest flavour has no default pool: pool 0 gets the notice and the usage of !ntfedcarequest.
void newestPrintDcaPool(std::uint32_t pool) {
    if (pool == 0) {
        const char* usage = helpRecordOf("ntfedcarequest");
        out("Parameter needed - DCA Pool to display\n\n%s", usage ? usage : "");
        return;
    }
    out("NTFE DCA Pool 0x%x\n", pool);
    genpool_print_pool(pool);
}

namespace cmd {

void ntfedcarequest(const Call& call) {
    if (call.args[0] == '\0')
        ntfe_print_dca_requests();
    else
        ntfedcarequest_print(getArgN(call.args, 1));
}

void ntfedca(const Call&) {
    ntfe_print_dca_requests();
    // The spent walk budget ends the command without another line; so does a break where pool 0
    // is the default pool. Elsewhere pool 0 is the closing notice, which a break leaves in place.
    if (walkBudgetSpent() || (stickyAbort != 0 && frontendLayouts().bodies->defaultDcaPool))
        return;
    ntfe_print_dca_pool(0);
}

void ntfedcapool(const Call& call) { ntfe_print_dca_pool(getArgN(call.args, 1)); }

void ntfelu(const Call& call) {
    clearAbort();
    if (call.args[0] != '\0') {
        ntfelu_print(getArgN(call.args, 1));
        return;
    }
    const std::uint32_t units = drvObjLayouts().units;
    WalkGuard table(units);
    for (std::uint32_t unit = 0; table.next(); ++unit)
        ntfelu_print(unit);
}

void ntfestats(const Call&) {
    if (!printNtfeCounters())
        return;
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    std::vector<std::uint8_t> queues(std::size_t{G.irpQueueSize} * G.irpQueues);
    if (!readNtfeGlobal("VERIDADOR!ntfeRequestQueues", queues.data(), static_cast<std::uint32_t>(queues.size())))
        return;
    for (std::uint32_t q = 0; q < G.irpQueues; ++q) {
        View queue(queues.data() + std::size_t{G.irpQueueSize} * q, G.irpQueueSize, 0);
        out("Q[%d] %4s\n", q, queueState(queue));
    }
}

}  // namespace cmd
}  // namespace brendl
