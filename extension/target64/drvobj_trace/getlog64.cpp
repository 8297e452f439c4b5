// !getlog of the 64-bit-target flavour: the unit event log from the driver's ten log pages, read by
// type and field name (oldest first), or with -n the event ring of the non-volatile image (newest
// first).
#include "target64/drvobj_trace/getlog64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/getlog_time.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "msfmt/msfmt.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kPageType = "ULOG_PAGE";
constexpr const char* kRecordType = "ULOG_RING_RECORD";
constexpr std::uint32_t kMostEntries = kUlogPages * kUlogPageEntries;
// The leading bytes of a page record that hold the entry.
constexpr std::uint32_t kRecordBytes = 32;

// The non-volatile ring: the head word (the offset just past the newest entry), then six entries
// of six words.
constexpr std::uint32_t kNvHeadWord = 52;
constexpr std::uint32_t kNvRing = 56;
constexpr std::uint32_t kNvEntryBytes = 24;
constexpr std::uint32_t kNvLastEntry = 120;
constexpr std::uint32_t kNvHighestHead = 144;

// Keys whose unit the non-volatile listing names "FAN ".
constexpr std::uint32_t kFanKeys[] = {0x9062, 0x7068};
// SP words of the non-volatile entries: 0x602 is SP B, 0x603 SP A.
constexpr std::uint32_t kSpWordB = 0x602, kSpWordA = 0x603, kSpLetterBase = 0x644;
constexpr std::size_t kSpNameRoom = 6;

// Where the last page-log run found the page table, and the last non-volatile run the image.
std::uint64_t pageTable = 0;
std::uint32_t pageStride = 0;
std::uint64_t nvImage = 0;
std::uint32_t nvStride = 0;

std::uint64_t pageAddress(std::uint32_t page) { return pageTable + std::uint64_t{page} * pageStride; }

// Of the page opened last.
bool pageInUse() {
    std::uint64_t status = fieldValue("pageStatus");
    return status == 1 || status == 2;
}

// size bytes at address, zeros where the read fails or comes back short.
void readOrZero(std::uint64_t address, void* buffer, std::uint32_t size) {
    std::uint32_t done = 0;
    if (!host::readMemory(address, buffer, size, &done) || done != size)
        std::memset(buffer, 0, size);
}

std::uint32_t littleWord(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

void print_entry_line(std::uint32_t number, const GetlogEntry& entry, bool nonVolatile) {
    const UlogEvent& e = entry.event;
    char timeText[kGetlogTextRoom] = {};
    getlog_time_text(e.time, timeText, sizeof timeText);
    std::uint32_t key = getlog_event_key(e.code);
    char unit[kCruNameRoom] = {};
    getlog_cru_name(e.cru, unit, sizeof unit);
    char message[kGetlogTextRoom] = {};
    getlog_event_message(getlog_event_text(key), e.argument, message);
    std::uint32_t code = e.code;
    if (!nonVolatile) {
        out("%4u. %s %4s 0x%03x  %s", number, timeText, unit, code, message);
        switch (e.kind) {
        case 1: out("0x%08x", e.status1); break;
        case 2: out("0x%08x     %x", e.status1, e.status2); break;
        default: out("       0x%02x", std::uint32_t{e.status_byte}); break;
        }
        out("\n");
        return;
    }
    if (std::find(std::begin(kFanKeys), std::end(kFanKeys), key) != std::end(kFanKeys))
        msfmt::format(unit, sizeof unit, "%s", "FAN ");
    char sp[kSpNameRoom] = {};
    if (entry.spWord == kSpWordB || entry.spWord == kSpWordA)
        msfmt::format(sp, sizeof sp, "SP %c", kSpLetterBase - entry.spWord);
    else
        msfmt::format(sp, sizeof sp, "%s", "     ");
    switch (e.kind) {
    case 1: out("%4u. %s %4s %5s 0x%03x  %s0x%08x\n", number, timeText, unit, sp, code, message, e.status1); break;
    // The image holds no second status word.
    case 2:
        out("%4u. %s %4s %5s 0x%03x  %s0x%08x     %x\n", number, timeText, unit, sp, code, message, e.status1, 0u);
        break;
    default:
        out("%4u. %s %4s %5s 0x%03x  %s       0x%02x\n", number, timeText, unit, sp, code, message,
            std::uint32_t{e.status_byte});
        break;
    }
}

void print_page_heading() { out("\t %s CRU  Event  (Message) \t\t\tExtended Status\n", "Event Date    "); }

// The number of the first page of age 0 in use; kUlogPages when none is, false after the failure
// text when a page cannot be opened.
bool findNewestPage(std::uint32_t& newest) {
    for (newest = 0; newest < kUlogPages; ++newest) {
        std::uint64_t page = pageAddress(newest);
        if (!startRecord(page, kPageType)) {
            out("The Reading of ULOG_PAGE at %p failed\n", page);
            return false;
        }
        if (fieldValue("pageAge") == 0 && pageInUse())
            return true;
    }
    return true;
}

// The first record of the page whose time word is below its predecessor's (1 to 14), or 15; false
// after the offset failure text.
bool endOfNewestPass(std::uint64_t page, std::uint32_t& end) {
    std::uint32_t records = 0, word = 0;
    if (!fieldOffset(kPageType, "pageRecords", &records) || !fieldOffset(kRecordType, "ringWord4", &word))
        return false;
    std::uint64_t first = page + records + word;
    std::uint64_t stride = GetTypeSize(kRecordType);
    for (end = 1; end < kUlogPageEntries; ++end)
        if (readWord(first + end * stride) < readWord(first + (end - 1) * stride))
            break;
    return true;
}

bool dumpPages() {
    for (std::uint32_t l = 0; l < kUlogPages; ++l) {
        std::uint64_t page = pageAddress(l);
        if (!startRecord(page, kPageType)) {
            out("Error reading ULOG_PAGE at %p\n", page);
            return false;
        }
        std::uint32_t index = low32(fieldValue("pageIndex"));
        std::uint32_t status = low32(fieldValue("pageStatus"));
        std::uint32_t age = low32(fieldValue("pageAge"));
        out("%d: pageIndex %d; pageStatus %d; pageAge %d\n", l, index, status, age);
    }
    return true;
}

void getlog_pages(const GetlogOptions& options) {
    std::uint64_t symbol = host::getExpression("VERIDADOR!ulogPages");
    if (symbol == 0) {
        out("Veridador not loaded or symbol files incorrect..Exiting\n");
        return;
    }
    readQuad(symbol, pageTable);
    pageStride = GetTypeSize(kPageType);
    std::uint32_t newest = 0;
    if (!findNewestPage(newest))
        return;
    if (newest == kUlogPages) {
        // No page is being written: there is no end to count back from.
        print_page_heading();
        return;
    }
    std::uint64_t page = pageAddress(newest);
    std::uint32_t oldest = 0, indexOffset = 0;
    if (!endOfNewestPass(page, oldest) || !fieldOffset(kPageType, "pageIndex", &indexOffset))
        return;
    std::uint32_t end = kUlogPageEntries * readWord(page + indexOffset) + oldest;
    std::uint32_t count = std::min(options.count, end);
    std::uint32_t start = end - count;
    if (options.verbose) {
        if (!dumpPages())
            return;
        out("newest page %d\n", newest);
        out("oldest_rec %d; index %d; end_index %d\n", oldest, start, end);
    }
    print_page_heading();
    for (std::uint32_t n = start; n < end; ++n) {
        if (abortRequested())
            return;
        GetlogEntry entry{};
        if (getlog_read_record(n, entry) && entry.event.code != 0)
            print_entry_line(n, entry, false);
    }
}

}  // namespace

bool getlog_read_record(std::uint32_t n, GetlogEntry& entry) {
    std::uint32_t wanted = n / kUlogPageEntries;
    std::uint64_t page = 0;
    bool found = false;
    for (std::uint32_t i = 0; i < kUlogPages && !found; ++i) {
        page = pageAddress(i);
        if (!startRecord(page, kPageType)) {
            out("Reading of ULOG_PAGE at %p failed\n", page);
            return false;
        }
        found = fieldValue("pageIndex") == wanted;
    }
    if (!found || !pageInUse())
        return false;
    std::uint32_t records = 0;
    if (!fieldOffset(kPageType, "pageRecords", &records))
        return false;
    std::uint8_t b[kRecordBytes];
    readOrZero(page + records + std::uint64_t{n % kUlogPageEntries} * GetTypeSize(kRecordType), b, sizeof b);
    UlogEvent& e = entry.event;
    e.cru = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    e.kind = b[3];
    e.status_byte = b[4];
    e.code = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    e.time = littleWord(b + 8);
    e.argument = littleWord(b + 12);
    e.status1 = littleWord(b + 16);
    e.status2 = littleWord(b + 20);
    entry.spWord = 0;
    return true;
}

std::uint32_t read_non_vol_word(std::uint32_t i) {
    if (i >= kNvImageWords) {
        out("read_non_vol_word 0x%x > 0x%x\n", i, kNvImageWords);
        return 0xFFFFFFFF;
    }
    std::uint32_t word = 0;
    for (std::uint32_t k = 0; k < 4; ++k) {
        std::uint8_t byte = 0;
        readOrZero(nvImage + std::uint64_t{i + k} * nvStride, &byte, 1);
        word = word << 8 | byte;
    }
    return word;
}

void read_nv_log_entry(std::uint32_t e, GetlogEntry& entry) {
    std::uint32_t at = kNvRing + e;
    std::uint32_t words[kNvEventWords];
    for (std::uint32_t k = 0; k < kNvEventWords; ++k)
        words[k] = read_non_vol_word(at + 4 * k);
    entry.event = getlog_nv_event(words);
    entry.spWord = read_non_vol_word(at + 4 * kNvEventWords);
}

void getlog_nvram() {
    const char* symbol = "VERIDADOR!NVimage";
    nvImage = host::getExpression(symbol);
    if (nvImage == 0) {
        out("GetExpression(%s) failed.\n", symbol);
        return;
    }
    nvStride = GetTypeSize("UINT_8E");
    out("\t %s    CRU  \tEvent  (Message) \t\t\tExtended Status\n", "Event Date    ");
    std::uint32_t head = read_non_vol_word(kNvHeadWord);
    // A head off the six entries would lead the walk out of the ring, where it never comes back.
    if (head % kNvEntryBytes != 0 || head > kNvHighestHead)
        return;
    const std::uint32_t first = head == 0 ? kNvLastEntry : head - kNvEntryBytes;
    GetlogEntry entry{};
    read_nv_log_entry(first, entry);
    if (entry.event.code == 0) {
        out("There are no entries to display.\n");
        return;
    }
    std::uint32_t at = first;
    for (std::uint32_t n = 1;; ++n) {
        if (abortRequested())
            return;
        print_entry_line(n, entry, true);
        at = at == 0 ? kNvLastEntry : at - kNvEntryBytes;
        if (at == first)
            return;
        read_nv_log_entry(at, entry);
        if (entry.event.code == 0)
            return;
    }
}

}  // namespace t64

namespace cmd {

void getlog(const Call& call) {
    clearAbort();
    GetlogOptions options = getlog_options(call.args, t64::kMostEntries);
    if (options.nonVolatile)
        t64::getlog_nvram();
    else
        t64::getlog_pages(options);
}

}  // namespace cmd
}  // namespace brendl
