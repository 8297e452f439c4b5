// !jtstats: newest slot, size and time span of every ring; !timestamp: a file time in the target.
#include "drvobj_trace/jtrace_info.h"
#include "drvobj_trace/trace_clock.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"

namespace brendl {
namespace trace {
namespace {

const HelpRecord kHelp[] = {
    {"!jtstats\nDisplay various statistics on the SP jtrace resources.\n\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kListedRings = 8;
// A ring the driver writes faster than the sleep is given up after this many looks.
constexpr int kWriteRetries = 10;
// The system-time field of a 32-bit kernel's shared user data page.
constexpr std::uint32_t kSharedSystemTime = 0xFFDF0014;

void jtstats_print_stamp_time(const TraceRecord& record) {
    TimeFields t;
    if (stampClockTime(traceClock, record.stamp, t))
        out("%02d/%02d %02d:%02d:%02d", t.month, t.day, t.hour, t.minute, t.second);
}

void timestamp_print_clock(std::uint64_t fileTime) {
    TimeFields t;
    if (fileTimeFields(fileTime, t))
        out(" (%02d:%02d:%02d.%03d %02d/%02d/%4d)\n", t.hour, t.minute, t.second, t.milliseconds, t.month, t.day,
            t.year);
    else
        out("\n");
}

}  // namespace
}  // namespace trace

namespace cmd {

using namespace trace;

void jtstats(const Call&) {
    clearAbort();
    if (!findJtrace_info())
        return;
    out("Buffer   Slot  Size  Oldest         Newest         Elapsed\n");
    out("------------------------------------------------------------\n");
    for (std::uint32_t ring = 0; ring < kListedRings; ++ring) {
        if (abortRequested())
            return;
        const RingInfo& r = jtraceInfo.rings[ring];
        if (r.slot == kNoSlot) {
            out("%8s no contents\n", jtrace_buffer_name(ring));
            continue;
        }
        out("%8s %5d %5d ", jtrace_buffer_name(ring), static_cast<int>(r.slot), static_cast<int>(r.size));
        TraceRecord newest, after, oldest;
        for (int tries = 0;; ++tries) {
            if (abortRequested())
                return;
            const RingInfo& now = jtraceInfo.rings[ring];
            jtrace_read_record(ring, now.slot, newest);
            jtrace_read_record(ring, nextSlot(now, now.slot), after);
            if (newest.stamp > after.stamp || tries + 1 >= kWriteRetries)
                break;
            // The newest slot moved on between the two reads.
            if (!traceSleep(viewSettings.sleep))
                return;
            findJtrace_info();
        }
        oldest = after;
        if (after.stamp == 0)
            jtrace_read_record(ring, 0, oldest);
        jtstats_print_stamp_time(oldest);
        out(" ");
        jtstats_print_stamp_time(newest);
        if (oldest.stamp != 0 && clockUsable(traceClock)) {
            std::int64_t ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(newest.stamp) -
                                                           static_cast<std::uint64_t>(oldest.stamp));
            auto s = static_cast<std::uint32_t>(ticksTo100ns(traceClock, ticks) / 10000000);
            std::uint32_t hours = s / 3600;
            std::uint32_t minutes = (s - 3600 * hours) / 60;
            out(" %3d:%02d:%02d", hours, minutes, s - 3600 * hours - 60 * minutes);
        }
        out("\n");
    }
}

void timestamp(const Call& call) {
    auto address = static_cast<std::uint32_t>(host::getExpression(call.args));
    if (address == 0)
        address = kSharedSystemTime;
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    if (!host::readMemory(address, &value, sizeof value, &done) || done != sizeof value) {
        out("Could not read the timestamp (0x%p)! (%d)\n", address, static_cast<int>(done));
        return;
    }
    out("Timestamp  = %I64x", value);
    timestamp_print_clock(value);
}

}  // namespace cmd
}  // namespace brendl
