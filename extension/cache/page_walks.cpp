// The cache page walks and finders: the LRU walks with their link checks, the read cache's LRU,
// the hash chains of a bucket or of a unit and LDA in both caches, a unit's pages, the peer's
// page of an LDA, the fragmentation chain, and one page header by address or page number.
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Implements the cache debugger commands that follow linked chains of cache page headers in the
// target: the cache and unit LRUs, the read table's cache LRU, hash set chains, a unit's LRU, the
// peer table's unit LRU and the fragmentation list, plus a lookup of one header. Each command
// clears the abort state, parses numeric arguments, then reads page after page with ca_read_page
// into one reused Record and follows a link field taken from the page layout. Hash and unit
// commands run the write half before the read half through the Half descriptors, and they load
// that half's table copy before anything reads its page count. Every walk is driven by a
// WalkGuard, sized by a table's page count wherever one is passed.
const HelpRecord kHelp[] = {
    {"!ca_walk_cache_lru [-p] <address>\n  Walks chain of cache pages (next_in_cache_lru and prev_in_cache_lru).\n"
     "  Looks for mismatched pointers, and displays any found. Ends by \n"
     "  outputting count of cache pages in chain, how many are owned by \n"
     "  each SP, and the addresses of the head and tail of the LRU.\n    Options:\n"
     "        -p\tStarts at head of LRU and outputs page owner, number and \n"
     "           address in the order they exist in the LRU.\n",
     kNewerSourceLevel},
    {"!ca_walk_unit_lru [-p] <address>\n  Walks chain of cache pages (next_in_unit_lru and prev_in_unit_lru).\n"
     "  Looks for mismatched pointers, and displays any found. Ends by \n"
     "  outputting count of cache pages in chain, how many are owned by \n"
     "  each SP, and the addresses of the head and tail of the LRU.\n    Options:\n"
     "        -p\tStarts at head of LRU and outputs page owner, number and \n"
     "           address in the order they exist in the LRU.\n",
     kNewerSourceLevel},
    {"!ca_rwalklru\n  Look up the priority LRU list in the read cache table and walk the list.\n"
     "  NOTICE: the Page # is the page's position in the chain, NOT its page\n  number in the page header.\n",
     kTarget32Flavours},
    {"!ca_walkkey <hash key>\n  Walk the next_in_set chain for the hash entry correspodning to the given hash key.\n"
     "  The macro searches both the read and the write table.\n",
     kTarget32Flavours},
    {"!ca_setwalk <lun> <lda>\n  Walk the next_in_set chain for the hash entry correspodning to the given lun/lda "
     "pair.\n",
     kTarget32Flavours},
    {"!ca_cfind <lun> <lda>\n  Display a cache page(s) for the specified LUN and LDA\n"
     "  by searching the write cache and then the read cache.\n  If the page cannot be found it's address will be "
     "0x0\n",
     kTarget32Flavours},
    {"!ca_cfindall <lun> \n  Display all cache pages for the specified LUN\n"
     "  by searching the write cache and then the read cache.\n",
     kTarget32Flavours},
    {"!ca_findpeer <lun> <lda>\n  Display one or more peer cache page(s) for the specified LUN \n"
     "  and LDA by searching the peer write cache table LRU.\n",
     kTarget32Flavours},
    {"!ca_frag <page addr> <verbosity>\n  Walk the fragmentation chain starting at the first page address given.\n"
     "    -Verbosity of 1 prints out all the page information.\n"
     "    -Verbosity of 0 prints out only the header information.\n",
     kTarget32Flavours},
    {"!ca_ppg <cache page hdr address>\n  Display the cache page header for the specified page.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Shorthand for the page header layout; every field offset and flag mask read from a page below
// comes from it.
const CachePageLayout& Pg() { return cachePageLayouts().page; }

enum class Owner { none, spA, spB };
// SP-A is tested first, so a page with both owner bits set counts as SP-A; a page with neither bit
// is treated by the LRU walks as not a cache page.
Owner ownerOf(const Record& page) {
    std::uint32_t flags = page.word(Pg().flags);
    if (flags & Pg().ownerA)
        return Owner::spA;
    if (flags & Pg().ownerB)
        return Owner::spB;
    return Owner::none;
}

// The two link fields an LRU walk follows: the cache LRU pair or the unit LRU pair of the page
// header.
struct LruLinks {
    Field next, prev;
};

// format receives the page address, the link value the page holds and the address the walk
// expected to find there.
void breakBlock(const char* format, std::uint32_t page, std::uint32_t has, std::uint32_t actual) {
    out("****************************\n");
    out("WARNING! Break in LRU found!\n");
    out(format, page, has, actual);
    out("****************************\n");
}

enum class Step { go, broken, leave, end };

// One page of an LRU walk: read it and check its owner and its link back. broken (a bad link; the
// page still counts as the first or last) and leave (also a cycle or the table's page count):
// the walk ends and the summary follows; end: the command ends (a break, a failed read, the budget).
Step lruStep(WalkGuard& walk, std::uint32_t at, Record& x, Field back, std::uint32_t expected, const char* format) {
    // commandOver separates a stop that ends the whole command from one that only ends this
    // direction, after which the summary still prints.
    if (!walk.next(at))
        return walk.commandOver() ? Step::end : Step::leave;
    if (!ca_read_page(at, x))
        return Step::end;
    // An ownerless page means the chain has left the cache pages; it is neither counted nor taken
    // as first or last.
    if (ownerOf(x) == Owner::none) {
        out("Bad page address discovered: 0x%x\n", at);
        return Step::leave;
    }
    // back should name the page the walk came from; e.g. stepping backward from B to A, A's next
    // link must equal B.
    if (x.word(back) != expected) {
        breakBlock(format, at, x.word(back), expected);
        return Step::broken;
    }
    return Step::go;
}

// Arguments are an address, optionally preceded by p or -p. Without p, the start page, every page
// reached backward and every page reached forward are counted. With p nothing is counted backward;
// the forward pass restarts at the head and prints each page, so the start page is counted once
// there.
void walkLru(const char* args, LruLinks links) {
    clearAbort();
    const char* text = args;
    // The option letter is the first character, or the second when a dash leads.
    char letter = text[0] == '-' ? text[1] : text[0];
    bool list = letter == 'p';
    // In list mode the address follows the option: two characters are skipped after -p, one after
    // p.
    std::uint32_t start = list ? getArgN(skipBlanks(text + (text[0] == '-' ? 2 : 1)), 1) : getArgN(text, 1);
    if (start == 0)
        return;
    Record s = cachePageRecord();
    if (!ca_read_page(start, s))
        return;
    // The start page must carry an owner bit, or nothing is walked.
    if (ownerOf(s) == Owner::none) {
        out("Cache page is invalid.\n");
        return;
    }
    std::uint32_t total = 0, spa = 0, spb = 0, first = 0, last = 0;
    auto count = [&](const Record& page) {
        ++total;
        (ownerOf(page) == Owner::spA ? spa : spb) += 1;
    };
    // In list mode the start page is counted by the forward pass instead, which begins at the head
    // and passes over it.
    if (!list)
        count(s);
    Record x = cachePageRecord();
    // Each pass takes a page at most once: each is bounded by the page count of the page's table.
    ChainBound backPages = ca_symbol_table_chains(
        s.word(Pg().flags) & Pg().writePage ? kWriteTableSymbol : kReadTableSymbol, s.word(Pg().flags) & Pg().writePage);
    // The start page's writePage flag picks the write or read table whose page count bounds the
    // walk; the forward pass receives its own copy of that bound.
    ChainBound forwardPages = backPages;
    WalkGuard walk(backPages);
    // Backward from the start page.
    for (std::uint32_t expected = start, at = s.word(links.prev); at != 0;) {
        // Going backward, each page's next link must name the page visited just before it,
        // beginning with the start page.
        Step step = lruStep(walk, at, x, links.next, expected, "PAGE: 0x%08x, hasNEXT = 0x%08x, actualNext = 0x%08x\n");
        if (step == Step::end)
            return;
        if (step == Step::leave)
            break;
        // first is set before the broken check, so a page with a bad link is still reported as the
        // head; e.g. with A <-> B <-> C and start B, the backward pass ends at A, so First is A.
        first = at;
        if (step == Step::broken)
            break;
        if (!list)
            count(x);
        // The page just visited is what the following page's next link must name.
        expected = at;
        at = x.word(links.prev);
    }
    // Forward: from the start page's successor, or in list mode from the head.
    std::uint32_t at = s.word(links.next), expected = start;
    // List mode walks the whole chain from the head: the last page reached backward, or the start
    // page when nothing lies before it. The head's prev link is expected to be 0.
    if (list) {
        if (first == 0)
            first = start;
        at = first;
        expected = 0;
    }
    // The forward walk takes again the pages the backward one took in list mode: a guard of its own.
    WalkGuard forward(forwardPages);
    while (at != 0) {
        Step step = lruStep(forward, at, x, links.prev, expected, "PAGE: 0x%08x, hasPREV = 0x%08x, actualPREV = 0x%08x\n");
        if (step == Step::end)
            return;
        if (step == Step::leave)
            break;
        // As with first, a page whose prev link is wrong still becomes the last page.
        last = at;
        if (step == Step::broken)
            break;
        // Continuing the A, B, C example without p: B and A were counted earlier and C here, so
        // the summary reports 3 pages. In list mode total, just incremented, is the position
        // printed beside each page.
        count(x);
        if (list)
            out("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", total, ownerOf(x) == Owner::spA ? "SP-A" : "SP-B",
                x.word(Pg().pageNumber), at);
        expected = at;
        at = x.word(links.next);
    }
    // Reached after leave, broken or a 0 link; only Step::end returns before the summary.
    out("Found %d pages in LRU.\n", total);
    out("Owned by SPA: %d\n", spa);
    out("Owned by SPB: %d\n", spb);
    out("Original LRU page: 0x%x\n", start);
    out("First LRU page:    0x%x\n", first);
    out("Last LRU page:     0x%x\n", last);
}

// i is the position from the bucket head, not the header's page number.
void chainLine(std::uint32_t i, std::uint32_t page, const Record& header) {
    out("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", i, page, header.word(Pg().nextInSet),
        header.word(Pg().prevInSet));
}

// The bucket word of bucket b at the table whose address symbol holds; false when the half ends
// (a failure, or a table address of 0).
bool bucketWord(const char* symbol, std::uint32_t hashOffset, std::uint32_t b, std::uint32_t& head,
                std::uint32_t* tableAddress = nullptr) {
    std::uint32_t table = 0;
    if (!ca_symbol_word(symbol, table) || table == 0)
        return false;
    std::uint32_t word = 0;
    // Buckets are 4-byte words after the table's hash offset; e.g. bucket 3 with an offset of 0x40
    // is read at table + 0x4C.
    if (!readTargetRecord(table + hashOffset + 4 * b, "Hash Table Loc", &word, sizeof word))
        return false;
    head = word;
    if (tableAddress != nullptr)
        *tableAddress = table;
    return true;
}

// Prints every page of a hash chain from head, bounded by its table's page count.
void setChain(std::uint32_t head, ChainBound pages) {
    Record page = cachePageRecord();
    WalkGuard walk(pages);
    std::uint32_t i = 0;
    // Stops at a 0 next link, a step refused by the guard or a failed read.
    for (std::uint32_t at = head; at != 0; ++i) {
        if (!walk.next(at) || !ca_read_page(at, page))
            return;
        chainLine(i, at, page);
        at = page.word(Pg().nextInSet);
    }
}

// One half of a lookup: which table it is, the symbol holding that table's address, the line
// printed when the table pointer is null, and the cache name.
struct Half {
    bool write;
    const char* symbol;
    const char* nullLine;
    const char* cacheName;
};
const Half kWriteHalf{true, kWriteTableSymbol, "ca_write_cache_table=NULL\n", "Write"};
const Half kReadHalf{false, kReadTableSymbol, "ca_read_cache_table=NULL\n", "Read"};

// The hash table sits at a different offset in the write and read table layouts, so the half
// chooses it.
std::uint32_t hashOffset(const Half& h) {
    return h.write ? cachePageLayouts().writeTable.hashTable.offset : cachePageLayouts().readTable.hashTable.offset;
}

// The half's table into its copy; false after the NULL line or a failure.
bool loadHalf(const Half& h) {
    // Only a loaded table lets the half go on; a null table prints the half's NULL line, and any
    // other result returns false without a line here.
    TableLoad load = h.write ? ca_load_write_table() : ca_load_read_table();
    if (load == TableLoad::null)
        out("%s", h.nullLine);
    return load == TableLoad::loaded;
}

// Both read the copy that loadHalf fills, so they are meaningful only after a successful load.
View halfCopy(const Half& h) { return tableCopy(h.write ? TableCopy::write : TableCopy::read).view(); }
ChainBound halfPages(const Half& h) { return ca_copy_chains(halfCopy(h), h.write); }

// k is used directly as the bucket index, without hashing, and the bound comes from the table's
// target address, so no copy is loaded.
void walkkeyHalf(const Half& h, std::uint32_t k) {
    startWalkHalf();
    out(h.write ? "Finding Hash Index 0x%x in Write Cache...\n" : "Finding Hash Index 0x%x in Read Cache...\n", k);
    std::uint32_t head = 0, table = 0;
    if (!bucketWord(h.symbol, hashOffset(h), k, head, &table))
        return;
    out("ppage addr = 0x%x\n", head);
    setChain(head, ca_table_chains(table, h.write));
}

void findingLine(const Half& h, std::uint32_t lun, std::uint32_t lda) {
    out(h.write ? "Finding LUN 0x%x LDA 0x%x in Write Cache...\n" : "Finding LUN 0x%x LDA 0x%x in Read Cache...\n", lun,
        lda);
}

// Steps shared by the set walk and the finder: the table load and the bucket; false when the half ends.
bool bucketOf(const Half& h, std::uint32_t lun, std::uint32_t lda, std::uint32_t& b) {
    startWalkHalf();
    findingLine(h, lun, lda);
    if (!loadHalf(h))
        return false;
    // The hash needs the LDA shift read from the target; a failed read ends the half.
    std::uint32_t shift = 0;
    if (!ca_symbol_word(kLdaShiftSymbol, shift))
        return false;
    b = ca_cache_hash_index(lun, lda, shift);
    return true;
}

// Only the write half prints the head address line, and an empty bucket prints nothing after the
// index.
void setwalkHalf(const Half& h, std::uint32_t lun, std::uint32_t lda) {
    std::uint32_t b = 0, head = 0;
    if (!bucketOf(h, lun, lda, b))
        return;
    out("Hash Index 0x%x:\n\n", b);
    if (!bucketWord(h.symbol, hashOffset(h), b, head))
        return;
    if (h.write)
        out("ppage addr = 0x%x\n", head);
    if (head != 0)
        setChain(head, halfPages(h));
}

// Walks the whole bucket chain and prints every page whose LUN matches and whose LDA equals the
// requested LDA rounded down to the page size, so several pages can be printed.
void cfindHalf(const Half& h, std::uint32_t lun, std::uint32_t lda) {
    std::uint32_t b = 0, head = 0, pageSize = 0;
    if (!bucketOf(h, lun, lda, b) || !ca_symbol_word(kPageSizeSymbol, pageSize))
        return;
    // Masking rounds down; e.g. a page size of 0x80 and an LDA of 0x1234 give 0x1200.
    std::uint32_t aligned = lda & ~(pageSize - 1);
    out("Hash Index 0x%x:\n\n", b);
    if (!bucketWord(h.symbol, hashOffset(h), b, head))
        return;
    // An empty bucket reports address 0, each half in its own wording.
    if (head == 0) {
        if (h.write)
            out("ppage addr = 0x%x\n", 0u);
        else
            out("Page address for hash 0x%x: 0x%x\n", b, 0u);
        return;
    }
    Record page = cachePageRecord();
    ChainBound pages = halfPages(h);
    WalkGuard walk(pages);
    for (std::uint32_t at = head; at != 0;) {
        if (!walk.next(at) || !ca_read_page(at, page))
            return;
        if (page.word(Pg().lun) == lun && page.get(Pg().lda) == aligned) {
            out("ppage addr = 0x%x\n", at);
            ca_print_page_at(at);
        }
        at = page.word(Pg().nextInSet);
        // The read half's chain also ends when it returns to its head.
        if (!h.write && at == head)
            return;
    }
}

// The first page of unit u's unit LRU in the half's copy.
View unitLru(const Half& h, std::uint32_t u) {
    const CachePageLayouts& P = cachePageLayouts();
    View copy = halfCopy(h);
    // The write table reaches a per-unit table holding its unit LRU; the read table keeps an array
    // of unit LRUs indexed by unit.
    return h.write ? lruAt(unitTable(copy, u), P.unit.unitLru) : copy.element(P.readTable.unitLru, u);
}

void cfindallHalf(const Half& h, std::uint32_t u) {
    startWalkHalf();
    out(h.write ? "Finding all pages for LUN 0x%x in Write Cache...\n" : "Finding all pages for LUN 0x%x in Read Cache...\n",
        u);
    if (!loadHalf(h))
        return;
    const CacheLruLayout& Q = cachePageLayouts().lru;
    View lru = unitLru(h, u);
    // The count is the LRU's queueLength field, read before the walk, not the number of pages the
    // walk prints.
    out(h.write ? "Found %d pages in the Write Cache.\n" : "Found %d pages in the Read Cache.\n", lru.word(Q.queueLength));
    Record page = cachePageRecord();
    ChainBound pages = halfPages(h);
    WalkGuard walk(pages);
    for (std::uint32_t at = lru.word(Q.first); at != 0;) {
        if (!walk.next(at) || !ca_read_page(at, page))
            return;
        ca_print_page_at(at);
        at = page.word(Pg().nextInUnitLru);
    }
}

// Accepts 0 through one less than the write table's unit count.
bool unitInTables(std::uint32_t u) {
    return checkNumber("unit", u, 0, static_cast<std::int32_t>(cachePageLayouts().writeTable.units.count) - 1);
}

}  // namespace

namespace cmd {

// Both LRU commands share walkLru and differ only in the pair of link fields.
void ca_walk_cache_lru(const Call& call) { walkLru(call.args, {Pg().nextInCacheLru, Pg().prevInCacheLru}); }
void ca_walk_unit_lru(const Call& call) { walkLru(call.args, {Pg().nextInUnitLru, Pg().prevInUnitLru}); }

// Pages are numbered by position from the first page; a null table prints two lines, and any other
// failed load returns without output here.
void ca_rwalklru(const Call&) {
    clearAbort();
    out("Starting Command\n");
    TableLoad load = ca_load_read_table();
    if (load == TableLoad::null) {
        out("ca_read_cache_table=NULL\n");
        out("Error reading in ca_read_cache_table.\n");
    }
    if (load != TableLoad::loaded)
        return;
    const CachePageLayouts& P = cachePageLayouts();
    // The LRU header comes from the copy just loaded, and the walk is bounded by that copy's read
    // page count.
    View copy = tableCopy(TableCopy::read).view();
    View lru = lruAt(copy, P.readTable.cacheLru);
    out("Cache LRU for the read cache table:\n (Q length: %d, Max Q length: %d)\n", lru.word(P.lru.queueLength),
        lru.word(P.lru.maxQueueLength));
    Record page = cachePageRecord();
    ChainBound pages = ca_copy_chains(copy, false);
    WalkGuard walk(pages);
    std::uint32_t i = 0;
    for (std::uint32_t at = lru.word(P.lru.first); at != 0; ++i) {
        if (!walk.next(at) || !ca_read_page(at, page))
            return;
        out("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", i, at, page.word(Pg().nextInCacheLru),
            page.word(Pg().prevInCacheLru));
        at = page.word(Pg().nextInCacheLru);
    }
}

// The same bucket index is shown for the write table, then the read table.
void ca_walkkey(const Call& call) {
    clearAbort();
    std::uint32_t k = getArgN(call.args, 1);
    out("\n");
    walkkeyHalf(kWriteHalf, k);
    out("\n");
    walkkeyHalf(kReadHalf, k);
}

void ca_setwalk(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1), lda = getArgN(call.args, 2);
    out("\n");
    setwalkHalf(kWriteHalf, lun, lda);
    out("\n");
    setwalkHalf(kReadHalf, lun, lda);
}

// The write half is searched first, then the read half, each printing its own matches.
void ca_cfind(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1), lda = getArgN(call.args, 2);
    out("\n");
    cfindHalf(kWriteHalf, lun, lda);
    out("\n");
    cfindHalf(kReadHalf, lun, lda);
}

// The argument is checked as a unit number before either half runs.
void ca_cfindall(const Call& call) {
    clearAbort();
    std::uint32_t u = getArgN(call.args, 1);
    if (!unitInTables(u))
        return;
    out("\n");
    cfindallHalf(kWriteHalf, u);
    out("\n");
    cfindallHalf(kReadHalf, u);
}

// Prints the first page on unit lun's LRU in the peer write table whose LDA equals lda rounded
// down to the page size, then stops.
void ca_findpeer(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1), lda = getArgN(call.args, 2);
    if (!unitInTables(lun))
        return;
    out("\n");
    std::uint32_t pageSize = 0;
    if (!ca_symbol_word(kPageSizeSymbol, pageSize))
        return;
    std::uint32_t aligned = lda & ~(pageSize - 1);
    out("Finding LUN 0x%x LDA 0x%x in Write Cache...\n", lun, aligned);
    std::uint32_t table = 0;
    if (!ca_symbol_word(kPeerWriteTableSymbol, table) || table == 0)
        return;
    // The peer table is read into the write table's copy, replacing whatever was loaded there, and
    // the LRU and bound below come from it.
    Record& copy = tableCopy(TableCopy::write);
    if (!copy.readBlock(table, "ca_peer_write_cache_table"))
        return;
    const CachePageLayouts& P = cachePageLayouts();
    View lru = lruAt(unitTable(copy.view(), lun), P.unit.unitLru);
    Record page = cachePageRecord();
    ChainBound pages = ca_copy_chains(copy.view(), true);
    WalkGuard walk(pages);
    for (std::uint32_t at = lru.word(P.lru.first); at != 0;) {
        if (!walk.next(at) || !ca_read_page(at, page))
            return;
        // The LUN is not compared, since the walk stays on that unit's LRU.
        if (page.get(Pg().lda) == aligned) {
            ca_print_page_at(at);
            return;
        }
        at = page.word(Pg().nextInUnitLru);
    }
}

// Follows nextFrag from the given page under a guard given no page bound; verbosity 1 prints each
// full header, any other value one line per page.
void ca_frag(const Call& call) {
    clearAbort();
    std::uint32_t start = getArgN(call.args, 1), verbosity = getArgN(call.args, 2);
    if (start == 0) {
        out("Could not find the first page at 0x%x to walk the fragmentation list.\n", 0u);
        return;
    }
    Record page = cachePageRecord();
    WalkGuard walk;
    std::uint32_t i = 0;
    for (std::uint32_t at = start; at != 0; ++i) {
        if (!walk.next(at) || !ca_read_page(at, page))
            return;
        // The number printed in hex is the page's position in the list, counted from 0.
        out("\nPage 0x%x on the fragmentation list:\n", i);
        if (verbosity == 1)
            ca_print_cache_page(page.view(), 2);
        else
            ca_print_page_line(at);
        at = page.word(Pg().nextFrag);
    }
}

// Takes a header address, or w or r (a dash may lead) followed by a page number looked up in the
// write or read data table.
void ca_ppg(const Call& call) {
    clearAbort();
    const char* text = call.args;
    const char* letter = text[0] == '-' ? text + 1 : text;
    std::uint32_t address = 0;
    if (*letter == 'w' || *letter == 'r') {
        std::uint32_t n = getArgN(skipBlanks(letter + 1), 1);
        std::uint32_t table = 0;
        if (!ca_symbol_word(*letter == 'w' ? kWriteDataTableSymbol : kReadDataTableSymbol, table))
            return;
        EmmTable emm;
        bool failed = false;
        // With a null table, or a read that fails without setting failed, address stays 0 and only
        // page addr = 0x0 is printed.
        if (table != 0 && ca_read_emm_table(table, emm, failed)) {
            if (!ca_emm_page_address(emm, n, address))
                return;
        } else if (failed) {
            return;
        }
    } else {
        address = getArgN(text, 1);
    }
    out("page addr = 0x%x\n", address);
    // Address 0 prints just the line above.
    if (address != 0)
        ca_print_page_at(address);
}

}  // namespace cmd
}  // namespace brendl
