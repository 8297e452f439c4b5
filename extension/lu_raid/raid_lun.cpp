// !raid_ldb, !raid_lun_ios, !raid_lun_stats, !raid_lun_reserved_lunts: the LUN driver's unit
// records, their request queues and the count of queued requests by the kind of sender.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/raid_frame.h"
#include "lu_raid/raid_requests.h"

#include <memory>
#include <new>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!raid_ldb\n   Display LUN DB for all LUNs\n!raid_ldb <lun>\n   Display LUN DB the specified LUN\n",
     kTarget32Flavours},
    {"!raid_lun_ios [unit]\n   Display the active/waiting I/Os for a given LUN driver instance\n   If no argument, "
     "then display all LUNs\n",
     kTarget32Flavours},
    {"!raid_lun_reserved_lunts\n   Display Reserved lunts for all luns\n", kTarget32Flavours},
    {"!raid_lun_stats\n   Display stats on all LUNs\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Selector bit that makes the LUN_TS printer tally the request into the accounting table instead
// of printing it.
constexpr std::uint32_t kQuiet = 0x2;
// Stands for no unit or group; the tally then counts the request in fewer rows.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The sender's device name as the accounting reads it.
constexpr std::size_t kRequesterNameSize = 36;
// How many low flag bits the LUN_DB and LUN_TS flag printers name.
constexpr std::uint32_t kLunDbFlagBits = 4, kLunTsFlagBits = 7;

// The accounting table: the totals, then a row per unit, then a row per group.
std::unique_ptr<std::uint32_t[]> accounting;
// The table is dropped when the framework state is reset, so counts from before a reset are not
// carried over.
const ResetHook resetAccounting([] { accounting.reset(); });

// Words in the table: one row of kRequesterClasses counters for the totals, plus one row per unit
// and one per group minor. With 4 units and 2 groups that is 7 rows.
std::uint32_t accountingWords() {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    return raid::kRequesterClasses * (1 + S.units + S.groupMinors);
}
// Row 0 holds the totals, so unit u is row 1+u and group g is row 1+units+g; with 4 units, group 0
// is row 5.
std::uint32_t* unitRow(std::uint32_t unit) { return accounting.get() + raid::kRequesterClasses * (1 + unit); }
std::uint32_t* groupRow(std::uint32_t group) {
    return accounting.get() + raid::kRequesterClasses * (1 + raidDriverLayouts().spaces.units + group);
}

// Names bit i only while i is below both the bit count and the size of the name list, so bits past
// either limit appear only in the hex value.
void printBits(std::uint32_t value, raid::BitNames names, std::uint32_t bits) {
    for (std::uint32_t i = 0; i < bits && i < names.size(); ++i)
        if (value & (1u << i))
            out(" %s ", names[i]);
}

void printLunTsHistory(const Record& lunts) {
    const LunTsLayout& T = raidDriverLayouts().lunTs;
    std::uint32_t slots = T.history.count;
    // History is printed newest first, walking backwards with wrap-around, and stops at the first
    // zero entry. A line break goes before the third state.
    std::uint32_t slot = raid_ring_newest(lunts.word(T.historyIndex), slots);
    out("       history: ");
    for (std::uint32_t i = 0; i < slots; ++i) {
        std::uint32_t state = lunts.view().element(T.history, slot).word(u32(0));
        if (state == 0)
            break;
        if (i == 2)
            out("\n                ");
        out("state[%d]:%s   ", i, symbolName(state));
        slot = slot == 0 ? slots - 1 : slot - 1;
    }
    out("\n");
}

// The table is allocated and zeroed at the first tally, without throwing. If allocation fails, the
// request goes uncounted and the message repeats on the next tally.
void raid_acct_tally(std::uint32_t unit, std::uint32_t group, std::uint32_t sender) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    if (!accounting) {
        accounting.reset(new (std::nothrow) std::uint32_t[accountingWords()]());
        if (!accounting) {
            out("Unable to allocate accounting table\n");
            return;
        }
    }
    char name[kRequesterNameSize];
    format_device_name(sender, name, sizeof name);
    // The sender's class comes from its device name; an unreadable device gives an empty name to
    // classify.
    int c = raid::requester_class(name);
    ++accounting[c];
    // A unit or group beyond the table is counted in the totals only.
    if (unit != kNone && unit < S.units)
        ++unitRow(unit)[c];
    if (group != kNone && group < S.groupMinors)
        ++groupRow(group)[c];
}

// Rows whose counters are all zero are left out; an n of -1 prints the blank label of the totals
// row.
void raid_print_acct_row(std::int32_t n, const std::uint32_t* row) {
    bool any = false;
    for (int c = 0; c < raid::kRequesterClasses; ++c)
        any = any || row[c] != 0;
    if (!any)
        return;
    if (n == -1)
        out("|      ");
    else
        out("| %4d ", n);
    for (int c = 0; c < raid::kRequesterClasses; ++c)
        out("| %08d ", row[c]);
    out("\n");
}

void raid_print_acct_table() {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    if (!accounting) {
        out("No accounting gathered\n");
        return;
    }
    const char* rule = "|------|----------|----------|----------|----------|----------\n";
    out("Totals across all units.\n");
    out("|      | SFE      | Cache    | Rebuild  | Verify   | Other   \n");
    out(rule);
    raid_print_acct_row(-1, accounting.get());
    out("\n");
    out("| unit | SFE      | Cache    | Rebuild  | Verify   | Other   \n");
    out(rule);
    for (std::uint32_t u = 0; u < S.units; ++u)
        raid_print_acct_row(static_cast<std::int32_t>(u), unitRow(u));
    out("\n");
    out("|group | SFE      | Cache    | Rebuild  | Verify   | Other   \n");
    out(rule);
    for (std::uint32_t g = 0; g < S.groupMinors; ++g)
        raid_print_acct_row(static_cast<std::int32_t>(g), groupRow(g));
    // The table is freed once printed, so the next statistics run counts from zero.
    accounting.reset();
}

// The unit's LUN_DB, or the no-instance line.
std::uint32_t lunDbOf(const Call& call, Record& ldb) {
    std::uint32_t unit = getArgN(call.args, 1);
    // Prints the no-instance line for a zero address, which covers a unit outside the table and a
    // failed read.
    std::uint32_t address = raid_read_lundb(ldb, unit);
    if (address == 0)
        out("No Lun Driver instance for this lun: 0x%x\n", unit);
    return address;
}

}  // namespace

// Printing continues after a failed LUN_TS read with whatever fields were read, but the quiet
// tally counts only after a successful read. The tally passes no group, so only the totals row and
// the unit row grow.
void raid_print_lunts(std::uint32_t address, std::uint32_t flag) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    const LunTsLayout& T = R.lunTs;
    Record lunts(T.size);
    bool read = lunts.readOnce(address, "LUN_TS*");
    // The IORB is the part of the LUN_TS that starts at the layout's iorb offset.
    View iorb = lunts.view().part(T.iorb, lunts.view().size());
    std::uint32_t unit = lunts.word(T.unit);
    if (flag & kQuiet) {
        if (read)
            raid_acct_tally(unit, kNone, iorb.word(R.iorb.senderVid));
        return;
    }
    out("   LUNTS: 0x%x unit: %d (0x%x) state:%s\n", address, unit, unit, symbolName(lunts.word(R.common.state)));
    out("       IORB: ");
    out("op:0x%x ", iorb.word(R.iorb.opcode));
    out("fl:0x%x ", iorb.word(R.iorb.flags));
    // The LBA is cut to its low 32 bits for printing.
    out("lba:0x%x ", static_cast<std::uint32_t>(iorb.get(R.iorb.lba)));
    out("blks:0x%x ", iorb.word(R.iorb.blocks));
    out("buffer:0x%x ", iorb.word(R.iorb.buffer));
    out("req_id:0x%x ", iorb.word(R.iorb.requestId));
    out("\n");
    out("       flags: 0x%x ", lunts.word(T.flags));
    printBits(lunts.word(T.flags), raid::lunts_flag_names(), kLunTsFlagBits);
    out("\n");
    out("       error: 0x%x buf_id: 0x%x", lunts.word(T.error), lunts.word(T.bufferId));
    out("\n");
    printLunTsHistory(lunts);
}

void raid_print_lundb(std::uint32_t address, const Record& ldb) {
    const LunDbLayout& D = raidDriverLayouts().lunDb;
    out("LUN DB 0x%x\n", address);
    out("  unit: 0x%x group:0x%x", ldb.word(D.unit), ldb.word(D.group));
    out("\n");
    out("  writes_outstanding: 0x%x state: 0x%x", ldb.word(D.writesOutstanding), ldb.word(D.state));
    out(" %s ", raid::lundb_state_name(ldb.word(D.state)));
    out("\n");
    out("  flags: 0x%x ", ldb.word(D.flags));
    printBits(ldb.word(D.flags), raid::lundb_flag_names(), kLunDbFlagBits);
    out("\n");
    out("  stop_flags: 0x%x", ldb.word(D.stopFlags));
    out("  stop_info_ptr: 0x%x", ldb.word(D.stopInfo));
    out("  stop_count: 0x%x", ldb.word(D.stopCount));
    out("  freeze_count: 0x%x", ldb.word(D.freezeCount));
    out("  clean_dirty_vid: 0x%x", ldb.word(D.cleanDirtyVid));
    // The device line continues the stop and clean_dirty_vid line, because the fields before it
    // end without a newline.
    raid_print_device(ldb.word(D.vid));
    out("  Active queue: head:0x%x tail:0x%x count:0x%x\n", ldb.word(D.active.head), ldb.word(D.active.tail),
        ldb.word(D.active.count));
    out("  Waiting for dirty queue: head:0x%x tail:0x%x count:0x%x\n", ldb.word(D.waitingForDirty.head),
        ldb.word(D.waitingForDirty.tail), ldb.word(D.waitingForDirty.count));
    out("\n");
}

void raid_print_lundb_queues(std::uint32_t address, const Record& ldb, std::uint32_t flags) {
    const LunDbLayout& D = raidDriverLayouts().lunDb;
    bool quiet = flags & kQuiet;
    std::uint32_t active = ldb.word(D.active.count), waiting = ldb.word(D.waitingForDirty.count);
    // A unit with both queues empty prints nothing, not even its header.
    if (active == 0 && waiting == 0)
        return;
    if (!quiet) {
        out("LUN DB 0x%x", address);
        out(" unit: 0x%x group: 0x%x", ldb.word(D.unit), ldb.word(D.group));
        out(" writes_outstanding: 0x%x state: 0x%x\n", ldb.word(D.writesOutstanding), ldb.word(D.state));
    }
    if (active != 0) {
        if (!quiet)
            out("Active queue: head:0x%x tail:0x%x count:0x%x\n", ldb.word(D.active.head), ldb.word(D.active.tail),
                active);
        // Quiet suppresses only the headings here; the flags are passed on unchanged to the queue
        // walk.
        raid_print_common_queue(ldb.word(D.active.head), active, flags);
    }
    // Once the walk budget is spent, the waiting queue and the closing blank line are skipped.
    if (walkBudgetSpent())
        return;
    if (waiting != 0) {
        if (!quiet)
            out("Waiting for dirty queue: head:0x%x tail:0x%x count:0x%x\n", ldb.word(D.waitingForDirty.head),
                ldb.word(D.waitingForDirty.tail), waiting);
        raid_print_common_queue(ldb.word(D.waitingForDirty.head), waiting, flags);
    }
    if (!quiet && !walkBudgetSpent())
        out("\n");
}

namespace cmd {

void raid_ldb(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        // With no argument, every unit from 0 up to the unit count is found and printed.
        raid_find_lundb(0, raidDriverLayouts().spaces.units);
        return;
    }
    Record ldb = lunDbRecord();
    if (std::uint32_t address = lunDbOf(call, ldb))
        raid_print_lundb(address, ldb);
}

void raid_lun_ios(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        // Selector 0 prints every unit's queued requests. With a unit argument, flags of 1 are
        // passed instead, which leaves the quiet bit clear.
        raid_find_lunts(0, raidDriverLayouts().spaces.units, 0);
        return;
    }
    Record ldb = lunDbRecord();
    if (std::uint32_t address = lunDbOf(call, ldb))
        raid_print_lundb_queues(address, ldb, 1);
}

void raid_lun_stats(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        // Quiet walks fill the accounting table without printing the requests; the table is
        // printed afterwards.
        raid_find_lunts(0, raidDriverLayouts().spaces.units, kQuiet);
    } else {
        Record ldb = lunDbRecord();
        std::uint32_t address = lunDbOf(call, ldb);
        if (address == 0)
            return;
        raid_print_lundb_queues(address, ldb, kQuiet);
    }
    // Counts of queues the spent budget left unread are no totals.
    if (walkBudgetSpent())
        return;
    raid_print_acct_table();
}

void raid_lun_reserved_lunts(const Call&) {
    clearAbort();
    const RaidDriverLayouts& R = raidDriverLayouts();
    const ResourceQueueLayout& Q = R.resourceQueue;
    const ReservedResourceLayout& E = R.reserved;
    std::uint32_t symbol = std::uint32_t(host::getExpression(kLunGbPointer));
    // Prints the pointer's address, then the pointer, the queue offset and the queue address, each
    // in hex.
    out("lungb_sp_pp %x\n", symbol);
    // An unreadable LUN_GB pointer counts as 0, and the queue at its place is not read; a queue
    // that cannot be read shows its lines with 0. Neither is walked.
    std::uint32_t lunGb = 0;
    bool read = readTargetRecord(symbol, "LUN_GB *", &lunGb, sizeof lunGb);
    if (!read)
        lunGb = 0;
    // With a pointer of 0, the queue address is just the offset, which is printed but not read.
    std::uint32_t queueAddress = lunGb + R.lunGb.availableQueue;
    out("lungb_sp_p %x\n", lunGb);
    out("offset %x\n", R.lunGb.availableQueue);
    out("avail_lunts_pp %x\n", queueAddress);
    Record queue(Q.size);
    // The && keeps the queue from being read when the pointer read failed.
    read = read && queue.readOnce(queueAddress, "RAID_RESOURCE_QUEUE");
    out(" head:0x%x tail:0x%x count:0x%x\n", queue.word(Q.head), queue.word(Q.tail), queue.word(Q.count));
    out(" reserved_list 0x%x\n", queue.word(Q.reservedList));
    if (!read)
        return;
    Record entry(E.size);
    WalkGuard walk;
    std::uint32_t n = 0;
    // Follows the reserved list through each entry's next link until a zero link, a failed entry
    // read or the walk guard stops it; n numbers the entries from 0.
    for (std::uint32_t address = queue.word(Q.reservedList); address != 0 && walk.next(address); ++n) {
        if (!entry.readOnce(address, "RAID_RESERVED_RESOURCE"))
            return;
        out("%3d)  next_ptr: 0x%x originating_vid: 0x%x requesting_vid: 0x%x \n", n, entry.word(E.next),
            entry.word(E.originatingVid), entry.word(E.requestingVid));
        out("      request_id:0x%x resource_ptr:0x%x\n", entry.word(E.requestId), entry.word(E.resource));
        address = entry.word(E.next);
    }
}

}  // namespace cmd
}  // namespace brendl
