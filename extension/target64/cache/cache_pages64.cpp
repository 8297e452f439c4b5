// The cache page printer of the 64-bit-target flavour and the views built on it: !ca_pgq (an LRU
// queue of pages), !ca_ppg (one page by address or page number) and !ca_frag (a page's
// fragmentation chain), read by type and field name.
#include "target64/cache/cache_pages64.h"

#include "cache/page_lock_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "target64/args64.h"
#include "target64/cache/cache64.h"
#include "target64/cache/sysconfig_copy64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_pgq <queue of pages> [verbose] [link]\n"
     "  Walk the given queue of cache pages, printing out a level of information based on the verbose flag.\n"
     "  verbose: 0 (walk-count), 1 (single-line), 2 (full).\n"
     "  link: 0 (cache LRU), 1 (unit LRU), 2 (peer cache LRU), 3 (peer unit_LRU).\n",
     kCacheViews64},
    {"!ca_ppg <cache page hdr address>\n  Display the cache page header for the specified page.\n", kCacheViews64},
    {"!ca_frag <page addr> <verbosity>\n  Walk the fragmentation chain starting at the first page address given.\n"
     "    -Verbosity of 1 prints out all the page information.\n"
     "    -Verbosity of 0 prints out only the header information.\n",
     kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kWritePage = 0x00800000;  // flag bit 23
// The sector masks have one bit a sector, bit 31 for sector 0: at most 32 sectors are dumped.
constexpr std::uint32_t kMaskSectors = 32;
// Sector i starts at data + 520 * i, so sector 2 starts at data + 1040.
constexpr std::uint32_t kSectorBytes = 520;
// Only the first four words (16 bytes) of each sector are dumped.
constexpr std::uint32_t kDumpWords = 4;
constexpr std::uint32_t kDumpWordBytes = 4;

// The prefix that indents each detail line under the page's one-line summary.
const char* const kDetail = "              : ";

// The detail lines of a write page; its sector masks into dirty and valid.
bool writeDetails(std::uint64_t h, std::uint32_t& dirty, std::uint32_t& valid) {
    // A record that cannot be opened prints its error with no newline, and the function moves on.
    // Every fieldValue call follows a successful startRecord of the same type.
    if (!startRecord(h, kCacheRecord)) {
        out("Error in reading CA_CACHE_RECORD at %p", h);
    } else {
        // Only the low byte of action is shown; the other fields are cut to 32 bits.
        out("%sAct 0x%02x  CkN/PSet %08x/%08x  PDirty %08x\n", kDetail, low32(fieldValue("action")) & 0xFF,
            low32(fieldValue("check_next_in_set_id")), low32(fieldValue("check_prev_in_set_id")),
            low32(fieldValue("peers_dirty_sectors")));
    }
    if (!startRecord(h, kWriteHeader)) {
        out("Error in reading CA_WRITE_CACHE_PAGE_HEADER at %p", h);
    } else {
        out("%sDirty 0x%p  Valid 0x%p   N/PSet: 0x%p/0x%p\n", kDetail, fieldValue("dirty_sectors"),
            fieldValue("valid_sectors"), fieldValue("next_in_set"), fieldValue("prev_in_set"));
        out("%sN/PCLru: 0x%p/0x%p  N/PULru: 0x%p/0x%p\n", kDetail, fieldValue("next_in_cache_lru"),
            fieldValue("prev_in_cache_lru"), fieldValue("next_in_unit_lru"), fieldValue("prev_in_unit_lru"));
        out("%sN/PFrag: 0x%p/0x%p  CAQE: 0x%p\n", kDetail, fieldValue("next_frag"), fieldValue("prev_frag"),
            fieldValue("caqe_ptr"));
    }
    // The masks are read again by field name, so the result depends only on these two reads, even
    // if the printouts above failed.
    return readWord32(h, kWriteHeader, "dirty_sectors", dirty) && readWord32(h, kWriteHeader, "valid_sectors", valid);
}

bool readDetails(std::uint64_t h, std::uint32_t& dirty, std::uint32_t& valid) {
    if (!startRecord(h, kReadHeader)) {
        out("Error in reading CA_READ_CACHE_PAGE_HEADER at %p", h);
    } else {
        out("%sValid 0x%p  SctLock 0x%p  PFtchSct 0x%p\n", kDetail, fieldValue("valid_sectors"),
            fieldValue("sector_lock"), fieldValue("prefetched_sectors"));
        out("%sCAQE: 0x%p  PFtchCAQE: 0x%p\n", kDetail, fieldValue("caqe_ptr"), fieldValue("prefetch_caqe"));
        out("%sN/PSet: 0x%p/0x%p  N/PCLru: 0x%p/0x%px  NDSet: 0x%p  NPDSet: 0x%p\n", kDetail,
            fieldValue("next_in_set"), fieldValue("prev_in_set"), fieldValue("next_in_cache_lru"),
            fieldValue("prev_in_cache_lru"), fieldValue("next_in_data_set"), fieldValue("next_in_prefetch_data_set"));
    }
    // Read pages have no dirty mask; 0 means sectorDump prints no DV lines.
    dirty = 0;
    return readWord32(h, kReadHeader, "valid_sectors", valid);
}

// The valid and dirty sectors of the page's data.
PagePrint sectorDump(std::uint64_t data, std::uint32_t dirty, std::uint32_t valid) {
    // The ADM_DATA pointer is needed for the sysconfig refresh. A failure here ends the whole
    // command, even before the empty-mask check.
    std::uint64_t adm = 0;
    if (!symbolQuad("VERIDADOR!adm_data_ptr", adm))
        return PagePrint::commandEnded;
    // With no sectors to dump, the page counts as printed and sysconfig is never touched.
    if (dirty == 0 && valid == 0)
        return PagePrint::printed;
    // If sysconfig cannot be refreshed, only this page's dump ends.
    if (!refreshSysconfigField(adm))
        return PagePrint::pageEnded;
    std::uint32_t n = sysconfigWord(kSysconfigPageSectors);
    // The sector count comes from sysconfig and is capped at the 32 mask bits.
    for (std::uint32_t i = 0; i < n && i < kMaskSectors; ++i) {
        if (abortRequested())
            return PagePrint::commandEnded;
        // Bit 31 is sector 0, so sector 3 tests 0x10000000.
        std::uint32_t mask = 0x80000000u >> i;
        if (dirty & mask) {
            out("     DV Sct %2x: ", i);
            // A dirty sector missing from valid gets the error line, and its dump still follows on
            // the next line.
            if (!(valid & mask))
                out("*** ERROR: Sector Dirty but not valid!!\n");
        } else if (valid & mask) {
            out("     VL Sct %2x: ", i);
        } else {
            continue;
        }
        std::uint64_t at = data + std::uint64_t{kSectorBytes} * i;
        // A one-byte probe is read before the address is printed, so an unreadable sector ends the
        // command without an address line.
        std::uint8_t probe = 0;
        if (!readBytes(at, "UINT_8", &probe, sizeof probe))
            return PagePrint::commandEnded;
        out("(%p) ", at);
        for (std::uint32_t k = 0; k < kDumpWords; ++k, at += kDumpWordBytes) {
            if (abortRequested())
                return PagePrint::commandEnded;
            std::uint32_t word = 0;
            if (!readBytes(at, "UINT_32", &word, sizeof word))
                return PagePrint::commandEnded;
            out("%08x ", word);
        }
        out("\n");
    }
    return PagePrint::printed;
}

// The one-line form of a page on the fragmentation list.
void ca_print_page_line(std::uint64_t page) {
    std::uint64_t h = 0, rec = 0, lda = 0, block = 0;
    std::uint32_t number = 0, lun = 0, valid = 0, dirty = 0;
    // If either of these fails, the function returns without printing anything.
    if (!headerOf(page, h) || !offsetOf(kWriteHeader, "rec", rec))
        return;
    // GetFieldData returns 0 on success. The page number is read with the read header layout and
    // the masks with the write header layout; lun and lda come from the cache record at the rec
    // offset inside the header.
    bool read = GetFieldData(h, kReadHeader, "page_number", sizeof number, &number) == 0 &&
                GetFieldData(h + rec, kCacheRecord, "lun", sizeof lun, &lun) == 0 &&
                GetFieldData(h + rec, kCacheRecord, "lda", sizeof lda, &lda) == 0 &&
                GetFieldData(h, kWriteHeader, "valid_sectors", sizeof valid, &valid) == 0 &&
                GetFieldData(h, kWriteHeader, "dirty_sectors", sizeof dirty, &dirty) == 0 &&
                GetFieldData(page, kPage, "block", sizeof block, &block) == 0;
    if (!read) {
        out("Read %s @ 0x%p failed.\n", kPage, page);
        return;
    }
    out("Pg addr: 0x%p Pg#: 0x%x ", page, number);
    // lda and the block address are printed only as their low 32 bits.
    out("lun: 0x%x lda: 0x%x ", lun, static_cast<std::uint32_t>(lda));
    out("valid: 0x%x dirty: 0x%x addr: 0x%x\n", valid, dirty, static_cast<std::uint32_t>(block));
}

// Link values come from ca_pgq's third argument, or optionQueue sets them.
enum Link : std::uint32_t { kCacheLru, kUnitLru, kPeerCacheLru, kPeerUnitLru };

// Whether counting mode counts a page of flags on a queue of link, and whose pages those are.
bool counted(std::uint32_t flags, std::uint32_t link, bool localSpb) {
    // localSpb means the walk is running on SP-B. On SP-B, links 0 and 1 count pages flagged
    // kOwnerSpA and links 2 and 3 count pages flagged kOwnerSpB; on SP-A it is the other way
    // round. Any other link counts nothing.
    bool spA = (flags & kOwnerSpA) != 0, spB = (flags & kOwnerSpB) != 0;
    if (link == kCacheLru || link == kUnitLru)
        return (spB && !localSpb) || (spA && localSpb);
    if (link == kPeerCacheLru || link == kPeerUnitLru)
        return (spB && localSpb) || (spA && !localSpb);
    return false;
}
// Names the same owner that counted() tests for: on SP-A, link 2 gives "SP-B".
const char* countedOwner(std::uint32_t link, bool localSpb) {
    if (localSpb)
        return link >= kPeerCacheLru ? "SP-B" : "SP-A";
    return link < kPeerCacheLru ? "SP-B" : "SP-A";
}

// tablePages: the page count of the table the queue lies in (the option form); the address form's
// queue is bounded by its own length, at which the walk ends anyway.
void ca_pgq_walk(std::uint64_t queue, std::uint32_t verbose, std::uint32_t link, const ChainBound* tablePages) {
    // A nonzero kSimOddFlagSymbol word means the walk runs as SP-B.
    std::uint32_t spb = 0;
    if (!symbolWord(kSimOddFlagSymbol, spb))
        return;
    out("Currently on %s\n", spb ? "SP-B" : "SP-A");
    std::uint32_t length = 0, maxLength = 0, arrivals = 0, busy = 0;
    if (!readWord32(queue, kLru, "queue_length", length) || !readWord32(queue, kLru, "max_queue_length", maxLength) ||
        !readWord32(queue, kLru, "arrivals", arrivals) || !readWord32(queue, kLru, "queue_busy", busy))
        return;
    out("Queue statistics: queue length: %d Max queue length: %d\n", length, maxLength);
    out("                  Arrivals: %d Queue busy: %d\n", arrivals, busy);
    std::uint64_t page = 0;
    if (!readValue(queue, kLru, "head", page))
        return;
    std::uint32_t scanned = 0, found = 0;
    bool shortList = false;
    // With no table bound, the queue's own length bounds the walk.
    ChainBound pages = tablePages ? *tablePages : ChainBound(length, 0xFFFFFFFFu);
    WalkGuard walk(pages);
    // The loop stops after queue_length pages; a list that still goes on is reported after the
    // loop.
    while (scanned < length) {
        if (page == 0) {
            out("Possible queue problem: Linked list NULL before queue length (%d)\n", scanned);
            shortList = true;
            break;
        }
        // Only a stop that ends the command returns here; a break is reported together with the
        // count scanned so far.
        if (!walk.next(page)) {
            if (walk.stop() == WalkStop::brk)
                out("Interrupt, scanned %d\n", scanned);
            if (walk.commandOver())
                return;
            // A cycle or the table's page count: the queue ends before its length.
            out("Possible queue problem: Linked list NULL before queue length (%d)\n", scanned);
            shortList = true;
            break;
        }
        std::uint64_t h = 0;
        std::uint32_t flags = 0;
        if (!headerOf(page, h) || !readWord32(h, kWriteHeader, "flags", flags))
            return;
        // A printout ended by a typed-read failure ends only that page's lines.
        if (verbose != 0) {
            // A nonzero verbose prints every page at that level.
            if (ca_print_cache_page(page, verbose) == PagePrint::commandEnded)
                return;
        } else if (counted(flags, link, spb != 0)) {
            out("-> ");
            if (ca_print_cache_page(page, 1) == PagePrint::commandEnded)
                return;
            ++found;
        }
        // Both cache LRU links follow next_in_cache_lru and both unit LRU links follow
        // next_in_unit_lru; the peer links use the same fields.
        if (link == kCacheLru || link == kPeerCacheLru) {
            if (!readValue(h, kWriteHeader, "next_in_cache_lru", page))
                return;
        } else if (link == kUnitLru || link == kPeerUnitLru) {
            if (!readValue(h, kWriteHeader, "next_in_unit_lru", page))
                return;
        } else {
            // For an illegal link, page becomes 0, so the next pass reports a NULL list unless
            // this was the last page to scan.
            page = 0;
            out("Illegal value link value of %d, should be 0 (cache LRU) or 1 (unit LRU) or 2 (peer cache LRU) or 3 "
                "(peer unit LRU)\n",
                link);
        }
        ++scanned;
    }
    // If the list is still not null after queue_length pages, it is longer than its stated length.
    if (!shortList && page != 0)
        out("Possible queue problem: Linked list %p queue length (%d)\n", page, scanned);
    if (found > 0)
        out("Found %d pages owned by %s on the LRU\n", found, countedOwner(link, spb != 0));
}

// ca_pgq's option form: the queue the letter names; false when the command ends.
bool optionQueue(const char* text, std::uint64_t& queue, std::uint32_t& link, ChainBound& pages) {
    // Option text such as "-u5" gives letter 'u', with unit 5 parsed from the text after the
    // letter.
    char letter = text[1];
    std::uint32_t unit = letter != '\0' ? getArgN(text + 2, 1) : 0;
    // Unit forms must pass checkUnit before any symbol is read.
    bool unitForm = letter == 'u' || letter == 'U' || letter == 'R' || letter == 'e';
    if (unitForm && !checkUnit(unit))
        return false;
    std::uint64_t w = 0, r = 0;
    // A missing write table ends the command, even for read-table queues.
    if (!symbolQuad(kWriteTableSymbol, w) || !symbolQuad(kReadTableSymbol, r) || w == 0)
        return false;
    std::uint64_t offset = 0, inner = 0;
    link = unitForm ? kUnitLru : kCacheLru;
    bool read = letter == 'r' || letter == 'R' || letter == 'e';
    // The walk is bounded by the page count of the table the queue belongs to.
    pages = read ? pageChainsAt(r, kReadTable) : pageChainsAt(w, kWriteTable);
    switch (letter) {
    case 'f':
        if (!offsetOf(kWriteTable, "freelist", offset))
            return false;
        out("offset 0x%x \n", static_cast<std::uint32_t>(offset));
        queue = w + offset;
        return true;
    case 'p':
    case 'w':
        if (!offsetOf(kWriteTable, letter == 'p' ? "private_freelist" : "cache_lru", offset))
            return false;
        queue = w + offset;
        return true;
    case 'r':
        if (!offsetOf(kReadTable, "cache_lru", offset))
            return false;
        queue = r + offset;
        return true;
    case 'u':
    case 'U':
        if (!offsetOf(kWriteTable, "unit", offset) ||
            !offsetOf(kUnitTable, letter == 'u' ? "unit_lru" : "unassigned_lru", inner))
            return false;
        // Write unit queues sit inside the unit array: 'u' with unit 3 gives w + unit offset + 3 *
        // unit table size + the unit_lru offset.
        queue = w + offset + std::uint64_t{unit} * GetTypeSize(kUnitTable) + inner;
        return true;
    case 'R':
    case 'e':
        if (!offsetOf(kReadTable, letter == 'R' ? "unit_lru" : "exempt_lru", offset))
            return false;
        // Read unit queues are an array of LRU records, so the stride is the size of an LRU
        // record.
        queue = r + offset + std::uint64_t{unit} * GetTypeSize(kLru);
        return true;
    default:
        out("!ca_pgq [-f|-p|-w|-u<UNIT>|-U<UNIT>|-r|-R<UNIT>|-e<UNIT>] [VERBOSE]\n");
        return false;
    }
}

}  // namespace

// Values that fit in 32 bits are sign-extended: 0x80001000 becomes 0xFFFFFFFF80001000, while
// 0x7FFF0000 stays as it is. Larger values are kept as given.
std::uint64_t addressArg(const char* text, unsigned n) {
    std::uint64_t value = getArgN64(text, n);
    if ((value >> 32) == 0)
        value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
    return value;
}

// Flags, page number, lun and lda are read with the read header layout for both kinds of page. A
// failure here ends only this page, not the command.
PagePrint ca_print_cache_page(std::uint64_t page, std::uint32_t level) {
    std::uint64_t h = 0, lda = 0;
    std::uint32_t flags = 0, number = 0, lun = 0;
    if (!headerOf(page, h) || !readWord32(h, kReadHeader, "flags", flags) ||
        !readWord32(h, kReadHeader, "page_number", number) || !readWord32(h, kReadHeader, "lun", lun) ||
        !readValue(h, kReadHeader, "lda", lda))
        return PagePrint::pageEnded;
    bool write = (flags & kWritePage) != 0;
    out(write ? "WC " : "RC ");
    out("Pg 0x%08x: Lun 0x%04x  Lda 0x%08I64x  Locks(0x%x): ", number, lun, lda, flags);
    ca_print_page_locks(flags);
    out("\n");
    // Levels 0 and 1 print only the summary line.
    if (level < 2)
        return PagePrint::printed;
    std::uint32_t dirty = 0, valid = 0;
    if (!(write ? writeDetails(h, dirty, valid) : readDetails(h, dirty, valid)))
        return PagePrint::pageEnded;
    std::uint64_t data = 0;
    if (!readValue(page, kPage, "block", data))
        return PagePrint::pageEnded;
    out("%sDataAddr %p\n", kDetail, data);
    // The page's result is the sector dump's result, and only the dump can end the command.
    return sectorDump(data, dirty, valid);
}

}  // namespace t64::cache

namespace cmd {
using namespace t64;
using namespace t64::cache;

void ca_pgq(const Call& call) {
    const char* text = call.args;
    std::uint64_t queue = 0;
    std::uint32_t verbose = 0, link = 0;
    ChainBound pages = ChainBound::onBudget();
    // In the option form, verbose is the second argument (the option itself is the first), and
    // optionQueue sets the link.
    if (text[0] == '-') {
        if (!optionQueue(text, queue, link, pages))
            return;
        verbose = getArgN(text, 2);
        ca_pgq_walk(queue, verbose, link, &pages);
        return;
    }
    // In the address form, the queue, verbose and link are arguments 1 to 3, and the walk has no
    // table bound.
    queue = addressArg(text, 1);
    verbose = getArgN(text, 2);
    link = getArgN(text, 3);
    ca_pgq_walk(queue, verbose, link, nullptr);
}

void ca_ppg(const Call& call) {
    clearAbort();
    // The leading '-' is optional. Forms such as "w 0x25" or "-r 0x25" take a page number and look
    // it up in the write or read memory table.
    const char* p = call.args[0] == '-' ? call.args + 1 : call.args;
    std::uint64_t page = 0;
    if (*p == 'w' || *p == 'r') {
        std::uint32_t n = getArgN(skipBlanks(p + 1), 1);
        std::uint64_t table = 0;
        if (!emmTable(*p == 'w', table))
            return;
        // With no table, page stays 0: the address line prints 0 and no page follows. An
        // out-of-range number prints its own message and no address line.
        if (table != 0 && emmPageAddress(table, n, page) != EmmResult::found)
            return;
    } else {
        // The address form parses the full argument text.
        page = addressArg(call.args, 1);
    }
    out("page addr = 0x%p\n", page);
    if (page != 0)
        ca_print_cache_page(page, 2);
}

void ca_frag(const Call& call) {
    clearAbort();
    std::uint64_t page = getArgN64(call.args, 1);
    std::uint32_t verbosity = getArgN(call.args, 2);
    // A start address of 0 ends the command at once, and the message always shows 0.
    if (page == 0) {
        out("Could not find the first page at 0x%x to walk the fragmentation list.\n", 0u);
        return;
    }
    // The default bound stops the walk on a chain that loops.
    WalkGuard walk;
    for (std::uint32_t i = 0; page != 0; ++i) {
        if (!walk.next(page))
            return;
        std::uint64_t h = 0;
        if (!startRecord(page, kPage)) {
            out("Read %s @ 0x%p failed.\n", kPage, page);
            return;
        }
        out("\nPage 0x%x on the fragmentation list:\n", i);
        // Verbosity 1 prints the full page; any other value prints the one-line form.
        if (verbosity == 1) {
            if (ca_print_cache_page(page, 2) == PagePrint::commandEnded)
                return;
        } else {
            ca_print_page_line(page);
        }
        // The next page comes from next_frag in the write header layout, and a value of 0 ends the
        // walk.
        if (!headerOf(page, h) || !readValue(h, kWriteHeader, "next_frag", page))
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
