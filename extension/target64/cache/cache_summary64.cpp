// The cache summaries of the 64-bit-target flavour: !ca_pwc and !ca_prc (aliases !pwc, !prc), the
// session ids of the units (!ca_sessionid) and the flushes in progress (!flushes), read by type and
// field name. Values these views read without a check show 0 when their read fails.
#include "target64/cache/cache64.h"
#include "target64/cache/sysconfig_copy64.h"

#include "cache/cache_state_words.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/lu_names.h"
#include "lu_raid/status_shared.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>
#include <vector>

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_pwc [-v] [-vv]\n  Print out Write cache information.\n  -v  peer output and detailed local output\n",
     kCacheViews64},
    {"!ca_prc \n  Print out Read cache information\n ", kCacheViews64},
    {"!ca_sessionid \n  Print out Cache SessionID related information\n", kCacheViews64},
    {"!flushes /TBS/\n", kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kAdmDataSymbol = "VERIDADOR!adm_data_ptr";
constexpr const char* kAdmData = "ADM_DATA";
constexpr const char* kLogicalUnit = "LOGICAL_UNIT";
constexpr const char* kUnitCacheParams = "UNIT_CACHE_PARAMS";
// The array database's unit table: units 0 to 4133; entry 4100 is the cache's own.
constexpr std::uint32_t kGlutUnits = 4134;
// ca_pwc and ca_sessionid read the cache session id from this entry, and ca_sessionid prints it
// even when its state is 0.
constexpr std::uint32_t kCacheEntry = 4100;
// The leading bytes of a unit's UNIT_CACHE_PARAMS these views keep, and the values in them.
constexpr std::uint32_t kUnitCacheParamsBytes = 36;
// Byte offsets into the 36-byte copy: a word at 20 (bytes 20 to 23), and single bytes at 14 and
// 15.
constexpr std::uint32_t kCldDirtyWord = 20;
constexpr std::uint32_t kIThreshold = 14;
constexpr std::uint32_t kIDelay = 15;

// A value of the target's type typeName at address, without a check: its bytes (the type's size,
// at most 8; fallback when the type is unknown) over a value that starts at 0, and 0 again when
// the read fails or comes back short.
std::uint64_t unchecked(std::uint64_t address, const char* typeName, std::uint32_t fallback) {
    // A size of 0 means the type is unknown, and a size over 8 would overrun value, so either case
    // uses fallback.
    std::uint32_t size = GetTypeSize(typeName);
    if (size == 0 || size > 8)
        size = fallback;
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    // A short read counts as a failure, so the caller cannot tell a read value of 0 from a failed
    // read.
    if (!host::readMemory(address, &value, size, &done) || done != size)
        return 0;
    return value;
}
// Keeps the low 32 bits of the value read as UINT_32, using 4 bytes when that type is unknown.
std::uint32_t unchecked32(std::uint64_t address) { return static_cast<std::uint32_t>(unchecked(address, "UINT_32", 4)); }

// The first 36 bytes of a unit's UNIT_CACHE_PARAMS, read raw at the field's offset (the record
// may be larger than any buffer of a field read); all 0 when the read fails.
struct UnitCacheParams {
    std::uint8_t bytes[kUnitCacheParamsBytes] = {};
    // memcpy lets a word start at any byte offset. offset must be at most 32 to stay inside the 36
    // bytes.
    std::uint32_t word(std::uint32_t offset) const {
        std::uint32_t w = 0;
        std::memcpy(&w, bytes + offset, sizeof w);
        return w;
    }
};
UnitCacheParams readUnitCacheParams(std::uint64_t address) {
    UnitCacheParams p;
    std::uint32_t done = 0;
    if (!host::readMemory(address, p.bytes, sizeof p.bytes, &done) || done != sizeof p.bytes)
        std::memset(p.bytes, 0, sizeof p.bytes);
    return p;
}

// The queue length of the CA_CACHE_LRU at lru, read by name.
bool queueLength(std::uint64_t lru, std::uint32_t& length) { return readWord32(lru, kLru, "queue_length", length); }
// The same for !ca_pwc, which goes on after the failure text with the length shown as 0.
std::uint32_t pwcQueueLength(std::uint64_t lru) {
    // The result of queueLength is ignored; length keeps its 0 when the read fails.
    std::uint32_t length = 0;
    queueLength(lru, length);
    return length;
}

// Prints value through format, then the name that nameOf gives it. other is what nameOf returns
// for a value with no row, which the nullptr check in ca_prc relies on.
void stateLine(const char* format, std::uint32_t value, std::span<const NameRow> names, const char* other = "") {
    out(format, value);
    out("%s", nameOf(names, value, other));
}

// The symbol's 32-bit value and its line; false after the symbol's failure text.
bool symbolStateLine(const char* format, const char* symbol, std::span<const NameRow> names,
                     const char* other = "") {
    std::uint32_t value = 0;
    if (!symbolWord(symbol, value))
        return false;
    stateLine(format, value, names, other);
    return true;
}

// The offsets !ca_pwc resolves before it prints.
struct PwcOffsets {
    // Each member is the byte offset of a field within the type it is looked up in.
    // resolvePwcOffsets fills them, and ca_pwc zero-initializes them first.
    std::uint64_t sysConfig, glut, sessionId, units, unitLru, unassignedLru, flags, queueLength, unitCacheParams,
        totalPages, unassignedPages, maxPages, freelist, cacheLru, next, prev, pageCount, nonforced, totalFlushes,
        idle, priority, sync, abortFl, disable, firstDirty, dirtyCount;
};

bool resolvePwcOffsets(PwcOffsets& o) {
    // Each row names a type, a field and the PwcOffsets member it fills, so one loop resolves
    // every offset.
    struct Lookup {
        const char* type;
        const char* field;
        std::uint64_t PwcOffsets::*slot;
    };
    // n_dirty_unit and p_dirty_unit fill next and prev, which the detailed unit rows print under
    // the next and prev headings.
    static constexpr Lookup kLookups[] = {
        {kAdmData, "sys_config", &PwcOffsets::sysConfig},
        {kAdmData, "glut_tabl", &PwcOffsets::glut},
        {kLogicalUnit, "lun_SessionID", &PwcOffsets::sessionId},
        {kWriteTable, "unit", &PwcOffsets::units},
        {kUnitTable, "unit_lru", &PwcOffsets::unitLru},
        {kUnitTable, "unassigned_lru", &PwcOffsets::unassignedLru},
        {kUnitTable, "flags", &PwcOffsets::flags},
        {kLru, "queue_length", &PwcOffsets::queueLength},
        {kLogicalUnit, "unit_cache_params", &PwcOffsets::unitCacheParams},
        {kWriteTable, "total_number_of_pages", &PwcOffsets::totalPages},
        {kWriteTable, "total_unassigned_pages", &PwcOffsets::unassignedPages},
        {kWriteTable, "max_pages_per_sp", &PwcOffsets::maxPages},
        {kWriteTable, "freelist", &PwcOffsets::freelist},
        {kWriteTable, "cache_lru", &PwcOffsets::cacheLru},
        {kUnitTable, "n_dirty_unit", &PwcOffsets::next},
        {kUnitTable, "p_dirty_unit", &PwcOffsets::prev},
        {kUnitTable, "page_count", &PwcOffsets::pageCount},
        {kUnitTable, "nonforced_flushes_running", &PwcOffsets::nonforced},
        {kUnitTable, "total_flushes_running", &PwcOffsets::totalFlushes},
        {kUnitTable, "flags.unit_idle", &PwcOffsets::idle},
        {kUnitTable, "flags.priority_flush_running", &PwcOffsets::priority},
        {kUnitTable, "flags.sync_flush_running", &PwcOffsets::sync},
        {kUnitTable, "flags.abort_flushes", &PwcOffsets::abortFl},
        {kUnitTable, "flags.disable_flushes", &PwcOffsets::disable},
        {kWriteTable, "first_dirty_unit", &PwcOffsets::firstDirty},
        {kWriteTable, "dirty_unit_count", &PwcOffsets::dirtyCount},
    };
    // Stops at the first field that cannot be resolved. The later slots keep 0, and ca_pwc then
    // ends before printing anything.
    for (const Lookup& l : kLookups)
        if (!offsetOf(l.type, l.field, o.*l.slot))
            return false;
    return true;
}

// Pairs of format and symbol, printed in this order with the vault state names.
constexpr const char* kVaultFormats[][2] = {
    {"\ncm_SafeState: %2x     ", "VERIDADOR!cm_SafeState"},
    {"\nca_our_safe_status: %2x     ", "VERIDADOR!ca_our_safe_status"},
};

// Lists each of the first kCacheUnits units marked dirty in the driver's dirty_cache_unit array,
// in its glut entry's cache_dirty_word, or in both. The unit number appears under whichever column
// is set; for example, unit 5 with only the glut word set prints a blank under DCUa and 5 under
// Glut. unitSize must be the LOGICAL_UNIT size, which is what ca_pwc passes.
bool dirtyUnits(const PwcOffsets& o, std::uint32_t unitSize) {
    out("Dirty Units:\n");
    out("\tDCUa Glut\n");
    out("\t---- ----\n");
    std::uint64_t adm = 0;
    if (!symbolQuad(kAdmDataSymbol, adm))
        return false;
    const char* symbol = "VERIDADOR!dirty_cache_unit";
    // One 32-bit word per unit, read as a single block of kCacheUnits times 4 bytes.
    std::vector<std::uint32_t> dirty(kCacheUnits);
    std::uint64_t at = resolveSymbol(symbol);
    if (at == 0 || !readTargetBlockAt(at, symbol, dirty.data(), static_cast<std::int32_t>(kCacheUnits * 4)))
        return false;
    std::uint64_t glut = 0;
    if (!readValue(adm, kAdmData, "glut_tabl", glut))
        return false;
    for (std::uint32_t u = 0; u < kCacheUnits; ++u) {
        // Polled once per unit; a break returns false, and that ends ca_pwc.
        if (abortRequested())
            return false;
        std::uint32_t word = 0;
        // The address is the unit's glut entry plus the offset of its unit_cache_params;
        // cache_dirty_word is then read by name inside UNIT_CACHE_PARAMS.
        if (!readWord32(glut + std::uint64_t{u} * unitSize + o.unitCacheParams, kUnitCacheParams,
                        "cache_dirty_word", word))
            return false;
        // A unit with neither mark gets no row at all.
        if (dirty[u] == 0 && word == 0)
            continue;
        if (dirty[u] != 0)
            out("\t %2d", u);
        else
            out("\t   ");
        if (word != 0)
            out("   %2d\n", u);
        else
            out("     \n");
    }
    out("\n\n");
    return true;
}

// The flag byte at entry + offset, set when nonzero.
bool flagSet(std::uint64_t entry, std::uint64_t offset) { return unchecked(entry + offset, "BITS_8E", 1) != 0; }

// The local table's lines; false when the command ends.
bool localTable(const PwcOffsets& o, std::uint64_t table, std::uint32_t unitSize, bool detailed) {
    out("WC Table %p:\n", table);
    out("   Tot # pgs: %d,  Tot Usgn Pgs: %d\n", unchecked32(table + o.totalPages), unchecked32(table + o.unassignedPages));
    out("   Max pgs per SP: %d\n", unchecked32(table + o.maxPages));
    // Queue lengths show 0 when their reads fail, and the table lines go on regardless.
    std::uint32_t free = pwcQueueLength(table + o.freelist), lru = pwcQueueLength(table + o.cacheLru);
    out("   FreeList:   %d pages\n", free);
    out("   CacheLRU:   %d pages\n", lru);
    out("   First Dirty: %d, Count %d\n", unchecked32(table + o.firstDirty), unchecked32(table + o.dirtyCount));
    // The detailed view prints one row for each unit that holds pages. Otherwise only the nonzero
    // unit and unassigned LRU lengths are printed.
    if (detailed)
        out("cu_table unit next prev  pages    lru flags flush\n");
    for (std::uint32_t u = 0; u < kCacheUnits; ++u) {
        if (abortRequested())
            return false;
        // unitSize here is the unit-table type size, which ca_pwc passes as unitTableSize; it is
        // the stride of the table's unit array.
        std::uint64_t e = table + o.units + std::uint64_t{u} * unitSize;
        if (detailed) {
            std::uint32_t pages = unchecked32(e + o.pageCount);
            if (pages == 0)
                continue;
            // Gives one letter for each set flag and a blank otherwise, in the order i p s a d.
            // With idle and sync set, the flag column reads i, a blank, s, then two blanks.
            auto letter = [&](std::uint64_t offset, char c) { return flagSet(e, offset) ? c : ' '; };
            // The entry's address, followed by the row with no separator.
            out("%I64X", e);
            // The lru column adds both offsets to reach queue_length inside the unit's LRU and
            // reads it as an INT_32 with no name lookup. The last two columns are the total flush
            // count, then the nonforced one.
            out("%4d,%4d,%4d %6d,%6d %c%c%c%c%c %2d %2d\n", u, unchecked32(e + o.next), unchecked32(e + o.prev), pages,
                static_cast<std::uint32_t>(unchecked(e + o.unitLru + o.queueLength, "INT_32", 4)), letter(o.idle, 'i'),
                letter(o.priority, 'p'), letter(o.sync, 's'), letter(o.abortFl, 'a'), letter(o.disable, 'd'),
                unchecked32(e + o.totalFlushes), unchecked32(e + o.nonforced));
            continue;
        }
        std::uint32_t unitLru = pwcQueueLength(e + o.unitLru);
        if (unitLru != 0)
            out("   Unit %d UnitLru: %8u pages\n", u, unitLru);
        std::uint32_t unassigned = pwcQueueLength(e + o.unassignedLru);
        if (unassigned != 0)
            out("   Unit %d UsgnLru: %u pages\n", u, unassigned);
    }
    return true;
}

// Unlike the local table, page counts here are in hex, there is no dirty-unit line, and the
// per-unit LRU lines appear only in the detailed view.
bool peerTable(const PwcOffsets& o, std::uint64_t table, std::uint32_t unitSize, bool detailed) {
    out("PWC Table:\n");
    out("   Tot # pgs: 0x%x,  Tot Usgn Pgs: 0x%x\n", unchecked32(table + o.totalPages),
        unchecked32(table + o.unassignedPages));
    out("   Max pgs per SP: 0x%x\n", unchecked32(table + o.maxPages));
    std::uint32_t free = pwcQueueLength(table + o.freelist), lru = pwcQueueLength(table + o.cacheLru);
    out("   FreeList: %d pages\n", free);
    out("   CacheLRU: %d pages\n", lru);
    if (!detailed)
        return true;
    for (std::uint32_t u = 0; u < kCacheUnits; ++u) {
        if (abortRequested())
            return false;
        std::uint64_t e = table + o.units + std::uint64_t{u} * unitSize;
        std::uint32_t unitLru = pwcQueueLength(e + o.unitLru);
        if (unitLru != 0)
            out("   Unit %d UnitLru: %u pages\n", u, unitLru);
        std::uint32_t unassigned = pwcQueueLength(e + o.unassignedLru);
        if (unassigned != 0)
            out("   Unit %d UsgnLru: %u pages\n", u, unassigned);
    }
    return true;
}

// The table pointer held by symbol, 8 bytes; false after the symbol's failure text.
bool tablePointer(const char* symbol, std::uint64_t& table) { return symbolQuad(symbol, table); }

// Prints the write-cache states, session id, sizes, CMI and dump state, vault states and dirty
// units, then the local and peer tables. It ends at the first failed symbol or field read.
void ca_pwc(const char* args) {
    PwcOffsets o{};
    // Two strides: one for the LOGICAL_UNIT entries of the glut, one for the entries of the write
    // table's unit array.
    std::uint32_t unitTableSize = GetTypeSize(kUnitTable), unitSize = GetTypeSize(kLogicalUnit);
    if (!resolvePwcOffsets(o))
        return;
    // Only the exact text -v selects the detailed view. Both -vv and -v followed by more text give
    // the plain one.
    bool detailed = std::strcmp(args, "-v") == 0;
    // Reset before the unit loops start polling abortRequested.
    clearAbort();
    out("\nWrite Cache Settings:\n\n");
    // Short-circuits at the first failed symbol. Only the local write state shows INVALID for a
    // value that has no name.
    if (!symbolStateLine("LWC State: %2x  ", "VERIDADOR!ca_cache_state", ca_local_write_state_names, "INVALID") ||
        !symbolStateLine("\nPWC State: %2x  ", "VERIDADOR!ca_peer_state", ca_peer_write_state_names) ||
        !symbolStateLine("\n HW State: %2x  ", "VERIDADOR!ca_hw_state", ca_hw_state_names) ||
        !symbolStateLine("\n R3 State: %2x  ", "VERIDADOR!ca_raid3_state", ca_raid3_state_names))
        return;
    std::uint64_t adm = 0;
    if (!symbolQuad(kAdmDataSymbol, adm))
        return;
    // Must come before the sysconfigWord reads for the size line.
    fillSysconfigCopy(adm + o.sysConfig);
    // Read unchecked as 8 bytes. The session id then comes from glut plus 4100 times unitSize plus
    // the lun_SessionID offset.
    std::uint64_t glut = unchecked(adm + o.glut, "ULONG64", 8);
    std::uint32_t session = unchecked32(glut + std::uint64_t{kCacheEntry} * unitSize + o.sessionId);
    out("\n\nCache SessionId=%d\n", session);
    out("\n WC Size: %d MB, Pg Size %d KB\n", sysconfigWord(kSysconfigWriteCacheMb),
        sysconfigWord(kSysconfigPageSectors) / 2);
    std::uint32_t word = 0;
    out(" \nPeerCMIChannel: ");
    if (!symbolWord("VERIDADOR!ca_peer_channel_open", word))
        return;
    out(word != 0 ? "OPEN\n" : "CLOSED\n");
    if (!symbolWord("VERIDADOR!ca_dump_needed", word))
        return;
    // Bits 0x1, 0x2 and 0x4 name the dump reasons, with a blank for each clear bit; a word of 5
    // prints DIRTY_CACHE, a blank, then NEW_CACHE.
    if (word == 0)
        out("Dump Needed:  NO_DUMP_NEEDED\n");
    else
        out("Dump Needed flag(s):  %s %s %s\n", (word & 0x1) ? "DIRTY_CACHE" : " ",
            (word & 0x2) ? "PAGE_OWNERSHIP_CHG" : " ", (word & 0x4) ? "NEW_CACHE" : " ");
    if (!symbolStateLine("Dump Status: %2x      ", "VERIDADOR!ca_dump_status", ca_dump_status_names))
        return;
    for (const auto& v : kVaultFormats)
        if (!symbolStateLine(v[0], v[1], ca_vault_state_names))
            return;
    if (!symbolStateLine("\nPeer Dump Status: %2x ", "VERIDADOR!ca_peer_dump_status", ca_peer_dump_status_names) ||
        !symbolStateLine("\ncm_PeerSafeState: %2x ", "VERIDADOR!cm_PeerSafeState", ca_vault_state_names) ||
        !symbolStateLine("\nca_peer_safe_status: %2x ", "VERIDADOR!ca_peer_safe_status", ca_vault_state_names))
        return;
    // 0xFFFFFFFF has its own row, so it prints as ffffffff followed by the TRI_INVALID text.
    static constexpr NameRow kRebuild[] = {
        {0xFFFFFFFF, "TRI_INVALID: Rebuild is not yet attempted OR not needed."},
        {0, "TRI_FALSE: Rebuild has been failed."},
        {1, "TRI_TRUE: Rebuild has been completed successfully."},
    };
    if (!symbolStateLine("\nca_rebuild_status: %2x ", "VERIDADOR!ca_rebuild_status", kRebuild) ||
        !symbolWord("VERIDADOR!ca_allow_cache_to_enable", word))
        return;
    out("\nAllow Cache to Enable: 0x%x\n", word);
    if (!symbolWord("VERIDADOR!SpsTestingInfo", word))
        return;
    out("SPS Testing Info: 0x%x\n", word);
    sps_print_test_flags(word);
    // dirtyUnits takes the LOGICAL_UNIT size, while the tables below take the unit-table size.
    if (!dirtyUnits(o, unitSize) || !symbolWord("VERIDADOR!caqe_running_count", word))
        return;
    out("CAQE Running Count: %d\n", word);
    std::uint64_t local = 0, peer = 0;
    // A null table pointer is not a failure. Its block is skipped, and both pointers still print
    // below, 0 included.
    if (!tablePointer(kWriteTableSymbol, local))
        return;
    if (local != 0 && !localTable(o, local, unitTableSize, detailed))
        return;
    if (!tablePointer(kPeerWriteTableSymbol, peer))
        return;
    if (peer != 0 && !peerTable(o, peer, unitTableSize, detailed))
        return;
    out("\n");
    out("LWC Tbl: 0x%p\n", local);
    out("PWC Tbl: 0x%p \n", peer);
    out("\n");
    if (!symbolStateLine("LRC State: %2x  ", "VERIDADOR!ca_read_cache_state", ca_read_cache_state_names))
        return;
    out("\n\n");
}

// Prints the read-cache states, the local SP's read-cache size and the page size, then the table's
// page counts and the per-unit LRU lengths.
void ca_prc() {
    if (!symbolWord(kSimOddFlagSymbol, sim_odd_flag_copy))
        return;
    clearAbort();
    out("\nRead Cache Settings:\n\n");
    if (!symbolStateLine("CRC State: %2x  ", "VERIDADOR!ca_read_cache_state", ca_read_cache_state_names))
        return;
    std::uint32_t next = 0;
    if (!symbolWord("VERIDADOR!ca_next_read_cache_state", next))
        return;
    out("\nNRC State: %2x  ", next);
    // A known next state ends its line. An unknown one leaves the line open, so the size text that
    // follows continues it.
    if (const char* word = nameOf(ca_read_cache_state_names, next, nullptr))
        out("%s\n", word);
    std::uint64_t adm = 0;
    if (!symbolQuad(kAdmDataSymbol, adm) || !refreshSysconfigField(adm))
        return;
    // The read size comes from the local SP's own slot.
    out("RC MC-Current Size: %d MB",
        sysconfigWord(spstat_local_is_spb() ? kSysconfigReadCacheSpbMb : kSysconfigReadCacheSpaMb));
    out(", Pg Size %d KB\n", sysconfigWord(kSysconfigPageSectors) / 2);
    std::uint64_t table = tableAddress(kReadTableSymbol, kReadTable);
    if (table == 0)
        return;
    std::uint64_t cacheLru = 0, exempt = 0, unitLru = 0;
    std::uint32_t pages = 0, length = 0;
    // Each offset is looked up where its read needs it: a missing one costs only what follows.
    out("\nRC Table:\n");
    if (!readWord32(table, kReadTable, "total_number_of_pages", pages))
        return;
    out("   Tot # pgs: %d\n", pages);
    if (!offsetOf(kReadTable, "cache_lru", cacheLru) || !queueLength(table + cacheLru, length))
        return;
    out("   CacheLRU: %d pages\n", length);
    if (!offsetOf(kReadTable, "exempt_lru", exempt) || !offsetOf(kReadTable, "unit_lru", unitLru))
        return;
    // exempt_lru and unit_lru are arrays of CA_CACHE_LRU indexed by unit, so each unit's entry
    // lies lruSize bytes after the one before.
    std::uint32_t lruSize = GetTypeSize(kLru);
    for (std::uint32_t u = 0; u < kCacheUnits; ++u) {
        std::uint32_t exemptLength = 0, unitLength = 0;
        if (!queueLength(table + exempt + std::uint64_t{u} * lruSize, exemptLength) ||
            !queueLength(table + unitLru + std::uint64_t{u} * lruSize, unitLength))
            return;
        // Checked after the unit's two reads, before its line is printed.
        if (abortRequested())
            return;
        // A unit prints only when its exempt LRU is nonempty, whatever its unit LRU holds.
        if (exemptLength != 0)
            out("   Unit %4d, UnitLru %5d, ExemptLru %5d pages\n", u, unitLength, exemptLength);
    }
}

// Prints the cache session id, then walks all kGlutUnits entries of the glut, three units to a
// line.
void ca_sessionid() {
    clearAbort();
    out("\nCache related Session ID and other flags/words:\n\n");
    // Not checked here; refreshSysconfigField decides whether the command goes on.
    std::uint64_t adm = readTargetPointer(host::getExpression(kAdmDataSymbol), kAdmData);
    if (!refreshSysconfigField(adm))
        return;
    std::uint64_t glutOffset = 0, flags = 0, dirty = 0, state = 0, params = 0;
    if (!offsetOf(kAdmData, "glut_tabl", glutOffset))
        return;
    std::uint32_t unitSize = GetTypeSize(kLogicalUnit);
    if (!offsetOf(kLogicalUnit, "flags", flags) || !offsetOf(kLogicalUnit, "dirty_word", dirty) ||
        !offsetOf(kLogicalUnit, "state", state) || !offsetOf(kLogicalUnit, "unit_cache_params", params))
        return;
    std::uint64_t glut = readTargetPointer(adm + glutOffset, kLogicalUnit);
    std::uint32_t session = 0;
    if (!readWord32(glut + std::uint64_t{kCacheEntry} * unitSize, kLogicalUnit, "lun_SessionID", session))
        return;
    out("\nCache SessionId=%d\n\n", session);
    out("LUN Info(Unit:state:CA_Inv_Cache flag:Glut dirty word:CLD dirty word)\n\n");
    std::uint32_t onLine = 0;
    for (std::uint32_t n = 0; n < kGlutUnits; ++n) {
        if (abortRequested())
            return;
        std::uint64_t e = glut + std::uint64_t{n} * unitSize;
        // State, dirty word and flags are unchecked reads that give 0 on failure, and the cache
        // params are copied raw.
        std::uint32_t s = unchecked32(e + state), d = unchecked32(e + dirty), f = unchecked32(e + flags);
        UnitCacheParams p = readUnitCacheParams(e + params);
        // Units in state 0 are skipped, except entry 4100, which always prints.
        if (s == 0 && n != kCacheEntry)
            continue;
        // f & 0x8 prints the bit's own value, 0 or 8, not 0 or 1.
        out("%d:%s:%d:%d:%d, ", n, lu_state_name(s), f & 0x8, d, p.word(kCldDirtyWord));
        // A newline after every third entry; any remainder shares the final blank lines.
        if (++onLine == 3) {
            out("\n");
            onLine = 0;
        }
    }
    out("\n\n");
}

// One unit's flag byte by name, set when it is 1; false after the field-read text.
bool flagByte(std::uint64_t entry, const char* field, bool& set) {
    std::uint64_t value = 0;
    if (!readValue(entry, kUnitTable, field, value))
        return false;
    // Only a value of exactly 1 counts as set; 2, for example, reads as clear.
    set = value == 1;
    return true;
}

// For each unit of the write table, prints the flush level and counts, the flag texts, the idle
// timing and the glut entry's dirty words. It then prints the table-wide forced and watermark
// counts.
void flushes() {
    clearAbort();
    out("\nFlushes in progress:\n\n");
    std::uint64_t table = readTargetPointer(host::getExpression(kWriteTableSymbol), kWriteTable);
    // A null table is no failure: the command ends below without a line.
    if (table != 0 && GetShortField(table, kWriteTable, kShortRecord) != 0)
        out("Error in reading CACHE_DRIVER_DATA at %p\n", table);
    // These lookups and reads run even for a null table, so their failure texts can still appear
    // before the command ends below.
    std::uint64_t units = 0;
    if (!offsetOf(kWriteTable, "unit", units))
        return;
    std::uint32_t unitTableSize = GetTypeSize(kUnitTable);
    const char* idleSymbol = "VERIDADOR!ca_idle_unit_timeout_id";
    // The idle timeout ids, one 32-bit word per unit, read once before the loop and indexed by
    // unit number.
    std::vector<std::uint32_t> timeouts(kCacheUnits);
    std::uint64_t at = resolveSymbol(idleSymbol);
    if (at == 0 || !readTargetBlockAt(at, idleSymbol, timeouts.data(), static_cast<std::int32_t>(kCacheUnits * 4)))
        return;
    std::uint64_t adm = 0;
    if (!symbolQuad(kAdmDataSymbol, adm))
        return;
    std::uint32_t unitSize = GetTypeSize(kLogicalUnit);
    if (table == 0)
        return;
    std::uint64_t params = 0;
    for (std::uint32_t u = 0; u < kCacheUnits; ++u) {
        if (abortRequested())
            return;
        // The stride of the write table's unit array, as in ca_pwc's local table.
        std::uint64_t e = table + units + std::uint64_t{u} * unitTableSize;
        std::uint32_t level = 0, nonforced = 0, total = 0, idleTime = 0, dirty = 0;
        if (!readWord32(e, kUnitTable, "flush_level", level) ||
            !readWord32(e, kUnitTable, "nonforced_flushes_running", nonforced) ||
            !readWord32(e, kUnitTable, "total_flushes_running", total))
            return;
        out("Unit %2d:  FlLev: %d, NonForced: %d   Total: %d  ", u, level, nonforced, total);
        // This list starts with the idle flag, so kTexts[i - 1] names flag i: sync, priority,
        // abort and disable map to SYNC, PRIO, ABRT and DSBL.
        static constexpr const char* kFlags[] = {"flags.unit_idle", "flags.sync_flush_running",
                                                 "flags.priority_flush_running", "flags.abort_flushes",
                                                 "flags.disable_flushes"};
        static constexpr const char* kTexts[] = {"SYNC-FL   ", "PRIO-FL   ", "ABRT-FL   ", "DSBL-FL   "};
        // All five flags are read before any is printed, so a failed read ends the command without
        // a partial flag list.
        bool set[5] = {};
        for (std::uint32_t i = 0; i < 5; ++i)
            if (!flagByte(e, kFlags[i], set[i]))
                return;
        out(set[0] ? "UNIT_IDLE " : "UNIT_BUSY ");
        for (std::uint32_t i = 1; i < 5; ++i)
            if (set[i])
                out("%s", kTexts[i - 1]);
        if (!readWord32(e, kUnitTable, "idle_detect_time", idleTime))
            return;
        out("\n         IdleDetect: 0x%x  TimeoutID: 0x%x\n", idleTime, timeouts[u]);
        std::uint64_t glut = 0;
        // Read again for every unit, as is the unit_cache_params offset below.
        if (!readValue(adm, kAdmData, "glut_tabl", glut))
            return;
        std::uint64_t lu = glut + std::uint64_t{u} * unitSize;
        if (!readWord32(lu, kLogicalUnit, "dirty_word", dirty) || !offsetOf(kLogicalUnit, "unit_cache_params", params))
            return;
        UnitCacheParams p = readUnitCacheParams(lu + params);
        // CDirty, IThreshold and IDelay come from the raw copy, not from field reads by name.
        out("          Dirty: 0x%x  CDirty: 0x%x  IThreshold: 0x%x  IDelay: 0x%x\n", dirty, p.word(kCldDirtyWord),
            p.bytes[kIThreshold], p.bytes[kIDelay]);
    }
    std::uint32_t forced = 0, watermark = 0;
    // Table-wide counters, read only after every unit has printed.
    if (!readWord32(table, kWriteTable, "forced_flushes_needed", forced) ||
        !readWord32(table, kWriteTable, "watermark_flushes_running", watermark))
        return;
    out("\nForced Flushes Needed: 0x%x\n", forced);
    out("Watermark Flushes Running: 0x%x\n", watermark);
}

}  // namespace
}  // namespace t64::cache

namespace cmd {

void ca_pwc(const Call& call) { t64::cache::ca_pwc(call.args); }
// An alias that forwards the same call, so pwc takes the same -v argument.
void pwc(const Call& call) { ca_pwc(call); }
void ca_prc(const Call&) { t64::cache::ca_prc(); }
void prc(const Call& call) { ca_prc(call); }
void ca_sessionid(const Call&) { t64::cache::ca_sessionid(); }
void flushes(const Call&) { t64::cache::flushes(); }

}  // namespace cmd
}  // namespace brendl
