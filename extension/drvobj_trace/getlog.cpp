// !getlog: the unit event log, from the driver's ten log pages (oldest first) or, with -n, from
// the event ring of the non-volatile image (newest first).
#include "drvobj_trace/getlog.h"

#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/getlog_events.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/getlog_time.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/target.h"
#include "msfmt/msfmt.h"

#include <cstring>
#include <vector>

namespace brendl {
namespace {

constexpr std::size_t kTextRoom = kGetlogTextRoom;
// Keys whose unit the non-volatile listing names "FAN ".
constexpr std::uint32_t kFanKeys[] = {0x9062, 0x7068};

const UnitLogLayouts& layouts() { return drvObjLayouts().unitLog; }

// The copies of the last run, kept as the driver's own static buffers were.
std::vector<std::uint8_t> pageCopy;
std::vector<std::uint8_t> imageCopy;
// Emptying both copies on reset makes getlog_ring_record return false and read_non_vol_word return
// 0xFFFFFFFF until a later run reads the target again.
const ResetHook resetCopies([] {
    pageCopy.clear();
    imageCopy.clear();
});

// Cuts page number page out of the whole copy; with a page size of 512, page 3 is bytes 1536 to
// 2047.
View pageView(std::uint32_t page) {
    const UnitLogLayouts& U = layouts();
    std::uint32_t size = static_cast<std::uint32_t>(pageCopy.size());
    View all(pageCopy.data(), size, 0);
    return all.part(page * U.pageSize, U.pageSize);
}

// Only statuses 1 and 2 count as in use; any other value, 0 included, keeps a page from being the
// newest and makes its records unreadable through getlog_ring_record.
bool pageInUse(const View& page) {
    std::uint32_t status = page.word(layouts().pageStatus);
    return status == 1 || status == 2;
}

// The unit name comes from the CRU number, except in the non-volatile listing, where keys 0x9062
// and 0x7068 are named "FAN " whatever their CRU.
void print_event_line(std::uint32_t number, const UlogEvent& e, bool nonVolatile) {
    char timeText[kTextRoom];
    getlog_time_text(e.time, timeText, sizeof timeText);
    std::uint32_t key = getlog_event_key(e.code);
    char unit[kCruNameRoom];
    getlog_cru_name(e.cru, unit, sizeof unit);
    if (nonVolatile)
        for (std::uint32_t fan : kFanKeys)
            if (key == fan)
                std::strcpy(unit, "FAN ");
    char text[kTextRoom];
    getlog_event_message(getlog_event_text(key), e.argument, text);
    out("%4u. %s %4s 0x%03x  %s", number, timeText, unit, std::uint32_t{e.code}, text);
    // The event's kind picks the extended status: one word, two words, or the status byte for any
    // other kind.
    switch (e.kind) {
    case 1: out("0x%08x", e.status1); break;
    case 2: out("0x%08x     %x", e.status1, e.status2); break;
    default: out("       0x%02x", std::uint32_t{e.status_byte}); break;
    }
    out("\n");
}

void print_heading() { out("\t %s CRU  Event  (Message) \t\t\tExtended Status\n", "Event Date    "); }

// The whole image is copied once, and every later word comes from that copy; a failed read empties
// it, so later words come back as 0xFFFFFFFF.
void getlog_nv_log() {
    const UnitLogLayouts& U = layouts();
    const char* symbol = "VERIDADOR!NVimage";
    std::uint64_t at = resolveSymbol(symbol);
    if (at == 0)
        return;
    imageCopy.assign(U.nvImageSize, 0);
    if (!readTargetBlockAt(at, symbol, imageCopy.data(), static_cast<std::int32_t>(imageCopy.size()))) {
        imageCopy.clear();
        return;
    }
    print_heading();
    // The offset of the ring's final slot: with 32-byte records and 8 slots, 224.
    std::uint32_t last = U.nvRecordSize * (U.nvSlots - 1);
    std::uint32_t next = read_non_vol_word(U.nvNextRecord);
    // The newest record is the slot just before the next-record offset; a next of 64 gives a start
    // of 32, and a next of 0 wraps to the last slot.
    std::uint32_t start = next == 0 ? last : next - U.nvRecordSize;
    UlogEvent event{};
    getlog_nv_record(start, event);
    // An empty newest slot means the ring was never written.
    if (event.code == 0) {
        out("There are no entries to display.\n");
        return;
    }
    std::uint32_t position = start;
    for (std::uint32_t n = 1;; ++n) {
        if (abortRequested())
            return;
        print_event_line(n, event, true);
        // A damaged next-record word puts the start off the slots, where the ring never comes
        // back to it: one line a slot at most.
        if (n >= U.nvSlots)
            return;
        // Steps back one slot, newest to oldest, wrapping from 0 to the last slot.
        position = position == 0 ? last : position - U.nvRecordSize;
        // Coming back to the start means every slot has been shown.
        if (position == start)
            return;
        getlog_nv_record(position, event);
        // An empty slot ends the listing, since the ring has not yet been filled that far back.
        if (event.code == 0)
            return;
    }
}

void getlog_memory(std::uint32_t count, bool verbose) {
    const UnitLogLayouts& U = layouts();
    const char* symbol = "VERIDADOR!ulogPages";
    std::uint64_t at = resolveSymbol(symbol);
    if (at == 0)
        return;
    std::uint32_t pages = 0;
    // The symbol holds a pointer to the pages; that pointer is read first, then all the pages are
    // copied from where it points.
    if (!readTargetRecord(at, symbol, &pages, sizeof pages))
        return;
    pageCopy.assign(std::size_t{U.pages} * U.pageSize, 0);
    if (!readTargetBlock(pages, "ulogPages", pageCopy.data(), static_cast<std::int32_t>(pageCopy.size()))) {
        pageCopy.clear();
        return;
    }
    // U.pages stands for no page found; the first in-use page of age 0 becomes the newest.
    std::uint32_t newest = U.pages;
    for (std::uint32_t p = 0; p < U.pages; ++p) {
        View page = pageView(p);
        if (verbose)
            out("%d: pageIndex %d; pageStatus %d; pageAge %d\n", p, page.word(U.pageIndex), page.word(U.pageStatus),
                page.word(U.pageAge));
        if (newest == U.pages && page.word(U.pageAge) == 0 && pageInUse(page))
            newest = p;
    }
    if (newest == U.pages) {
        // No page is being written: nothing to count back from.
        print_heading();
        return;
    }
    View page = pageView(newest);
    std::uint32_t perPage = U.records.count;
    std::uint32_t oldest = 1;
    // The oldest record in the newest page is the first whose time falls below the one before it;
    // times 50, 60, 10, 20 give 2, and times that never fall give perPage.
    while (oldest < perPage &&
           page.element(U.records, oldest).word(U.time) >= page.element(U.records, oldest - 1).word(U.time))
        ++oldest;
    if (perPage == 0)
        oldest = 0;
    // The absolute index one past the newest record: page index 4, 32 records a page and oldest 2
    // give 130.
    std::uint32_t end = page.word(U.pageIndex) * perPage + oldest;
    // Capping the count keeps start from going below 0: a count of 200 with end 130 starts at 0.
    if (count > end)
        count = end;
    std::uint32_t start = end - count;
    if (verbose) {
        out("newest page %d\n", newest);
        out("oldest_rec %d; index %d; end_index %d\n", oldest, start, end);
    }
    print_heading();
    // Oldest first; a record whose page is missing or whose code is 0 prints nothing, but later
    // lines keep their absolute index as their number.
    for (std::uint32_t i = start; i != end; ++i) {
        if (abortRequested())
            return;
        UlogEvent event{};
        if (getlog_ring_record(i, event) && event.code != 0)
            print_event_line(i, event, false);
    }
}

}  // namespace

// The page is found by its stored page index, not by its place in the copy: with 32 records a
// page, index 130 is record 2 of the page whose index is 4, and the first such page decides.
bool getlog_ring_record(std::uint32_t index, UlogEvent& e) {
    const UnitLogLayouts& U = layouts();
    std::uint32_t perPage = U.records.count;
    // A zero per-page count would divide by zero below; an empty copy means no pages were read.
    if (perPage == 0 || pageCopy.empty())
        return false;
    for (std::uint32_t p = 0; p < U.pages; ++p) {
        View page = pageView(p);
        if (page.word(U.pageIndex) != index / perPage)
            continue;
        if (!pageInUse(page))
            return false;
        View r = page.element(U.records, index % perPage);
        e.cru = static_cast<std::uint16_t>(r.word(U.cru));
        e.kind = static_cast<std::uint8_t>(r.word(U.kind));
        e.status_byte = static_cast<std::uint8_t>(r.word(U.statusByte));
        e.code = static_cast<std::uint16_t>(r.word(U.code));
        e.time = r.word(U.time);
        e.argument = r.word(U.argument);
        e.status1 = r.word(U.status1);
        e.status2 = r.word(U.status2);
        return true;
    }
    return false;
}

std::uint32_t read_non_vol_word(std::uint32_t pos) {
    std::uint32_t size = static_cast<std::uint32_t>(imageCopy.size());
    // Testing size first keeps size - 4 from wrapping below zero for an image under four bytes.
    if (size < 4 || pos > size - 4) {
        out("read_non_vol_word 0x%x > 0x%x\n", pos, layouts().nvImageSize);
        return 0xFFFFFFFF;
    }
    const std::uint8_t* b = imageCopy.data() + pos;
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

void getlog_nv_record(std::uint32_t position, UlogEvent& e) {
    // Positions count from the ring's start in the image; the record's words lie four bytes apart
    // from there.
    std::uint32_t at = layouts().nvRing + position;
    std::uint32_t words[kNvEventWords];
    for (std::uint32_t k = 0; k < kNvEventWords; ++k)
        words[k] = read_non_vol_word(at + 4 * k);
    e = getlog_nv_event(words);
}

namespace cmd {

void getlog(const Call& call) {
    clearAbort();
    const UnitLogLayouts& U = layouts();
    // The largest count asked for is every record of every page.
    GetlogOptions options = getlog_options(call.args, U.pages * U.records.count);
    // -n goes straight to the non-volatile listing, so the count and -v have no effect there.
    if (options.nonVolatile) {
        getlog_nv_log();
        return;
    }
    getlog_memory(options.count, options.verbose);
}

}  // namespace cmd
}  // namespace brendl
