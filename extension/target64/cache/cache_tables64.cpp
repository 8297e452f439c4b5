// The write- and read-cache tables of the 64-bit-target flavour: !ca_printwcache,
// !printpeerwcache and !ca_printrcache (the table summaries), !ca_wcache and !ca_rcache (the hash
// chain of a LUN and LDA), !ca_wcacheall and !ca_rcacheall (every chain) and !ca_unasscache (a
// unit's unassigned pages in an LDA range), read by type and field name.
#include "target64/cache/cache64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "target64/args64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cache {
namespace {

// Registers the help texts and implements the commands that print the write- and read-cache table
// summaries and list hash chains or a unit's unassigned pages in target memory. The summaries read
// fields by name through startRecord and fieldValue, and the write summary adds one block per unit
// through unitBlock. A chain command either hashes a LUN and LDA into one bucket (the shifted LDA
// xor LUN<<13, modulo the hash size) or visits every bucket. walkChain then follows next_in_set
// links and prints each page through a line printer, under one ChainBound page budget shared by
// every chain of the command. ca_wtable_addr must be set by the write command before
// ca_walk_write_hash_chain reads it.
const HelpRecord kHelp[] = {
    {"!ca_printwcache\n  Print out information about the write cache.\n", kCacheViews64},
    {"!printpeerwcache\n   Print out information about the peer's write cache.\n", kCacheViews64},
    {"!ca_printrcache\n  Print out information about the read cache.\n", kCacheViews64},
    {"!ca_wcache <LUN> <LDA>\n  Display all entries in the cache hash-table for a specified LUN and LDA.\n",
     kCacheViews64},
    {"!ca_wcacheall\n  Display all cache hash-table entries.\n", kCacheViews64},
    {"!ca_rcache <LUN> <LDA>\n  Display all entries in the read cache hash-table for a specified LUN and LDA.\n",
     kCacheViews64},
    {"!ca_rcacheall\n  Display all cache hash-table entries.\n", kCacheViews64},
    {"!ca_unasscache <LUN> <start LDA or -1 for all headers> <end LDA>\n  Display unassigned cache page headers for "
     "LUN and specified\n  LDA range.\n",
     kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

// The page-size constants the write-cache summary checks the driver's page counts against.
constexpr std::int32_t kMaxFedXferCount = 512;
// Shifted right by the LDA shift, these give the page counts the driver should hold: with a shift
// of 4, 512>>4 = 32 fed pages and 96>>4 = 6 pipeline pages.
constexpr std::int32_t kPipelineIoSize = 96;
// The command argument -1, read as a 32-bit value, compares equal to this. The end LDA is then
// ignored and every page on the LRU is printed.
constexpr std::uint32_t kAllLdas = 0xFFFFFFFF;  // ca_unasscache's start LDA -1
constexpr std::uint32_t kUnitFlagBytes = 7;     // CA_UNIT_TABLE flags: byte 1 idle, byte 6 performance
// The three 32-bit words are read as one raw block into the summary's flags array, so this count
// sets the size of that read.
constexpr std::uint32_t kTableFlagWords = 3;    // CA_WRITE_CACHE_TABLE flags
// Bucket heads the tables have room for where the type information does not tell the length of
// their hash_table arrays: a hash size read from the target is walked that far only.
constexpr std::uint32_t kWriteBuckets = 131076;
constexpr std::uint32_t kReadBuckets = 131073;

// The write-cache table that the running command read last; the write chain walk reads it.
std::uint64_t ca_wtable_addr = 0;
// Clearing the address on reset keeps a later chain walk from reading a table address taken before
// the reset.
const ResetHook resetTableAddress([] { ca_wtable_addr = 0; });

// false after the failure text: the summary ends there.
bool lruLength(std::uint64_t table, const char* field, const char* format) {
    // Finds where the named LRU sits inside the write table, then reads that LRU's queue_length.
    // If either step fails, nothing is printed here.
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (!offsetOf(kWriteTable, field, offset) || !readWord32(table + offset, kLru, "queue_length", length))
        return false;
    out(format, length);
    return true;
}

// One unit's block of the write-cache summary; false when a failed read ends the summary.
bool unitBlock(std::uint64_t u, std::uint32_t i, std::uint64_t unitLruOffset) {
    // If all three counts are 0 the unit is skipped without output and true is returned, so the
    // summary goes on to the next unit.
    std::uint32_t lru = 0, pages = 0, flushes = 0;
    if (!readWord32(u + unitLruOffset, kLru, "queue_length", lru) || !readWord32(u, kUnitTable, "page_count", pages) ||
        !readWord32(u, kUnitTable, "total_flushes_running", flushes))
        return false;
    if (lru == 0 && pages == 0 && flushes == 0)
        return true;
    out("Unit[%d]\n", i);
    out("\tUnit LRU queue length =\t%d\n", lru);
    out("\tPage count = %d\n", pages);
    out("\ttotal flushes running =\t%d\n", flushes);
    std::uint32_t level = 0;
    if (!readWord32(u, kUnitTable, "flush_level", level))
        return false;
    out("\tFlush level\t= %d\n", level);
    std::uint8_t flags[8] = {};
    // GetFieldData returns nonzero on failure. In that case the failure is printed and false ends
    // the whole summary, not just this unit.
    if (GetFieldData(u, kUnitTable, "flags", sizeof flags, flags) != 0) {
        printFieldDataFailure(kUnitTable, "flags", u);
        return false;
    }
    static_assert(kUnitFlagBytes <= sizeof flags);
    if (flags[1] != 0)
        out("\tUnit Idle Flag Set. \n");
    // Per-unit driver data is laid out as an array indexed by unit number. With a type size of
    // 0x40, unit 2 sits at the symbol's address plus 0x80.
    std::uint64_t driverData = host::getExpression(kDriverDataSymbol) + std::uint64_t{i} * GetTypeSize(kDriverData);
    std::uint32_t dirty = 0;
    if (!readWord32(driverData, kDriverData, "cache_dirty", dirty))
        return false;
    // The line appears when the unit has dirty cache or the performance byte is set, but the
    // TRUE/FALSE it prints comes only from byte 6.
    if (dirty != 0 || flags[6] != 0)
        out("\tWrite Cache Performance Flags : %s\n", flags[6] != 0 ? "TRUE" : "FALSE");
    return true;
}

// A table address of 0 prints nothing. Otherwise the order is: scalar counts (low 32 bits of
// each), the three LRU lengths, the flag words, the hash size, then one block per unit. The first
// failed read ends the output.
void ca_print_wcache_table(std::uint64_t t) {
    if (t == 0)
        return;
    startRecord(t, kWriteTable);
    out("Total Number of pages = %d\n", low32(fieldValue("total_number_of_pages")));
    out("Total Unassigned pages = %d\n", low32(fieldValue("total_unassigned_pages")));
    out("Max Pages per SP = %d\n", low32(fieldValue("max_pages_per_sp")));
    out("Caching LUNs per SP = %d\n", low32(fieldValue("caching_luns_per_sp")));
    if (!lruLength(t, "freelist", "Freelist LRU queue length = %d\n") ||
        !lruLength(t, "private_freelist", "Private freelist LRU queue length = %d\n") ||
        !lruLength(t, "cache_lru", "Cache LRU queue length = %d\n"))
        return;
    out("Force Flushes needed flag = %d; watermark flush running count %d\n",
        low32(fieldValue("forced_flushes_needed")), low32(fieldValue("watermark_flushes_running")));
    std::uint32_t flags[kTableFlagWords] = {};
    if (GetFieldData(t, kWriteTable, "flags", sizeof flags, flags) != 0) {
        printFieldDataFailure(kWriteTable, "flags", t);
        return;
    }
    out("Flags bits\n\tWatermark flushes running = %d\n", flags[0]);
    out("\tOK to enable cache flag = %d; cache initializing flag %d\n", flags[1], flags[2]);
    out("Restart CM flag/counter = %d\n", low32(fieldValue("restart_cm_event")));
    out("Hash table size = %d\n", low32(fieldValue("hash_table_size")));
    std::uint64_t units = 0, unitLru = 0;
    if (!offsetOf(kWriteTable, "unit", units) || !offsetOf(kUnitTable, "unit_lru", unitLru))
        return;
    std::uint64_t stride = GetTypeSize(kUnitTable);
    for (std::uint32_t i = 0; i < kCacheUnits; ++i) {
        // Unit i lies at the table plus the unit array's offset plus i strides. The abort check
        // runs after each unit, so a break stops the output between units.
        if (!unitBlock(t + units + i * stride, i, unitLru) || abortRequested())
            return;
    }
}

// Looks the read table up itself, then prints its page total, its cache LRU length, each unit LRU
// and exempt count that is nonzero, and its hash size.
void ca_print_rcache_table() {
    std::uint64_t t = tableAddress(kReadTableSymbol, kReadTable);
    if (!startRecord(t, kReadTable))
        out("Error in reading CA_READ_CACHE_TABLE at %p\n", t);
    out("Read Cache Table\n");
    out("total number of pages = %d\n", low32(fieldValue("total_number_of_pages")));
    std::uint64_t cacheLru = 0, unitLru = 0, exempt = 0;
    std::uint32_t length = 0;
    if (!offsetOf(kReadTable, "cache_lru", cacheLru) || !readWord32(t + cacheLru, kLru, "queue_length", length))
        return;
    out("cache LRU queue length = %d\n", length);
    if (!offsetOf(kReadTable, "unit_lru", unitLru))
        return;
    // unit_lru is an array of LRU records, so unit 3's record starts 3*stride past the array's
    // offset.
    std::uint64_t stride = GetTypeSize(kLru);
    for (std::uint32_t i = 0; i < kCacheUnits; ++i) {
        if (abortRequested() || !readWord32(t + unitLru + i * stride, kLru, "queue_length", length))
            return;
        if (length != 0)
            out("Unit_lru[%d] queue length = %d\n", i, length);
    }
    if (!offsetOf(kReadTable, "exempt_lru_length", exempt))
        return;
    static std::uint32_t counts[kCacheUnits];
    // The per-unit exempt counts are read as one raw block of 32-bit words. If the read fails,
    // only the exempt lines are skipped and the hash size is still printed.
    if (readBytes(t + exempt, "exempt_lru_length", counts, sizeof counts)) {
        for (std::uint32_t i = 0; i < kCacheUnits; ++i) {
            if (abortRequested())
                return;
            if (counts[i] != 0)
                out("exempt_lru length[%d] = %d\n", i, counts[i]);
        }
    }
    out("Hash table size = %d\n", low32(fieldValue("hash_table_size")));
}

// Prints one write page on three lines. Each read that fails stops the output at that point, so a
// page can appear only partly.
void ca_print_wpage_line(std::uint64_t p) {
    std::uint64_t h = 0, rec = 0, lda = 0, block = 0;
    std::uint32_t number = 0, lun = 0, valid = 0, dirty = 0;
    if (!headerOf(p, h) || !readWord32(h, kReadHeader, "page_number", number))
        return;
    out("Pg addr: 0x%p Pg#: 0x%x \n", p, number);
    if (!offsetOf(kWriteHeader, "rec", rec) || !readWord32(h + rec, kCacheRecord, "lun", lun) ||
        !readValue(h + rec, kCacheRecord, "lda", lda))
        return;
    // The LDA is cut to its low 32 bits to match the %x format.
    out("lun: 0x%x lda: 0x%x \n", lun, static_cast<std::uint32_t>(lda));
    if (!readWord32(h, kWriteHeader, "valid_sectors", valid) || !readWord32(h, kWriteHeader, "dirty_sectors", dirty) ||
        !readValue(p, kPage, "block", block))
        return;
    out("valid: 0x%x dirty: 0x%x addr: 0x%p\n", valid, dirty, block);
}

void ca_print_rpage_line(std::uint64_t p) {
    std::uint64_t h = 0, lda = 0, block = 0;
    std::uint32_t number = 0, lun = 0, valid = 0;
    // Every field is read before anything is printed, so a failed read leaves out the whole line
    // for that page.
    if (!headerOf(p, h) || !readWord32(h, kReadHeader, "page_number", number) ||
        !readWord32(h, kReadHeader, "lun", lun) || !readValue(h, kReadHeader, "lda", lda) ||
        !readWord32(h, kReadHeader, "valid_sectors", valid) || !readValue(p, kPage, "block", block))
        return;
    out("\tPg addr: 0x%p Pg #: 0x%x lun %d lda 0x%I64x valid 0x%x addr 0x%I64x\n", p, number, lun, lda, valid, block);
}

// done lets an all-buckets loop move on to the next bucket; endCommand stops the whole command.
enum class ChainEnd { done, endCommand };

// The pages of a chain from head until a link of 0 or back at the head, counted against the
// table's bound that every chain of the command shares; a link that cannot be read, a cycle or the
// spent page count ends the chain, a break or the budget the command.
ChainEnd walkChain(std::uint64_t head, const char* headerType, ChainBound& pages, void (*line)(std::uint64_t)) {
    // The guard draws on the budget shared across chains. Its next() refuses a page on a cycle or
    // when the budget is used up, and commandOver() tells these two cases apart.
    WalkGuard walk(pages);
    for (std::uint64_t page = head;;) {
        if (!walk.next(page))
            return walk.commandOver() ? ChainEnd::endCommand : ChainEnd::done;
        line(page);
        std::uint64_t h = 0, next = 0;
        // A link back to the head means the chain is a ring that has been fully walked.
        if (!headerOf(page, h) || !readValue(h, headerType, "next_in_set", next) || next == 0 || next == head)
            return ChainEnd::done;
        page = next;
    }
}

// Reads bucket i of the write table's hash_table as a ULONG_PTR slot. A failed read ends the
// command, and an empty bucket counts as done.
ChainEnd ca_walk_write_hash_chain(std::uint32_t i, ChainBound& pages) {
    std::uint64_t head = 0;
    if (!readHashEntry(ca_wtable_addr, kWriteTable, i, "ULONG_PTR", head))
        return ChainEnd::endCommand;
    if (head == 0)
        return ChainEnd::done;
    return walkChain(head, kWriteHeader, pages, ca_print_wpage_line);
}

// The read table's address is read from its symbol on every call. Slots are read as ULONG64, and
// the Rd-Cache header is printed only for buckets that are not empty.
ChainEnd ca_walk_read_hash_chain(std::uint32_t i, ChainBound& pages) {
    std::uint64_t table = 0, head = 0;
    if (!symbolQuad(kReadTableSymbol, table) || !readHashEntry(table, kReadTable, i, "ULONG64", head))
        return ChainEnd::endCommand;
    if (head == 0)
        return ChainEnd::done;
    out("Rd-Cache[%d]:\n", i);
    return walkChain(head, kReadHeader, pages, ca_print_rpage_line);
}

// The hash table's size; false when it cannot be read, or after a line for a size of 0, by which
// the lookups would divide.
bool hashSize(std::uint64_t table, const char* type, std::uint32_t& size) {
    if (!readWord32(table, type, "hash_table_size", size))
        return false;
    if (size == 0) {
        out("Hash table size = %d\n", size);
        return false;
    }
    return true;
}

// The page size (a short read: "int" named, the value read kept) and the LDA shift the driver uses.
bool pageSizeAndShift(bool symbolTexts, std::uint32_t& size, std::uint32_t& shift) {
    size = 0;
    if (symbolTexts) {
        if (!symbolWord(kPageSizeSymbol, size))
            return false;
    } else {
        // The symbol is resolved to an address and read directly. Only a read of all 4 bytes
        // counts as complete.
        std::uint64_t at = host::getExpression(kPageSizeSymbol);
        std::uint32_t done = 0;
        host::readMemory(at, &size, sizeof size, &done);
        if (done != sizeof size)
            printPointerReadFailure(at, "int");
    }
    // The LDA shift always comes from its symbol, whichever way the page size was read.
    return symbolWord(kLdaShiftSymbol, shift);
}

}  // namespace
}  // namespace t64::cache

namespace cmd {
using namespace t64;
using namespace t64::cache;

// Unless the summary was aborted, this reads the page size, LDA shift, fed-page count and
// pipeline-page count, and checks that they agree with each other.
void ca_printwcache(const Call&) {
    clearAbort();
    std::uint64_t t = tableAddress(kWriteTableSymbol, kWriteTable);
    if (t == 0) {
        out(" No write cache table\n");
        return;
    }
    ca_print_wcache_table(t);
    if (stickyAbort)
        return;
    std::uint32_t size = 0, shift = 0, fed = 0, pipeline = 0;
    if (!symbolWord(kPageSizeSymbol, size) || !symbolWord(kLdaShiftSymbol, shift))
        return;
    out("ca_cache_page_size %d, ca_lda_shift_for_pagesize %d\n", size, shift);
    if (!symbolWord("VERIDADOR!ca_max_fed_pages", fed) || !symbolWord("VERIDADOR!ca_pipeline_pages", pipeline))
        return;
    out("ca_max_fed_pages %d, ca_pipeline_pages %d\n", fed, pipeline);
    // Taking the shift modulo 32 keeps 1u << s defined. With a shift of 4, the page size must be
    // 16, fed pages 512>>4 = 32 and pipeline pages 96>>4 = 6.
    std::uint32_t s = shift % 32;
    if (static_cast<std::int32_t>(1u << s) != static_cast<std::int32_t>(size))
        out("MISMATCH ca_cache_page_size %d, ca_lda_shift_for_pagesize %d\n", size, shift);
    if ((kMaxFedXferCount >> s) != static_cast<std::int32_t>(fed))
        out("MISMATCH ca_max_fed_pages %d, size %d, CA_MAX_FED_XFER_COUNT %d\n", fed, size, kMaxFedXferCount);
    if ((kPipelineIoSize >> s) != static_cast<std::int32_t>(pipeline))
        out("MISMATCH ca_pipeline_pages %d, size %d, CA_PIPELINE_IO_SIZE %d\n", pipeline, size, kPipelineIoSize);
}

// The peer table gets only the summary, with no page-size check.
void printpeerwcache(const Call&) {
    clearAbort();
    std::uint64_t t = tableAddress(kPeerWriteTableSymbol, kWriteTable);
    if (t == 0) {
        out(" No peer write cache table\n");
        return;
    }
    ca_print_wcache_table(t);
}

void ca_printrcache(const Call&) {
    clearAbort();
    if (tableAddress(kReadTableSymbol, kReadTable) == 0) {
        out(" No read cache table\n");
        return;
    }
    ca_print_rcache_table();
}

// Hashes one LUN and LDA into a write bucket and walks that single chain.
void ca_wcache(const Call& call) {
    clearAbort();
    std::uint32_t size = 0, shift = 0, tableSize = 0;
    if (!pageSizeAndShift(false, size, shift))
        return;
    ca_wtable_addr = tableAddress(kWriteTableSymbol, kWriteTable);
    if (ca_wtable_addr == 0) {
        out("There is no write cache\n");
        return;
    }
    // Both arguments are cut to 32 bits before hashing.
    auto lun = static_cast<std::uint32_t>(getArgN64(call.args, 1));
    auto lda = static_cast<std::uint32_t>(getArgN64(call.args, 2));
    if (!hashSize(ca_wtable_addr, kWriteTable, tableSize))
        return;
    out("LUN %d LDA 0x%x\n", lun, lda);
    // Worked example: LDA 0x1230 with shift 4 gives 0x123, and LUN 2 gives 2<<13 = 0x4000. Their
    // xor is 0x4123 = 16675, and with a hash size of 1024 the index is 16675 % 1024 = 291.
    std::uint32_t index = (static_cast<std::uint32_t>(shiftRight64(lda, shift)) ^ (lun << 13)) % tableSize;
    out("Wr-Cache[%d]: cache pg %d sectors\n", index, size);
    ChainBound pages = pageChainsAt(ca_wtable_addr, kWriteTable);
    // The result is ignored because only this one chain is walked.
    ca_walk_write_hash_chain(index, pages);
}

void ca_wcacheall(const Call&) {
    clearAbort();
    ca_wtable_addr = tableAddress(kWriteTableSymbol, kWriteTable);
    // The summary is printed first. The chain walk below then reads the same address through
    // ca_wtable_addr.
    ca_print_wcache_table(ca_wtable_addr);
    std::uint32_t tableSize = 0;
    if (stickyAbort || !readWord32(ca_wtable_addr, kWriteTable, "hash_table_size", tableSize))
        return;
    tableSize = boundTargetCount(tableSize, hashSlots(kWriteTable, "ULONG_PTR", kWriteBuckets));
    ChainBound pages = pageChainsAt(ca_wtable_addr, kWriteTable);
    // The slot guard lets a break stop the walk between buckets. Every index gets a header line,
    // even if its bucket is empty.
    WalkGuard slots(tableSize);
    for (std::uint32_t i = 0; i < tableSize; ++i) {
        if (!slots.next())
            return;
        out("Wr-Cache[%d]:\n", i);
        if (ca_walk_write_hash_chain(i, pages) == ChainEnd::endCommand)
            return;
    }
}

void ca_rcache(const Call& call) {
    clearAbort();
    std::uint32_t size = 0, shift = 0, tableSize = 0;
    std::uint64_t table = 0;
    if (!pageSizeAndShift(true, size, shift) || !symbolQuad(kReadTableSymbol, table))
        return;
    if (table == 0) {
        out("There is no read cache\n");
        return;
    }
    if (!hashSize(table, kReadTable, tableSize))
        return;
    std::uint32_t lun = getArgN(call.args, 1);
    std::uint64_t lda = getArgN64(call.args, 2);
    // LUN<<13 is computed in 32 bits before it is widened, while the LDA keeps all 64 bits here.
    // Example: LDA 0x20 with shift 4 gives 2, and LUN 1 gives 0x2000; the xor is 0x2002 = 8194,
    // and 8194 % 4096 = 2.
    std::uint64_t index = (shiftRight64(lda, shift) ^ std::uint64_t{lun << 13}) % tableSize;
    out("LUN %d LDA 0x%I64x\n", lun, lda);
    out("Rd-Cache[%d]: cache pg %d sectors\n", static_cast<std::uint32_t>(index), size);
    ChainBound pages = pageChainsAt(table, kReadTable);
    ca_walk_read_hash_chain(static_cast<std::uint32_t>(index), pages);
}

void ca_rcacheall(const Call&) {
    clearAbort();
    std::uint64_t table = 0;
    std::uint32_t tableSize = 0;
    if (!symbolQuad(kReadTableSymbol, table))
        return;
    out("ca_read_cache_table: 0x%p\n", table);
    if (!readWord32(table, kReadTable, "hash_table_size", tableSize))
        return;
    // The size printed here is the raw value from the target, before it is bounded to the slot
    // count.
    out("hash_table_size: %d\n", tableSize);
    tableSize = boundTargetCount(tableSize, hashSlots(kReadTable, "ULONG64", kReadBuckets));
    ChainBound pages = pageChainsAt(table, kReadTable);
    WalkGuard slots(tableSize);
    for (std::uint32_t i = 0; i < tableSize; ++i) {
        if (!slots.next() || ca_walk_read_hash_chain(i, pages) == ChainEnd::endCommand)
            return;
    }
}

void ca_unasscache(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1);
    // The unit number is checked before it is used to index the unit array.
    if (!checkUnit(lun))
        return;
    ca_wtable_addr = tableAddress(kWriteTableSymbol, kWriteTable);
    const char* none = "Could not find any unassigned pages for the specified parameters.\n";
    if (ca_wtable_addr == 0) {
        out("%s", none);
        return;
    }
    std::uint64_t units = 0, unassigned = 0, headOffset = 0;
    if (!offsetOf(kWriteTable, "unit", units) || !offsetOf(kUnitTable, "unassigned_lru", unassigned) ||
        !offsetOf(kLru, "head", headOffset))
        return;
    // Address of the unit's unassigned LRU: the table, plus the unit array's offset, plus lun unit
    // sizes, plus the LRU's offset inside a unit. With a unit size of 0x200, LUN 3 adds 0x600.
    std::uint64_t lru = ca_wtable_addr + units + std::uint64_t{lun * GetTypeSize(kUnitTable)} + unassigned;
    std::uint64_t page = 0;
    if (!readValue(lru, kLru, "head", page))
        return;
    if (page == 0) {
        out("%s", none);
        return;
    }
    std::uint32_t start = getArgN(call.args, 2), end = getArgN(call.args, 3);
    std::uint64_t header = 0, rec = 0;
    // A page's LDA sits at the page, plus the header's offset inside the page, plus rec's offset
    // inside the header.
    if (!offsetOf("ca_cache_page_s", "header", header) || !offsetOf("ca_write_cache_page_header", "rec", rec))
        return;
    ChainBound pages = pageChainsAt(ca_wtable_addr, kWriteTable);
    WalkGuard walk(pages);
    // Follows next_in_unit_lru until a 0 link. The guard stops the walk on a cycle or once the
    // table's page count is used up.
    while (page != 0) {
        if (!walk.next(page))
            return;
        std::uint64_t lda = 0;
        if (!readValue(page + header + rec, "ca_cache_record", "lda", lda))
            return;
        // The range is inclusive: start 0x100 and end 0x1FF print pages with LDAs 0x100 through
        // 0x1FF, and an end below the start prints nothing.
        if (start == kAllLdas || (lda >= start && lda <= end))
            ca_print_wpage_line(page);
        if (!readValue(page + header, "ca_write_cache_page_header", "next_in_unit_lru", page))
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
