// !bm, the group listings of the shared !bmcount, !findbmreq, !findbmreqnext and !findbmreqinuse:
// the buffer manager's groups with their pending requests and the holders of their memory, and the
// search of the request-block group.
#include "drvobj_trace/buffer_manager.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/process_table.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/target_text.h"
#include "framework/walk.h"

#include <string>

namespace brendl {
namespace {

// The first argument is compared against this value. An argument of -1 reads as 0xFFFFFFFF, which
// selects every request whatever its callback.
constexpr std::uint32_t kAllCallbacks = 0xFFFFFFFF;  // -1

const BmLayouts& layouts() { return drvObjLayouts().bm; }

// Returns the first 32-bit word of element i of a table inside the record. Groups keep their
// current, low-water and desired counts as three such elements each, i 0 to 2.
std::uint32_t triple(const Record& record, const Table& table, std::uint32_t i) {
    return record.view().element(table, i).word(u32(0));
}

// The pending requests from first, each with its owner's name.
void bm_print_pend_chain(std::uint32_t first) {
    // Each request is read once, and its next link is taken from that copy. A zero process leaves
    // the name empty. A failed owner lookup ends the chain after printing nothing for that
    // request.
    const BmLayouts& L = layouts();
    Record request(L.requestSize);
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0; at = request.word(L.next)) {
        if (!walk.next(at) || !request.readOnce(at, "BM_REQ_BLK_S"))
            return;
        std::string name;
        if (std::uint32_t process = request.word(L.requestProcess); process != 0 && !process_owner_name(process, name))
            return;
        out("PEND: 0x%x %s\n", at, name.c_str());
    }
}

// The allocated vectors of a group's list of all its vectors, from first, with their holders.
void bm_print_vector_list(std::uint32_t first) {
    // The list reached through vectorList holds every vector of the group. Unallocated ones are
    // skipped, but their link is still followed, because the loop step reads it from the record
    // that was just read.
    const BmLayouts& L = layouts();
    Record vector(L.vectorSize);
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0; at = vector.word(L.vectorList)) {
        if (!walk.next(at) || !vector.readOnce(at, "BM_MEMORY_VECTOR"))
            return;
        if (vector.word(L.isAllocated) == 0)
            continue;
        std::string name;
        if (std::uint32_t process = vector.word(L.process); process != 0 && !process_owner_name(process, name))
            return;
        out("0x%x region %d group %x priority %d %s\n", at, vector.word(L.region), vector.word(L.groupPtr),
            vector.word(L.priority), name.c_str());
    }
}

// The caller has already printed the label. A zero address therefore leaves only the label on the
// line, and an unreadable group leaves the label followed by the read's message.
void bm_print_group(std::uint32_t address, bool countsOnly) {
    const BmLayouts& L = layouts();
    if (address == 0)
        return;
    Record group(L.groupSize);
    if (!group.readOnce(address, "BM_MEMORY_GROUP"))
        return;
    // Each triple prints elements 0, 1 and 2 in turn, followed by the pending head and tail
    // addresses.
    out("current %d %d %d low %d %d %d max %d %d %d PEND 0x%x 0x%x\n", triple(group, L.count, 0),
        triple(group, L.count, 1), triple(group, L.count, 2), triple(group, L.lowWater, 0),
        triple(group, L.lowWater, 1), triple(group, L.lowWater, 2), triple(group, L.desired, 0),
        triple(group, L.desired, 1), triple(group, L.desired, 2), group.word(L.reqHead), group.word(L.reqTail));
    if (std::uint32_t head = group.word(L.reqHead); head != 0)
        bm_print_pend_chain(head);
    // A pending chain that comes back to a request ends only itself; a spent budget ends the command.
    if (walkBudgetSpent())
        return;
    // When countsOnly is set, only the counts line and pending chain are shown, and the holders
    // are not walked.
    if (std::uint32_t list = group.word(L.groupList); !countsOnly && list != 0)
        bm_print_vector_list(list);
}

// The groups of rows [begin, end) of the group table; a symbol that does not resolve or cannot be
// read ends the run. After a break the remaining groups still show their counts; after the walk
// budget is spent nothing more is shown.
void bm_print_groups(std::uint32_t begin, std::uint32_t end, bool countsOnly) {
    const BmLayouts& L = layouts();
    for (std::uint32_t i = begin; i < end && !walkBudgetSpent(); ++i) {
        const BmGroupRow& row = L.groups[i];
        out("%s", row.label);
        // The symbol names a word holding the group's address, not the group itself. Both steps
        // must succeed, or the remaining rows are not shown.
        std::uint64_t at = resolveSymbol(row.symbol);
        std::uint32_t group = 0;
        if (at == 0 || !readTargetRecord(at, row.symbol, &group, sizeof group))
            return;
        bm_print_group(group, countsOnly);
    }
}

}  // namespace

void bm_print_control_groups(bool countsOnly) { bm_print_groups(0, layouts().controlGroups, countsOnly); }

// The id rows follow the control rows in the table. For example, with 4 control rows and 11 id
// rows, this covers rows 4 to 14.
void bm_print_id_groups(bool countsOnly) {
    const BmLayouts& L = layouts();
    bm_print_groups(L.controlGroups, L.controlGroups + L.idGroups, countsOnly);
}

namespace {

// The vectors from first through their free-list links, with their groups; prints only what it
// cannot read.
void bm_walk_vector_chain(std::uint32_t first) {
    // Walks vectors through their free links and reads each one's group. The group read's result
    // is ignored, so an unreadable group shows its message without ending the walk.
    const BmLayouts& L = layouts();
    Record vector(L.vectorSize);
    Record group(L.groupSize);
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0; at = vector.word(L.vectorFree)) {
        if (!walk.next(at) || !vector.readOnce(at, "BM_MEMORY_VECTOR"))
            return;
        group.readOnce(vector.word(L.groupPtr), "BM_MEMORY_GROUP");
    }
}

void bm_print_req(std::uint32_t address, std::uint32_t number, bool walkVectors) {
    const BmLayouts& L = layouts();
    const ProcessTableLayouts& P = drvObjLayouts().process;
    Record request(L.requestSize);
    if (!request.readOnce(address, "BM_REQ_BLK_S"))
        return;
    // The owner's name is reached in three reads: the process table entry, then its user table
    // entry, then the name text. A failure at any step prints no request line.
    if (std::uint32_t process = request.word(L.requestProcess); process != 0) {
        Record sptbl = sptbl_record();
        Record uptbl = uptbl_record();
        if (!sptbl_read(process, sptbl) || !uptbl_read(sptbl.word(P.userPtbl), uptbl))
            return;
        // At most ownerRoom characters of the name are read, and shown.
        std::string name;
        if (!readTargetText(uptbl.word(P.name), "user_ptbl_p.name", L.ownerRoom, name))
            return;
        out("BM-Req[%d]: 0x%x type %d prio %d num %d orig num %d who %s next 0x%x\n", number, address,
            request.word(L.type), request.word(L.requestPriority), request.word(L.quantity),
            request.word(L.origQuantity), name.c_str(), request.word(L.next));
    } else {
        out("BM-Req[%d]: 0x%x type %d prio %d num %d orig num %d who NULL next 0x%x\n", number, address,
            request.word(L.type), request.word(L.requestPriority), request.word(L.quantity),
            request.word(L.origQuantity), request.word(L.next));
    }
    // The current and original callbacks are each shown only when nonzero, with their two
    // arguments on the next line.
    if (std::uint32_t callback = request.word(L.callback); callback != 0) {
        out("callback function = %s\n", symbolName(callback));
        out("\tArg1 0x%x Arg2 0x%x\n", request.word(L.arg1), request.word(L.arg2));
    }
    if (std::uint32_t callback = request.word(L.origCallback); callback != 0) {
        out("ORIG callback function = %s\n", symbolName(callback));
        out("\tORIG Arg1 0x%x Arg2 0x%x\n", request.word(L.origArg1), request.word(L.origArg2));
    }
    std::uint32_t argument = request.word(L.typeArgument);
    // Type 1 uses the argument as a region with a byte count, 2 as a database id, and 3 as a
    // sector count. Any other type treats it as a group pointer.
    switch (request.word(L.type)) {
    case 1:
        out("\tBUFFER region %d num bytes %d\n", argument, request.word(L.bytes));
        break;
    case 2:
        out("\tDB ID 0x%x\n", argument);
        break;
    case 3:
        out("\tMIRROR num sectors 0x%x\n", argument);
        break;
    default:
        out("\tQUEUE group ptr 0x%x\n", argument);
        break;
    }
    std::uint32_t first = request.word(L.firstVector);
    if (!walkVectors || first == 0)
        return;
    Record vector(L.vectorSize);
    // The first vector is read once as a check before the walk starts, and the walk then reads it
    // again. If that first read fails, only its message is shown.
    if (vector.readOnce(first, "BM_MEMORY_VECTOR"))
        bm_walk_vector_chain(first);
}

enum class BmSearch { all, freeList, inUse };

// The free-list search starts at groupFree and follows vectorFree. The other two start at
// groupList and follow vectorList. number counts every vector visited, including those the in-use
// search skips, so request numbers are positions in the list.
void findbmreq_search(const Call& call, BmSearch search) {
    const BmLayouts& L = layouts();
    clearAbort();
    Record group(L.groupSize);
    if (!bm_read_group("VERIDADOR!BM_PEND_REQ_ID", group))
        return;
    std::uint32_t filter = getArgN(call.args, 1);
    bool freeList = search == BmSearch::freeList;
    Field link = freeList ? L.vectorFree : L.vectorList;
    const char* progress = search == BmSearch::all ? "BMREQ[%d]: 0x%x \n" : "BMREQ[%d]: 0x%x\n";
    Record vector(L.vectorSize);
    Record request(L.requestSize);
    WalkGuard walk;
    std::uint32_t number = 0;
    for (std::uint32_t v = group.word(freeList ? L.groupFree : L.groupList); v != 0; v = vector.word(link), ++number) {
        if (!walk.next(v) || !vector.readOnce(v, "BM_MEMORY_VECTOR"))
            return;
        std::uint32_t memory = vector.word(L.memoryPtr);
        // The in-use search reads a vector's request only when the vector is allocated. The other
        // two read the request of every vector.
        if (search != BmSearch::inUse || vector.word(L.isAllocated) != 0) {
            if (!request.readOnce(memory, "BM_REQ_BLK_S"))
                return;
            if (filter == kAllCallbacks || filter == request.word(L.callback))
                bm_print_req(memory, number, search == BmSearch::all);
            // The request's vector chain spent the budget: no progress line follows.
            if (walkBudgetSpent())
                return;
        }
        // A progress line goes out when number is a multiple of progressEvery, including 0. For
        // example, with 100 it appears at 0, 100, 200 and so on. A setting of 0 turns these lines
        // off.
        if (L.progressEvery != 0 && number % L.progressEvery == 0)
            out(progress, number, memory);
    }
}

}  // namespace

// Two reads are needed: the word at the symbol gives the group's address, and the group is then
// read from there. Either failure returns false.
bool bm_read_group(const char* symbol, Record& group) {
    std::uint64_t at = resolveSymbol(symbol);
    std::uint32_t groupAt = 0;
    if (at == 0 || !readTargetRecord(at, symbol, &groupAt, sizeof groupAt))
        return false;
    return group.readOnce(groupAt, "BM_MEMORY_GROUP");
}

namespace cmd {

// Control groups come before id groups, both with their vector holders. A spent walk budget stops
// the id groups before they start.
void bm(const Call&) {
    clearAbort();
    bm_print_control_groups(false);
    bm_print_id_groups(false);
}
// The full search prints each request's vector chain. The free-list and in-use searches print only
// the request.
void findbmreq(const Call& call) { findbmreq_search(call, BmSearch::all); }
void findbmreqnext(const Call& call) { findbmreq_search(call, BmSearch::freeList); }
void findbmreqinuse(const Call& call) { findbmreq_search(call, BmSearch::inUse); }

}  // namespace cmd
}  // namespace brendl
