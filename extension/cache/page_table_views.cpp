// The cache page-table views: the write- and read-cache table summaries, the hash chains of a
// unit and LDA or of every bucket, a unit's unassigned pages, and the page number and address
// conversions through the memory tables. These views keep table copies of their own.
#include "cache/cache_bodies.h"
#include "cache/caqe_records.h"
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Every help entry is limited to kTarget32Flavours; each text starts with its command line.
const HelpRecord kHelp[] = {
    {"!ca_printwcache\n  Print out information about the write cache.\n", kTarget32Flavours},
    {"!printpeerwcache\n   Print out information about the peer's write cache.\n", kTarget32Flavours},
    {"!ca_printrcache\n  Print out information about the read cache.\n", kTarget32Flavours},
    {"!ca_wcache <LUN> <LDA>\n  Display all entries in the cache hash-table for a specified LUN and LDA.\n",
     kTarget32Flavours},
    {"!ca_wcacheall\n  Display all cache hash-table entries.\n", kTarget32Flavours},
    {"!ca_rcache <LUN> <LDA>\n  Display the read cache hash-table entries for a specified LUN and LDA.\n",
     kTarget32Flavours},
    {"!ca_rcacheall\n  Display all cache hash-table entries.\n", kTarget32Flavours},
    {"!ca_unasscache <LUN> <start LDA or -1 for all headers> <end LDA>\n"
     "  Display unassigned cache page headers for LUN and specified\n  LDA range.\n",
     kTarget32Flavours},
    {"!ca_findpagenum <page addr>\n  Convert the given page address to a page number without going to the actual "
     "page.\n",
     kTarget32Flavours},
    {"!ca_findaddr <page number>\n  Calculate and print out the address of the page number specified.\n",
     kTarget32Flavours},
};
// Registers kHelp during static initialization, before any command runs.
const HelpRegistration registerHelp(kHelp);

// ca_printwcache checks these after a right shift by the LDA shift. With shift 3, ca_max_fed_pages
// should be 512 >> 3 = 64 and ca_pipeline_pages 96 >> 3 = 12.
constexpr std::uint32_t kMaxFedXferCount = 512;
constexpr std::uint32_t kPipelineIoSize = 96;
// A start-LDA argument of -1 reads as this value and makes ca_unasscache print every unassigned
// header.
constexpr std::uint32_t kAllLdas = 0xFFFFFFFF;

const WriteCacheTableLayout& W() { return cachePageLayouts().writeTable; }
const ReadCacheTableLayout& R() { return cachePageLayouts().readTable; }
// These views use the pageTables pair, so their loads never disturb the shared pair that the walk,
// flush and setting views read.
View writeCopy() { return tableCopy(TableCopy::pageTablesWrite).view(); }
View readCopy() { return tableCopy(TableCopy::pageTablesRead).view(); }

// Reads the whole table at table into the page-table write copy; name labels any piece that fails.
bool loadWrite(std::uint32_t table, const char* name) {
    return tableCopy(TableCopy::pageTablesWrite).readBlock(table, name);
}
bool loadRead(std::uint32_t table) { return tableCopy(TableCopy::pageTablesRead).readBlock(table, "ca_read_cache_table"); }

// The write or read cache table behind its symbol word into its copy. A zero word gets the
// "=NULL" line and an empty copy, so that a view that goes on shows no earlier command's table.
TableLoad loadCacheTable(bool write, std::uint32_t& table) {
    if (!ca_symbol_word(write ? kWriteTableSymbol : kReadTableSymbol, table))
        return TableLoad::failed;
    const char* name = write ? "ca_write_cache_table" : "ca_read_cache_table";
    if (table == 0) {
        out("%s=NULL\n", name);
        emptyTableCopy(write ? TableCopy::pageTablesWrite : TableCopy::pageTablesRead);
        return TableLoad::null;
    }
    bool loaded = write ? loadWrite(table, name) : loadRead(table);
    return loaded ? TableLoad::loaded : TableLoad::failed;
}

// The table behind a symbol word, where no table ends the view after noCache.
bool loadPresentTable(bool write, std::uint32_t& table, const char* noCache = nullptr) {
    // A null table prints noCache only when one is given, so a caller that passes none ends
    // quietly on a missing table.
    TableLoad load = loadCacheTable(write, table);
    if (load == TableLoad::null && noCache != nullptr)
        out("%s", noCache);
    return load == TableLoad::loaded;
}

// False when the command ends: a failed table piece or a break. A unit's failed CACHE_DRIVER_DATA
// read ends only the printer.
bool ca_print_wcache_table(std::uint32_t table) {
    // The copy is loaded afresh from table on every call; the same copy serves both the local
    // table and the peer table.
    if (!loadWrite(table, "CA_WRITE_CACHE_TABLE"))
        return false;
    const CachePageLayouts& P = cachePageLayouts();
    const CacheUnitTableLayout& U = P.unit;
    View t = writeCopy();
    out("Total Number of pages = %d\n", t.word(W().totalPages));
    out("Total Unassigned pages = %d\n", t.word(W().unassignedPages));
    out("Max Pages per SP = %d\n", t.word(W().maxPagesPerSp));
    out("Caching LUNs per SP = %d\n", t.word(W().cachingLunsPerSp));
    out("Freelist LRU queue length = %d\n", lruAt(t, W().freelist).word(P.lru.queueLength));
    out("Private freelist LRU queue length = %d\n", lruAt(t, W().privateFreelist).word(P.lru.queueLength));
    out("Cache LRU queue length = %d\n", lruAt(t, W().cacheLru).word(P.lru.queueLength));
    out("Force Flushes needed flag = %d; watermark flush running count %d\n", t.word(W().forcedFlushesNeeded),
        t.word(W().watermarkFlushesRunning));
    out("Flags bits\n\tWatermark flushes running = %d\n", t.word(W().flagWord1));
    out("\tOK to enable cache flag = %d; cache initializing flag %d\n", t.word(W().flagWord2), t.word(W().flagWord3));
    out("Restart CM flag/counter = %d\n", t.word(W().restartCmEvent));
    out("Hash table size = %d\n", t.word(W().hashTableSize));

    // The base of the driver-data array, with one CACHE_DRIVER_DATA per unit; the expression's
    // value is cut to 32 bits.
    std::uint32_t driverData = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ca_driver_data"));
    for (std::uint32_t i = 0; i < W().units.count; ++i) {
        View unit = unitTable(t, i);
        std::uint32_t lruLength = lruAt(unit, U.unitLru).word(P.lru.queueLength);
        // A unit with no LRU pages, no page count and no flushes is skipped without output.
        if (lruLength != 0 || unit.word(U.pageCount) != 0 || unit.word(U.totalFlushes) != 0) {
            // This is the flavour's body printer. Its failure ends the unit list but still returns
            // true, so ca_printwcache goes on to the page-size checks.
            if (!cacheLayouts().bodies->wcacheUnitLines(unit, i, driverData))
                return true;
        }
        // Checked after each unit, printed or not, so a break ends the command.
        if (abortRequested())
            return false;
    }
    return true;
}

}  // namespace

bool newestWcacheUnitLines(const View& unit, std::uint32_t i, std::uint32_t driverData) {
    const CachePageLayouts& P = cachePageLayouts();
    const CacheUnitTableLayout& U = P.unit;
    const CacheDriverDataLayout& D = cacheLayouts().driverData;
    out("Unit[%d]\n", i);
    out("\tUnit LRU queue length =\t%d\n", lruAt(unit, U.unitLru).word(P.lru.queueLength));
    out("\tPage count = %d\n", unit.word(U.pageCount));
    out("\ttotal flushes running =\t%d\n", unit.word(U.totalFlushes));
    out("\tFlush level\t= %d\n", unit.word(U.flushLevel));
    if (unit.flag(U.unitIdle))
        out("\tUnit Idle Flag Set.\t\n");
    // Unit i's CACHE_DRIVER_DATA lies i records past the array base: with a 0x40-byte record, unit
    // 3 is read at driverData + 0xC0.
    Record data(D.size);
    if (!data.readOnce(driverData + D.size * i, "CACHE_DRIVER_DATA"))
        return false;
    // The line shows when the driver data is dirty or the unit's performance flag is set, but it
    // prints only the performance flag: dirty data with the flag clear prints FALSE.
    if (data.flag(D.cacheDirty) || unit.flag(U.performance))
        out("\tWrite Cache Performance Flags : %s\n", unit.flag(U.performance) ? "TRUE" : "FALSE");
    return true;
}

namespace {

// The hash table size of a copy, or 0 after "Hash table size = %d\n" when it names no bucket slot
// of the copy.
std::uint32_t usableHashSize(std::uint32_t size, const Table& slots) {
    // A size beyond the copy's slots would index past the copy, and a size of 0 would divide by
    // zero in the bucket modulo.
    if (size == 0 || size > slots.count) {
        out("Hash table size = %d\n", size);
        return 0;
    }
    return size;
}

// One hash chain from the bucket head of a copy, each page by printLine; its pages are counted
// against the table's bound shared by every chain of the command. False when the command ends (a
// break, a failed page read, the budget); a cycle or the spent page count ends only this chain.
bool walkBucket(const View& t, const Table& hash, std::uint32_t bucket, ChainBound& pages,
                void (*printLine)(std::uint32_t)) {
    const CachePageLayout& P = cachePageLayouts().page;
    // The bucket slot holds the first page's address as a 32-bit word.
    std::uint32_t head = t.element(hash, bucket).word(u32(0));
    Record page = cachePageRecord();
    WalkGuard walk(pages);
    for (std::uint32_t current = head; current != 0;) {
        // A step is refused either for a cycle or a spent page count, which ends only this chain,
        // or for the command's budget, which ends the command.
        if (!walk.next(current))
            return !walk.commandOver();
        if (!ca_read_page(current, page))
            return false;
        printLine(current);
        // Chains are followed through nextInSet. Meeting the head again means the list is circular
        // and has been fully printed.
        current = page.word(P.nextInSet);
        if (current == head)
            break;
    }
    return true;
}

bool ca_walk_wcache_bucket(std::uint32_t bucket, ChainBound& pages) {
    // Prints nothing for an empty bucket; ca_wcacheall prints the bucket label itself beforehand.
    return walkBucket(writeCopy(), W().hashTable, bucket, pages, ca_print_page_line);
}

bool ca_walk_rcache_bucket(std::uint32_t bucket, ChainBound& pages) {
    View t = readCopy();
    // An empty read bucket prints nothing, not even its label.
    if (t.element(R().hashTable, bucket).word(u32(0)) == 0)
        return true;
    out("Rd-Cache[%d]:\n", bucket);
    return walkBucket(t, R().hashTable, bucket, pages, ca_print_rcache_page_line);
}

bool pageShift(std::uint32_t& size, std::uint32_t& shift) {
    if (!ca_symbol_word(kPageSizeSymbol, size))
        return false;
    // The shift comes from the page size, not from the driver's own LDA shift word: size 8 gives
    // 3, and an unexpected 32 gives 5.
    shift = ca_page_shift(size);
    return true;
}

// The memory table at symbol. False when the half has nothing to search: after its none line
// (no table, or one that maps nothing), or with ended set after a failure.
bool memoryTable(const char* symbol, const char* none, EmmTable& emm, bool& ended) {
    std::uint32_t table = 0;
    // ended marks a failure that has already printed its line. The none line covers a 0 address
    // and a table whose counts are 0.
    ended = !ca_symbol_word(symbol, table);
    if (ended)
        return false;
    if (table != 0 && ca_read_emm_table(table, emm, ended))
        return true;
    if (!ended)
        out("%s", none);
    return false;
}

// The page count of an address in one memory table; false when the command ends.
bool findPageNumber(const char* symbol, std::uint32_t address, const char* none, const char* result) {
    EmmTable emm;
    bool ended = false;
    if (!memoryTable(symbol, none, emm, ended))
        return !ended;
    std::uint32_t count = 0;
    // No entry count is known, so the default budget is what stops a search for an address that
    // lies past every entry.
    WalkGuard walk;
    for (std::uint32_t e = 0;; ++e) {
        std::uint32_t start = 0, last = 0;
        if (!walk.next() || !ca_emm_entry(emm, e, start, &last))
            return false;
        // Each entry wholly below the address adds a full block of headers. Example: perBlock 64,
        // headerSize 0x80 and an address 0x100 past entry 2's start give 64 + 64 + 2 = 130.
        if (address > last) {
            count += emm.perBlock;
            continue;
        }
        count += (address - start) / emm.headerSize;
        break;
    }
    // result takes the address first, then the count.
    out(result, address, count);
    return true;
}

// The page address of a page number in one memory table; false when the command ends.
bool findPageAddress(const char* symbol, std::uint32_t number, const char* none, const char* result) {
    EmmTable emm;
    bool ended = false;
    if (!memoryTable(symbol, none, emm, ended))
        return !ended;
    std::uint32_t address = 0;
    // The entry and offset come straight from the number, with no walk over the entries.
    if (!ca_emm_page_address(emm, number, address))
        return false;
    out(result, number, address);
    return true;
}

}  // namespace

namespace cmd {

void ca_printwcache(const Call&) {
    // Clears any pending break before the command starts; every command here does the same.
    clearAbort();
    std::uint32_t table = 0;
    if (!ca_symbol_word(kWriteTableSymbol, table))
        return;
    if (table == 0) {
        out(" No write cache table\n");
        return;
    }
    // Ends after a failed table piece or a break. A unit printer's failure still reaches the
    // checks below.
    if (!ca_print_wcache_table(table))
        return;
    std::uint32_t size = 0, shift = 0, fed = 0, pipeline = 0;
    if (!ca_symbol_word(kPageSizeSymbol, size) || !ca_symbol_word(kLdaShiftSymbol, shift))
        return;
    out("ca_cache_page_size %d, ca_lda_shift_for_pagesize %d\n", size, shift);
    if (!ca_symbol_word("VERIDADOR!ca_max_fed_pages", fed) || !ca_symbol_word("VERIDADOR!ca_pipeline_pages", pipeline))
        return;
    out("ca_max_fed_pages %d, ca_pipeline_pages %d\n", fed, pipeline);
    // Reducing the shift mod 32 keeps 1u << s defined. Example: size 8, shift 3, fed 64 and
    // pipeline 12 pass all three checks, while shift 4 with size 8 prints the first MISMATCH.
    std::uint32_t s = shift % 32;
    if ((1u << s) != size)
        out("MISMATCH ca_cache_page_size %d, ca_lda_shift_for_pagesize %d\n", size, shift);
    if ((kMaxFedXferCount >> s) != fed)
        out("MISMATCH ca_max_fed_pages %d, size %d, CA_MAX_FED_XFER_COUNT %d\n", fed, size, kMaxFedXferCount);
    if ((kPipelineIoSize >> s) != pipeline)
        out("MISMATCH ca_pipeline_pages %d, size %d, CA_PIPELINE_IO_SIZE %d\n", pipeline, size, kPipelineIoSize);
}

void printpeerwcache(const Call&) {
    clearAbort();
    std::uint32_t table = 0;
    if (!ca_symbol_word(kPeerWriteTableSymbol, table))
        return;
    if (table == 0) {
        out(" No peer write cache table\n");
        return;
    }
    // Only the table summary is printed: the peer view has no page-size checks, and nothing
    // follows, so the result goes unused.
    ca_print_wcache_table(table);
}

void ca_printrcache(const Call&) {
    clearAbort();
    std::uint32_t table = 0;
    if (!ca_symbol_word(kReadTableSymbol, table))
        return;
    if (table == 0) {
        out(" No read cache table\n");
        return;
    }
    // ca_print_rcache_table reads the pointer again; a 0 now goes on with the empty copy.
    if (loadCacheTable(false, table) == TableLoad::failed)
        return;
    const CachePageLayouts& P = cachePageLayouts();
    View t = readCopy();
    out("Read Cache Table\n");
    out("total number of pages = %d\n", t.word(R().totalPages));
    out("cache LRU queue length = %d\n", lruAt(t, R().cacheLru).word(P.lru.queueLength));
    // Only nonzero queue lengths print, and each array is bounded by its count in the layout.
    for (std::uint32_t i = 0; i < R().exemptLru.count; ++i) {
        if (abortRequested())
            return;
        std::uint32_t length = t.element(R().exemptLru, i).word(P.lru.queueLength);
        if (length != 0)
            out("Unit_lru[%d] queue length = %d\n", i, length);
    }
    for (std::uint32_t j = 0; j < R().exemptLruLength.count; ++j) {
        if (abortRequested())
            return;
        std::uint32_t length = t.element(R().exemptLruLength, j).word(u32(0));
        if (length != 0)
            out("exempt_lru length[%d] = %d\n", j, length);
    }
    out("Hash table size = %d\n", t.word(R().hashTableSize));
}

void ca_unasscache(const Call& call) {
    clearAbort();
    const CachePageLayouts& P = cachePageLayouts();
    std::uint32_t unit = getArgN(call.args, 1);
    // The unit must index a unit table inside the write copy, so it runs from 0 to units.count -
    // 1.
    if (!checkNumber("unit", unit, 0, static_cast<std::int32_t>(W().units.count) - 1))
        return;
    std::uint32_t table = 0;
    // A null table leaves an empty copy, whose zero LRU head leads to the not-found line.
    if (loadCacheTable(true, table) == TableLoad::failed)
        return;
    View t = writeCopy();
    std::uint32_t current = lruAt(unitTable(t, unit), P.unit.unassignedLru).word(P.lru.first);
    if (current == 0) {
        out("Could not find any unassigned pages for the specified parameters.\n");
        return;
    }
    std::uint32_t start = getArgN(call.args, 2), end = getArgN(call.args, 3);
    Record page = cachePageRecord();
    // Bounded by the copy's total page count, so a looping unassigned list still ends.
    ChainBound pages = ca_copy_chains(t, true);
    WalkGuard walk(pages);
    while (current != 0) {
        if (!walk.next(current) || !ca_read_page(current, page))
            return;
        std::uint64_t lda = page.get(P.page.lda);
        // The range includes both ends, and the 64-bit LDA is compared with the 32-bit arguments:
        // start 0x10 and end 0x20 print LDAs 0x10 through 0x20.
        if (start == kAllLdas || (lda >= start && lda <= end))
            ca_print_page_line(current);
        // The next page comes from the unit LRU link, and 0 ends the list.
        current = page.word(P.page.nextInUnitLru);
    }
}

void ca_wcache(const Call& call) {
    clearAbort();
    std::uint32_t size = 0, shift = 0, table = 0;
    if (!pageShift(size, shift) || !loadPresentTable(true, table, "There is no write cache\n"))
        return;
    std::uint32_t lun = getArgN(call.args, 1), lda = getArgN(call.args, 2);
    if (!ca_symbol_word(kWriteTableSymbol, table))
        return;
    std::uint32_t hashSize = usableHashSize(writeCopy().word(W().hashTableSize), W().hashTable);
    if (hashSize == 0)
        return;
    // Unlike ca_cache_hash_index, the bucket is taken modulo the table size. Example: lun 1, lda
    // 0x100 and page size 8 (shift 3) give 0x20 XOR 0x2000 = 8224, which is bucket 32 in a
    // 4096-bucket table.
    std::uint32_t bucket = ((lda >> shift) ^ (lun << 13)) % hashSize;
    out("LUN %d LDA 0x%x\n", lun, lda);
    out("Wr-Cache[%d]: cache pg %d sectors\n", bucket, size);
    // All chains of the command share one bound, taken from the write copy's total page count.
    ChainBound pages = ca_copy_chains(writeCopy(), true);
    ca_walk_wcache_bucket(bucket, pages);
}

void ca_wcacheall(const Call&) {
    clearAbort();
    std::uint32_t table = 0;
    // A table address of 0 goes on: the printer's read at 0 ends the view.
    if (loadCacheTable(true, table) == TableLoad::failed || !ca_symbol_word(kWriteTableSymbol, table) ||
        !ca_print_wcache_table(table))
        return;
    std::uint32_t size = writeCopy().word(W().hashTableSize);
    // The bucket count is the table's own size capped at the copy's slots, so a damaged size
    // cannot index past the copy.
    std::uint32_t buckets = size < W().hashTable.count ? size : W().hashTable.count;
    ChainBound pages = ca_copy_chains(writeCopy(), true);
    // One step per bucket, so a break or the budget between buckets ends the walk.
    WalkGuard slots(buckets);
    for (std::uint32_t b = 0; b < buckets; ++b) {
        if (!slots.next())
            return;
        out("Wr-Cache[%d]:\n", b);
        if (!ca_walk_wcache_bucket(b, pages))
            return;
    }
}

void ca_rcache(const Call& call) {
    clearAbort();
    std::uint32_t size = 0, shift = 0, table = 0;
    if (!pageShift(size, shift) || !loadPresentTable(false, table, "There is no read cache\n"))
        return;
    std::uint32_t lun = getArgN(call.args, 1), lda = getArgN(call.args, 2);
    std::uint32_t hashSize = usableHashSize(readCopy().word(R().hashTableSize), R().hashTable);
    if (hashSize == 0)
        return;
    // The XOR goes before the modulo, as in the write cache: the bucket stays inside the table.
    std::uint32_t bucket = ((lda >> shift) ^ (lun << 13)) % hashSize;
    out("LUN %d LDA 0x%x\n", lun, lda);
    out("Rd-Cache[%d]: cache pg %d sectors\n", bucket, size);
    if (!ca_symbol_word(kReadTableSymbol, table))
        return;
    // The read chains share one bound, taken from the read copy's page count.
    ChainBound pages = ca_copy_chains(readCopy(), false);
    ca_walk_rcache_bucket(bucket, pages);
}

void ca_rcacheall(const Call&) {
    clearAbort();
    std::uint32_t table = 0;
    // With no noCache text, a null read table ends this view silently.
    if (!loadPresentTable(false, table) || !ca_symbol_word(kReadTableSymbol, table))
        return;
    std::uint32_t size = readCopy().word(R().hashTableSize);
    // Capped like the write view: the smaller of the table's size and the copy's slots.
    std::uint32_t buckets = size < R().hashTable.count ? size : R().hashTable.count;
    ChainBound pages = ca_copy_chains(readCopy(), false);
    WalkGuard slots(buckets);
    for (std::uint32_t b = 0; b < buckets; ++b) {
        // Empty buckets print nothing, so only populated buckets appear.
        if (!slots.next() || !ca_walk_rcache_bucket(b, pages))
            return;
    }
}

void ca_findpagenum(const Call& call) {
    clearAbort();
    std::uint32_t address = getArgN(call.args, 1);
    // A false from the write half (a failure that ended the command) skips the read half. A
    // missing write table prints its none line, and the read table is still searched.
    if (!findPageNumber(kWriteDataTableSymbol, address, "No write data table.\n\n",
                        "Write page number for page address 0x%x: 0x%x\n\n"))
        return;
    findPageNumber(kReadDataTableSymbol, address, "No read data table.\n",
                   "Read page number for page address 0x%x: 0x%x\n");
}

void ca_findaddr(const Call& call) {
    clearAbort();
    std::uint32_t number = getArgN(call.args, 1);
    // Same order and rule as ca_findpagenum: the write half first, and its ending failure skips
    // the read half.
    if (!findPageAddress(kWriteDataTableSymbol, number, "No write data table.\n\n",
                         "Write page address for page number 0x%x is: 0x%x\n\n"))
        return;
    findPageAddress(kReadDataTableSymbol, number, "No read data table.\n",
                    "Read page address for page number 0x%x is: 0x%x\n");
}

}  // namespace cmd
}  // namespace brendl
