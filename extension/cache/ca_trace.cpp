// !ca_trace: the cache driver's state-machine trace, the last COUNT slots of its circular buffer.
#include "drvobj_trace/trace_clock.h"
#include "enclosure/flavour_rows.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <cstring>
#include <string>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_trace [-t] COUNT [CAQE]\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// The trace buffer descriptor VERIDADOR!ca_trace_buffer and its entries (CA_TRACE_ENTRY): the
// same in every 32-bit-target flavour.
struct CaTraceLayout {
    std::uint32_t descriptorSize = 16;
    Field frequency = u64(0);
    Field slot = u32(8);
    Field traceBuffer = u32(12);
    std::uint32_t entrySize = 40;
    Field stamp = u64(0);
    Field pattern = u32(8);
    Field caqe = u32(12);
    Field lda = u32(16);
    Field len = u16(24);
    Field pathId = u16(26);
    Field lu = u32(28);
};
constexpr CaTraceLayout kLayout{};

constexpr std::uint32_t kTraceSlots = 8192;
constexpr std::uint32_t kDefaultCount = 20;
constexpr std::uint32_t kPathNames = 512;  // path codes with a table entry: 0-511
constexpr const char* kSymbol = "VERIDADOR!ca_trace_buffer";

const NameRow kPathNameRows[] = {
    {0, "CA_START_WRITE"}, {1, "CA_START_CACHE_WRITE"}, {2, "CA_START_WRITE_GET_PAGES"},
    {3, "CA_MAYBE_START_CACHE_WRITE"}, {4, "CA_START_WRITE_OVERLAP"}, {5, "CA_WRITE_ABORTED"},
    {6, "CA_CONTINUE_WRITE_CACHE_CAQE"}, {7, "CA_START_NORMAL_WRITE"}, {9, "CA_WAITING_FOR_NORMAL_WRITE"},
    {10, "CA_START_WR_FED_XFER"}, {11, "CA_WAITING_FOR_WRITE_XFER"}, {12, "CA_WRITE_XFER_ERROR"},
    {13, "CA_WRITE_XFER_OK"}, {14, "CA_WAITING_FOR_CACHE_DIRTY"}, {15, "CA_INSERT_WRITE_PAGES"},
    {17, "CA_CACHE_WRITE_DONE"}, {18, "CA_START_WRITE_THRU"}, {20, "CA_WAITING_FOR_WRITE_THRU"},
    {21, "CA_WRITE_THRU_OK"}, {22, "CA_WRITE_THRU_UPDATE_BITMAP"}, {23, "CA_WRITE_THRU_DONE"},
    // Only the newest driver moves data.
    {24, "CA_DATAMOVE_START_READ", kNewestRows}, {25, "CA_DATAMOVE_START_WRITE", kNewestRows},
    {26, "CA_DATAMOVE_ABORTED", kNewestRows},
    {50, "CA_START_FLUSH"}, {51, "CA_START_FORCED_FLUSH"}, {52, "CA_FLUSH_START_FILL"},
    {53, "CA_FLUSH_WAITING_FOR_FILL"}, {54, "CA_FLUSH_FILL_OK"}, {55, "CA_FLUSH_START_WRITE"},
    {59, "CA_FLUSH_WAITING_FOR_WRITE"}, {60, "CA_FLUSH_WRITE_OK"}, {61, "CA_FLUSH_UPDATE_BITMAP"},
    {62, "CA_FLUSH_DONE"}, {63, "CA_FLUSH_RESTART"}, {64, "CA_FLUSH_ERROR"}, {65, "CA_ABORT_FLUSH"},
    {66, "CA_ENQUEUE_FLUSHQ"}, {67, "CA_DEQUEUE_FLUSHQ"},
    {100, "CA_START_READ"}, {101, "CA_START_CACHE_READ"}, {102, "CA_BUILD_DATASET"},
    {103, "CA_EVALUATE_DATASET"}, {104, "CA_CONFIRM_DATASET"}, {105, "CA_COMPLETE_READ_CACHE_HIT"},
    {106, "CA_CHAIN_READ_CACHE_CAQE"}, {107, "CA_CLEANUP_CAQE"}, {109, "CA_START_PREFETCH"},
    {110, "CA_INIT_PREFETCH_CAQE"}, {111, "CA_BUILD_PREFETCH"}, {112, "CA_CONTINUE_PREFETCH"},
    {113, "CA_CHECK_PREFETCH_LDA_LOCKS"}, {114, "CA_PREFETCH_MOSTLY_HIT"}, {115, "CA_PREFETCH_DONE"},
    {116, "CA_START_HOST_PREFETCH"}, {117, "CA_START_READ_XFER"}, {118, "CA_WAITING_FOR_READ_XFER"},
    {119, "CA_READ_XFER_ERROR"}, {120, "CA_READ_XFER_DONE"}, {121, "CA_START_READ_OVERLAP"},
    {122, "CA_READ_CACHE_BACKFILL"}, {123, "CA_START_READ_CACHE_BACKFILL"}, {124, "CA_WAITING_FOR_BACKFILL"},
    {125, "CA_BACKFILL_OK"}, {126, "CA_START_NORMAL_READ"}, {127, "CA_WAITING_FOR_NORMAL_READ"},
    {128, "CA_READ_CACHE_ALLOC_PAGES"}, {129, "CA_READ_CACHE_RETURN_PAGES"}, {130, "CA_CONTINUE_READ_CACHE_CAQE"},
    {131, "CA_BREAK_DATASET"}, {132, "CA_CLEAVE_DATASET"}, {133, "CA_RESTART_READ_CAQE"},
    {134, "CA_DISMANTLE_DATASET"}, {135, "CA_CLEAN_UP_DATASET"}, {136, "CA_INTERNAL_READ_ABORT"},
    {200, "CA_CAQE_COMPLETE"}, {201, "CA_SEND_REQUEST"}, {202, "CA_ALLOC_READ_SG"}, {203, "CA_ALLOC_FLUSH_SG"},
    {204, "CA_ALLOC_PREFETCH_SG"}, {205, "CA_ALLOC_MCB"}, {207, "CA_FREEZE_CAQE"},
    {230, "CA_START_SYNC"}, {231, "CA_START_SYNC_FLUSH"}, {232, "CA_SYNC_WAITING_FOR_FLUSHES"},
    {233, "CA_SYNC_DONE"}, {234, "CA_SYNC_COMPLETE"}, {235, "CA_ENQUEUE_SYNCQ"}, {236, "CA_DEQUEUE_SYNCQ"},
    {237, "CA_ABORT_SYNC"}, {238, "CA_WAITING_TO_ABORT_SYNC"}, {239, "CA_CHECK_FOR_SYNCS"},
    {240, "CA_PURGE_CORRUPT_READ_PAGES"}, {241, "CA_SEND_CORRUPT_COMMAND"}, {242, "CA_WAITING_FOR_CORRUPT_COMMAND"},
    {300, "CA_START_ZERO"}, {301, "CA_ZERO_WRITE_PAGES"}, {302, "CA_ZERO_UPDATE_BITMAP"},
    {303, "CA_ZERO_LOWER_DRIVER"}, {304, "CA_ZERO_READ_PAGES"}, {305, "CA_CONTINUE_ZERO_CAQE"},
    {306, "CA_ZERO_ABORTED"}, {307, "CA_ENQUEUE_ZEROQ"}, {308, "CA_DEQUEUE_ZEROQ"},
};

struct Options {
    bool rawStamp = false;
    std::uint32_t count = kDefaultCount;
    bool haveCaqe = false;
    std::uint32_t caqe = 0;
};

// Leading "-" tokens are switches; then COUNT and the optional CAQE.
Options parseOptions(const char* text) {
    Options o;
    const char* p = skipBlanks(text);
    while (*p == '-') {
        if (p[1] == 't')
            o.rawStamp = true;
        else
            out("Unknown switch: !vorudar [-t] COUNT [CAQE]\n");
        p = skipBlanks(skipToBlank(p));
    }
    o.count = getArgN(p, 1);
    if (o.count == 0)
        o.count = kDefaultCount;
    if (o.count > kTraceSlots)
        o.count = kTraceSlots;
    const char* rest = skipBlanks(skipToBlank(p));
    if (*rest) {
        o.haveCaqe = true;
        o.caqe = getArgN(rest, 1);
    }
    return o;
}

}  // namespace

namespace cmd {

void ca_trace(const Call& call) {
    clearAbort();
    const CaTraceLayout& L = kLayout;
    if (host::getExpression(kSymbol) == 0) {
        out("ca_trace_buffer does not exist\n");
        return;
    }
    std::uint64_t at = resolveSymbol(kSymbol);
    if (at == 0)
        return;
    Record descriptor(L.descriptorSize);
    if (!descriptor.readOnce(at, kSymbol))
        return;
    trace::TraceClock scale = trace::makeTraceClock(static_cast<std::int64_t>(descriptor.get(L.frequency)), 0, 0);
    std::uint32_t buffer = descriptor.word(L.traceBuffer);
    if (buffer == 0) {
        out("ca_trace_buffer.trace_buffer not allocated\n");
        return;
    }
    const trace::TraceClock& clock = trace::traceClock;
    bool timeColumn = clock.stamp != 0 && trace::clockUsable(clock);
    Options o = parseOptions(call.args);
    if (o.haveCaqe)
        out("caqe = %x\n", o.caqe);
    if (o.rawStamp)
        out("%10s ", "tstamp");
    if (timeColumn)
        out("%12s ", "Time");
    out("%8s  %8s  %8s  %8s  %4s %4s %s\n", "usec", "pattern", "caqe", "lda", "len", "lu", "path_id");

    std::uint32_t newest = descriptor.word(L.slot);
    std::uint32_t slot = newest > o.count ? newest - o.count : newest - o.count + kTraceSlots;
    std::uint32_t remaining = o.count;
    std::int64_t previous = 0;
    bool seenEmpty = false;
    WalkGuard guard;
    Record entry(L.entrySize);
    for (; remaining > 0; --remaining) {
        slot = slot + 1 >= kTraceSlots ? 0 : slot + 1;
        if (!guard.next())
            return;
        if (!entry.readOnce(buffer + L.entrySize * slot, "CA_TRACE_ENTRY"))
            return;
        auto stamp = static_cast<std::int64_t>(entry.get(L.stamp));
        if (stamp == 0) {
            // The buffer has not wrapped: go on from slot 0 up to the newest slot.
            if (!seenEmpty) {
                seenEmpty = true;
                if (remaining > newest)
                    remaining = newest + 1;
                slot = kTraceSlots - 1;
            }
            continue;
        }
        if (o.haveCaqe && o.caqe != 0 && entry.word(L.caqe) != o.caqe)
            continue;
        if (previous == 0)
            previous = stamp;
        auto usec = static_cast<std::int32_t>(trace::elapsedMicroseconds(scale, stamp, previous));
        previous = stamp;
        auto raw = static_cast<std::uint64_t>(stamp);
        if (o.rawStamp)
            out("%02x%08x ", static_cast<std::uint32_t>((raw >> 32) & 0xFFFF), static_cast<std::uint32_t>(raw));
        if (timeColumn) {
            TimeFields t;
            trace::stampClockTime(clock, stamp, t);
            out("%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.milliseconds);
        }
        out("%8d  %08x  %08x  %08x  ", usec, entry.word(L.pattern), entry.word(L.caqe), entry.word(L.lda));
        std::uint32_t path = entry.word(L.pathId);
        const char* name = path < kPathNames ? nameOf(kPathNameRows, path, "") : "";
        std::string number = std::to_string(path);
        out("%4x %4x %s\n", entry.word(L.len), entry.word(L.lu), *name ? name : number.c_str());
    }
}

}  // namespace cmd
}  // namespace brendl
