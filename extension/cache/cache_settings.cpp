// The cache settings views: !ca_prc (read cache), !ca_pwc (write cache) and !ca_setcache (what the
// storage processor's own setcache command shows), with the aliases !prc and !pwc.
#include "cache/cache_hardware.h"
#include "cache/cache_state_words.h"
#include "cache/caqe_records.h"
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/status_shared.h"

#include <cstring>
#include <vector>

namespace brendl {

namespace {

// Each help text is listed only for its flavour set. All three commands share the 32-bit-target
// set.
const HelpRecord kHelp[] = {
    {"!ca_prc \n  Print out Read cache information\n ", kTarget32Flavours},
    {"!ca_pwc \n  Print out Write cache information.\n", kTarget32Flavours},
    {"!ca_setcache\n  Print out the same information as the ctlcmd setcache/c command prints out.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// A state word with "%2x" in format, then its name (none for a value without one).
bool stateLine(const char* format, const char* symbol, std::span<const NameRow> names, std::uint32_t* value = nullptr) {
    std::uint32_t word = 0;
    // A failed read returns false, and nothing of the line is printed.
    if (!ca_symbol_word(symbol, word))
        return false;
    out(format, word);
    // The name follows the hex value directly. An empty table, as for the NRC line, prints only
    // the value.
    out("%s", nameOf(names, word, ""));
    if (value)
        *value = word;
    return true;
}

bool readSysconfig(Record& sysconfig) {
    std::uint32_t adm = 0;
    // SYSCONFIG lies at the sysconfig layout's offset past the ADM_DATA address, and is read once
    // into the record.
    return readAdmDataAddress(&adm) && sysconfig.readOnce(adm + cachePageLayouts().sysconfig.offset, "SYSCONFIG");
}

// Logical unit n of the table behind ADM_DATA; the table pointer's failure names "LOGICAL_UNIT".
bool readUnit(std::uint32_t n, Record& unit) {
    std::uint32_t table = 0;
    // Units are contiguous entries of unit.size bytes, so with a size of 0x40, unit 3 is read at
    // table + 0xC0.
    return readAdmTablePointer(cachePageLayouts().sysconfig.admGlutTable.offset, "LOGICAL_UNIT", &table) &&
           read_logical_unit(table + luRaidLayouts().unit.size * n, unit);
}

// Shorthand for the LRU queue layout, whose queueLength every page count below reads.
const CacheLruLayout& Q() { return cachePageLayouts().lru; }

// The unit LRU lines of a write-table copy; false after a break.
bool unitLruLines(const View& table, const char* unitFormat) {
    const CachePageLayouts& P = cachePageLayouts();
    for (std::uint32_t u = 0; u < P.writeTable.units.count; ++u) {
        // The break check is made once per unit, so a break during a long table stops the listing
        // and makes the caller return.
        if (abortRequested())
            return false;
        View unit = unitTable(table, u);
        std::uint32_t lru = lruAt(unit, P.unit.unitLru).word(Q().queueLength);
        std::uint32_t unassigned = lruAt(unit, P.unit.unassignedLru).word(Q().queueLength);
        // A unit whose two queues are both empty prints no line.
        if (lru != 0)
            out(unitFormat, u, lru);
        if (unassigned != 0)
            out("   Unit %d UsgnLru: %d pages\n", u, unassigned);
    }
    return true;
}

// The verbose per-unit table of !ca_pwc -v. The address column is the unit entry's target address,
// computed from base, the table's target address.
void unitListing(const View& table, std::uint32_t base) {
    const CachePageLayouts& P = cachePageLayouts();
    const CacheUnitTableLayout& U = P.unit;
    out("cu_table unit next prev  pages    lru flags flush\n");
    for (std::uint32_t u = 0; u < P.writeTable.units.count; ++u) {
        View unit = unitTable(table, u);
        // Units holding no pages are left out.
        if (unit.word(U.pageCount) == 0)
            continue;
        // Each flag shows its letter when set and a space otherwise.
        auto letter = [&](Field f, char c) { return unit.flag(f) ? c : ' '; };
        out("%08x %4d,%4d,%4d %6d,%6d %c%c%c%c%c %2d %2d\n", base + P.writeTable.units.offset + U.size * u, u,
            unit.word(U.nextDirtyUnit), unit.word(U.prevDirtyUnit), unit.word(U.pageCount),
            lruAt(unit, U.unitLru).word(Q().queueLength), letter(U.unitIdle, 'i'), letter(U.priorityFlush, 'p'),
            letter(U.syncFlush, 's'), letter(U.abortFlushes, 'a'), letter(U.disableFlushes, 'd'),
            unit.word(U.totalFlushes), unit.word(U.nonforcedFlushes));
    }
}

// A cache size of SYSCONFIG in MB, whether the driver keeps it in bytes or in MB.
std::uint32_t cacheMegabytes(const Record& sysconfig, Field size) {
    // The flavour's shift turns the word into MB. With a shift of 20, 268435456 gives 256, and
    // with a shift of 0 the word is already MB.
    return sysconfig.word(size) >> cacheLayouts().forms.cacheSizeShift;
}

// The empty line before a heading of ca_pwc, where the driver's level prints one.
void headingBreak() {
    if (cacheLayouts().forms.pwcHeadingBreaks)
        out("\n");
}

// The dirty units are listed in two columns. DCUa is set from the driver's dirty_cache_unit array,
// and Glut from each logical unit's cacheDirtyWord. The unit number goes in each column whose word
// is nonzero.
bool dirtyUnits() {
    const CachePageLayouts& P = cachePageLayouts();
    headingBreak();
    out("Dirty Units:\n");
    out("\tDCUa Glut\n");
    out("\t---- ----\n");
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return false;
    const char* symbol = "VERIDADOR!dirty_cache_unit";
    std::uint32_t units = P.writeTable.units.count;
    // One word per write-table unit, read as a single block.
    std::vector<std::uint32_t> dirty(units);
    std::uint64_t address = resolveSymbol(symbol);
    // readTargetBlock takes a 32-bit address, so the resolved address is narrowed.
    if (address == 0 || !readTargetBlock(static_cast<std::uint32_t>(address), symbol, dirty.data(),
                                         static_cast<std::int32_t>(units * sizeof(std::uint32_t))))
        return false;
    // One record is reused for every unit, and each readUnit refills it.
    Record unit = logicalUnitRecord();
    for (std::uint32_t u = 0; u < units; ++u) {
        if (abortRequested() || !readUnit(u, unit))
            return false;
        std::uint32_t a = dirty[u], g = unit.word(luRaidLayouts().unit.cacheDirtyWord);
        // Units clean in both sources print no line.
        if (a == 0 && g == 0)
            continue;
        if (a != 0)
            out("\t %2d", u);
        else
            out("\t   ");
        if (g != 0)
            out("   %2d\n", u);
        else
            out("     \n");
    }
    out("\n\n");
    return true;
}

// The closing part of !ca_setcache. It loads the ADM snapshot, copies the read cache state, and
// loads the read table, where a NULL table is only noted. It then prints cache sizes for the
// configured SPs.
bool ca_cache_summary(const Record& sysconfig) {
    const CacheSysconfigLayout& S = cachePageLayouts().sysconfig;
    out("\n");
    out("Reading in values, this may take a minute.\n");
    if (!loadAdmSnapshot("ADM_DATA") ||
        !copyTargetWord("VERIDADOR!ca_read_cache_state", &spstatCopies.read_cache_state))
        return false;
    TableLoad load = ca_load_read_table();
    if (load == TableLoad::failed)
        return false;
    if (load == TableLoad::null)
        out("ca_read_cache_table=NULL\n");
    out("\n");
    std::uint32_t c = admMirror().view().word(luRaidLayouts().adm.systemConfig);
    bool spb = spstat_local_is_spb() != 0;
    // The local SP always counts as configured, and the peer's flag comes from peer_sp_mask_bit.
    // For example, on SP-B with a mask bit of 0, a is 0 and b is 1, which gives the single SP-B
    // column.
    int a = spb ? peer_sp_mask_bit(c) : 1, b = spb ? 1 : peer_sp_mask_bit(c);
    const char* writeLabel = "Write cache size: \t\t\t";
    const char* readLabel = "Read cache size: \t\t\t";
    if (a && b) {
        out("\t\t         \t\t\t  SP-A \t\t  SP-B\n");
        std::uint32_t write = cacheMegabytes(sysconfig, S.writeCacheSize);
        // The one write-cache size field is printed for both SPs.
        out("%s %3d MB \t %3d MB\n", writeLabel, write, write);
        out("%s %3d MB \t %3d MB\n", readLabel, cacheMegabytes(sysconfig, S.spaReadCacheSize),
            cacheMegabytes(sysconfig, S.spbReadCacheSize));
        return true;
    }
    out(a ? "\t\t\t \t\t\t SP-A (SP-B not configured)\n" : "\t\t\t\t\t SP-B (SP-A not configured)\n");
    out("%s %3d MB\n", writeLabel, cacheMegabytes(sysconfig, S.writeCacheSize));
    // The read size shown is the local SP's own field.
    out("%s %3d MB\n", readLabel, cacheMegabytes(sysconfig, spb ? S.spbReadCacheSize : S.spaReadCacheSize));
    return true;
}

}  // namespace

namespace cmd {

void ca_prc(const Call&) {
    // SimOddFlag is copied before anything else, and a failed copy ends the command.
    if (!copyTargetWord("VERIDADOR!SimOddFlag", &sim_odd_flag_copy))
        return;
    clearAbort();
    out("\nRead Cache Settings:\n\n");
    std::uint32_t next = 0;
    // The NRC value is printed without a name here, because its name goes on a line of its own
    // below.
    if (!stateLine("CRC State: %2x  ", "VERIDADOR!ca_read_cache_state", ca_read_cache_state_names) ||
        !stateLine("\nNRC State: %2x  ", "VERIDADOR!ca_next_read_cache_state", {}, &next))
        return;
    // With a null default, a value without a name prints no line at all.
    const char* nextLine = nameOf(ca_read_cache_state_names, next, nullptr);
    if (nextLine)
        out("%s\n", nextLine);
    const CachePageLayouts& P = cachePageLayouts();
    const CacheSysconfigLayout& S = P.sysconfig;
    Record sysconfig(S.size);
    if (!readSysconfig(sysconfig))
        return;
    // The local SP's read-cache size field is the one shown.
    Field size = spstat_local_is_spb() ? S.spbReadCacheSize : S.spaReadCacheSize;
    out("RC MC-Current Size: %d MB", cacheMegabytes(sysconfig, size));
    // The page-size word counts half-kilobytes, so 16 prints 8 KB.
    out(", Pg Size %d KB\n", sysconfig.word(S.cachePageSize) / 2);
    TableLoad load = ca_load_read_table();
    if (load == TableLoad::null)
        out("ca_read_cache_table=NULL\n");
    // A NULL table has just been noted. A failed load stops the command without the table section.
    if (load != TableLoad::loaded)
        return;
    View table = tableCopy(TableCopy::read).view();
    const ReadCacheTableLayout& R = P.readTable;
    out("\nRC Table:\n");
    out("   Tot # pgs: %d\n", table.word(R.totalPages));
    out("   CacheLRU: %d pages\n", lruAt(table, R.cacheLru).word(Q().queueLength));
    // Only units with a non-empty exempt LRU are listed, together with their unit LRU length.
    for (std::uint32_t u = 0; u < R.exemptLru.count; ++u) {
        if (abortRequested())
            return;
        std::uint32_t exempt = table.element(R.exemptLru, u).word(Q().queueLength);
        if (exempt != 0)
            out("   Unit %4d, UnitLru %5d, ExemptLru %5d pages\n", u,
                table.element(R.unitLru, u).word(Q().queueLength), exempt);
    }
}

void ca_pwc(const Call& call) {
    clearAbort();
    // Verbose mode is on only when the arguments are exactly "-v".
    bool verbose = std::strcmp(call.args, "-v") == 0;
    out("\nWrite Cache Settings:\n\n");
    if (!stateLine("LWC State: %2x  ", "VERIDADOR!ca_cache_state", ca_local_write_state_names) ||
        !stateLine("\nPWC State: %2x  ", "VERIDADOR!ca_peer_state", ca_peer_write_state_names) ||
        !stateLine("\n HW State: %2x  ", "VERIDADOR!ca_hw_state", ca_hw_state_names) ||
        !stateLine("\n R3 State: %2x  ", "VERIDADOR!ca_raid3_state", ca_raid3_state_names))
        return;
    const CachePageLayouts& P = cachePageLayouts();
    const CacheSysconfigLayout& S = P.sysconfig;
    Record sysconfig(S.size), unit = logicalUnitRecord();
    // The logical unit at index cacheLayouts().units supplies the session id printed below.
    if (!readSysconfig(sysconfig) || !readUnit(cacheLayouts().units, unit))
        return;
    out("\n\nCache SessionId=%d\n", unit.word(luRaidLayouts().unit.sessionId));
    out("\n WC Size: %d MB, Pg Size %d KB\n", cacheMegabytes(sysconfig, S.writeCacheSize),
        sysconfig.word(S.cachePageSize) / 2);
    std::uint32_t word = 0;
    // The label is printed before the read, so a failed read leaves it without a value.
    out(" \nPeerCMIChannel: ");
    if (!ca_symbol_word("VERIDADOR!ca_peer_channel_open", word))
        return;
    out(word ? "OPEN\n" : "CLOSED\n");
    if (!ca_symbol_word("VERIDADOR!ca_dump_needed", word))
        return;
    out("Dump Needed:  0x%x\n", word);
    if (!stateLine("Dump Status: %2x      ", "VERIDADOR!ca_dump_status", ca_dump_status_names) ||
        !stateLine("\ncm_SafeState: %2x     ", "VERIDADOR!cm_SafeState", ca_vault_state_names) ||
        !stateLine("\nca_our_safe_status: %2x     ", "VERIDADOR!ca_our_safe_status", ca_vault_state_names) ||
        !stateLine("\nPeer Dump Status: %2x ", "VERIDADOR!ca_peer_dump_status", ca_peer_dump_status_names) ||
        !stateLine("\ncm_PeerSafeState: %2x ", "VERIDADOR!cm_PeerSafeState", ca_vault_state_names) ||
        !stateLine("\nca_peer_safe_status: %2x ", "VERIDADOR!ca_peer_safe_status", ca_vault_state_names) ||
        !ca_symbol_word("VERIDADOR!ca_allow_cache_to_enable", word))
        return;
    out("\nAllow Cache to Enable: 0x%x\n", word);
    if (!ca_symbol_word("VERIDADOR!SpsTestingInfo", word))
        return;
    out("SPS Testing Info: 0x%x\n", word);
    // The set and clear test bits are named after the hex value.
    sps_print_test_flags(word);
    if (!dirtyUnits() || !ca_symbol_word("VERIDADOR!caqe_running_count", word))
        return;
    out("CAQE Running Count: %d\n", word);

    const WriteCacheTableLayout& W = P.writeTable;
    std::uint32_t local = 0, peer = 0;
    // The loader reports the local table's target address into local. That address is used by the
    // heading, the verbose listing and the summary lines below.
    TableLoad load = ca_load_write_table(&local);
    if (load == TableLoad::failed)
        return;
    if (load == TableLoad::loaded) {
        // The view is taken over the shared write-table copy, and it must be used before the peer
        // table is loaded into that same copy.
        View t = tableCopy(TableCopy::write).view();
        headingBreak();
        out("WC Table %08x:\n", local);
        out("   Tot # pgs: %d,  Tot Usgn Pgs: %d\n", t.word(W.totalPages), t.word(W.unassignedPages));
        out("   Max pgs per SP: %d\n", t.word(W.maxPagesPerSp));
        out("   FreeList: %d pages\n", lruAt(t, W.freelist).word(Q().queueLength));
        out("   CacheLRU: %d pages\n", lruAt(t, W.cacheLru).word(Q().queueLength));
        out("   First Dirty: %d, Count %d\n", t.word(W.firstDirtyUnit), t.word(W.dirtyUnitCount));
        if (verbose)
            unitListing(t, local);
        if (!unitLruLines(t, "   Unit %d UnitLru: %6d pages\n"))
            return;
        out("   TempWriteAside: %d blocks\n", t.word(W.tempWriteAside));
    }
    // The peer table replaces the local copy, so this block reads only the peer's values. Unlike
    // the local block, its page totals are printed in hex.
    load = ca_load_peer_write_table(&peer);
    if (load == TableLoad::failed)
        return;
    if (load == TableLoad::loaded) {
        View t = tableCopy(TableCopy::write).view();
        headingBreak();
        out("PWC Table:\n");
        out("   Tot # pgs: 0x%x,  Tot Usgn Pgs: 0x%x\n", t.word(W.totalPages), t.word(W.unassignedPages));
        out("   Max pgs per SP: 0x%x\n", t.word(W.maxPagesPerSp));
        out("   FreeList: %d pages\n", lruAt(t, W.freelist).word(Q().queueLength));
        out("   CacheLRU: %d pages\n", lruAt(t, W.cacheLru).word(Q().queueLength));
        if (!unitLruLines(t, "   Unit %d UnitLru: %d pages\n"))
            return;
    }
    out("\n");
    // Both addresses are printed even when a table was not loaded.
    out("LWC Tbl: 0x%x\n", local);
    out("PWC Tbl: 0x%x\n", peer);
    out("\n");
    // The local read cache state closes the view.
    if (!stateLine("LRC State: %2x  ", "VERIDADOR!ca_read_cache_state", ca_read_cache_state_names))
        return;
    out("\n\n");
}

void ca_setcache(const Call&) {
    if (!copyTargetWord("VERIDADOR!SimOddFlag", &sim_odd_flag_copy))
        return;
    // SimOddFlag 0 means this is SP A, and any other value means SP B.
    out("SP %c\n", sim_odd_flag_copy == 0 ? 'A' : 'B');
    std::uint32_t mirrored = 0, state = 0, local = 0, peer = 0, sps = 0;
    if (!ca_symbol_word("VERIDADOR!ca_mirrored_cache", mirrored))
        return;
    out("Write Cache type and state:   %s\t ", mirrored ? "MIRRORED" : "NON-MIRRORED");
    if (!ca_symbol_word("VERIDADOR!ca_cache_state", state))
        return;
    out("%s\n", ca_write_cache_state_text(state));
    // loadCmLocal runs before the peer read state, and cm_peer_alive then decides whether the
    // peer's state is shown or "N/A".
    if (!ca_symbol_word("VERIDADOR!ca_read_cache_state", local) || !loadCmLocal() ||
        !ca_symbol_word("VERIDADOR!ca_peer_read_cache_state", peer))
        return;
    out("Local, Peer read cache state: %s \t %s\n", ca_cache_state_text(local),
        cm_peer_alive() ? ca_cache_state_text(peer) : "N/A");
    const CacheSysconfigLayout& S = cachePageLayouts().sysconfig;
    Record sysconfig(S.size);
    if (!readSysconfig(sysconfig))
        return;
    out("Cache Page Size: \t\t\t  %d KB\n", sysconfig.word(S.cachePageSize) / 2);
    out("High, Low watermark levels:   %d %%\t\t %d %%\n", sysconfig.word(S.hiWatermark), sysconfig.word(S.loWatermark));
    // Bit 0x2 of the characteristics word set means the vault is disabled.
    out("HA Cache Vault and state:     %s\n", (sysconfig.word(S.characteristics) & 0x2) ? "DISABLED" : "ENABLED");
    out("CHRB Enabler:                 %s\n",
        sysconfig.word(S.chrbEnablerInstalled) ? "INSTALLED, Overrides HACV" : "NOT INSTALLED");
    if (!ca_symbol_word("VERIDADOR!SpsTestingInfo", sps))
        return;
    // Bit 0x400 of SpsTestingInfo set means SPS testing is enabled. The line has no line end,
    // because the summary starts with one.
    out("SPS testing is: \t\t\t  %s", (sps & 0x400) ? "ENABLED" : "DISABLED");
    // The summary runs last. A failure inside it ends the output where it happens.
    ca_cache_summary(sysconfig);
}

// Aliases of !ca_prc and !ca_pwc.
void prc(const Call& call) { ca_prc(call); }
void pwc(const Call& call) { ca_pwc(call); }

}  // namespace cmd
}  // namespace brendl
