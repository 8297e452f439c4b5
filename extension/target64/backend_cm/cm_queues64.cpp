// !cmrbq, !cmrq, !cmrgq, !cmdbop and !cmrequests of the 64-bit-target flavour: the configuration
// manager's requests where they wait (its request queue, the RAID-group busy queue, the three
// queues of its database-operation record and the drives' request slots), one row each or whole.
#include "cmdb/cmdb_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/odbs_names.h"
#include "target64/backend_cm/cm_requests64.h"
#include "target64/typed_lines.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmrbq\n  Displays information on CM RB requests\n", kCmRequests64},
    {"!cmrq\n  Display the CM Request Queue.\n", kCmRequests64},
    {"!cmrgq\n  Display the CM Raid Group Busy Queue.\n", kCmRequests64},
    {"!cmdbop\n  Displays information about the cm_request in the cm_db_op queue\n", kCmRequests64},
    {"!cmrequests \n  Displays all allocated cm_elements in various queues and other data structures.\n"
     "  !cmrequests <no args> Display all allocated cm_elements.\n"
     "  -cmrq       Only display the CM Request Queue.\n"
     "  -cmrgq      Only Display the CM Raid Group Busy Queue.\n"
     "  -cmdbop     Only displays information about the cm_request in the cm_db_op queue\n"
     "  -cmfru fru  Display FRU cm request specified FRU number.\n",
     kCmRequests64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kRequest = "CM_REQUEST";
constexpr const char* kHeader = "QUEUE_HEADER";
constexpr const char* kCmdb = "CMDB";
constexpr const char* kRequestQueue = "VERIDADOR!cm_request_queue";
constexpr const char* kBusyQueue = "VERIDADOR!cm_raid_group_busy_queue";
constexpr const char* kDbOp = "VERIDADOR!cm_db_op";
constexpr const char* kClock = "VERIDADOR!the_clock";
constexpr const char* kAdmDataPtr = "VERIDADOR!adm_data_ptr";
constexpr const char* kNoDriver = "Veridador not loaded or symbol files incorrect..Exiting..\n";

// One queue of CMDB with its texts in !cmdbop and in !cmrequests.
struct DbQueue {
    const char* field;
    const char* empty;
    const char* banner;
    const char* address;
    const char* count;
    const char* sectionBanner;
    bool columns;
};
const DbQueue kDbQueues[] = {
    {"active_queue", "There are no elements in the active queue\n",
     "****************ACTIVE QUEUE ***************************\n", "CM_DB_OP Active Queue: 0x%I64X\n",
     "There are %d elements in the Active Queue\n", "****************ACTIVE QUEUE***************************\n",
     true},
    {"busy_queue", "There are no elements in the busy queue\n",
     "****************BUSY QUEUE ***************************\n", "CM_DB_OP Busy Queue: 0x%I64X\n",
     "There are %d elements in the Busy Queue\n", "****************BUSY QUEUE ***************************\n",
     false},
    {"reservation_queue", "There are no elements in the reservation queue\n",
     "****************RESERVATION QUEUE ***************************\n", "CM_DB_OP Reservation Queue: 0x%I64X\n",
     "There are %d elements in the Reservation Queue\n",
     "****************RESERVATION QUEUE***************************\n", false},
};

// The database operation's words, each read raw at its field's offset.
const char* const kOpFields[] = {"u.db_op.command", "u.db_op.type", "u.db_op.index", "u.db_op.size"};

// The sections of !cmrequests, in report order.
constexpr unsigned kRequestSection = 1, kBusySection = 2, kDbOpSection = 4, kFruSection = 8, kAll = 15;
struct Option {
    const char* word;
    unsigned sections;
};
const Option kOptions[] = {{"-all", kAll},           {"-cmrq", kRequestSection}, {"-cmrgq", kBusySection},
                           {"-cmdbop", kDbOpSection}, {"-cmfru", kFruSection}};
// The option token is taken into 16 bytes: a longer one names no option.
constexpr std::size_t kOptionRoom = 16;

void printColumns() {
    out("%-20s| state  | lun  | fru | Age (Sec) | subrqc | fail | chain    | ext_id   | sender \n", "cm_p ");
}

// The rows of up to count requests from first; true unless a row failed.
bool printRows(std::uint64_t first, std::uint32_t count) {
    WalkGuard walk;
    for (std::uint64_t r = first; count != 0 && r != 0; --count) {
        if (!walk.next(r))
            return true;
        if (!cm_print_queue_element(r, r))
            return false;
    }
    return true;
}

}  // namespace

bool cm_print_queue_element(std::uint64_t request, std::uint64_t& next) {
    const std::uint32_t clock = readWord(host::getExpression(kClock));
    std::uint32_t xaction = 0;
    if (!fieldOffset(kRequest, "xaction", &xaction))
        return false;
    std::uint64_t sender = 0;
    if (!readField(request + xaction, "PIO_TRANSACTION", "sender_info", sender))
        return false;
    if (!startRecord(request, kRequest)) {
        out("Error in reading QUEUE_ELEMENT at %p", request);
        return false;
    }
    const std::uint32_t age = clock - low32(fieldValue("creation_timestamp"));
    const std::uint32_t state = low32(fieldValue("state"));
    const std::uint32_t lun = low32(fieldValue("lun")), fru = low32(fieldValue("fru"));
    const std::uint32_t subRequests = low32(fieldValue("sub_request_count"));
    const std::uint32_t failures = low32(fieldValue("failure_count"));
    const std::uint64_t chain = fieldValue("chain_cm_element"), extId = fieldValue("ext_id");
    next = fieldValue("next");
    out("0x%I64x  | 0x%4x | %4d | %3d | %4d.%1d    |  %4d  | %4d |0x%I64X|0x%I64X|0x%I64X|%s\r\n", request, state, lun,
        fru, age / 10, age % 10, subRequests, failures, chain, extId, sender, cm_request_state_name(state));
    return true;
}

void cm_print_queue(std::uint64_t header) {
    std::uint32_t count = 0;
    if (!readField(header, kHeader, "qcnt", count))
        return;
    if (count == 0) {
        out("No Active cm elements on queue\n");
        return;
    }
    out("Count: %d\n", count);
    printColumns();
    std::uint64_t first = 0;
    if (readField(header, kHeader, "first", first))
        printRows(first, count);
}

void cmdbop_print_ops(std::uint64_t first, std::uint32_t count) {
    std::uint32_t u = 0;
    if (!fieldOffset(kRequest, "u", &u))
        return;
    // Exactly count requests: a 0 link short of the count is read like any other request, and
    // its next link's failure ends the walk. A word that cannot be read keeps the previous
    // request's value.
    WalkGuard walk;
    std::uint32_t word[4] = {};
    for (std::uint64_t r = first; count != 0; --count) {
        if (!walk.next(r))
            return;
        cm_print_request(r);
        out("DB Operations:\n");
        for (int i = 0; i < 4; ++i) {
            std::uint32_t offset = 0;
            if (!fieldOffset(kRequest, kOpFields[i], &offset))
                return;
            std::uint32_t value = 0, done = 0;
            if (host::readMemory(r + offset, &value, sizeof value, &done) && done == sizeof value)
                word[i] = value;
            if (i == 0)
                out("\tCommand:%d (%s)\n", word[0], db_command_name(static_cast<std::int32_t>(word[0])));
        }
        out("\tType:0x%08x (%s)\n", word[1], dd_ms_type_name(word[1]));
        out("\tIndex:%d\n", word[2]);
        out("\tFru:%d\n", 0);
        out("\tSize:%d\n\n", word[3]);
        if (!readField(r, kRequest, "next", r))
            return;
    }
}

namespace {

// The offsets of CMDB's three queues, looked up before anything is printed.
bool dbQueueOffsets(std::uint32_t (&offsets)[3]) {
    for (int i = 0; i < 3; ++i)
        if (!fieldOffset(kCmdb, kDbQueues[i].field, &offsets[i]))
            return false;
    return true;
}

// Whether the report goes on after a walk: the spent walk budget ends it; a queue that comes back
// to a request, like a break, ends only that queue.
bool reportGoesOn() { return !walkBudgetSpent(); }

// A queue section of !cmrequests; false when the command ends.
bool queueSection(std::uint64_t header, const char* title) {
    std::uint32_t count = 0;
    if (!readField(header, kHeader, "qcnt", count))
        return false;
    if (count != 0) {
        out("%s", title);
        cm_print_queue(header);
    }
    return reportGoesOn();
}

bool dbOpSection() {
    const std::uint64_t dbOp = host::getExpression(kDbOp);
    std::uint32_t offsets[3] = {}, counts[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!fieldOffset(kCmdb, kDbQueues[i].field, &offsets[i]) ||
            !readField(dbOp + offsets[i], kHeader, "qcnt", counts[i]))
            return false;
    if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0)
        return true;
    out("\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n");
    for (int i = 0; i < 3; ++i) {
        if (counts[i] == 0)
            continue;
        out("%s", kDbQueues[i].sectionBanner);
        out("Count: %d\n", counts[i]);
        if (kDbQueues[i].columns)
            printColumns();
        std::uint64_t first = 0;
        if (!fieldOffset(kCmdb, kDbQueues[i].field, &offsets[i]) ||
            !readField(dbOp + offsets[i], kHeader, "first", first))
            return false;
        printRows(first, counts[i]);
        if (!reportGoesOn())
            return false;
    }
    return true;
}

// The two request slots of the FRU entry at entry; false after a failed read.
bool fruSlots(std::uint64_t entry, std::uint64_t (&slots)[2]) {
    return readField(entry, "FRU", "cm_element", slots[0]) && readField(entry, "FRU", "rebuild_cm_element", slots[1]);
}

// The rows of a FRU's nonzero slots; false when a row failed.
bool fruRows(const std::uint64_t (&slots)[2]) {
    std::uint64_t next = 0;
    for (std::uint64_t request : slots)
        if (request != 0 && !cm_print_queue_element(request, next))
            return false;
    return true;
}

void fruSection(const char* args, bool all) {
    const std::uint64_t admData = readTargetPointer(host::getExpression(kAdmDataPtr), "ADM_DATA");
    std::uint64_t table = 0;
    if (!readField(admData, "ADM_DATA", "fru_tabl", table))
        return;
    const std::uint64_t entrySize = GetTypeSize("FRU");
    std::uint64_t slots[2] = {};
    if (!all) {
        // The number only computes a target address, so any value is read.
        if (!fruSlots(table + getArgN(args, 2) * entrySize, slots) || (slots[0] == 0 && slots[1] == 0))
            return;
        out("\nFRU TABLE\n");
        printColumns();
        fruRows(slots);
        return;
    }
    const std::uint32_t frus = ccr_platform_fru_count();
    std::uint32_t shown = 0;
    WalkGuard walk(frus);
    for (std::uint32_t i = 0; i < frus; ++i) {
        if (!walk.next())
            return;
        if (!fruSlots(table + i * entrySize, slots))
            return;
        if (slots[0] == 0 && slots[1] == 0)
            continue;
        if (shown++ == 0) {
            out("\nFRU TABLE\n");
            printColumns();
        }
        if (!fruRows(slots))
            break;
    }
    if (shown != 0)
        out("Count: %d\n", shown);
}

// The sections the first token selects; 0 for a token that names none.
unsigned selectedSections(const char* args) {
    const std::size_t length = std::strcspn(args, " \t");
    if (length == 0)
        return kAll;
    if (length >= kOptionRoom)
        return 0;
    for (const Option& option : kOptions)
        if (std::strlen(option.word) == length && std::strncmp(args, option.word, length) == 0)
            return option.sections;
    return 0;
}

}  // namespace
}  // namespace t64

namespace cmd {

// The request queue printed whole, request by request, until the link back to its header.
void cmrbq(const Call&) {
    using namespace t64;
    const std::uint64_t queue = resolveSymbol(kRequestQueue);
    if (queue == 0)
        return;
    std::uint32_t firstAt = 0;
    if (!fieldOffset(kHeader, "first", &firstAt))
        return;
    std::uint64_t r = 0;
    readQuad(queue + firstAt, r);
    // Until the link back to the header: a 0 link is read as a request, and its next link's
    // failure ends the walk. A request that could not be read leaves its text without a line
    // end, which a stop line ends first.
    WalkGuard walk;
    bool rowOpen = false, rowEnded = false;
    while (r != queue && walk.nextOnRow(r, rowOpen, rowEnded)) {
        rowOpen = !cm_print_request(r);
        if (!readField(r, kRequest, "next", r))
            return;
    }
}

void cmrq(const Call&) {
    clearAbort();
    if (const std::uint64_t queue = resolveSymbol(t64::kRequestQueue))
        t64::cm_print_queue(queue);
}

void cmrgq(const Call&) {
    clearAbort();
    if (const std::uint64_t queue = resolveSymbol(t64::kBusyQueue))
        t64::cm_print_queue(queue);
}

void cmdbop(const Call&) {
    using namespace t64;
    clearAbort();
    const std::uint64_t dbOp = resolveSymbol(kDbOp);
    if (dbOp == 0)
        return;
    std::uint32_t offsets[3] = {};
    if (!dbQueueOffsets(offsets))
        return;
    for (int i = 0; i < 3; ++i) {
        const DbQueue& q = kDbQueues[i];
        const std::uint64_t header = dbOp + offsets[i];
        std::uint32_t count = 0;
        if (!readField(header, kHeader, "qcnt", count))
            return;
        if (count == 0) {
            out("%s", q.empty);
            continue;
        }
        std::uint64_t first = 0;
        if (!readField(header, kHeader, "first", first))
            return;
        out("%s", q.banner);
        out(q.address, header);
        out(q.count, count);
        cmdbop_print_ops(first, count);
        if (!reportGoesOn())
            return;
    }
}

void cmrequests(const Call& call) {
    using namespace t64;
    clearAbort();
    const unsigned sections = selectedSections(call.args);
    if (sections == 0) {
        // The record whole, as its own usage text.
        if (const char* record = helpRecordOf("cmrequests"))
            out("%s", record);
        return;
    }
    if (sections & kRequestSection) {
        const std::uint64_t queue = host::getExpression(kRequestQueue);
        if (queue == 0) {
            out("%s", kNoDriver);
            return;
        }
        if (!queueSection(queue, "\nCM REQUEST QUEUE\n"))
            return;
    }
    if ((sections & kBusySection) && !queueSection(host::getExpression(kBusyQueue), "\nCM RAID GROUP REQUEST QUEUE\n"))
        return;
    if ((sections & kDbOpSection) && !dbOpSection())
        return;
    if (sections & kFruSection)
        fruSection(call.args, sections != kFruSection || std::strcmp(call.args, "-cmfru") == 0);
}

}  // namespace cmd
}  // namespace brendl
