// The page finders of the 64-bit-target flavour: !ca_setwalk (the hash set of a LUN and LDA),
// !ca_cfind (the page of a LUN and LDA), !ca_cfindall (every page of a LUN), each in the write and
// then the read cache, and !ca_findpeer (a LUN and LDA in the peer's write cache), read by type and
// field name.
#include "target64/cache/cache64.h"
#include "target64/cache/cache_pages64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/args64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_setwalk <lun> <lda>\n  Walk the next_in_set chain for the hash entry correspodning to the given lun/lda "
     "pair.\n",
     kCacheViews64},
    {"!ca_cfind <lun> <lda>\n  Display a cache page(s) for the specified LUN and LDA\n"
     "  by searching the write cache and then the read cache.\n  If the page cannot be found it's address will be "
     "0x0\n",
     kCacheViews64},
    {"!ca_cfindall <lun> \n  Display all cache pages for the specified LUN\n"
     "  by searching the write cache and then the read cache.\n",
     kCacheViews64},
    {"!ca_findpeer <lun> <lda>\n  Display one or more peer cache page(s) for the specified LUN \n"
     "  and LDA by searching the peer write cache table LRU.\n",
     kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kHashMask = 0x1FFFF;  // 17 bits: indexes 0 to 131071

struct Half {
    bool write;
    const char* symbol;
    const char* tableType;
    const char* headerType;
};
constexpr Half kWriteHalf{true, kWriteTableSymbol, kWriteTable, kWriteHeader};
constexpr Half kReadHalf{false, kReadTableSymbol, kReadTable, kReadHeader};

ChainBound halfPages(const Half& h) { return pageChains(h.symbol, h.tableType); }

// The hash index of lun and lda by the driver's LDA shift; false after a symbol failure text.
bool hashIndex(std::uint32_t lun, std::uint64_t lda, std::uint32_t& index) {
    std::uint32_t shift = 0;
    if (!symbolWord(kLdaShiftSymbol, shift))
        return false;
    index = (static_cast<std::uint32_t>(shiftRight64(lda, shift)) ^ (lun << 13)) & kHashMask;
    return true;
}

// The table of the half and the first page of set index, entries elementType apart; false when the
// half ends. An index at or above the table's hash_table_size is not read: the mask reaches past
// smaller tables. An entry read short is reported and the set goes on with the bytes read: one
// not read at all is an empty set.
bool setHead(const Half& h, std::uint32_t index, const char* elementType, std::uint64_t& head) {
    std::uint64_t table = 0, entry = 0;
    std::uint32_t size = 0;
    if (!symbolQuad(h.symbol, table) || !readWord32(table, h.tableType, "hash_table_size", size))
        return false;
    if (index >= size) {
        out("Hash table size = %d\n", size);
        return false;
    }
    if (!hashEntryAt(table, h.tableType, index, elementType, entry))
        return false;
    head = readTargetPointer(entry, kPage);
    return true;
}

// The table address of the half; false when it cannot be read or is 0.
bool halfTable(const Half& h) {
    std::uint64_t table = 0;
    return symbolQuad(h.symbol, table) && table != 0;
}

bool nextInSet(const Half& h, std::uint64_t page, std::uint64_t& next) {
    std::uint64_t header = 0;
    return headerOf(page, header) && readValue(header, h.headerType, "next_in_set", next);
}

void ca_setwalk_half(const Half& h, std::uint32_t lun, std::uint64_t lda) {
    startWalkHalf();
    out(h.write ? "Finding LUN 0x%x LDA 0x%p in Write Cache...\n" : "Finding LUN 0x%x LDA 0x%p in Read Cache...\n", lun,
        lda);
    std::uint32_t index = 0;
    if (!halfTable(h) || !hashIndex(lun, lda, index))
        return;
    out("Hash Index 0x%x:\n\n", index);
    std::uint64_t page = 0;
    if (!setHead(h, index, "ULONG64", page))
        return;
    if (page == 0) {
        if (h.write)
            out("ppage addr = 0x%p\n", page);
        return;
    }
    // A read set is a ring: it ends where it comes back to its first page, as the lookup's does.
    const std::uint64_t first = page;
    ChainBound pages = halfPages(h);
    WalkGuard walk(pages);
    for (std::uint32_t i = 0; page != 0; ++i) {
        std::uint64_t header = 0, next = 0, prev = 0;
        if (!walk.next(page) || !headerOf(page, header) || !readValue(header, h.headerType, "next_in_set", next) ||
            !readValue(header, h.headerType, "prev_in_set", prev))
            return;
        out("Page #%d in chain: Addr: 0x%p  Next: 0x%p  Prev: 0x%p\n", i, page, next, prev);
        page = next;
        if (!h.write && page == first)
            return;
    }
}

// The page's LUN and LDA: a write page's from its cache record, a read page's from its header.
bool identity(const Half& h, std::uint64_t page, std::uint32_t& lun, std::uint64_t& lda) {
    std::uint64_t header = 0, rec = 0;
    if (!headerOf(page, header))
        return false;
    if (!h.write)
        return readWord32(header, kReadHeader, "lun", lun) && readValue(header, kReadHeader, "lda", lda);
    return offsetOf(kWriteHeader, "rec", rec) && readWord32(header + rec, kCacheRecord, "lun", lun) &&
           readValue(header + rec, kCacheRecord, "lda", lda);
}

std::uint64_t alignLda(std::uint64_t lda, std::uint32_t pageSize) {
    std::uint32_t low = static_cast<std::uint32_t>(lda) & ~(pageSize - 1);
    return (lda & 0xFFFFFFFF00000000ull) | low;
}

void ca_cfind_half(const Half& h, std::uint32_t lun, std::uint64_t lda) {
    startWalkHalf();
    out(h.write ? "Finding LUN 0x%x LDA 0x%x in Write Cache...\n" : "Finding LUN 0x%x LDA 0x%x in Read Cache...\n", lun,
        static_cast<std::uint32_t>(lda));
    std::uint32_t index = 0, pageSize = 0;
    if (!halfTable(h) || !hashIndex(lun, lda, index) || !symbolWord(kPageSizeSymbol, pageSize))
        return;
    std::uint64_t aligned = alignLda(lda, pageSize);
    out("Hash Index 0x%x:\n\n", index);
    std::uint64_t head = 0;
    if (!setHead(h, index, "CA_CACHE_PAGE *", head))
        return;
    if (head == 0) {
        if (h.write)
            out("ppage addr = 0x%p\n", head);
        else
            out("Page address for hash 0x%x: 0x%p\n", index, head);
        return;
    }
    ChainBound pages = halfPages(h);
    WalkGuard walk(pages);
    for (std::uint64_t page = head; page != 0;) {
        std::uint32_t pageLun = 0;
        std::uint64_t pageLda = 0;
        if (!walk.next(page) || !identity(h, page, pageLun, pageLda))
            return;
        if (pageLun == lun && pageLda == aligned) {
            if (!h.write)
                out("ppage addr = 0x%p\n", page);
            // A printout ended by a typed-read failure ends only that page's lines.
            if (ca_print_cache_page(page, 2) == PagePrint::commandEnded)
                return;
        }
        if (!nextInSet(h, page, page) || (!h.write && page == head))
            return;
    }
}

// The unit LRU of lun in the table at table.
bool unitLru(const Half& h, std::uint64_t table, std::uint32_t lun, std::uint64_t& lru) {
    std::uint64_t offset = 0, inner = 0;
    if (h.write) {
        if (!offsetOf(kWriteTable, "unit", offset) || !offsetOf(kUnitTable, "unit_lru", inner))
            return false;
        lru = table + offset + std::uint64_t{lun} * GetTypeSize(kUnitTable) + inner;
        return true;
    }
    if (!offsetOf(kReadTable, "unit_lru", offset))
        return false;
    lru = table + offset + std::uint64_t{lun} * GetTypeSize(kLru);
    return true;
}

bool nextInUnit(const Half& h, std::uint64_t page, std::uint64_t& next) {
    std::uint64_t header = 0;
    return headerOf(page, header) && readValue(header, h.headerType, "next_in_unit_lru", next);
}

void ca_cfindall_half(const Half& h, std::uint32_t lun) {
    startWalkHalf();
    out(h.write ? "Finding all pages for LUN 0x%x in Write Cache...\n" : "Finding all pages for LUN 0x%x in Read Cache...\n",
        lun);
    std::uint64_t table = 0, lru = 0, page = 0;
    std::uint32_t length = 0;
    if (!symbolQuad(h.symbol, table) || table == 0 || !unitLru(h, table, lun, lru) ||
        !readValue(lru, kLru, "head", page) || !readWord32(lru, kLru, "queue_length", length))
        return;
    out(h.write ? "Found %d pages in the Write Cache.\n" : "Found %d pages in the Read Cache.\n", length);
    ChainBound pages = halfPages(h);
    WalkGuard walk(pages);
    while (page != 0) {
        // As in the lookup, a page whose printout ended is followed by the next one.
        if (!walk.next(page) || ca_print_cache_page(page, 2) == PagePrint::commandEnded || !nextInUnit(h, page, page))
            return;
    }
}

void ca_findpeer_walk(std::uint32_t lun, std::uint64_t lda) {
    clearAbort();
    std::uint32_t pageSize = 0;
    if (!symbolWord(kPageSizeSymbol, pageSize))
        return;
    std::uint64_t aligned = alignLda(lda, pageSize);
    out("Finding LUN 0x%x LDA 0x%p in Write Cache...\n", lun, aligned);
    std::uint64_t table = 0, lru = 0, page = 0;
    if (!symbolQuad(kPeerWriteTableSymbol, table) || table == 0)
        return;
    if (!startRecord(table, kWriteTable)) {
        out("Error in reading CA_WRITE_CACHE_TABLE at %p", table);
        return;
    }
    if (!unitLru(kWriteHalf, table, lun, lru) || !readValue(lru, kLru, "head", page))
        return;
    ChainBound pages = pageChainsAt(table, kWriteTable);
    WalkGuard walk(pages);
    while (page != 0) {
        std::uint32_t pageLun = 0;
        std::uint64_t pageLda = 0;
        if (!walk.next(page) || !identity(kWriteHalf, page, pageLun, pageLda))
            return;
        // The unit LRU holds only this LUN's pages.
        if (pageLda == aligned) {
            ca_print_cache_page(page, 2);
            return;
        }
        if (!nextInUnit(kWriteHalf, page, page))
            return;
    }
}

}  // namespace
}  // namespace t64::cache

namespace cmd {
using namespace t64;
using namespace t64::cache;

void ca_setwalk(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1);
    std::uint64_t lda = getArgN64(call.args, 2);
    out("\n");
    ca_setwalk_half(kWriteHalf, lun, lda);
    out("\n");
    ca_setwalk_half(kReadHalf, lun, lda);
}

void ca_cfind(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1), lda = getArgN(call.args, 2);
    out("\n");
    ca_cfind_half(kWriteHalf, lun, lda);
    out("\n");
    ca_cfind_half(kReadHalf, lun, lda);
}

void ca_cfindall(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1);
    if (!checkUnit(lun))
        return;
    out("\n");
    ca_cfindall_half(kWriteHalf, lun);
    out("\n");
    ca_cfindall_half(kReadHalf, lun);
}

void ca_findpeer(const Call& call) {
    clearAbort();
    std::uint32_t lun = getArgN(call.args, 1);
    std::uint64_t lda = getArgN64(call.args, 2);
    if (!checkUnit(lun))
        return;
    out("\n");
    ca_findpeer_walk(lun, lda);
}

}  // namespace cmd
}  // namespace brendl
