/*
 * Reads cache page headers and the write- and read-cache tables out of the target, and prints
 * them. A table load resolves a driver symbol to the table's address, then fills one of four
 * static host copies kept by copyOf; views then read those copies through lruAt and unitTable. The
 * chain bounds take a table's page count, from a copy or straight from the target, to limit walks
 * over its page lists. The memory-table helpers turn a page number into a header address by entry
 * and offset, and need ca_read_emm_table to have returned true first.
 */
#include "cache/page_records.h"

#include "cache/cache_layouts.h"
#include "cache/caqe_records.h"
#include "cache/page_lock_names.h"
#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "lu_raid/lu_records.h"

#include <optional>

namespace brendl {

const CachePageLayouts& cachePageLayouts() { return cacheLayouts().pages; }

Record cachePageRecord() { return Record(cachePageLayouts().page.size); }

bool ca_read_page(std::uint32_t address, Record& page) { return page.readOnce(address, "CA_CACHE_PAGE"); }

// Resolves the symbol, then reads the 32-bit word stored there. On either failure value is left
// untouched, so a caller that starts it at 0 still sees 0.
bool ca_symbol_word(const char* symbol, std::uint32_t& value) {
    std::uint64_t address = resolveSymbol(symbol);
    if (address == 0)
        return false;
    std::uint32_t word = 0;
    if (!readTargetRecord(address, symbol, &word, sizeof word))
        return false;
    value = word;
    return true;
}

namespace {

// Allocated once per size (the tables are large), and again when cleared.
Record& copyOf(TableCopy which, bool clear) {
    // One slot per TableCopy value, indexed by the enum's order. A slot is rebuilt when cleared or
    // when the layout's table size differs from the record it holds, so a copy always has the
    // current size; a rebuild discards whatever the slot held.
    static std::optional<Record> copies[4];
    const CachePageLayouts& P = cachePageLayouts();
    // Both write copies take the write-table size, and both read copies take the read-table size.
    bool write = which == TableCopy::pageTablesWrite || which == TableCopy::write;
    std::uint32_t size = write ? P.writeTable.size : P.readTable.size;
    std::optional<Record>& copy = copies[static_cast<int>(which)];
    if (clear || !copy || copy->view().size() != size)
        copy.emplace(size);
    return *copy;
}

}  // namespace

Record& tableCopy(TableCopy which) { return copyOf(which, false); }

Record& emptyTableCopy(TableCopy which) { return copyOf(which, true); }

TableLoad ca_load_table(TableCopy which, const char* symbol, const char* name, std::uint32_t* address) {
    std::uint32_t table = 0;
    if (!ca_symbol_word(symbol, table))
        return TableLoad::failed;
    // The address is stored before the null test, so the caller learns it is 0 even when nothing
    // is loaded.
    if (address)
        *address = table;
    if (table == 0)
        return TableLoad::null;
    return tableCopy(which).readBlock(table, name) ? TableLoad::loaded : TableLoad::failed;
}

TableLoad ca_load_read_table(std::uint32_t* address) {
    return ca_load_table(TableCopy::read, kReadTableSymbol, "ca_read_cache_table", address);
}
TableLoad ca_load_write_table(std::uint32_t* address) {
    return ca_load_table(TableCopy::write, kWriteTableSymbol, "ca_write_cache_table", address);
}
// The peer table shares TableCopy::write with the local write table, so either load replaces what
// the other put there.
TableLoad ca_load_peer_write_table(std::uint32_t* address) {
    return ca_load_table(TableCopy::write, kPeerWriteTableSymbol, "ca_peer_write_cache_table", address);
}

View lruAt(const View& copy, std::uint32_t offset) { return copy.part(offset, cachePageLayouts().lru.size); }

View unitTable(const View& writeCopy, std::uint32_t u) { return writeCopy.element(cachePageLayouts().writeTable.units, u); }

namespace {
Field totalPagesOf(bool write) {
    const CachePageLayouts& P = cachePageLayouts();
    return write ? P.writeTable.totalPages : P.readTable.totalPages;
}
}  // namespace

ChainBound ca_copy_chains(const View& copy, bool write) {
    return ChainBound(copy.word(totalPagesOf(write)), cachePageLayouts().mostPages);
}

ChainBound ca_table_chains(std::uint32_t table, bool write) {
    std::uint32_t count = 0, got = 0;
    // Reads only the one totalPages word from the target, not the whole table. A short read counts
    // as a failure, just like a failed one.
    if (table == 0 || !host::readMemory(table + totalPagesOf(write).offset, &count, sizeof count, &got) ||
        got != sizeof count)
        return ChainBound::onBudget();
    return ChainBound(count, cachePageLayouts().mostPages);
}

ChainBound ca_symbol_table_chains(const char* symbol, bool write) {
    std::uint32_t table = 0, got = 0;
    // Unlike ca_symbol_word, this resolves through host::getExpression and prints nothing when it
    // fails.
    std::uint64_t address = host::getExpression(symbol);
    if (address == 0 || !host::readMemory(address, &table, sizeof table, &got) || got != sizeof table)
        return ChainBound::onBudget();
    return ca_table_chains(table, write);
}

std::uint32_t ca_cache_hash_index(std::uint32_t lun, std::uint64_t lda, std::uint32_t shift) {
    // Only the low byte of shift counts, so 0x105 shifts by 5. A shift of 64 or more gives 0
    // instead of shifting the 64-bit value past its width. Example: lun 1, lda 0x100 and shift 3
    // give 0x20 XOR 0x2000 = 0x2020, which is inside the 17-bit mask.
    std::uint32_t s = shift & 0xFF;
    std::uint32_t index = s >= 64 ? 0 : static_cast<std::uint32_t>(lda >> s);
    return (index ^ (lun << 13)) & 0x1FFFF;
}

std::uint32_t ca_page_shift(std::uint32_t pageSize) {
    switch (pageSize) {
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    // Any other size, including 0 and 32, takes 5.
    default: return 5;
    }
}

namespace {

// The sector masks have one bit a sector, bit 31 for sector 0: the dump ends after sector 31.
constexpr std::uint32_t kMaskSectors = 32;
// Sectors in a page's data block are 520 bytes apart, so sector 3 starts at block + 1560.
constexpr std::uint32_t kSectorBytes = 520;
// Only the first four words (16 bytes) of each sector are shown.
constexpr std::uint32_t kDumpWords = 4;

void sectorDump(std::uint32_t block, std::uint32_t valid, std::uint32_t dirty) {
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    // A page with no valid and no dirty sectors has nothing to dump, so SYSCONFIG is not even
    // read.
    if (valid == 0 && dirty == 0)
        return;
    const CacheSysconfigLayout& S = cachePageLayouts().sysconfig;
    Record sysconfig(S.size);
    if (!sysconfig.readOnce(adm + S.offset, "SYSCONFIG"))
        return;
    // The page size in sectors from SYSCONFIG limits the dump. The mask width caps it at 32
    // sectors even when more are configured.
    std::uint32_t n = sysconfig.word(S.cachePageSize);
    for (std::uint32_t i = 0; i < n && i < kMaskSectors; ++i) {
        if (abortRequested())
            return;
        // i 0 tests bit 31 and i 31 tests bit 0.
        std::uint32_t m = 0x80000000u >> i;
        std::uint32_t a = block + kSectorBytes * i;
        if (dirty & m) {
            out("     DV Sct %2x: ", i);
            // A dirty sector that is not valid is reported, but its words are still dumped.
            if (!(valid & m))
                out("*** ERROR: Sector Dirty but not valid!!\n");
        } else if (valid & m) {
            out("     VL Sct %2x: ", i);
        } else {
            continue;
        }
        std::uint8_t byte = 0;
        // A one-byte probe read comes before the words: an unreadable sector ends the whole dump
        // before its address is printed.
        if (!readTargetRecord(a, "UINT_8", &byte, 1))
            return;
        out("(%8x) ", a);
        for (std::uint32_t k = 0; k < kDumpWords; ++k) {
            if (abortRequested())
                return;
            std::uint32_t word = 0;
            if (!readTargetRecord(a + 4 * k, "UINT_32", &word, 4))
                return;
            out("%08x ", word);
        }
        out("\n");
    }
}

}  // namespace

void ca_print_cache_page(const View& page, std::uint32_t verbosity) {
    const CachePageLayout& P = cachePageLayouts().page;
    std::uint32_t flags = page.word(P.flags);
    // The writePage flag bit chooses between the two readings of the shared layout.
    bool write = (flags & P.writePage) != 0;
    out(write ? "WC " : "RC ");
    out("Pg 0x%08x: Lun 0x%04x  Lda 0x%08x  Locks(0x%x): ", page.word(P.pageNumber), page.word(P.lun),
        page.word(P.lda), flags);
    ca_print_page_locks(flags);
    out("\n");
    // Verbosity 0 and 1 stop after the header line.
    if (verbosity < 2)
        return;
    // This stays 0 for a read page, so a read page's sector dump shows only valid (VL) sectors.
    std::uint32_t dirty = 0;
    if (write) {
        out("              : Act 0x%02x  CkN/PSet %08x/%08x  PDirty %08x\n", page.word(P.action),
            page.word(P.checkNextInSet), page.word(P.checkPrevInSet), page.word(P.peersDirty));
        out("              : Dirty 0x%08x  Valid 0x%08x   N/PSet: %08x/%08x\n", page.word(P.dirtySectors),
            page.word(P.validSectors), page.word(P.nextInSet), page.word(P.prevInSet));
        out("              : N/PCLru: %08x/%08x  N/PULru: %08x/%08x\n", page.word(P.nextInCacheLru),
            page.word(P.prevInCacheLru), page.word(P.nextInUnitLru), page.word(P.prevInUnitLru));
        out("              : N/PFrag: %08x/%08x  CAQE: %08x\n", page.word(P.nextFrag), page.word(P.prevFrag),
            page.word(P.caqePtr));
        dirty = page.word(P.dirtySectors);
    } else {
        // A read page reuses the write layout's fields: dirtySectors holds its sector lock,
        // peersDirty its prefetched sectors, prevFrag its prefetch CAQE, and the check links its
        // data-set links.
        out("              : Valid 0x%08x  SctLock %08x  PFtchSct %08x\n", page.word(P.validSectors),
            page.word(P.dirtySectors), page.word(P.peersDirty));
        out("              : CAQE: %08x  PFtchCAQE: %08x\n", page.word(P.caqePtr), page.word(P.prevFrag));
        out("              : N/PSet: %08x/%08x  N/PCLru: %08x/%08x  NDSet: %08x  NPDSet: %08x\n",
            page.word(P.nextInSet), page.word(P.prevInSet), page.word(P.nextInCacheLru), page.word(P.prevInCacheLru),
            page.word(P.checkNextInSet), page.word(P.checkPrevInSet));
    }
    std::uint32_t block = page.word(P.block);
    out("              : DataAddr %08x\n", block);
    std::uint8_t byte = 0;
    // Probes the data block: when the block cannot be read, the sector dump is skipped after the
    // DataAddr line.
    if (!readTargetRecord(block, "UINT_8", &byte, 1))
        return;
    sectorDump(block, page.word(P.validSectors), dirty);
}

void ca_print_page_at(std::uint32_t address) {
    if (address == 0)
        return;
    Record page = cachePageRecord();
    if (!ca_read_page(address, page))
        return;
    ca_print_cache_page(page.view(), 2);
}

void ca_print_page_line(std::uint32_t address) {
    const CachePageLayout& P = cachePageLayouts().page;
    Record page = cachePageRecord();
    if (!ca_read_page(address, page))
        return;
    out("Pg addr: 0x%x Pg#: 0x%x ", address, page.word(P.pageNumber));
    out("lun: 0x%x lda: 0x%x ", page.word(P.lun), page.word(P.lda));
    out("valid: 0x%x dirty: 0x%x addr: 0x%x\n", page.word(P.validSectors), page.word(P.dirtySectors),
        page.word(P.block));
}

void ca_print_rcache_page_line(std::uint32_t address) {
    const CachePageLayout& P = cachePageLayouts().page;
    Record page = cachePageRecord();
    if (!ca_read_page(address, page))
        return;
    // Unlike ca_print_page_line, this line leaves out the dirty mask, prints the lun in decimal
    // and starts with a tab.
    out("\tPg addr: 0x%x Pg #: 0x%x lun %d lda 0x%x valid 0x%x addr 0x%x\n", address, page.word(P.pageNumber),
        page.word(P.lun), page.word(P.lda), page.word(P.validSectors), page.word(P.block));
}

bool ca_read_emm_table(std::uint32_t address, EmmTable& table, bool& failed) {
    const EmmTableLayout& E = cachePageLayouts().emm;
    Record emm(E.size);
    // failed is true only when the read itself fails. A false result with failed clear means the
    // table has a zero count.
    failed = !emm.readOnce(address, "CA_EMM_TABLE");
    if (failed)
        return false;
    // table is filled even when a count is 0; callers must not use it then.
    table = EmmTable{address, emm.word(E.hdrsPerBlock), emm.word(E.hdrSize)};
    // A table without pages per entry or header size maps nothing (and would divide by 0).
    return table.perBlock != 0 && table.headerSize != 0;
}

bool ca_emm_entry(const EmmTable& table, std::uint32_t e, std::uint32_t& start, std::uint32_t* last) {
    const EmmTableLayout& E = cachePageLayouts().emm;
    Record entry(E.entrySize);
    // Entry e lies at the table's address, plus the entries offset, plus e entry sizes. With
    // entries 0x10 and entrySize 8, entry 2 is at address + 0x20.
    if (!entry.readOnce(table.address + E.entries + E.entrySize * e, "CA_EMM_TABLE_ENTRY"))
        return false;
    start = entry.word(E.entryStart);
    if (last)
        *last = entry.word(E.entryLast);
    return true;
}

bool ca_emm_page_address(const EmmTable& table, std::uint32_t n, std::uint32_t& address) {
    std::uint32_t start = 0;
    // Example: perBlock 64, headerSize 0x80 and n 130 select entry 2 and add 2 × 0x80 = 0x100 to
    // that entry's start. perBlock must be nonzero, which a true result from ca_read_emm_table
    // ensures.
    if (!ca_emm_entry(table, n / table.perBlock, start))
        return false;
    address = start + (n % table.perBlock) * table.headerSize;
    return true;
}

}  // namespace brendl
