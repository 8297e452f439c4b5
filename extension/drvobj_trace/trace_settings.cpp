#include "drvobj_trace/trace_settings.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "msfmt/msfmt.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>

namespace brendl::trace {

TraceDefaults traceDefaults;
TraceViewSettings viewSettings;

namespace {

constexpr std::size_t kDebugLineSize = 256;
constexpr std::uint32_t kSleepSlice = 100;  // milliseconds between break tests

void sleepMilliseconds(std::uint32_t milliseconds) {
    timespec t{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

const ResetHook resetSettings([] {
    traceDefaults = TraceDefaults{};
    viewSettings = TraceViewSettings{};
    traceSleepHook = &sleepMilliseconds;
});

}  // namespace

void (*traceSleepHook)(std::uint32_t milliseconds) = &sleepMilliseconds;

void jdefault_factory_reset() {
    TraceDefaults factory;
    factory.showAll = traceDefaults.showAll;
    factory.clockTime = traceDefaults.clockTime;
    factory.allRings = traceDefaults.allRings;
    factory.ringLabel = traceDefaults.ringLabel;
    factory.quiet = traceDefaults.quiet;
    traceDefaults = factory;
}

void startViewSettings() {
    const TraceDefaults& d = traceDefaults;
    TraceViewSettings& v = viewSettings;
    v.fourArgs = d.fourArgs;
    v.showAll = d.showAll;
    v.slotNumbers = d.slotNumbers;
    v.clockTime = d.clockTime;
    v.showThread = d.showThread;
    v.cpu = d.cpu;
    v.stamp40 = d.stamp40;
    v.skipMatches = d.skipMatches;
    v.filter = d.filter;
    v.allRings = d.allRings;
    v.ringLabel = d.ringLabel;
    v.quiet = d.quiet;
    v.ring = d.ring;
    v.sleep = d.sleep;
    v.last = d.last;
    v.show = d.show;
    v.altBuffer = false;
    v.fromSlot0 = false;
}

void jtrace_debug_printf(const char* format, ...) {
    if (!traceDefaults.debug)
        return;
    char line[kDebugLineSize];
    va_list args;
    va_start(args, format);
    msfmt::vformat(line, sizeof line, format, args, {host::pointerWidth()});
    va_end(args);
    out("%s", static_cast<const char*>(line));
}

bool traceSleep(std::uint32_t milliseconds) {
    std::uint32_t left = std::max<std::uint32_t>(milliseconds, 1);
    while (left > 0) {
        std::uint32_t slice = std::min(left, kSleepSlice);
        traceSleepHook(slice);
        left -= slice;
        if (abortRequested())
            return false;
    }
    return true;
}

}  // namespace brendl::trace
