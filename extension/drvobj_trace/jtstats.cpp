// !jtstats: newest slot, size and time span of every ring, over the flavour's trace driver as the
// profile's trace bodies reach it.
#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_clock.h"
#include "drvobj_trace/trace_names.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"

namespace brendl {
namespace trace {
namespace {

const HelpRecord kHelp[] = {
    {"!jtstats\nDisplay various statistics on the SP jtrace resources.\n\n"},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kListedRings = 8;
// A ring the driver writes faster than the sleep is given up after this many looks (the reads
// succeed but the stamps never settle): at most nine sleeps a ring.
constexpr int kWriteRetries = 10;

void jtstats_print_stamp_time(std::int64_t stamp) {
    TimeFields t;
    if (stampClockTime(traceClock, stamp, t))
        out("%02d/%02d %02d:%02d:%02d", t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

std::uint32_t traceNextSlot(std::uint32_t size, std::uint32_t slot) {
    std::int64_t next = static_cast<std::int64_t>(static_cast<std::int32_t>(slot)) + 1;
    return next >= static_cast<std::int64_t>(size) || next < 0 ? 0 : static_cast<std::uint32_t>(next);
}

}  // namespace trace

namespace cmd {

using namespace trace;

void jtstats(const Call&) {
    const TraceBodies& b = *profile().bodies.trace;
    clearAbort();
    if (!b.findInfo())
        return;
    out("Buffer   Slot  Size  Oldest         Newest         Elapsed\n");
    out("------------------------------------------------------------\n");
    for (std::uint32_t ring = 0; ring < kListedRings; ++ring) {
        if (abortRequested())
            return;
        TraceRingState r = b.ringState(ring);
        if (r.slot == 0xFFFFFFFF) {
            out("%8s no contents\n", jtrace_buffer_name(ring));
            continue;
        }
        out("%8s %5d %5d ", jtrace_buffer_name(ring), static_cast<int>(r.slot), static_cast<int>(r.size));
        std::int64_t newest = 0, after = 0;
        for (int tries = 0;; ++tries) {
            if (abortRequested())
                return;
            TraceRingState now = b.ringState(ring);
            bool newestRead = b.recordStamp(ring, now.slot, newest);
            bool afterRead = b.recordStamp(ring, traceNextSlot(now.size, now.slot), after);
            // A record that cannot be read does not come right by waiting: the line is printed
            // from what was read.
            if (!newestRead || !afterRead || newest > after || tries + 1 >= kWriteRetries)
                break;
            // The newest slot moved on between the two reads. A failed look at the information
            // leaves the copy as it was, and the ring is read again.
            if (!traceSleep(viewSettings.sleep))
                return;
            b.findInfo();
        }
        std::int64_t oldest = after;
        if (after == 0)
            b.recordStamp(ring, 0, oldest);
        jtstats_print_stamp_time(oldest);
        out(" ");
        jtstats_print_stamp_time(newest);
        if (oldest != 0 && clockUsable(traceClock)) {
            std::int64_t ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(newest) -
                                                           static_cast<std::uint64_t>(oldest));
            auto s = static_cast<std::uint32_t>(ticksTo100ns(traceClock, ticks) / 10000000);
            std::uint32_t hours = s / 3600;
            std::uint32_t minutes = (s - 3600 * hours) / 60;
            out(" %3d:%02d:%02d", hours, minutes, s - 3600 * hours - 60 * minutes);
        }
        out("\n");
    }
}

}  // namespace cmd
}  // namespace brendl
