// The write cache's flush views: !flushes (every unit's flush counters and flags with its logical
// unit's dirty words and idle settings) and !ca_transector (the page that holds a sector).
#include "cache/caqe_records.h"
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"

#include <vector>

namespace brendl {
namespace {

// Help for both commands, offered for the kTarget32Flavours set only.
const HelpRecord kHelp[] = {
    {"!flushes /TBS/\n", kTarget32Flavours},
    {"!ca_transector <sector number>\n  Translate a sector number to the corresponding page address and number.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Pairs a unit-table field, held as a member pointer, with its text, so flushes can test every
// flag in one loop through U.*f.flag.
struct FlagText {
    Field CacheUnitTableLayout::*flag;
    const char* text;
};
// Printed in this order; each text is padded to ten characters so the flags line up.
constexpr FlagText kFlushFlags[] = {
    {&CacheUnitTableLayout::syncFlush, "SYNC-FL   "},
    {&CacheUnitTableLayout::priorityFlush, "PRIO-FL   "},
    {&CacheUnitTableLayout::abortFlushes, "ABRT-FL   "},
    {&CacheUnitTableLayout::disableFlushes, "DSBL-FL   "},
};

// The logical unit u of the table behind ADM_DATA, read afresh.
bool readUnit(std::uint32_t u, Record& unit) {
    // The unit's record is u records past the table start: with a record size of 0x100, unit 2 is
    // at table + 0x200. A failed pointer read returns false before any unit is read.
    std::uint32_t table = 0;
    if (!readAdmTablePointer(cachePageLayouts().sysconfig.admGlutTable.offset, "glut_p", &table))
        return false;
    return read_logical_unit(table + luRaidLayouts().unit.size * u, unit);
}

}  // namespace

namespace cmd {

void flushes(const Call&) {
    clearAbort();
    out("\nFlushes in progress:\n\n");
    TableLoad load = ca_load_write_table();
    // Only a null table prints a notice; any other failed load ends the command silently.
    if (load == TableLoad::null)
        out("ca_write_cache_table=NULL\n");
    if (load != TableLoad::loaded)
        return;
    const CachePageLayouts& P = cachePageLayouts();
    const CacheUnitTableLayout& U = P.unit;
    const LogicalUnitLayout& G = luRaidLayouts().unit;
    View table = tableCopy(TableCopy::write).view();
    std::uint32_t units = P.writeTable.units.count;
    // One timeout word per unit, indexed by the unit number.
    std::vector<std::uint32_t> timeouts(units);
    Record lu = logicalUnitRecord();
    for (std::uint32_t u = 0; u < units; ++u) {
        if (abortRequested())
            return;
        View unit = unitTable(table, u);
        out("Unit %2d:  FlLev: %d, NonForced: %d   Total: %d  ", u, unit.word(U.flushLevel),
            unit.word(U.nonforcedFlushes), unit.word(U.totalFlushes));
        // Only the value 1 counts as idle and any other value prints UNIT_BUSY; the flags below
        // likewise print only on exactly 1.
        out(unit.word(U.unitIdle) == 1 ? "UNIT_IDLE " : "UNIT_BUSY ");
        for (const FlagText& f : kFlushFlags)
            if (unit.word(U.*f.flag) == 1)
                out("%s", f.text);
        // The timeout array is resolved and read again for each unit. An unresolved symbol or a
        // failed read ends the command partway through that unit's line.
        const char* symbol = "VERIDADOR!ca_idle_unit_timeout_id";
        std::uint64_t address = resolveSymbol(symbol);
        if (address == 0 ||
            !readTargetBlock(static_cast<std::uint32_t>(address), symbol, timeouts.data(),
                             static_cast<std::int32_t>(timeouts.size() * sizeof(std::uint32_t))))
            return;
        out("\n          IdleDetect: 0x%x  TimeoutID: 0x%x\n", unit.word(U.idleDetectTime), timeouts[u]);
        if (!readUnit(u, lu))
            return;
        out("          Dirty: 0x%x  CDirty: 0x%x  IThreshold: 0x%x  IDelay: 0x%x\n", lu.word(G.dirtyWord),
            lu.word(G.cacheDirtyWord), lu.word(G.idleThreshold), lu.word(G.idleDelay));
    }
    out("\nForced Flushes Needed: 0x%x\n", table.word(P.writeTable.forcedFlushesNeeded));
    out("Watermark Flushes Running: 0x%x\n", table.word(P.writeTable.watermarkFlushesRunning));
}

void ca_transector(const Call& call) {
    clearAbort();
    std::uint32_t s = getArgN(call.args, 1);
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    if (adm == 0) {
        out("error getting adm_handle\n");
        return;
    }
    if (!loadAdmSnapshot("ADM_DATA"))
        return;
    std::uint32_t c = admMirror().view().word(cachePageLayouts().sysconfig.admCachePageSize);
    // Checked before the division below, which would divide by zero.
    if (c == 0) {
        out("Cache page size is 0; sector 0x%x cannot be translated.\n", s);
        return;
    }
    // n is the page number and k the sector within the page, counted from 1: with a page size of
    // 0x80, sector 0x105 gives n = 2 and k = 6.
    std::uint32_t n = s / c, k = s % c + 1;
    std::uint32_t table = 0, address = 0;
    if (!ca_symbol_word(kWriteDataTableSymbol, table))
        return;
    EmmTable emm;
    bool failed = false;
    // A zero table pointer, or a failed read that leaves failed unset, prints the notice and still
    // prints the line below with page address 0. A read that sets failed ends the command.
    if (table != 0 && ca_read_emm_table(table, emm, failed)) {
        if (!ca_emm_page_address(emm, n, address))
            return;
    } else if (failed) {
        return;
    } else {
        out("No write data table.\n\n");
    }
    out("Sector 0x%x should correspond to page 0x%x (Page #: 0x%x, page sector: 0x%x)\n", s, address, n, k);
}

}  // namespace cmd
}  // namespace brendl
