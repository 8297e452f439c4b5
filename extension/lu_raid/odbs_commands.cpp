// !odbsinfo, !odbsfruinfo, !odbsddedata, !odbsactiveset, !odbsbusyqueue, !odbsactivesubioreq,
// !odbsactivefruioreq: the on-disk database service's record, its drives' FRU_INFO and
// directories, and the requests on its active set and busy queue.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/odbs_commands.h"
#include "lu_raid/odbs_names.h"
#include "lu_raid/odbs_print.h"
#include "lu_raid/raid_frame.h"

namespace brendl {
namespace {

// Seven debugger commands read the on-disk database service record through its global pointer and
// print either that record, one drive's FRU_INFO, one directory entry, or requests reached from
// the active set and the busy queue. Every read goes into a Record sized and indexed by
// odbsLayouts(), so field offsets come from the flavour in force rather than from fixed structs.
// Requests nest three deep: an active-set node points to an IoReq, whose array of addresses leads
// to SubIoReqs, whose own array leads to FruIoReqs; reachIoReq, readSubIoReq and readFruIoReq take
// those steps in that order. Walks over links run under a WalkGuard and stop when its next()
// refuses.
const HelpRecord kHelp[] = {
    {"!odbsactivefruioreq <entry> <subioreq> <fruioreq or -1 for all entries>\n  Displays the FruIoReqs on the "
     "active set\n",
     kTarget32Flavours},
    {"!odbsactiveset <entrynum or -1 for all entries>\n  Displays the IoReq that are on the active set\n",
     kTarget32Flavours},
    {"!odbsactivesubioreq <entry> <subioreq or -1 for all entries>\n  Displays the SubIoReqs on the active set\n",
     kTarget32Flavours},
    {"!odbsbusyqueue <entrynum or -1 for all entries>\n  Displays the FruIoReq that are on the busy queue\n",
     kTarget32Flavours},
    {"!odbsddedata <frunum> <dbotype>\n  Displays the DDE DATA for a particular fru and dbo_type\n",
     kTarget32Flavours},
    {"!odbsfruinfo <frunum>\n  Displays the fru_info structure for a particular fru \n", kTarget32Flavours},
    {"!odbsinfo\n  Displays information about the ODBS\n", kTarget32Flavours},
};
// Constructed at static initialisation, this registers the help entries above; each is offered
// only under kTarget32Flavours.
const HelpRegistration registerHelp(kHelp);

// The host's expression evaluator resolves this to the global that holds the ODBS address;
// readOdbs and odbs_active_set_node both read four bytes there.
constexpr const char* kOdbsSymbol = "VERIDADOR!odb_dd_services";
// An argument of -1 arrives as this unsigned value and selects every entry.
constexpr std::uint32_t kAll = 0xFFFFFFFF;
// The FRU_INFO state value that the name table calls FRU DEAD STATE; !odbsddedata stops on it
// before following the drive's directory.
constexpr std::uint32_t kDeadFru = 2;
// DBO type codes with this bit, the 0x2000xx group, are looked up in the user directory; all
// others, such as 0x4000xx, are looked up in the external directory.
constexpr std::uint32_t kUserDirectoryBit = 0x200000;
// Target addresses are 32 bits wide, so entry i of an address array lies 4*i bytes past its base.
constexpr std::uint32_t kPointerSize = 4;

// A request fans out at most once per FRU (an IoReq into SubIoReqs, a SubIoReq into FruIoReqs):
// a sub-request count read past the FRU_INFO table's entries is damage.
std::uint32_t mostSubRequests() { return odbsLayouts().fruInfo.lastFru + 1; }

// The ODBS through its global; pointerName names the read of its address.
bool readOdbs(Record& odbs, const char* pointerName) {
    std::uint64_t symbol = host::getExpression(kOdbsSymbol);
    std::uint32_t address = 0;
    // The global holds the ODBS address, not the record itself; a failed pointer read returns
    // false before the ODBS is read.
    if (!readTargetRecord(symbol, pointerName, &address, sizeof address))
        return false;
    return odbs.readOnce(address, "ODBS");
}

// Sized from the layout so one Record fits the ODBS of whichever flavour is loaded.
Record odbsRecord() { return Record(odbsLayouts().odbs.size); }

bool readFruInfo(const Record& odbs, std::uint32_t fru, Record& info) {
    const OdbsLayouts& L = odbsLayouts();
    // FRU_INFO entries sit back to back from the table address stored in the ODBS: for fru 3 and
    // an entry size of 0x40, the read starts 0xC0 past the table.
    std::uint32_t address = odbs.word(L.odbs.fruInfoTable) + L.fruInfo.size * fru;
    return info.readOnce(address, "FRU_INFO");
}

// Entry index of a target array of 32-bit addresses.
bool readArrayEntry(std::uint32_t array, std::uint32_t index, const char* name, std::uint32_t& entry) {
    // Example: entry 5 of an array at 0x1000 is read from 0x1014; the sum is cut to 32 bits.
    return readTargetRecord(static_cast<std::uint32_t>(array + kPointerSize * index), name, &entry, sizeof entry);
}

// From node (read from first), n-1 moves along the set, staying on a node without a successor or
// whose successor was taken before.
bool moveToNode(std::uint32_t first, Record& node, std::uint32_t n) {
    const OdbsSetLayout& S = odbsLayouts().set;
    WalkGuard walk;
    // The first node joins the walk only when a move is asked for, so n of 1 leaves node as the
    // caller read it and never touches the guard.
    if (n > 1 && !walk.next(first))
        return false;
    // node must already hold the record at first; each pass replaces it with its successor, so
    // after n of 3 it holds the third node, or the last one reached.
    for (std::uint32_t i = 1; i < n; ++i) {
        std::uint32_t next = node.word(S.next);
        if (next == 0)
            break;
        // A set that comes back to a node ends there, as at a node without a successor.
        if (!walk.next(next)) {
            // A refused node ends the command outright when commandOver() says so; otherwise the
            // move stops on the current node and still reports success.
            if (walk.commandOver())
                return false;
            break;
        }
        if (!node.readOnce(next, "SET NODE NEXT"))
            return false;
    }
    return true;
}

// The IoReq of an active node, read.
bool readIoReq(const Record& node, Record& ioReq) {
    // The node's request field is the IoReq's address; a failed read returns false for the caller
    // to stop on.
    return ioReq.readOnce(node.word(odbsLayouts().set.request), "IoReq");
}

void printIoReq(const Record& ioReq) {
    const OdbsRequestLayout& Q = odbsLayouts().request;
    // The IoReq embeds its DDE data and IORB, so views of the record at their layout offsets are
    // printed without further target reads.
    odbs_print_common_req(ioReq.view(), kIoReq);
    out("\n\tDDE DATA:\n");
    odbs_print_dde_data(ioReq.view().part(Q.ioReqDde, odbsLayouts().dde.size));
    out("\n\tIORB:\n");
    odbs_print_iorb(ioReq.view().part(Q.ioReqIorb, odbsLayouts().iorb.size));
}

void printSubIoReq(const Record& sub) {
    const OdbsRequestLayout& Q = odbsLayouts().request;
    odbs_print_common_req(sub.view(), kSubIoReq);
    // Beyond the common request fields, a SubIoReq carries its FRU index, its DBO type (printed by
    // name) and its transfer size.
    out("\t fru_index         : %d\n", sub.word(Q.fruIndex));
    out("\t dbo_type          : %s\n", dd_ms_type_name(sub.word(Q.dboType)));
    out("\t xfer_size         : %d\n", sub.word(Q.xferSize));
}

void printFruIoReq(const Record& fruIoReq) {
    odbs_print_common_req(fruIoReq.view(), kFruIoReq);
    // A FruIoReq adds only its bm_req_blk word after the common fields.
    out("\t bm_req_blk        : 0x%08x\n", fruIoReq.word(odbsLayouts().request.bmReqBlk));
}

// Sub-request index of request's array and that SUBIO_REQ.
bool readSubIoReq(const Record& request, std::uint32_t index, Record& sub) {
    std::uint32_t address = 0;
    // IoReq and SubIoReq both keep their address array at the subReqArray offset, which is why
    // readFruIoReq uses the same field on a SubIoReq; either read failing yields false.
    return readArrayEntry(request.word(odbsLayouts().request.subReqArray), index, "SUBIO_REQ *", address) &&
           sub.readOnce(address, "SUBIO_REQ");
}

bool readFruIoReq(const Record& sub, std::uint32_t index, Record& fruIoReq) {
    std::uint32_t address = 0;
    return readArrayEntry(sub.word(odbsLayouts().request.subReqArray), index, "FRUIO_REQ *", address) &&
           fruIoReq.readOnce(address, "FRUIO_REQ");
}

// The n-th active node (n below 1 taken as 1) and its IoReq.
bool reachIoReq(std::uint32_t n, Record& ioReq) {
    // A zero address covers both a failed read and an already printed range message, so nothing
    // more is printed here.
    std::uint32_t first = odbs_active_set_node(n);
    if (first == 0)
        return false;
    Record node(odbsLayouts().set.nodeSize);
    if (!node.readOnce(first, "SET_NODE *"))
        return false;
    out("\n IoReq: %d\n", n);
    // The heading goes out before the move, so it appears even when the move or the IoReq read
    // then fails.
    return moveToNode(first, node, n) && readIoReq(node, ioReq);
}

// Reads the argument as signed: 0 and -1 (0xFFFFFFFF) both become 1, so a caller using it loses
// the all-entries choice, while 5 stays 5.
std::uint32_t atLeastOne(std::uint32_t value) { return static_cast<std::int32_t>(value) < 1 ? 1 : value; }

}  // namespace

std::uint32_t odbs_active_set_node(std::uint32_t n) {
    const OdbsLayouts& L = odbsLayouts();
    std::uint64_t symbol = host::getExpression(kOdbsSymbol);
    std::uint32_t address = 0;
    // The global holds the ODBS address; it is read as a block, and then the ODBS and the active
    // SET that it points to.
    if (!raid_read_block(static_cast<std::uint32_t>(symbol), "Odbs *", &address, sizeof address))
        return 0;
    Record odbs(L.odbs.size);
    Record set(L.set.setSize);
    if (!odbs.readBlock(address, "Odbs") || !set.readBlock(odbs.word(L.odbs.activeSet), "SET"))
        return 0;
    std::uint32_t count = set.word(L.set.count);
    // An empty set prints its own message and returns 0, which callers take as nothing to show.
    if (count == 0) {
        out(" No active requests");
        return 0;
    }
    // kAll passes whatever the count; n of 4 on a set of 3 prints the limit and returns 0.
    if (n > count && n != kAll) {
        out("There are only %d ioreq on the active set", count);
        return 0;
    }
    // Returns the first node's address, not node n's; callers walk to n themselves with
    // moveToNode.
    return set.word(L.set.first);
}

namespace cmd {

void odbsinfo(const Call&) {
    const OdbsLayout& O = odbsLayouts().odbs;
    Record odbs = odbsRecord();
    if (!readOdbs(odbs, "ODBS"))
        return;
    out("\n\n ODBS INFORMATION (0x%08x):\n", static_cast<std::uint32_t>(odbs.address()));
    out("   VID                   : %d\n", odbs.word(O.vid));
    out("   State                 : %s\n", odbs_state_name(odbs.word(O.state)));
    out("   Open Count            : %d\n", odbs.word(O.openCount));
    out("   XOR VID               : %d\n", odbs.word(O.xorVid));
    out("   FRU Count             : %d\n", odbs.word(O.fruCount));
    out("   No. of Request Sent   : %d\n", odbs.word(O.requestsSent));
    out("   No. of FRUs initing   : %d\n", odbs.word(O.frusIniting));
    // The three table addresses are printed raw so they can be followed with the other commands.
    out("   Fru_Info              : 0x%08x\n", odbs.word(O.fruInfoTable));
    out("   Active Set            : 0x%08x\n", odbs.word(O.activeSet));
    out("   Busy Queue            : 0x%08x\n", odbs.word(O.busyQueue));
}

void odbsfruinfo(const Call& call) {
    const FruInfoLayout& F = odbsLayouts().fruInfo;
    // getArgN yields an unsigned value, so a negative number fails the upper check; 0 through
    // lastFru are accepted.
    std::uint32_t fru = getArgN(call.args, 1);
    if (fru > F.lastFru) {
        out("Invalid FRU number. Enter a number between 0 and %d\n", F.lastFru);
        return;
    }
    Record odbs = odbsRecord();
    Record info(F.size);
    if (!readOdbs(odbs, "ODBS") || !readFruInfo(odbs, fru, info))
        return;
    out(" \n\nfru_info structure(0x%08x) for disk %d:\n", static_cast<std::uint32_t>(info.address()), fru);
    odbsfruinfo_print(info.view());
}

void odbsddedata(const Call& call) {
    const OdbsLayouts& L = odbsLayouts();
    std::uint32_t fru = getArgN(call.args, 1);
    std::uint32_t type = getArgN(call.args, 2);
    // This check accepts 0 through lastFru - 1.
    if (fru >= L.fruInfo.lastFru) {
        out("Invalid FRU number. Enter a number between 0 and %d\n", L.fruInfo.lastFru);
        return;
    }
    // Validity follows the ranges of the platform in force, which can admit types that have no
    // name.
    if (!odbs_valid_dbo_type(type)) {
        out("Invalid Dbo type");
        return;
    }
    Record odbs = odbsRecord();
    Record info(L.fruInfo.size);
    if (!readOdbs(odbs, "ODBS") || !readFruInfo(odbs, fru, info))
        return;
    if (info.word(L.fruInfo.state) == kDeadFru) {
        out(" The fru is dead");
        return;
    }
    // The directory entry lies at the whole type code's multiple, as the driver indexes it.
    std::uint32_t directory = info.word((type & kUserDirectoryBit) ? L.fruInfo.userDirectory
                                                                   : L.fruInfo.externalDirectory);
    Record dde(L.dde.size);
    // Example: with type 0x200003 and an entry size of 0x20, the entry lies 0x4000060 past the
    // user directory; the sum is cut to 32 bits.
    if (!dde.readOnce(static_cast<std::uint32_t>(type * L.dde.size + directory), "DDE_DATA"))
        return;
    // A start field of all ones at its own width marks a type absent on this drive.
    if (dde.get(L.dde.start) == allOnes(L.dde.start)) {
        out(" This dbo_type is not present on this fru");
        return;
    }
    out(" \n\nDDE_DATA for disk %d and dbo_type %d :\n", fru, type);
    odbs_print_dde_data(dde.view());
}

void odbsactiveset(const Call& call) {
    const OdbsLayouts& L = odbsLayouts();
    clearAbort();
    std::uint32_t n = getArgN(call.args, 1);
    // 0 means the first IoReq; -1 stays kAll and is passed through to list every node.
    if (n == 0)
        n = 1;
    std::uint32_t first = odbs_active_set_node(n);
    if (first == 0)
        return;
    out("Address: 0x%08x\n", first);
    Record node(L.set.nodeSize);
    if (!node.readOnce(first, "SET_NODE *"))
        return;
    Record ioReq(L.request.ioReqSize);
    // For one IoReq, walk from the first node to node n and print it; any failed read just ends
    // the command.
    if (n != kAll) {
        out("\n IoReq: %d\n", n);
        if (moveToNode(first, node, n) && readIoReq(node, ioReq))
            printIoReq(ioReq);
        return;
    }
    WalkGuard walk;
    // counter numbers the nodes from 1 while current holds the address to register; a repeated
    // address or a refusal ends the loop.
    for (std::uint32_t counter = 1, current = first; walk.next(current); ++counter) {
        out("\n IoReq: %d\n", counter);
        out("SetNode:0x%08x\n", node.word(L.set.setNode));
        if (!readIoReq(node, ioReq))
            return;
        printIoReq(ioReq);
        // A null successor or a failed read ends the listing after the node just printed.
        current = node.word(L.set.next);
        if (current == 0 || !node.readOnce(current, "SET_NODE"))
            return;
    }
}

void odbsbusyqueue(const Call&) {
    const OdbsLayouts& L = odbsLayouts();
    clearAbort();
    Record odbs = odbsRecord();
    // The busy queue is a DQUEUE whose address sits in the ODBS; its count and first element are
    // read from the queue record.
    if (!readOdbs(odbs, "ODBS *"))
        return;
    Record queue(L.set.queueSize);
    if (!queue.readOnce(odbs.word(L.odbs.busyQueue), "DQUEUE"))
        return;
    std::uint32_t count = queue.word(L.set.queueCount);
    if (count == 0) {
        out(" No pending requests");
        return;
    }
    Record element(L.set.elementSize);
    if (!element.readOnce(queue.word(L.set.queueFirst), "DQUEUE *"))
        return;
    out("No. of requests in Busy Queue: %d\n", count);
    // Only the first element's FruIoReq is read and printed, though the whole count is reported.
    out("\n FruIoReq: %d\n", 1);
    Record fruIoReq(L.request.fruIoReqSize);
    if (!fruIoReq.readOnce(element.word(L.set.elementRequest), "FruIoReq"))
        return;
    odbs_print_common_req(fruIoReq.view(), kFruIoReq);
    out("\t bm_req_blk         : 0x%08x\n", fruIoReq.word(L.request.bmReqBlk));
}

void odbsactivesubioreq(const Call& call) {
    const OdbsLayouts& L = odbsLayouts();
    clearAbort();
    // n goes through atLeastOne, so -1 selects the first IoReq rather than all; m keeps -1 as
    // kAll.
    std::uint32_t n = atLeastOne(getArgN(call.args, 1));
    std::uint32_t m = getArgN(call.args, 2);
    if (m == 0)
        m = 1;
    Record ioReq(L.request.ioReqSize);
    if (!reachIoReq(n, ioReq))
        return;
    Record sub(L.request.subIoReqSize);
    if (m == kAll) {
        // The sub-request count read from the target is bounded by mostSubRequests() through
        // boundTargetCount before it drives the loop.
        std::uint32_t count = boundTargetCount(ioReq.word(L.request.subreqs), mostSubRequests());
        WalkGuard walk;
        for (std::uint32_t i = 0; i < count; ++i) {
            out("\n SubIoReq: %d\n", i + 1);
            // A false walk.next() stops before the next read; SubIoReq i is array entry i and is
            // shown as i + 1.
            if (!walk.next() || !readSubIoReq(ioReq, i, sub))
                return;
            printSubIoReq(sub);
        }
        return;
    }
    std::uint32_t outstanding = ioReq.word(L.request.outSubreqs);
    // A single SubIoReq is checked against the outstanding count, not subreqs; m is 1-based, so m
    // of 2 reads array entry 1.
    if (m > outstanding) {
        out("There are only %d SubIoReqs", outstanding);
        return;
    }
    out("\n SubIoReq: %d\n", m);
    if (readSubIoReq(ioReq, m - 1, sub))
        printSubIoReq(sub);
}

void odbsactivefruioreq(const Call& call) {
    const OdbsLayouts& L = odbsLayouts();
    clearAbort();
    std::uint32_t n = atLeastOne(getArgN(call.args, 1));
    // Both n and m pass through atLeastOne, so only k can select all with -1.
    std::uint32_t m = atLeastOne(getArgN(call.args, 2));
    std::uint32_t k = getArgN(call.args, 3);
    if (k == 0)
        k = 1;
    Record ioReq(L.request.ioReqSize);
    if (!reachIoReq(n, ioReq))
        return;
    out("\n SubIoReq: %d\n", m);
    Record sub(L.request.subIoReqSize);
    // The SubIoReq is read before m is checked against the outstanding count; a failed read ends
    // the command.
    if (!readSubIoReq(ioReq, m - 1, sub))
        return;
    Record fruIoReq(L.request.fruIoReqSize);
    // The FruIoReq count comes from the SubIoReq's own subreqs field.
    std::uint32_t count = sub.word(L.request.subreqs);
    if (k == kAll) {
        count = boundTargetCount(count, mostSubRequests());
        WalkGuard walk;
        for (std::uint32_t i = 0; i < count; ++i) {
            out("\n FruIoReq: %d\n", i + 1);
            if (!walk.next() || !readFruIoReq(sub, i, fruIoReq))
                return;
            printFruIoReq(fruIoReq);
        }
        return;
    }
    // These checks apply only to a single FruIoReq; the all-entries path above does not run them.
    std::uint32_t outstanding = ioReq.word(L.request.outSubreqs);
    if (m > outstanding) {
        out("There are only %d SubIoReqs", outstanding);
        return;
    }
    if (k > count) {
        out("There are only %d fruioreqs", count);
        return;
    }
    out("\n FruIoReq: %d\n", k);
    // k is 1-based: k of 3 reads entry 2 of the SubIoReq's array.
    if (readFruIoReq(sub, k - 1, fruIoReq))
        printFruIoReq(fruIoReq);
}

}  // namespace cmd
}  // namespace brendl
