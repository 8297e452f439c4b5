// !bd_ios, !bd_bdts, !bd_freed_bdts, !bd_freed_sub_bdts of the 64-bit-target flavour: the bind
// driver's tracking structures on the queues of the open units, one alone or from its root, and
// the freed ones.
#include "target64/backend_cm/bd_views64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "lu_raid/bd_args.h"
#include "framework/walk.h"
#include "msfmt/msfmt.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/lu_raid/bd_requests64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!bd_bdts [-root] <address>\n   Display contents of the BDTS at the specified address.\n   If -root is "
     "specified, the root BDTS will be found and the whole\n   chain will be displayed.  Otherwise only the "
     "specified BDTS and\n   sub-bdts will be displayed.\n",
     kBindViews64},
    {"!bd_freed_bdts [-lba <lba>] [-rid <request ID>]\n   Display information for freed BDTS structures in the "
     "Bind Driver.\n   With no arguments, all freed BDTS structures are displayed.\n   If an lba or request ID is "
     "provided, only matching BDTS will be displayed\n",
     kBindViews64},
    {"!bd_freed_sub_bdts\n   Display information for ALL freed sub-BDTS structures in the Bind Driver.\n",
     kBindViews64},
    {"!bd_ios\n   Display information for ALL in use BDTS structures in the Bind Driver.\n!bd_ios <unit>\n   "
     "Display information for in use BDTS structures for one Bind Driver unit.\n",
     kBindViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kGb = "BIND_DRIVER_GB";
constexpr const char* kDb = "BIND_DRIVER_DB";
constexpr const char* kCommon = "RAID_COMMON";
constexpr const char* kQueue = "RAID_COMMON_QUEUE";
// flags & kKindMask gives a record's kind; only kKindBdts and kKindSubBdts are treated as BD_TS,
// and any other kind on a queue is reported and passed over.
constexpr std::uint32_t kKindMask = 0x7C0000;
constexpr std::uint32_t kKindBdts = 0x200000;
constexpr std::uint32_t kKindSubBdts = 0x400000;
// While any of these is set the record has a parent to climb to.
constexpr std::uint32_t kParentKinds = 0x6C0000;
// bd_find_root_bdts climbs at most this many parent links, so a loop of parent pointers still
// ends.
constexpr std::uint32_t kRootClimbs = 3;
// kAnyUnit turns off the unit filter, and kNoLba and kNoRequestId turn off the freed filters.
constexpr std::uint32_t kAnyUnit = 0xFFFFFFFF;
constexpr std::uint64_t kNoLba = 0xFFFFFFFFFFFFFFFFull;
constexpr std::uint32_t kNoRequestId = 0xFFFFFFFF;
// Returned by bd_find_root_bdts when a record's flags cannot be read; it returns 0 instead when
// the parent_ptr offset is unknown.
constexpr std::uint64_t kNoRoot = 0xFFFFFFFFFFFFFFFFull;
constexpr std::size_t kHeaderRoom = 96;   // a unit header: its texts and two numbers
constexpr std::size_t kLabelRoom = 32;    // "ZM Page[%d] q: "

struct PendingQueue {
    const char* field;
    const char* label;
};
const PendingQueue kPendingQueues[] = {
    {"pending_sub_bdts_q", "Pending sub-bds q: "},
    {"pending_memory_bdts_q", "Pending memory q: "},
    {"pending_user_buffer_q", "Pending user buffer q: "},
    {"pending_zero_fill_q", "Pending zero fill q: "},
};

// Reads the BIND_DRIVER_GB pointer afresh on every call, through the kBindDriverGbPointer64
// expression.
std::uint64_t globalBlock() {
    return readTargetPointer(host::getExpression(kBindDriverGbPointer64), kGb);
}

// The BD_TS on the queue at queue (all of them, or those of unit), each chain after the header
// (printed once, then emptied) and the queue's line.
void bd_print_bdts_queue(std::uint64_t queue, char* header, const char* label, std::uint32_t unit,
                         std::uint32_t level) {
    std::uint32_t count = 0, headOffset = 0, tailOffset = 0, nextOffset = 0;
    // An empty or unreadable queue returns before any output, so neither the header nor the
    // queue's line appears.
    if (!readFieldReported(queue, kQueue, "count", count) || count == 0 || !fieldOffset(kQueue, "head", &headOffset) ||
        !fieldOffset(kQueue, "tail", &tailOffset))
        return;
    const std::uint64_t head = readTargetPointer(queue + headOffset, kCommon);
    const std::uint64_t tail = readTargetPointer(queue + tailOffset, kCommon);
    bool shown = false;
    std::uint64_t element = head;
    WalkGuard walk;
    // The walk ends at a null link, after the queue's own count of elements, or when WalkGuard
    // refuses the element, whichever comes first; with count 5 and a link that loops back, it
    // still stops after 5 elements.
    for (std::uint32_t visited = 0; element != 0 && visited < count && walk.next(element); ++visited) {
        std::uint32_t flags = 0;
        if (!readFieldReported(element, kCommon, "flags", flags))
            return;
        const std::uint32_t kind = flags & kKindMask;
        if (kind != kKindBdts && kind != kKindSubBdts) {
            // The full flags word is shown, and the walk goes on to the next element.
            out("Unexpected RAID COMMON type 0x%x\n", flags);
        } else {
            // The pending queues hold every unit's BD_TS: the unit field tells them apart.
            std::uint32_t owner = 0;
            if (!readFieldReported(element, "BD_TS", "unit", owner))
                return;
            if (unit == kAnyUnit || unit == owner) {
                // The header buffer belongs to the caller and is shared by all queues of one unit:
                // printing it once and then emptying it means the unit header appears only before
                // the unit's first matching element, and a unit with no matching element prints
                // nothing.
                if (!shown) {
                    out("%s", header);
                    header[0] = '\0';
                    out("%shead:0x%I64x tail:0x%I64x count:0x%x\n", label, head, tail, count);
                    shown = true;
                }
                bd_print_bdts_chain(element, level);
            }
        }
        // Looked up again for each element; a failed lookup ends the walk after that element's
        // chain.
        if (!fieldOffset(kCommon, "next_ptr", &nextOffset))
            return;
        element = readTargetPointer(element + nextOffset, kCommon);
    }
}

// The global block is read once, and only after the first offset lookup succeeds; a failed lookup
// ends the remaining queues.
void bd_print_pending_queues(std::uint32_t unit, char* header) {
    std::uint64_t gb = 0;
    bool read = false;
    for (const PendingQueue& q : kPendingQueues) {
        std::uint32_t offset = 0;
        if (!fieldOffset(kGb, q.field, &offset))
            return;
        if (!read) {
            gb = globalBlock();
            read = true;
        }
        bd_print_bdts_queue(gb + offset, header, q.label, unit, 0);
    }
}

void bd_print_zero_map_queues(std::uint64_t bddb, char* header) {
    std::uint64_t table = 0;
    std::uint32_t pages = 0;
    if (!readFieldReported(bddb, kDb, "zero_map_table", table) || table == 0 ||
        !readFieldReported(bddb, kDb, "zero_map_table_size", pages))
        return;
    // Entries are target-pointer sized: with an 8-byte ULONG_PTR, page 3 is read at table + 24.
    const std::uint64_t stride = GetTypeSize("ULONG_PTR");
    // The page count is the target's: the pages draw on the command's walk budget.
    WalkGuard walk;
    for (std::uint32_t p = 0; p < pages && walk.next(); ++p) {
        const std::uint64_t page = readTargetPointer(table + p * stride, kDb);
        if (page == 0)
            continue;
        std::uint32_t offset = 0, count = 0;
        if (!fieldOffset("BD_ZM_PAGE", "callback_q", &offset) || !readFieldReported(page + offset, kQueue, "count", count))
            return;
        // An empty callback queue is skipped before its label is formatted.
        if (count == 0)
            continue;
        char label[kLabelRoom];
        msfmt::format(label, sizeof label, "ZM Page[%d] q: ", p);
        bd_print_bdts_queue(page + offset, header, label, kAnyUnit, 0);
    }
}

// Prints the active queue, then the pending queues, then the zero map queues, passing one header
// buffer through all three so the unit header shows at most once.
void bd_ios_print_unit(std::uint64_t bddb) {
    std::uint32_t unit = 0, group = 0, active = 0;
    if (!readFieldReported(bddb, kDb, "unit", unit) || !readFieldReported(bddb, kDb, "group", group))
        return;
    char header[kHeaderRoom];
    msfmt::format(header, sizeof header, "\nBIND DRIVER DB %p unit: 0x%x group: 0x%x\n", bddb, unit, group);
    if (!fieldOffset(kDb, "active_bdts_q", &active))
        return;
    bd_print_bdts_queue(bddb + active, header, "Active q: ", kAnyUnit, 0);
    // The pending queues are filtered by the unit number read from the db.
    bd_print_pending_queues(unit, header);
    bd_print_zero_map_queues(bddb, header);
}

// A freed queue from its tail along the previous links, each BD_TS that passes the filters
// (filtered: its IORB read for them) shown with its sub-BD_TS.
void walkFreed(std::uint64_t tail, std::uint32_t count, bool filtered, std::uint64_t lbaFilter,
               std::uint32_t idFilter) {
    // Walks backward from the tail, reading each element's previous link before the element is
    // checked or printed.
    std::uint64_t element = tail;
    WalkGuard walk;
    for (std::uint32_t visited = 0; element != 0 && visited < count; ++visited) {
        std::uint32_t prevOffset = 0;
        if (!fieldOffset(kCommon, "prev_ptr", &prevOffset))
            return;
        const std::uint64_t previous = readTargetPointer(element + prevOffset, kCommon);
        // WalkGuard is asked after previous is read, so a refused element ends the walk without
        // being printed.
        if (!walk.next(element))
            return;
        bool match = true;
        // In the filtered form each element's IORB is read even when both filters hold their
        // no-filter values, so a failed IORB read ends the walk.
        if (filtered) {
            std::uint32_t iorb = 0, idOffset = 0;
            std::uint64_t lba = 0;
            if (!fieldOffset("BD_TS", "iorb", &iorb) || !readFieldReported(element + iorb, "IORB", "lba", lba) ||
                !fieldOffset("IORB", "request_id", &idOffset))
                return;
            // The request id is read pointer-sized and compared as 64 bits against the 32-bit
            // filter.
            const std::uint64_t id = readTargetPointer(element + iorb + idOffset, "IORB");
            match = bd_freed_bdts_match(lba, id, lbaFilter, idFilter);
        }
        if (match)
            bd_print_bdts_chain(element, 0);
        element = previous;
    }
}

// The freed queue's tail and count: the queue field of the global block, the tail's offset in
// queueType; false after a failure's text, or for an empty queue.
bool freedQueue(const char* field, const char* queueType, std::uint64_t& tail, std::uint32_t& count) {
    const std::uint64_t gb = globalBlock();
    std::uint32_t offset = 0, tailOffset = 0;
    if (!fieldOffset(kGb, field, &offset) || !fieldOffset(queueType, "tail", &tailOffset))
        return false;
    const std::uint64_t queue = gb + offset;
    // The tail is read whether or not the count later turns out to be zero.
    tail = readTargetPointer(queue + tailOffset, queueType);
    return readFieldReported(queue, queueType, "count", count) && count != 0;
}

}  // namespace

// Climbs while the current record's flags hold a kParentKinds bit and its parent link is not null,
// at most kRootClimbs times. For a sub-BDTS (0x400000, a kParentKinds bit) with parent P, it moves
// to P; if P's parent link is null it stops there and returns P.
std::uint64_t bd_find_root_bdts(std::uint64_t bdts) {
    std::uint32_t parentOffset = 0;
    if (!fieldOffset(kCommon, "parent_ptr", &parentOffset))
        return 0;
    std::uint64_t parent = readTargetPointer(bdts + parentOffset, kCommon);
    for (std::uint32_t i = 0; i < kRootClimbs && parent != 0; ++i) {
        std::uint32_t flags = 0;
        // The flags tested are those of the current record, so the climb stops at a record whose
        // own kind carries no parent bit.
        if (!readFieldReported(bdts, kCommon, "flags", flags))
            return kNoRoot;
        if ((flags & kParentKinds) == 0)
            break;
        bdts = parent;
        parent = readTargetPointer(bdts + parentOffset, kCommon);
    }
    return bdts;
}

// Each filter passes when it holds its no-filter value or equals the record's value: an lba filter
// of 0x500 with no id filter matches any record at lba 0x500. A set id filter never matches an id
// above 32 bits.
bool bd_freed_bdts_match(std::uint64_t lba, std::uint64_t request_id, std::uint64_t lba_filter,
                         std::uint32_t request_id_filter) {
    const bool lbaPasses = lba_filter == kNoLba || lba_filter == lba;
    const bool idPasses = request_id_filter == kNoRequestId || request_id == request_id_filter;
    return lbaPasses && idPasses;
}

}  // namespace t64

namespace cmd {

// With no arguments every unit below kBindDriverUnits64 is walked, and unopened units are passed
// over silently; with a unit number, an unopened unit is reported.
void bd_ios(const Call& call) {
    using namespace t64;
    if (*skipBlanks(call.args) == '\0') {
        for (std::uint32_t unit = 0; unit < kBindDriverUnits64; ++unit)
            if (const std::uint64_t bddb = bd_bddb_ptr(unit))
                bd_ios_print_unit(bddb);
        return;
    }
    const std::uint32_t unit = getArgN(call.args, 1);
    const std::uint64_t bddb = bd_bddb_ptr(unit);
    if (bddb == 0) {
        out("The unit 0x%x has not been opened.\n", unit);
        return;
    }
    bd_ios_print_unit(bddb);
}

void bd_bdts(const Call& call) {
    using namespace t64;
    const char* text = skipBlanks(call.args);
    if (*text == '\0') {
        out("Address of BDTS must be specified.\n");
        return;
    }
    // strncmp checks only the first five characters, so any token starting with -root selects the
    // root form; the address is then the second token.
    const bool root = std::strncmp(text, "-root", 5) == 0;
    std::uint64_t address = getArgN64(text, root ? 2 : 1);
    if (root)
        address = bd_find_root_bdts(address);
    // Zero comes from a missing or malformed address token, or from a failed parent_ptr lookup.
    if (address == 0) {
        out("Invalid BDTS address provided.\n");
        return;
    }
    bd_print_bdts_chain(address, 0);
}

void bd_freed_bdts(const Call& call) {
    using namespace t64;
    clearAbort();
    std::uint64_t lbaFilter = kNoLba;
    std::uint32_t idFilter = kNoRequestId;
    // Both filters start at their no-filter values before bd_freed_filters reads the argument
    // text.
    if (!bd_freed_filters(call.args, lbaFilter, idFilter))
        return;
    std::uint64_t tail = 0;
    std::uint32_t count = 0;
    // This queue is typed RAID_RESOURCE_QUEUE and walked in the filtered form, reading each
    // element's IORB.
    if (freedQueue("bdts_pair_q", "RAID_RESOURCE_QUEUE", tail, count))
        walkFreed(tail, count, true, lbaFilter, idFilter);
}

void bd_freed_sub_bdts(const Call&) {
    using namespace t64;
    clearAbort();
    std::uint64_t tail = 0;
    std::uint32_t count = 0;
    // The sub-BDTS queue uses the common queue type and is walked unfiltered, with no IORB reads.
    if (freedQueue("available_sub_bdts_q", kQueue, tail, count))
        walkFreed(tail, count, false, kNoLba, kNoRequestId);
}

}  // namespace cmd
}  // namespace brendl
