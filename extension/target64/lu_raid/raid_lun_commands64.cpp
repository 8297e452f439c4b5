// !raid_lun_ios, !raid_ldb, !raid_lun_reserved_lunts and !raid_lun_stats of the 64-bit-target
// flavour: a unit's or every unit's queued LUN requests or LUN_DB, the reserved LUN_TS list of the
// LUN driver's global block, and the request accounting.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/lu_raid/lun_stats64.h"
#include "target64/lu_raid/lundb64.h"
#include "target64/lu_raid/raid_walks64.h"
#include "target64/lu_raid/raid_records64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// Each entry pairs a command's help text with kRaidViews64; registerHelp on the next line
// registers the whole table during static initialization.
const HelpRecord kHelp[] = {
    {"!raid_lun_ios [-l lun] [-t]\n   Display the active/waiting I/Os for a given LUN driver instance\n   -l [lun] - "
     "Display all LUN_TS for this LUN.\n   If no LUN argument, then display all LUNs\n   -t - display terse by not "
     "traversing all LUNTS structures to next level.\n",
     kRaidViews64},
    {"!raid_ldb\n   Display LUN DB for all LUNs\n!raid_ldb <lun>\n   Display LUN DB the specified LUN\n", kRaidViews64},
    {"!raid_lun_reserved_lunts\n   Display Reserved lunts for all luns\n", kRaidViews64},
    {"!raid_lun_stats\n   Display stats on all LUNs\n", kRaidViews64},
};
const HelpRegistration registerHelp(kHelp);

// Marks "no -l given": raid_lun_ios then walks units 0 to kLunUnits64 instead of one unit.
// unitArgument keeps only the low 32 bits, so "-l 0xFFFFFFFF", or any value whose low 32 bits are
// all ones, also selects every unit.
constexpr std::uint32_t kAllUnits = 0xFFFFFFFF;
// -t puts this in place of kModeTraverse; the printers follow a request to the next level only
// when mode >= kModeTraverse.
constexpr std::uint32_t kModeTerse = 1;
// Printed with the unit whenever raid_read_lundb returns 0 for it.
constexpr const char* kNoInstance = "No Lun Driver instance for this lun: 0x%x\n";
constexpr const char* kResourceQueue = "RAID_RESOURCE_QUEUE";
constexpr const char* kReserved = "RAID_RESERVED_RESOURCE";

// Zeroes *value first, so a failed read leaves 0 behind. The width read is sizeof(T), so the
// caller's variable type picks 8 bytes for pointers and 4 for the vids and count. A nonzero
// GetFieldData result is reported, naming type, field and record, and gives false.
template <class T>
bool fieldOf(std::uint64_t record, const char* type, const char* field, T* value) {
    *value = 0;
    if (GetFieldData(record, type, field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

// The unit of a command's first token: the low 32 bits of its 64-bit value.
std::uint32_t unitArgument(const char* text) { return static_cast<std::uint32_t>(getArgN64(text, 1)); }

// The fields of one RAID_RESERVED_RESOURCE entry, with next_ptr, request_id and resource_ptr held
// as 64-bit values.
struct ReservedEntry {
    std::uint64_t next = 0, request = 0, resource = 0;
    std::uint32_t originating = 0, requesting = 0;
};

// Reads in order, and && stops at the first failure after its message; fields before it keep their
// values and later ones stay 0.
bool readReserved(std::uint64_t e, ReservedEntry* r) {
    return fieldOf(e, kReserved, "next_ptr", &r->next) && fieldOf(e, kReserved, "originating_vid", &r->originating) &&
           fieldOf(e, kReserved, "requesting_vid", &r->requesting) && fieldOf(e, kReserved, "request_id", &r->request) &&
           fieldOf(e, kReserved, "resource_ptr", &r->resource);
}

}  // namespace
}  // namespace t64

namespace cmd {

void raid_lun_ios(const Call& call) {
    std::uint32_t unit = t64::kAllUnits, mode = t64::kModeTraverse;
    // Options are taken until strOpt returns -1; a later -l overrides an earlier one. Any other
    // letter returns before anything is read from the target.
    for (int c; (c = strOpt(call.args, "l:t")) != -1;) {
        if (c == 'l') {
            unit = t64::unitArgument(optValue);
        } else if (c == 't') {
            mode = t64::kModeTerse;
        } else {
            out("!raid_ios: Unknown argument\n");
            return;
        }
    }
    // The abort state is cleared and the tick information refreshed only after the options parse,
    // before anything is printed.
    clearAbort();
    t64::refresh_tick_info();
    if (unit == t64::kAllUnits) {
        t64::raid_find_lunts(0, t64::kLunUnits64, mode);
        return;
    }
    std::uint64_t lundb = 0;
    // A 0 result means the unit has no LUN driver instance, so nothing is printed for its queues.
    if (t64::raid_read_lundb(&lundb, unit) == 0)
        out(t64::kNoInstance, unit);
    else
        t64::raid_print_lundb_queues(lundb, mode);
}

void raid_ldb(const Call& call) {
    clearAbort();
    // Only an empty argument string lists every unit; text that begins with a blank goes to
    // unitArgument as a unit.
    if (call.args[0] == '\0') {
        t64::raid_find_lundb(0, t64::kLunUnits64);
        return;
    }
    const std::uint32_t unit = t64::unitArgument(call.args);
    std::uint64_t lundb = 0;
    if (t64::raid_read_lundb(&lundb, unit) == 0)
        out(t64::kNoInstance, unit);
    else
        t64::raid_print_lundb(lundb);
}

void raid_lun_reserved_lunts(const Call&) {
    clearAbort();
    const std::uint64_t symbol = host::getExpression(t64::kLunGbPointer64);
    out("lungb_sp_pp %p\n", symbol);
    std::uint64_t gb = 0;
    std::uint32_t done = 0;
    // The copy is capped at 8 bytes, the size of gb, whatever size the debugger reports for
    // LUN_GB*; a smaller pointer fills only the first bytes of the zeroed gb.
    host::readMemory(symbol, &gb, std::min<std::uint32_t>(t64::GetTypeSize("LUN_GB*"), sizeof gb), &done);
    std::uint32_t offset = 0;
    if (t64::GetFieldOffset("LUN_GB", "available_lunts", &offset) != 0) {
        t64::printFieldOffsetFailure("available_lunts", "LUN_GB");
        return;
    }
    out("offset %x\n", offset);
    // q is the address of the RAID_RESOURCE_QUEUE embedded in LUN_GB at the available_lunts
    // offset.
    const std::uint64_t q = gb + offset;
    out("avail_lunts_pp %p\n", q);
    std::uint64_t head = 0, tail = 0, reserved = 0;
    std::uint32_t count = 0;
    if (!t64::fieldOf(q, t64::kResourceQueue, "head", &head) || !t64::fieldOf(q, t64::kResourceQueue, "tail", &tail) ||
        !t64::fieldOf(q, t64::kResourceQueue, "reserved_list", &reserved) ||
        !t64::fieldOf(q, t64::kResourceQueue, "count", &count))
        return;
    // count is widened to 64 bits because it is printed with %p.
    out(" head:0x%p tail:0x%p count:0x%p\n", head, tail, std::uint64_t{count});
    out(" reserved_list 0x%p\n", reserved);
    // The list has no length of its own: it draws on the command's walk budget.
    WalkGuard walk;
    std::uint32_t n = 0;
    // n numbers the entries from 0. The walk ends at a null next_ptr, when walk.next refuses the
    // entry, or at the first entry whose fields cannot be read.
    for (std::uint64_t e = reserved; e != 0 && walk.next(e); ++n) {
        t64::ReservedEntry r;
        if (!t64::readReserved(e, &r))
            return;
        out("%3d)  next_ptr: 0x%p originating_vid: 0x%x requesting_vid: 0x%x \n", n, r.next, r.originating,
            r.requesting);
        // request_id is read as 8 bytes but shown by its low 32 bits.
        out("      request_id:0x%x resource_ptr:0x%p\n", static_cast<std::uint32_t>(r.request), r.resource);
        e = r.next;
    }
}

// An argument selects one unit's two queues; otherwise every unit is walked. Both paths run in
// kModeAccounting, so the printers tally requests instead of printing them, and
// raid_lun_stats_report prints the totals at the end.
void raid_lun_stats(const Call& call) {
    clearAbort();
    // Counts left by a command that did not reach its report are not this command's.
    t64::raid_acct_discard();
    if (call.args[0] != '\0') {
        const std::uint32_t unit = t64::unitArgument(call.args);
        std::uint64_t lundb = 0;
        if (t64::raid_read_lundb(&lundb, unit) == 0) {
            out(t64::kNoInstance, unit);
            return;
        }
        t64::raid_print_lundb_queues(lundb, t64::kModeAccounting);
    } else {
        t64::raid_find_lunts(0, t64::kLunUnits64, t64::kModeAccounting);
    }
    // Counts of queues the spent budget left unread are no totals.
    if (walkBudgetSpent())
        return;
    t64::raid_lun_stats_report();
}

}  // namespace cmd
}  // namespace brendl
