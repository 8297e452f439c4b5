// !ca_trace: the cache driver's state-machine trace, the last COUNT slots of its circular buffer.
#include "cache/trace_event_names.h"
#include "drvobj_trace/trace_clock.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/strings.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <cstring>

namespace brendl {
namespace {

// The trace buffer descriptor VERIDADOR!ca_trace_buffer and its entries (CA_TRACE_ENTRY): the
// same in every 32-bit-target flavour.
struct CaTraceLayout {
    // Field offsets in bytes: the descriptor is frequency (8 bytes), then slot and buffer address
    // (4 each), 16 in all. An entry is 40 bytes, and bytes 20-23 and 32-39 are not read.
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

// Ring length: slot indices run 0-8191 and wrap to 0, and it also bounds COUNT and the walk guard.
constexpr std::uint32_t kTraceSlots = 8192;
constexpr std::uint32_t kDefaultCount = 20;
constexpr const char* kSymbol = "VERIDADOR!ca_trace_buffer";


}  // namespace

namespace cmd {

void ca_trace(const Call& call) {
    clearAbort();
    const CaTraceLayout& L = kLayout;
    // A zero expression means the driver has no such symbol; the command says so itself and stops
    // before resolving it.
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
    // The descriptor's own frequency scales the per-entry microsecond deltas, separately from the
    // global clock used for the Time column.
    trace::TraceClock scale = trace::makeTraceClock(static_cast<std::int64_t>(descriptor.get(L.frequency)), 0, 0);
    std::uint32_t buffer = descriptor.word(L.traceBuffer);
    if (buffer == 0) {
        out("ca_trace_buffer.trace_buffer not allocated\n");
        return;
    }
    const trace::TraceClock& clock = trace::traceClock;
    // The Time column appears only when the global trace clock has a stamp and passes clockUsable.
    bool timeColumn = clock.stamp != 0 && trace::clockUsable(clock);
    CaTraceOptions o = ca_trace_options(call.args, kDefaultCount, kTraceSlots);
    const bool haveCaqe = o.caqeText != nullptr;
    const std::uint32_t caqe = haveCaqe ? getArgN(o.caqeText, 1) : 0;
    if (haveCaqe)
        out("caqe = %x\n", caqe);
    if (o.rawStamp)
        out("%10s ", "tstamp");
    if (timeColumn)
        out("%12s ", "Time");
    out("%8s  %8s  %8s  %8s  %4s %4s %s\n", "usec", "pattern", "caqe", "lda", "len", "lu", "path_id");

    std::uint32_t newest = descriptor.word(L.slot);
    // The loop advances before reading, so this is one slot before the oldest wanted entry. With
    // newest 100 and COUNT 20 it is 80, and slots 81-100 are read. With newest 5 it wraps to 8177
    // (5-20+8192), so 8178-8191 and 0-5 are read.
    std::uint32_t slot = newest > o.count ? newest - o.count : newest - o.count + kTraceSlots;
    std::uint32_t remaining = o.count;
    std::int64_t previous = 0;
    bool seenEmpty = false;
    // At most the ring's slots: off the command's budget.
    WalkGuard guard(kTraceSlots);
    Record entry(L.entrySize);
    for (; remaining > 0; --remaining) {
        slot = slot + 1 >= kTraceSlots ? 0 : slot + 1;
        if (!guard.next())
            return;
        if (!entry.readOnce(buffer + L.entrySize * slot, "CA_TRACE_ENTRY"))
            return;
        auto stamp = static_cast<std::int64_t>(entry.get(L.stamp));
        // A zero stamp marks a slot the driver has never written.
        if (stamp == 0) {
            // The buffer has not wrapped: go on from slot 0 up to the newest slot.
            if (!seenEmpty) {
                // Only the first empty slot restarts the walk; later zero stamps are just skipped.
                seenEmpty = true;
                // Caps what is left to the slots from 0 to newest, counting this pass's decrement.
                if (remaining > newest)
                    remaining = newest + 1;
                // The loop's next advance wraps this to slot 0.
                slot = kTraceSlots - 1;
            }
            continue;
        }
        // Entries of other CAQEs are skipped but still use up the count, so COUNT is slots
        // scanned, not lines printed.
        if (caqe != 0 && entry.word(L.caqe) != caqe)
            continue;
        // The first printed entry shows a delta of 0.
        if (previous == 0)
            previous = stamp;
        // The delta from the previous printed entry, cut to 32 bits.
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
        // The path id selects the event name in the last column.
        out("%4x %4x %s\n", entry.word(L.len), entry.word(L.lu), ca_trace_event_name(path).c_str());
    }
}

}  // namespace cmd
}  // namespace brendl
