// !ca_trace of the 64-bit-target flavour: the most recent slots of the cache driver's trace ring,
// read by type and field name, with the time since the previous printed entry, the raw stamps on
// request and the clock time once a kernel-trace command has loaded its time base.
#include "target64/cache/cache64.h"

#include "cache/trace_event_names.h"
#include "drvobj_trace/trace_clock.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/time_fields.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/jtrace64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64::cache {
namespace {

constexpr std::uint32_t kTraceSlots = 8192;
constexpr std::uint32_t kDefaultCount = 20;
constexpr const char* kSymbol = "VERIDADOR!ca_trace_buffer";
constexpr const char* kBuffer = "CA_TRACE_BUFFER";
constexpr const char* kEntry = "CA_TRACE_ENTRY";

}  // namespace
}  // namespace t64::cache

namespace cmd {

void ca_trace(const Call& call) {
    using namespace t64::cache;
    clearAbort();
    const std::uint64_t control = host::getExpression(kSymbol);
    if (control == 0) {
        out("ca_trace_buffer does not exist\n");
        return;
    }
    std::uint64_t frequency = 0, buffer = 0;
    if (!readValue(control, kBuffer, "rtc_freq", frequency))
        return;
    // A frequency of 0 gives no usable clock: every entry shows 0 usec.
    const trace::TraceClock scale = trace::makeTraceClock(static_cast<std::int64_t>(frequency), 0, 0);
    if (!readValue(control, kBuffer, "trace_buffer", buffer))
        return;
    if (buffer == 0) {
        out("ca_trace_buffer.trace_buffer not allocated\n");
        return;
    }
    const trace::TraceClock& base = t64::jtrace_time_base();
    const bool timeColumn = base.stamp != 0;
    const CaTraceOptions o = ca_trace_options(call.args, kDefaultCount, kTraceSlots);
    std::uint64_t caqeFilter = 0;
    if (o.caqeText != nullptr) {
        caqeFilter = t64::getArgN64(o.caqeText, 1);
        out("caqe = 0x%p\n", caqeFilter);
    }
    if (o.rawStamp)
        out("%10s ", "tstamp");
    if (timeColumn)
        out("%12s ", "Time");
    out("%8s  %8s  %16s  %8s  %4s %4s %s\n", "usec", "pattern", "caqe", "lda", "len", "lu", "path_id");

    std::uint32_t next = 0;
    if (!readWord32(control, kBuffer, "next_free_index", next))
        return;
    // The window ends with the slot before next_free_index: that slot is the one written next.
    std::uint32_t slot = next > o.count ? next - o.count - 1 : next - o.count - 1 + kTraceSlots;
    std::uint32_t remaining = o.count;
    std::int64_t previous = 0;
    bool seenEmpty = false;
    const std::uint64_t stride = t64::GetTypeSize(kEntry);
    while (remaining > 0) {
        slot = slot + 1 >= kTraceSlots ? 0 : slot + 1;
        if (abortRequested())
            return;
        const std::uint64_t entry = buffer + slot * stride;
        std::uint64_t stamp = 0, caqe = 0;
        if (!readValue(entry, kEntry, "tstamp", stamp) || !readWord32(control, kBuffer, "next_free_index", next))
            return;
        if (stamp == 0) {
            // The ring has not wrapped yet: slots 0 to next_free_index - 1 hold its entries.
            if (!seenEmpty) {
                seenEmpty = true;
                remaining = std::min(remaining - 1, next);
                slot = kTraceSlots - 1;
            } else {
                --remaining;
            }
            continue;
        }
        if (!readValue(entry, kEntry, "caqe", caqe))
            return;
        if (caqeFilter != 0 && caqe != caqeFilter) {
            --remaining;
            continue;
        }
        const auto signedStamp = static_cast<std::int64_t>(stamp);
        if (previous == 0)
            previous = signedStamp;
        const auto usec = static_cast<std::int32_t>(trace::elapsedMicroseconds(scale, signedStamp, previous));
        previous = signedStamp;
        if (o.rawStamp)
            out("%02x%08x ", static_cast<std::uint32_t>((stamp >> 32) & 0xFFFF), static_cast<std::uint32_t>(stamp));
        if (timeColumn) {
            TimeFields t;
            trace::stampClockTime(base, signedStamp, t);
            out("%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.milliseconds);
        }
        std::uint32_t path = 0, pattern = 0, len = 0, lun = 0;
        std::uint64_t lda = 0;
        if (!readWord32(entry, kEntry, "path_id", path) || !readWord32(entry, kEntry, "data_pattern", pattern) ||
            !readValue(entry, kEntry, "lda", lda) || !readWord32(entry, kEntry, "len", len) ||
            !readWord32(entry, kEntry, "lun", lun))
            return;
        out("%8d  %08x  0x%p  %I64x  ", usec, pattern, caqe, lda);
        out("%4x %4x %s\n", len, lun, ca_trace_event_name(path).c_str());
        --remaining;
    }
}

}  // namespace cmd
}  // namespace brendl
