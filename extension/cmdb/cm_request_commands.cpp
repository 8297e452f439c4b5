// !cmrequest, !cmrbq, !cmrq, !cmrgq and !cmrequests: the configuration manager's requests where
// they wait (its request queue, the RAID-group busy queue, the database-operation queues and the
// drives' request slots).
#include "cmdb/cm_request.h"
#include "cmdb/cmdb_layouts.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "lu_raid/lu_layouts.h"
#include "lu_raid/lu_records.h"

#include <cstring>
#include <string>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!cmrbq\n  Displays information on CM RB requests\n", kTarget32Flavours},
    {"!cmrequest <cm request ptr>\n  Displays information on the specified CM request\n", kTarget32Flavours},
    {"!cmrequests \n  Displays all allocated cm_elements in various queues and other data structures.\n"
     "  !cmrequests <no args> Display all allocated cm_elements.\n"
     "  -cmrq       Only display the CM Request Queue.\n"
     "  -cmrgq      Only Display the CM Raid Group Busy Queue.\n"
     "  -cmdbop     Only displays information about the cm_request in the cm_db_op queue\n"
     "  -cmfru fru  Display FRU cm request specified FRU number.\n",
     kTarget32Flavours},
    {"!cmrgq\n  Display the CM Raid Group Busy Queue.\n", kTarget32Flavours},
    {"!cmrq\n  Display the CM Request Queue.\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kRequestQueue = "VERIDADOR!cm_request_queue";
constexpr const char* kBusyQueue = "VERIDADOR!cm_raid_group_busy_queue";
constexpr const char* kDbOp = "VERIDADOR!cm_db_op";

// The sections of !cmrequests, in report order.
constexpr unsigned kRequestSection = 1, kBusySection = 2, kDbOpSection = 4, kFruSection = 8, kAll = 15;

struct Option {
    const char* word;
    unsigned sections;
};
const Option kOptions[] = {{"-all", kAll},           {"-cmrq", kRequestSection}, {"-cmrgq", kBusySection},
                           {"-cmdbop", kDbOpSection}, {"-cmfru", kFruSection}};

// Whether the report goes on after a walk: the spent walk budget ends it; a queue that comes back
// to a request, like a break, ends only that queue.
bool reportGoesOn() { return !walkBudgetSpent(); }

// A queue section: nothing for an empty queue. False when the header cannot be read or the
// report ends.
bool queueSection(const char* symbol, const char* heading) {
    CmQueue queue{};
    if (!readCmQueue(host::getExpression(symbol), "QUEUE_HEADER", queue))
        return false;
    if (queue.count != 0) {
        out("%s", heading);
        cm_print_queue(queue);
    }
    return reportGoesOn();
}

// count rows from first; a row that cannot be read ends the queue.
void printRows(CmQueue queue) {
    WalkGuard walk;
    std::uint32_t p = queue.first;
    for (std::uint32_t rows = 0; rows < queue.count && walk.next(p); ++rows)
        if (!cm_print_queue_element(p, &p))
            return;
}

struct DbQueue {
    const char* banner;
    std::uint32_t CmDbOpLayout::*offset;
    bool columns;
};
const DbQueue kDbQueues[] = {
    {"****************ACTIVE QUEUE***************************\n", &CmDbOpLayout::activeQueue, true},
    {"****************BUSY QUEUE ***************************\n", &CmDbOpLayout::busyQueue, false},
    {"****************RESERVATION QUEUE***************************\n", &CmDbOpLayout::reservationQueue, false},
};

bool dbOpSection() {
    const CmDbOpLayout& D = cmdbLayouts().dbOp;
    Record dbOp(D.size);
    if (!dbOp.readBlock(host::getExpression(kDbOp), "CM_DB_OP"))
        return false;
    CmQueue queues[std::size(kDbQueues)];
    bool any = false;
    for (std::size_t i = 0; i < std::size(kDbQueues); ++i) {
        queues[i] = cmQueueAt(dbOp.view(), D.*kDbQueues[i].offset);
        any = any || queues[i].count != 0;
    }
    if (!any)
        return true;
    out("\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n");
    for (std::size_t i = 0; i < std::size(kDbQueues); ++i) {
        if (queues[i].count == 0)
            continue;
        out("%s", kDbQueues[i].banner);
        out("Count: %d\n", queues[i].count);
        if (kDbQueues[i].columns)
            cm_print_queue_columns();
        printRows(queues[i]);
        if (!reportGoesOn())
            return false;
    }
    return true;
}

// The rows of a drive's request and rebuild request, each when set. False when a row fails; where
// a failed row ends nothing, the second row follows a failed first one.
bool fruRows(const Record& fru) {
    const FruLayout& F = target32().luRaid->fru;
    const bool rowEnds = cmdbLayouts().requestRules.fruRowEndsScan;
    std::uint32_t next = 0;
    bool printed = true;
    for (Field field : {F.cmElement, F.rebuildCmElement}) {
        std::uint32_t request = fru.word(field);
        if (request != 0 && !cm_print_queue_element(request, &next)) {
            printed = false;
            if (rowEnds)
                return false;
        }
    }
    return printed;
}

bool holdsRequest(const Record& fru) {
    const FruLayout& F = target32().luRaid->fru;
    return fru.word(F.cmElement) != 0 || fru.word(F.rebuildCmElement) != 0;
}

void fruHeading() {
    out("\nFRU TABLE\n");
    cm_print_queue_columns();
}

// One drive (as given: its number only places the read in the target's table), or all of them.
void fruSection(bool all, std::uint32_t one) {
    std::uint32_t table = 0;
    if (!readAdmTablePointer(target32().admTables->fruTable, "FRU", &table))
        return;
    const std::uint32_t size = target32().luRaid->fru.size;
    Record fru(size);
    if (!all) {
        if (fru.readBlock(std::uint32_t(table + size * one), "FRU") && holdsRequest(fru)) {
            fruHeading();
            fruRows(fru);
        }
        return;
    }
    const std::uint32_t frus = cmdbLayouts().fruWalk;
    const bool rowEnds = cmdbLayouts().requestRules.fruRowEndsScan;
    std::uint32_t counted = 0;
    WalkGuard walk(frus);
    for (std::uint32_t n = 0; n < frus; ++n) {
        if (!walk.next() && walkBudgetSpent())
            return;
        // A break ends the walk as a failed entry does.
        if (walk.stop() != WalkStop::none || !fru.readBlock(table + size * n, "FRU")) {
            if (!rowEnds)
                return;  // the older scan ends the command without its count line
            break;
        }
        if (!holdsRequest(fru))
            continue;
        if (counted++ == 0)
            fruHeading();
        if (!fruRows(fru) && rowEnds)
            break;
    }
    if (counted != 0)
        out("Count: %d\n", counted);
}

// The first token of text: up to a blank, a tab or the end.
std::string firstToken(const char* text) {
    const char* start = text + std::strspn(text, " \t");
    return std::string(start, std::strcspn(start, " \t"));
}

}  // namespace

namespace cmd {

void cmrequest(const Call& call) { cm_print_request(getArgN(call.args, 1)); }

// The queue is a ring that ends at its own header.
void cmrbq(const Call&) {
    CmQueue queue{};
    if (!readCmQueue(host::getExpression(kRequestQueue), "QUEUE_HEADER", queue))
        return;
    const CmRequestLayout& R = cmdbLayouts().request;
    Record r = cmRequestRecord();
    WalkGuard walk;
    for (std::uint32_t p = queue.first; p != host::getExpression(kRequestQueue) && walk.next(p);) {
        if (!r.readBlock(p, "CM_REQUEST"))
            return;
        if (!cm_print_request(p) && cmdbLayouts().requestRules.printEndsWalk)
            return;
        p = r.word(R.next);
    }
}

void cmrq(const Call&) {
    clearAbort();
    CmQueue queue{};
    if (readCmQueue(host::getExpression(kRequestQueue), "QUEUE_HEADER", queue))
        cm_print_queue(queue);
}

void cmrgq(const Call&) {
    clearAbort();
    CmQueue queue{};
    if (readCmQueue(host::getExpression(kBusyQueue), "QUEUE_HEADER", queue))
        cm_print_queue(queue);
}

void cmrequests(const Call& call) {
    clearAbort();
    std::string token = firstToken(call.args);
    unsigned sections = token.empty() ? kAll : 0;
    for (const Option& o : kOptions)
        if (token == o.word)
            sections = o.sections;
    if (sections == 0) {
        printUsage("cmrequests");
        return;
    }
    if ((sections & kRequestSection) && !queueSection(kRequestQueue, "\nCM REQUEST QUEUE\n"))
        return;
    if ((sections & kBusySection) && !queueSection(kBusyQueue, "\nCM RAID GROUP BUSY QUEUE\n"))
        return;
    if ((sections & kDbOpSection) && !dbOpSection())
        return;
    if (sections == kFruSection)
        fruSection(std::strcmp(call.args, "-cmfru") == 0, getArgN(call.args, 2));
    else if (sections & kFruSection)
        fruSection(true, 0);
}

}  // namespace cmd
}  // namespace brendl
