// !cmdbaction, !cmdbte and !cmdbop: the database operations of the configuration manager's
// requests and the three queues of CM_DB_OP they wait on.
#include "cmdb/cmdb_ops.h"

#include "cmdb/cm_request.h"
#include "cmdb/cmdb_layouts.h"
#include "cmdb/cmdb_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/odbs_names.h"

namespace brendl {
namespace {

// Each help entry is tagged with kTarget32Flavours, so these three commands are documented for the
// 32-bit-target flavours only.
const HelpRecord kHelp[] = {
    {"!cmdbaction <db action ptr>\n  Displays information on the specified DB Action\n", kTarget32Flavours},
    {"!cmdbop\n  Displays information about the cm_request in the cm_db_op queue\n", kTarget32Flavours},
    {"!cmdbte <db table entry ptr>\n  Displays information on the specified DB Table Entry\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Both are expressions handed to host::getExpression: kCurrentPageOp supplies the address !cmdbte
// uses when it gets no argument, and kDbOp locates the CM_DB_OP block that !cmdbop reads.
constexpr const char* kCurrentPageOp = "VERIDADOR!curr_page_op";
constexpr const char* kDbOp = "VERIDADOR!cm_db_op";

// One queue of CM_DB_OP. offset is a member pointer that selects, from the target's CmDbOpLayout,
// where this queue's header sits inside the block; first and count are printf formats taking one
// value each.
struct DbQueue {
    std::uint32_t CmDbOpLayout::*offset;
    const char* empty;
    const char* banner;
    const char* first;
    const char* count;
};
// The rows print in this order: active, busy, reservation.
const DbQueue kQueues[] = {
    {&CmDbOpLayout::activeQueue, "There are no elements in the active queue\n",
     "****************ACTIVE QUEUE ***************************\n", "CM_DB_OP Active Queue: 0x%08x\n",
     "There are %d elements in the Active Queue\n"},
    {&CmDbOpLayout::busyQueue, "There are no elements in the busy queue\n",
     "****************BUSY QUEUE ***************************\n", "CM_DB_OP Busy Queue: 0x%08x\n",
     "There are %d elements in the Busy Queue\n"},
    {&CmDbOpLayout::reservationQueue, "There are no elements in the reservation queue\n",
     "****************RESERVATION QUEUE ***************************\n", "CM_DB_OP Reservation Queue: 0x%08x\n",
     "There are %d elements in the Reservation Queue\n"},
};

}  // namespace

// Reads actionSize bytes at address; when the read fails the function returns before printing any
// of its own lines. The wakeup word is shown through symbolName rather than as a number.
void cmdbaction_print(std::uint32_t address) {
    const CmDbOpLayout& D = cmdbLayouts().dbOp;
    Record action(D.actionSize);
    if (!action.readBlock(address, "DB_ACTION"))
        return;
    out("DB Action: 0x%x\n", address);
    out("    Wakeup Function: %s\n", symbolName(action.word(D.actionWakeup)));
    out("    Param1 (CM Request):      0x%x\n", action.word(D.actionParam1));
    out("    Buf_Ptr:          0x%x\n", action.word(D.actionBufPtr));
    out("\n");
}

// The command word is passed as signed because db_command_name takes an int32_t, so a word of
// 0xFFFFFFFF looks up -1.
void cmdbte_print_op(std::uint32_t address) {
    const CmRequestLayout& R = cmdbLayouts().request;
    Record r = cmRequestRecord();
    if (!r.readBlock(address, "CM_REQUEST"))
        return;
    std::uint32_t state = r.word(R.state), type = r.word(R.dbType), command = r.word(R.dbCommand);
    out("DB Operation: 0x%x\n", address);
    out("    Index:                    0x%x\n", r.word(R.dbIndex));
    out("    State:                    0x%x (%s)\n", state, db_process_state_name(state));
    out("    Type:                     0x%x (%s)\n", type, cm_dd_ms_type_name(type));
    out("    Command:                  0x%x (%s)\n", command, db_command_name(static_cast<std::int32_t>(command)));
    out("    Data: 0x%08x\n", r.word(R.dbData));
    out("    DB Action:     %s cm_request 0x%x; buf_ptr 0x%x\n", symbolName(r.word(R.dbWakeup)), r.word(R.dbParam1),
        r.word(R.dbBufPtr));
    out("\n");
}

void cmdbop_print_ops(std::uint32_t first, std::uint32_t count) {
    const CmRequestLayout& R = cmdbLayouts().request;
    // One copy serves the whole walk; each readBlock overwrites it with the current request.
    Record r = cmRequestRecord();
    WalkGuard walk;
    std::uint32_t p = first;
    for (std::uint32_t i = 0; i < count && walk.next(p); ++i) {
        if (!r.readBlock(p, "CM_REQUEST DB"))
            return;
        if (!cm_print_request(p) && cmdbLayouts().requestRules.printEndsWalk)
            return;
        std::uint32_t command = r.word(R.dbCommand), type = r.word(R.dbType);
        out("DB Operations:\n");
        out("\tCommand:%d (%s)\n", command, db_command_name(static_cast<std::int32_t>(command)));
        out("\tType:0x%08x (%s)\n", type, dd_ms_type_name(type));
        out("\tIndex:%d\n", r.word(R.dbIndex));
        out("\tFru:%d\n", r.word(R.dbFru));
        out("\tSize:%d\n\n", r.word(R.dbSize));
        // The link comes from the copy just read, so walk.next checks the new address before it is
        // read.
        p = r.word(R.next);
    }
}

namespace cmd {

void cmdbaction(const Call& call) { cmdbaction_print(getArgN(call.args, 1)); }

// Without an argument: the driver's current page operation.
void cmdbte(const Call& call) {
    // An argument string that is empty or only blanks falls back to the value of kCurrentPageOp,
    // cut to 32 bits.
    std::uint32_t address = *skipBlanks(call.args) == '\0' ? static_cast<std::uint32_t>(host::getExpression(kCurrentPageOp))
                                                          : getArgN(call.args, 1);
    cmdbte_print_op(address);
}

void cmdbop(const Call&) {
    // Any pending break is cleared first, so the walks below stop only on a break raised during
    // this command.
    clearAbort();
    const CmDbOpLayout& D = cmdbLayouts().dbOp;
    Record dbOp(D.size);
    // CM_DB_OP is read once. Every queue's head and count then come from this one copy through
    // cmQueueAt.
    if (!dbOp.readBlock(host::getExpression(kDbOp), "CM_DB_OP"))
        return;
    for (const DbQueue& q : kQueues) {
        CmQueue queue = cmQueueAt(dbOp.view(), D.*q.offset);
        // An empty queue prints only its empty line: no banner and no walk.
        if (queue.count == 0) {
            out("%s", q.empty);
            continue;
        }
        out("%s", q.banner);
        out(q.first, queue.first);
        out(q.count, queue.count);
        // The walk is bounded by the count read from the queue header, not only by the list's
        // links.
        cmdbop_print_ops(queue.first, queue.count);
        // A queue that comes back to a request, like a break, ends that queue only; the spent
        // budget ends the command.
        if (walkBudgetSpent())
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
