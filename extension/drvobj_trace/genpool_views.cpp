// !genpool, !genreq and !genqueue: the generic pools, the generic requests and the front end's
// pending IRP queues.
#include "drvobj_trace/genpool_views.h"

#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/irp_decoder.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/target_text.h"
#include "framework/walk.h"

#include <string>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!genpool\n   Display info about all generic pools\n!genpool <pool pointer>\n"
     "  Display info about specified generic pool\n",
     kTarget32Flavours},
    {"!genreq\n   Report number of generic requests outstanding\n!genreq -1\n   Display info about all generic requests\n"
     "!genreq <request pointer>\n  Display info about specified generic request\n",
     kTarget32Flavours},
    {"!genqueue \n  Display info on pending IRPs\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kAllRequests = 0xFFFFFFFF;

// Reads the request at address into request and prints it; false after the read-failure line.
bool printRequest(std::uint32_t address, Record& request) {
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    if (!request.readOnce(address, "GENERIC_REQUEST_BLOCK"))
        return false;
    out("GENERIC REQUEST: 0x%x\n", address);
    out("    Function:        %s\n", symbolName(request.word(G.requestFunction)));
    out("        Parameter 1: 0x%08x\n", request.word(G.requestParam1));
    out("        Parameter 2: 0x%08x\n", request.word(G.requestParam2));
    out("\n");
    return true;
}

void genreq_print(std::uint32_t address) {
    Record request(drvObjLayouts().pools.requestSize);
    printRequest(address, request);
}

void genqueue_print_queue(std::uint32_t address) {
    const DrvObjLayouts& D = drvObjLayouts();
    const GenericPoolLayouts& G = D.pools;
    Record queue(G.irpQueueSize);
    if (!queue.readOnce(address, "IRP_QUEUE"))
        return;
    out("Pending IRPs Queue 0x%x\n", address);
    Record link(G.listEntrySize);
    std::int32_t count = 0;
    // The consumer list first, then the shared list; one count for both. A list that comes back
    // to an element it showed ends there, as at its end.
    for (Field head : {G.consumerHead, G.sharedHead}) {
        WalkGuard walk;
        for (std::uint32_t at = queue.word(head); at != 0; at = link.word(G.listForward)) {
            if (!walk.next(at)) {
                if (walk.walkOver())
                    break;
                return;
            }
            if (!link.readOnce(at, "LIST_ENTRY"))
                return;
            std::uint32_t irp = at - D.irp.listEntry;
            out("    Element: 0x%x, Irp: 0x%x\n", at, irp);
            print_irp(irp);
            ++count;
        }
    }
    out("Count=%d\n", count);
}

}  // namespace

namespace {

// Reads the pool at address into pool and prints it; false after the pool's read-failure line
// (a name that cannot be read ends the print, not the pool's copy).
bool printPool(std::uint32_t address, Record& pool) {
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    if (!pool.readOnce(address, "GENERIC POOL"))
        return false;
    std::string name;
    if (!readTargetText(pool.word(G.name), "GENERIC POOL NAME", G.nameRoom, name))
        return true;
    // The last byte of the name's room is always its end.
    if (name.size() >= G.nameRoom)
        name.resize(G.nameRoom - 1);
    out("GENERIC POOL: %s\n", name.c_str());
    out("    Total   Entries:              %d\n", pool.word(G.entries));
    out("    Current Add'l Entries:        %d\n", pool.word(G.currentAddl));
    out("    Max     Add'l Entries:        %d\n", pool.word(G.maxAddl));
    out("    In Use Queue:\n");
    out("        Head Ptr:                 0x%x\n", pool.word(G.inuseHead));
    out("        Tail Ptr:                 0x%x\n", pool.word(G.inuseTail));
    out("        Current Entries:          %d\n", pool.word(G.inuseEntries));
    out("        Entries High Watermark:   %d\n", pool.word(G.inuseWatermark));
    out("    Free Queue:\n");
    out("        Head Ptr:                 0x%x\n", pool.word(G.freeHead));
    out("        Tail Ptr:                 0x%x\n", pool.word(G.freeTail));
    out("        Current Entries:          %d\n", pool.word(G.freeEntries));
    out("        Entries Low Watermark:    %d\n", pool.word(G.freeWatermark));
    out("\n");
    return true;
}

}  // namespace

void genpool_print_pool(std::uint32_t address) {
    Record pool(drvObjLayouts().pools.poolSize);
    printPool(address, pool);
}

namespace cmd {

void genpool(const Call& call) {
    clearAbort();
    if (call.args[0] != '\0') {
        genpool_print_pool(getArgN(call.args, 1));
        return;
    }
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    Record queue(G.poolQueueSize);
    if (!queue.readOnce(host::getExpression("VERIDADOR!genericPoolQueue"), "GENERIC POOL QUEUE"))
        return;
    Record pool(G.poolSize);
    WalkGuard walk;
    for (std::uint32_t at = queue.word(G.poolQueueFirst); at != 0; at = pool.word(G.next)) {
        if (!walk.next(at))
            return;
        // The copy printed is the pool followed: a static target gives a second read the same
        // bytes. Only an unreadable pool is read again, for the walk's own failure line.
        if (!printPool(at, pool) && !pool.readOnce(at, "GENERIC POOL"))
            return;
    }
}

void genreq(const Call& call) {
    clearAbort();
    std::uint32_t value = call.args[0] != '\0' ? getArgN(call.args, 1) : 0;
    if (value != 0 && value != kAllRequests) {
        genreq_print(value);
        return;
    }
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    Record queue(G.requestQueueSize);
    if (!queue.readOnce(host::getExpression("VERIDADOR!genericRequestQueue"), "GENERIC POOL QUEUE"))
        return;
    Record request(G.requestSize);
    std::int32_t count = 0;
    WalkGuard walk;
    for (std::uint32_t at = queue.word(G.requestQueueHead); at != 0; at = request.word(G.requestNext)) {
        if (!walk.next(at)) {
            if (walk.walkOver())
                break;
            return;
        }
        ++count;
        // As !genpool: the request printed is the one followed, an unreadable one read again.
        const bool printed = value == kAllRequests && printRequest(at, request);
        if (!printed && !request.readOnce(at, "GENERIC_REQUEST_BLOCK"))
            return;
    }
    if (value == 0)
        out("Number of generic requests outstanding: %d\n", count);
}

void genqueue(const Call&) {
    clearAbort();
    const DrvObjLayouts& D = drvObjLayouts();
    std::uint32_t base = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ntfeRequestQueues"));
    // A break ends only the queue's walk; the spent budget ends the command.
    for (std::uint32_t i = 0; i < D.pools.irpQueues && !walkBudgetSpent(); ++i) {
        out("ntfeRequestQueues[%d] ", i);
        genqueue_print_queue(base + D.pools.irpQueueSize * i);
    }
}

}  // namespace cmd
}  // namespace brendl
