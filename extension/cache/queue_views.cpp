// The cache's request-queue and wait-queue views: !cachecmds (a unit's request queue and its
// CAQEs), !ca_pgq (an LRU queue of cache pages) and !ca_queuestats (the wait queues).
#include "cache/caqe_records.h"
#include "cache/page_lock_names.h"
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <iterator>
#include <vector>

namespace brendl {
namespace {

// !cachecmds has a record that the help table does not show.
const HelpRecord kHelp[] = {
    {"!ca_pgq <queue of pages> [verbose] [link]\n"
     "  Walk the given queue of cache pages, printing out a level of information based on the verbose flag.\n"
     "  verbose: 0 (walk-count), 1 (single-line), 2 (full).\n"
     "  link: 0 (cache LRU), 1 (unit LRU), 2 (peer cache LRU), 3 (peer unit_LRU).\n",
     kTarget32Flavours},
    {"!ca_queuestats\n  Print out the queue statistics associated with the waiting queues.\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Reads its own copy of the CAQE at address and prints it field by field. If that read fails,
// nothing is printed, not even the heading.
void cachecmds_print_caqe(std::uint32_t address) {
    const CaqeLayout& C = cacheLayouts().caqe;
    const CachePageLayouts& P = cachePageLayouts();
    CaqeBuffer caqe = caqeBuffer();
    if (!ca_read_caqe(address, caqe))
        return;
    out("\nCAQE at 0x%x\n\n", address);
    out("state: ");
    out("minor: 0x%x\nflags:\n", caqe.word(C.minorState));
    out("ReqID: 0x%x\n", caqe.word(C.requestId));
    out("Error Info: 0x%x   Ext Status: 0x%x\n", caqe.word(C.errorInfo), caqe.word(C.extStatus));
    out("N/P caqe: 0x%x 0x%x\n", caqe.word(C.nextCaqe), caqe.word(C.prevCaqe));
    out("Lun 0x%x Start 0x%x Current 0x%x Xfer 0x%x\n", caqe.word(C.lu), caqe.word(C.startingLda),
        caqe.word(C.currentLda), caqe.word(C.xferLda));
    out("Blk Rem 0x%x Xfer Ct 0x%x  Missing Pg Cnt 0x%x\n", caqe.word(C.blocksRemaining), caqe.word(C.transferCount),
        caqe.word(C.missingPageCount));
    out("PageCt 0x%x\n", caqe.word(C.pageCount));
    out("SGLen 0x%x\n", caqe.word(C.sgLen));
    // The integrity-chain links take their offsets from the cache-page layouts rather than the
    // CAQE layout, but are read from the same CAQE copy.
    out("Integrity Chain N/P:  0x%x, 0x%x\n", caqe.word(P.caqeIntegrityNext), caqe.word(P.caqeIntegrityPrev));
    out("NextWait: 0x%x  NextSync: 0x%x\n", caqe.word(C.nextWaiter), caqe.word(C.nextSync));
    out("DataSet: 0x%x\n", caqe.word(C.dataSet));
    out("\n");
}

// These are the values of the link argument of !ca_pgq, 0 to 3, in the help's order. The two peer
// values are the highest, which the peer test below relies on.
enum Link : std::uint32_t { kCacheLru, kUnitLru, kPeerCacheLru, kPeerUnitLru };

// Prints the statistics of the LRU header copy, then follows its page chain from first through the
// link that link selects. With verbose 0 only pages carrying the wanted owner bit print, marked
// "-> ", and are counted.
void ca_pgq_walk(const View& lru, std::uint32_t verbose, std::uint32_t link) {
    const CachePageLayouts& P = cachePageLayouts();
    std::uint32_t spb = 0;
    if (!ca_symbol_word("VERIDADOR!SimOddFlag", spb))
        return;
    out("Currently on %s\n", spb ? "SP-B" : "SP-A");
    std::uint32_t length = lru.word(P.lru.queueLength);
    out("Queue statistics: queue length: %d Max queue length: %d\n", length, lru.word(P.lru.maxQueueLength));
    out("                  Arrivals: %d Queue busy: %d\n", lru.word(P.lru.arrivals), lru.word(P.lru.queueBusy));
    bool peer = link >= kPeerCacheLru;
    // A local LRU is searched for the other SP's pages, a peer LRU for the local SP's.
    bool wantSpb = spb ? peer : !peer;
    // Example: on SP-A (flag 0) walking a cache LRU (link 0), peer is false, so wantSpb is true
    // and ownerB pages are picked. On SP-B with link 2, both are true and ownerB is picked again.
    std::uint32_t wanted = wantSpb ? P.page.ownerB : P.page.ownerA;
    std::uint32_t at = lru.word(P.lru.first), scanned = 0, found = 0;
    Record page = cachePageRecord();
    // The walk ends at queue_length pages: the queue's page chain is bounded by it, off the budget.
    ChainBound pages(length, P.mostPages);
    WalkGuard walk(pages);
    // An empty queue is not walked at all, so an empty header whose first link is set still
    // reaches the summary below.
    if (length != 0) {
        while (at != 0) {
            if (!walk.next(at)) {
                if (walk.stop() == WalkStop::brk)
                    out("Interrupt, scanned %d\n", scanned);
                // If the whole command is over, it returns without the summary lines. Any other
                // stop leaves the loop, and the summary then reports a short chain.
                if (walk.commandOver())
                    return;
                break;  // a cycle: the queue ends before its length
            }
            if (!ca_read_page(at, page))
                return;
            // Any nonzero verbose prints every page and leaves found at 0, so the owner summary
            // appears only for verbose 0.
            if (verbose != 0) {
                ca_print_cache_page(page.view(), verbose);
            } else if (page.word(P.page.flags) & wanted) {
                out("-> ");
                ca_print_cache_page(page.view(), 1);
                ++found;
            }
            if (link == kCacheLru || link == kPeerCacheLru) {
                at = page.word(P.page.nextInCacheLru);
            } else if (link == kUnitLru || link == kPeerUnitLru) {
                at = page.word(P.page.nextInUnitLru);
            } else {
                // An unknown link still lets the first page print, then clears at. The walk ends
                // after one page, and for a longer queue the short-chain message follows.
                out("Illegal value link value of %d, should be 0 (cache LRU) or 1 (unit LRU) or 2 (peer cache LRU) "
                    "or 3 (peer unit LRU)\n",
                    link);
                at = 0;
            }
            // Stopping at the header's length is what leaves at nonzero when the chain runs longer
            // than the count.
            if (++scanned >= length)
                break;
        }
    }
    // Example: length 0 with first 0x1000 skips the walk. Then scanned 0 is not below 0 and at is
    // 0x1000, so "Linked list 1000 queue length (0)" prints.
    if (scanned < length)
        out("Possible queue problem: Linked list NULL before queue length (%d)\n", scanned);
    else if (at != 0)
        out("Possible queue problem: Linked list %x queue length (%d)\n", at, scanned);
    if (found > 0)
        out("Found %d pages owned by %s on the LRU\n", found, wantSpb ? "SP-B" : "SP-A");
}

const CacheWaitQueue (&kWaitQueues)[kCacheWaitQueues] = kCacheWaitQueueTable;
// The order the queues are read in: sgl, flush sgl, flushes, pages, read-cache pages, read sgl, fed.
constexpr std::uint32_t kReadOrder[] = {0, 2, 4, 1, 6, 5, 3};

// Reads every wait-queue header before printing anything, so an unresolved symbol (address 0) or a
// failed read ends the command with no table at all. kReadOrder only decides which failure is met
// first.
void ca_queuestats_print() {
    const CaQueueHeaderLayout& Q = cacheLayouts().queueHeader;
    // Headers are kept by table index, not read position, so the print loop can take them in table
    // order.
    std::vector<Record> headers(std::size(kWaitQueues), Record(Q.size));
    for (std::uint32_t i : kReadOrder) {
        std::uint64_t address = resolveSymbol(kWaitQueues[i].symbol);
        if (address == 0 || !headers[i].readOnce(address, kWaitQueues[i].symbol))
            return;
    }
    out("Write cache related wait queue statistics\n");
    for (std::uint32_t i = 0; i < std::size(kWaitQueues); ++i) {
        if (i == kWriteWaitQueues)
            out("\n\nRead cache wait queue statistics\n");
        out("%s", kWaitQueues[i].title);
        out("\tCurrent Queue length: %d Max Queue length: %d Arrivals: %d Queue Busy: %d\n",
            headers[i].word(Q.queueLength), headers[i].word(Q.maxQueueLength), headers[i].word(Q.arrivals),
            headers[i].word(Q.queueBusy));
    }
}

}  // namespace

namespace cmd {

// Argument 1 selects header t of the ca_request_queue array: with a header size of 0x10, t 2 reads
// base + 0x20. Argument 2 caps the CAQEs shown, and 0 means no cap.
void cachecmds(const Call& call) {
    clearAbort();
    const CaQueueHeaderLayout& Q = cacheLayouts().queueHeader;
    std::uint32_t t = getArgN(call.args, 1), limit = getArgN(call.args, 2);
    out("Cache Cmds for Target 0x%x:\n", t);
    std::uint32_t queues = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ca_request_queue"));
    Record header(Q.size);
    if (!header.readOnce(queues + Q.size * t, "CA_QUEUE_HEADER"))
        return;
    out("ca_request_queue[%d].queue_length = %d\n", t, header.word(Q.queueLength));
    out("ca_request_queue[%d].max_queue_length = %d\n", t, header.word(Q.maxQueueLength));
    out("ca_request_queue[%d].arrivals = %d\n", t, header.word(Q.arrivals));
    out("ca_request_queue[%d].queue_busy = %d\n", t, header.word(Q.queueBusy));
    CaqeBuffer caqe = caqeBuffer();
    WalkGuard walk;
    std::uint32_t printed = 0;
    // When the walk guard stops or a read fails, the command ends after the CAQEs already printed.
    // This copy supplies only the next link.
    for (std::uint32_t at = header.word(Q.first); at != 0;) {
        if (!walk.next(at) || !ca_read_caqe(at, caqe))
            return;
        cachecmds_print_caqe(at);
        // The limit is the number of CAQEs shown.
        if (limit != 0 && ++printed >= limit)
            return;
        at = caqe.word(cacheLayouts().caqe.nextRequestCaqe);
    }
}

// With a leading "-", the letter picks a header in the write or read cache table, and the rest of
// that token is the unit. For example, "-u3 2" gives unit 3, verbose 2 and the unit LRU link.
// Otherwise the three arguments are taken as given.
void ca_pgq(const Call& call) {
    clearAbort();
    const CachePageLayouts& P = cachePageLayouts();
    const char* text = call.args;
    std::uint32_t header = 0, verbose = 0, link = 0;
    if (text[0] == '-') {
        std::uint32_t w = 0, r = 0;
        if (!ca_symbol_word(kWriteTableSymbol, w) || !ca_symbol_word(kReadTableSymbol, r))
            return;
        // A bare "-" gives unit 0 and then reaches the usage line, since the empty letter matches
        // no case.
        std::uint32_t unit = text[1] != '\0' ? getArgN(text + 2, 1) : 0;
        const WriteCacheTableLayout& W = P.writeTable;
        const ReadCacheTableLayout& R = P.readTable;
        switch (text[1]) {
        case 'f': header = w + W.freelist; break;
        case 'p': header = w + W.privateFreelist; break;
        case 'w': header = w + W.cacheLru; break;
        case 'u': header = w + W.units.offset + W.units.stride * unit + P.unit.unitLru, link = kUnitLru; break;
        case 'U': header = w + W.units.offset + W.units.stride * unit + P.unit.unassignedLru, link = kUnitLru; break;
        case 'r': header = r + R.cacheLru; break;
        case 'R': header = r + R.unitLru.offset + R.unitLru.stride * unit, link = kUnitLru; break;
        case 'e': header = r + R.exemptLru.offset + R.exemptLru.stride * unit, link = kUnitLru; break;
        default:
            out("!ca_pgq [-f|-p|-w|-u<UNIT>|-U<UNIT>|-r|-R<UNIT>|-e<UNIT>] [VERBOSE]\n");
            return;
        }
        verbose = getArgN(text, 2);
    } else {
        header = getArgN(text, 1);
        verbose = getArgN(text, 2);
        link = getArgN(text, 3);
    }
    // The LRU header is copied once, and the walk takes its statistics and first link from that
    // copy.
    Record lru(P.lru.size);
    if (!lru.readOnce(header, "CA_CACHE_LRU"))
        return;
    ca_pgq_walk(lru.view(), verbose, link);
}

void ca_queuestats(const Call&) { ca_queuestats_print(); }

}  // namespace cmd
}  // namespace brendl
