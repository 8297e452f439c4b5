// The LRU and hash-key walks of the 64-bit-target flavour: !ca_walk_cache_lru and
// !ca_walk_unit_lru check a write-cache LRU around a page, !ca_walkkey lists the hash chain of one
// index in the write and then the read cache, read by type and field name.
#include "target64/cache/cache64.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "target64/args64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <climits>

namespace brendl {
namespace t64::cache {
namespace {

// Implements checks on the LRU links and a listing of one hash chain by its key. walkLru validates
// a starting page by its owner bits. It first walks toward the head through prev links, checking
// that each page's next link points back to the page it came from. It then walks toward the tail
// through next links, checking each prev link, while counting pages per SP and recording the head
// and tail. passStep does the per-page checks for both passes under a WalkGuard. With -p, the
// forward pass starts from the head that the backward pass found and prints each page. ca_walkkey
// lists the chain of one bucket index, in the write table and then in the read table.
const HelpRecord kHelp[] = {
    {"!ca_walk_cache_lru [-p] <address>\n  Walks chain of cache pages (next_in_cache_lru and prev_in_cache_lru).\n"
     "  Looks for mismatched pointers, and displays any found. Ends by \n"
     "  outputting count of cache pages in chain, how many are owned by \n"
     "  each SP, and the addresses of the head and tail of the LRU.\n    Options:\n"
     "        -p Starts at head of LRU and outputs page owner, number and \n"
     "           address in the order they exist in the LRU.\n",
     kCacheViews64},
    {"!ca_walk_unit_lru [-p] <address>\n  Walks chain of cache pages (next_in_unit_lru and prev_in_unit_lru).\n"
     "  Looks for mismatched pointers, and displays any found. Ends by \n"
     "  outputting count of cache pages in chain, how many are owned by \n"
     "  each SP, and the addresses of the head and tail of the LRU.\n    Options:\n"
     "        -p Starts at head of LRU and outputs page owner, number and \n"
     "           address in the order they exist in the LRU.\n",
     kCacheViews64},
    {"!ca_walkkey <hash key>\n  Walk the next_in_set chain for the hash entry correspodning to the given hash key.\n"
     "  The macro searches both the read and the write table.\n",
     kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

// These field names choose which list is walked: the cache LRU or the unit LRU.
struct LruLinks {
    const char* next;
    const char* prev;
};

enum class Owner { none, spA, spB };
// The SP-A bit is tested first, so a page with both owner bits set counts as SP-A.
Owner ownerOf(std::uint32_t flags) {
    if (flags & kOwnerSpA)
        return Owner::spA;
    if (flags & kOwnerSpB)
        return Owner::spB;
    return Owner::none;
}

// The state of one LRU walk.
struct LruWalk {
    LruLinks links;
    bool list = false;
    std::uint32_t total = 0, spa = 0, spb = 0;
    // first and last end up as the head and tail the two passes reach. headerOffset is the
    // header's offset inside a page and is added before every field read.
    std::uint64_t first = 0, last = 0, headerOffset = 0;

    void count(Owner owner) {
        ++total;
        if (owner == Owner::spA)
            ++spa;
        else if (owner == Owner::spB)
            ++spb;
    }
    // Flags are read through the read-header type and links through the write-header type, both at
    // the same header address.
    bool flags(std::uint64_t page, std::uint32_t& value) const {
        return readWord32(page + headerOffset, kReadHeader, "flags", value);
    }
    bool link(std::uint64_t page, const char* field, std::uint64_t& value) const {
        return readValue(page + headerOffset, kWriteHeader, field, value);
    }
};

// go continues the pass, leave ends only this pass, and end stops the command.
enum class Step { go, leave, end };

// The format receives the page, the link that page holds, and the page that link should point to.
void breakBlock(const char* format, std::uint64_t page, std::uint64_t has, std::uint64_t actual) {
    out("****************************\n");
    out("WARNING! Break in LRU found!\n");
    out(format, page, has, actual);
    out("****************************\n");
}

// One page of a pass: its owner and its link back checked. leave (also a cycle or the table's page
// count): the pass ends and the command goes on; end: a break, a failed read or the budget ends the
// command.
Step passStep(LruWalk& w, WalkGuard& walk, std::uint64_t page, const char* back, std::uint64_t expected,
              const char* format, std::uint64_t& mark, Owner& owner) {
    if (!walk.next(page))
        return walk.commandOver() ? Step::end : Step::leave;
    std::uint32_t flags = 0;
    if (!w.flags(page, flags))
        return Step::end;
    owner = ownerOf(flags);
    if (owner == Owner::none) {
        out("Bad page address discovered: 0x%p\n", page);
        return Step::leave;
    }
    // mark is set only on pages with a valid owner, so it ends up as the farthest valid page the
    // pass reached.
    mark = page;
    std::uint64_t has = 0;
    if (!w.link(page, back, has))
        return Step::end;
    if (has != expected) {
        breakBlock(format, page, has, expected);
        return Step::leave;
    }
    return Step::go;
}

void walkLru(const char* args, LruLinks links) {
    clearAbort();
    LruWalk w{links};
    // A leading '-' is skipped, and a 'p' after it switches on listing. The address is the first
    // argument after the flag.
    const char* text = args[0] == '-' ? args + 1 : args;
    std::uint64_t start = 0;
    if (text[0] == 'p') {
        w.list = true;
        start = getArgN64(skipBlanks(text + 1), 1);
    } else {
        start = getArgN64(args, 1);
    }
    // A start address of 0, or a page type without a header field, ends the command without
    // output.
    if (start == 0 || !offsetOf(kPage, "header", w.headerOffset))
        return;
    std::uint32_t flags = 0;
    if (!w.flags(start, flags))
        return;
    if (ownerOf(flags) == Owner::none) {
        out("Cache page is invalid.\n");
        return;
    }
    // In list mode the start page is not counted here, because the forward pass from the head
    // counts it.
    if (!w.list)
        w.count(ownerOf(flags));
    Owner owner = Owner::none;
    // Towards the head; each pass may visit every page of the table once.
    std::uint64_t expected = start, page = 0;
    if (!w.link(start, links.prev, page))
        return;
    // Each pass gets its own copy of the same bound, so either pass may visit every page of the
    // table once.
    ChainBound backPages = writePageChains(), forwardPages = backPages;
    WalkGuard back(backPages);
    while (page != 0) {
        // Walking toward the head, each page's next link must equal the page the walk just came
        // from.
        Step step = passStep(w, back, page, links.next, expected, "PAGE: 0x%p, hasNEXT = 0x%p, actualNext = 0x%p\n",
                             w.first, owner);
        if (step == Step::end)
            return;
        if (step == Step::leave)
            break;
        if (!w.list)
            w.count(owner);
        expected = page;
        if (!w.link(page, links.prev, page))
            return;
    }
    // Towards the tail: from the start page's successor, or when listing from the head.
    if (w.list) {
        // If the backward pass found no valid predecessor, the start page is treated as the head.
        if (w.first == 0)
            w.first = start;
        page = w.first;
        // The head's prev link is expected to be 0.
        expected = 0;
    } else {
        expected = start;
        if (!w.link(start, links.next, page))
            return;
    }
    WalkGuard forward(forwardPages);
    while (page != 0) {
        Step step = passStep(w, forward, page, links.prev, expected, "PAGE: 0x%p, hasPREV = 0x%p, actualPREV = 0x%p\n",
                             w.last, owner);
        if (step == Step::end)
            return;
        if (step == Step::leave)
            break;
        w.count(owner);
        if (w.list) {
            std::uint64_t rec = 0;
            std::uint32_t number = 0;
            if (!offsetOf(kWriteHeader, "rec", rec) ||
                !readWord32(page + w.headerOffset + rec, kCacheRecord, "page_number", number))
                return;
            // The running total numbers the lines: the head prints as 00000001.
            out("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%p\n", w.total,
                owner == Owner::spA ? "SP-A" : owner == Owner::spB ? "SP-B" : "NONE", number, page);
        }
        expected = page;
        if (!w.link(page, links.next, page))
            return;
    }
    out("Found %d pages in LRU.\n", w.total);
    out("Owned by SPA: %d\n", w.spa);
    out("Owned by SPB: %d\n", w.spb);
    out("Original LRU page: 0x%p\n", start);
    out("First LRU page:    0x%p\n", w.first);
    out("Last LRU page:     0x%p\n", w.last);
}

void walkkeyHalf(bool write, std::uint32_t k) {
    startWalkHalf();
    out(write ? "Finding Hash Index 0x%x in Write Cache...\n" : "Finding Hash Index 0x%x in Read Cache...\n", k);
    const char* symbol = write ? kWriteTableSymbol : kReadTableSymbol;
    const char* type = write ? kWriteTable : kReadTable;
    std::uint64_t table = 0, page = 0, header = 0;
    std::uint32_t size = 0;
    if (!symbolQuad(symbol, table) || table == 0 || !readWord32(table, type, "hash_table_size", size))
        return;
    // The highest valid key is size-1, capped at INT32_MAX. A size of 0 gives -1, so checkNumber
    // rejects every key; a size of 1024 allows keys 0 through 1023.
    std::int32_t last = size == 0 ? -1 : static_cast<std::int32_t>(std::min<std::uint32_t>(size - 1, INT32_MAX));
    // Slots in both tables are read as ULONG64. An empty bucket ends this half without output.
    if (!checkNumber("hash key", k, 0, last) || !readHashEntry(table, type, k, "ULONG64", page) || page == 0 ||
        !offsetOf(kPage, "header", header))
        return;
    // A read chain is a ring: it ends where it comes back to its first page.
    const std::uint64_t first = page;
    ChainBound pages = pageChainsAt(table, type);
    WalkGuard walk(pages);
    for (std::uint32_t n = 0; page != 0; ++n) {
        std::uint64_t next = 0, prev = 0;
        if (!walk.next(page) || !readValue(page + header, kWriteHeader, "next_in_set", next) ||
            !readValue(page + header, kWriteHeader, "prev_in_set", prev))
            return;
        out("Page #%d in chain: Addr: 0x%p  Next: 0x%p  Prev: 0x%p\n", n, page, next, prev);
        page = next;
        // Write chains end only at a 0 link or when the guard stops the walk.
        if (!write && page == first)
            return;
    }
}

}  // namespace
}  // namespace t64::cache

namespace cmd {
using namespace t64;
using namespace t64::cache;

void ca_walk_cache_lru(const Call& call) { walkLru(call.args, {"next_in_cache_lru", "prev_in_cache_lru"}); }
void ca_walk_unit_lru(const Call& call) { walkLru(call.args, {"next_in_unit_lru", "prev_in_unit_lru"}); }

// The key is used directly as the bucket index, without hashing. The write half and the read half
// run one after the other, and each ends on its own.
void ca_walkkey(const Call& call) {
    clearAbort();
    std::uint32_t k = getArgN(call.args, 1);
    out("\n");
    walkkeyHalf(true, k);
    out("\n");
    walkkeyHalf(false, k);
}

}  // namespace cmd
}  // namespace brendl
