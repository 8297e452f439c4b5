// !ntfe_dmrq, !ntfe_dmarg, !ntfe_dmirp: the front end's data-movement requests, the argument
// blocks of their source and destination halves, and the IRPs that carry the transfers.
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "frontend/dm_switches.h"
#include "frontend/frontend_layouts.h"
#include "frontend/symbol_reads.h"

namespace brendl {
namespace {

// The driver's private minor codes of a data movement's two halves.
constexpr std::uint32_t kDmSource = 21, kDmDestination = 22;
// NTFE_LU_DM_REQUEST dmType values.
constexpr std::uint32_t kMultiPartSource = 1, kMultiPartDestination = 2;
// DRAVEL_DM_ARG Flags bits.
constexpr std::uint32_t kCachePrefetching = 0x1, kBadBlockHandling = 0x2;
// A byte count or offset in 512-byte blocks.
constexpr unsigned kBlockShift = 9;

// The IRP and its current stack location, each in fresh copies: a read that fails prints its line and
// leaves 0, so an IRP that cannot be read has its stack location read at 0.
void readDmIrp(std::uint32_t address, Record& irp, Record& stack) {
    irp.readOnce(address, "IRP");
    stack.readOnce(irp.word(drvObjLayouts().irp.currentStackLocation), "IO_STACK_LOCATION");
}

void ntfe_print_dm_irp(std::uint32_t address) {
    if (address == 0)
        return;
    const IrpLayout& L = drvObjLayouts().irp;
    Record irp(L.size), stack(L.stackSize);
    readDmIrp(address, irp, stack);
    std::uint32_t minor = stack.word(L.minorFunction);
    if (minor != kDmSource && minor != kDmDestination) {
        out("IRP 0x%x:\n", address);
        out("    \tMinor Function:\t%s\n", irp_minor_name(minor));
        out("NOT A DATA MOVEMENT IRP REQUEST!\n");
        return;
    }
    std::uint64_t lba = stack.get(L.readByteOffset) >> kBlockShift;
    out("DM Request IRP 0x%x:\n", address);
    out("\tMinor Function:\t\t\t%s\n", irp_minor_name(minor));
    out("\tRequest size (blocks): \t0x%x\n", stack.word(L.readLength) >> kBlockShift);
    out("\tLBA Offset:\t\t\t\t0x%x%08x\n", static_cast<std::uint32_t>(lba >> 32), static_cast<std::uint32_t>(lba));
    out("\tCancelled:\t\t\t\t%s\n", trueFalse(irp.flag(L.cancel)));
    out("\tCancel Routine:\t\t\t%s\n", symbolName(irp.word(L.cancelRoutine)));
    out("\tDM Request (library):\t0x%x\n", irp.word(L.systemBuffer));
    out("\tStatus:\t\t\t\t\t%x\n", irp.word(L.status));
    out("\tBlocks Transferred:\t\t0x%x\n", irp.word(L.information) >> kBlockShift);
}

// Prints one argument block and returns its Link; 0 for address 0. A block that cannot be read
// shows its lines with 0 (no IRP assigned) and ends the chain or queue it was on.
// onlyWithIrp passes over a block without an IRP silently.
std::uint32_t ntfe_print_dm_arg(std::uint32_t address, bool deconstruct, bool onlyWithIrp) {
    if (address == 0)
        return 0;
    const DataMoveLayout& D = dataMoveLayouts();
    Record arg(D.argSize);
    const bool read = arg.readOnce(address, "DRAVEL_DM_ARG");
    std::uint32_t link = read ? arg.word(D.link) : 0;
    std::uint32_t irp = arg.word(D.assignedIrp);
    if (onlyWithIrp && irp == 0)
        return link;
    std::uint32_t flags = arg.word(D.argFlags);
    out("DM Request DRAVEL_DM_ARG 0x%x:\n", address);
    out("\tDM Tag: %d\n", static_cast<std::int32_t>(arg.word(D.argTag)));
    out("\tDriver: %d\n", static_cast<std::int32_t>(arg.word(D.driver)));
    out("\tDM Flags: \n");
    if (flags & kCachePrefetching)
        out("\t\tDM Cache Prefetching ENABLED\n");
    if (flags & kBadBlockHandling)
        out("\t\tDM Bad Block Handling ENABLED\n");
    out("\tHandshake Callback: %s\n", symbolName(arg.word(D.handshakeCallback)));
    if (irp == 0) {
        out("DM IRP: none assigned\n");
    } else if (deconstruct) {
        out("*** START IRP 0x%x DECONSTRUCT ***\n", irp);
        ntfe_print_dm_irp(irp);
        out("*** END IRP 0x%x DECONSTRUCT ***\n", irp);
    } else {
        const IrpLayout& L = drvObjLayouts().irp;
        Record irpRecord(L.size), stack(L.stackSize);
        readDmIrp(irp, irpRecord, stack);
        out("DM IRP: 0x%x\n", irp);
        out("\tMinor Function: %s\n", irp_minor_name(stack.word(L.minorFunction)));
    }
    if (link != 0)
        out("Next DRAVEL_DM_ARG: 0x%x\n", link);
    return link;
}

// The two argument chains of a request: where each starts and how its blocks are named.
struct ArgChain {
    Field DataMoveLayout::*first;
    const char* named;     // unexpanded: the first block only
    const char* numbered;  // expanded: before each block's view
};
constexpr ArgChain kChains[] = {
    {&DataMoveLayout::srcArg, "  SRC DRAVEL_DM_ARG (%d): 0x%x\n", "  SRC DRAVEL_DM_ARG (%d):\n"},
    {&DataMoveLayout::dstArg, "  DST DRAVEL_DM_ARG (%d): 0x%x\n", "  DST DRAVEL_DM_ARG (%d):\n"},
};

// False when the walk was stopped (a break or the command's walk budget); a chain that comes back
// to a block it showed ends there and the request goes on.
bool printChain(const ArgChain& chain, std::uint32_t first, bool expand, bool deconstruct) {
    WalkGuard walk;
    std::int32_t number = 1;
    for (std::uint32_t arg = first; arg != 0; ++number) {
        if (!walk.next(arg))
            return !walk.commandOver();
        if (!expand) {
            out(chain.named, number, arg);
            return true;
        }
        out(chain.numbered, number);
        arg = ntfe_print_dm_arg(arg, deconstruct, false);
        out("\n  *******************\n\n");
    }
    return true;
}

// Prints one request and returns its nextPtr; 0 after a stopped chain walk. A request that cannot
// be read shows its lines with 0, walks no chain and ends the list.
std::uint32_t ntfe_print_dmrq(std::uint32_t address, bool expand, bool deconstruct) {
    if (address == 0)
        return 0;
    const DataMoveLayout& D = dataMoveLayouts();
    Record request(D.requestSize);
    const bool read = request.readOnce(address, "NTFE_LU_DM_REQUEST");
    out("NTFE_LU_DM_REQUEST 0x%x:\n", address);
    out("  Next DMRQ: 0x%x\n", request.word(D.next));
    out("  Prev DMRQ: 0x%x\n\n", request.word(D.prev));
    out("  SRC Blocks Remaining: 0x%x\n", request.word(D.srcBlocksRemaining));
    out("  DST Blocks Remaining: 0x%x\n", request.word(D.dstBlocksRemaining));
    out("  Blocks Transferred: 0x%x\n", request.word(D.blocksTransferred));
    out("  FED_IOPB address: 0x%x\n", request.word(D.iopb));
    out("  DM Request Tag: 0x%x\n", request.word(D.tag));
    std::uint32_t type = request.word(D.type);
    if (type == kMultiPartSource)
        out("  *** MULTI-PART SOURCE *** \n\n");
    else if (type == kMultiPartDestination)
        out("  *** MULTI-PART DESTINATION *** \n\n");
    if (!read)
        return 0;
    for (const ArgChain& chain : kChains)
        if (!printChain(chain, request.word(D.*chain.first), expand, deconstruct))
            return 0;
    return request.word(D.next);
}

}  // namespace

namespace cmd {

void ntfe_dmrq(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    bool expand = false, deconstruct = false;
    bool read = readDmSwitches(call.args, "ai", [&](int c) {
        if (c == 'a')
            expand = true;
        else if (c == 'i')
            expand = deconstruct = true;
    });
    if (!read)
        return;
    if (address != 0) {
        ntfe_print_dmrq(address, expand, deconstruct);
        return;
    }
    const DataMoveLayout& D = dataMoveLayouts();
    Record list(D.activeListSize);
    if (!readRecordAtSymbol("VERIDADOR!ntfe_lu_dmrq_active_list", 0, "NTFE_LU_DM_REQUEST active list", list))
        return;
    WalkGuard walk;
    for (std::uint32_t request = list.word(D.activeHead); request != 0;) {
        if (!walk.next(request))
            return;
        request = ntfe_print_dmrq(request, expand, deconstruct);
    }
}

void ntfe_dmarg(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    bool deconstruct = false;
    if (!readDmSwitches(call.args, "i", [&](int c) { deconstruct = deconstruct || c == 'i'; }))
        return;
    if (address != 0) {
        ntfe_print_dm_arg(address, deconstruct, false);
        return;
    }
    const DataMoveLayout& D = dataMoveLayouts();
    Record queue(D.readyQueueSize);
    if (!readRecordAtSymbol("VERIDADOR!ntfe_lu_dm_arg_ready_Q", 0, "DRAVEL_DM_ARG ready queue", queue))
        return;
    out("\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n");
    WalkGuard walk;
    for (std::uint32_t arg = queue.word(D.readyHead); arg != 0;) {
        if (!walk.next(arg))
            return;
        arg = ntfe_print_dm_arg(arg, deconstruct, true);
    }
}

void ntfe_dmirp(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    if (address != 0) {
        ntfe_print_dm_irp(address);
        return;
    }
    const GenericPoolLayouts& G = drvObjLayouts().pools;
    Record queue(G.irpQueueSize);
    if (!readRecordAtSymbol("VERIDADOR!ntfe_lu_dm_irp_wait_Q", 0, "DM IRP wait queue", queue))
        return;
    out("Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n");
    std::int32_t count = 0;
    WalkGuard walk;
    for (std::uint32_t at = queue.word(G.consumerHead); at != 0;) {
        // A queue that comes back on itself ends here and its total follows.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        ++count;
        // A fresh copy for each entry: one that cannot be read holds no IRP and ends the queue,
        // and the total still counts it.
        Record entry(G.listEntrySize);
        const bool read = entry.readOnce(at, "LIST_ENTRY");
        ntfe_print_dm_irp(entry.word(G.listBackward));
        at = read ? entry.word(G.listForward) : 0;
    }
    out("\nTotal DM IRP(s) found: %d\n", count);
}

}  // namespace cmd
}  // namespace brendl
