/*
 * Holds the two switch sets: traceDefaults, kept across commands, and viewSettings, the working
 * copy used by one run. takeTraceSwitches first fills the working copy from the defaults through
 * startViewSettings, then applies each switch letter to it. The reset hook restores both sets and
 * the real sleep function. traceSleep waits in slices with a break test after each, and
 * jtrace_debug_printf prints only while the debug default is on.
 */
#include "drvobj_trace/trace_settings.h"

#include "drvobj_trace/trace_filter.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command_helpers.h"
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
    // Splits the milliseconds into seconds and nanoseconds; for example, 1500 becomes 1 s and
    // 500000000 ns.
    timespec t{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When nanosleep is interrupted it writes the time left into t, so the loop resumes with only
    // the remainder.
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
    // Starts from a fresh TraceDefaults and copies in the five kept fields. Everything else,
    // including debug, ring, count and sleep, returns to its initializer.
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
    // No default holds these two, so every run starts with them off.
    v.altBuffer = false;
    v.fromSlot0 = false;
}

int takeTraceSwitches(const char* text, const char* letters, const char* command, const TraceSwitchRings& rings,
                      TraceExtraSwitch extra) {
    jtrace_debug_printf("optstrPA= '%s'\n", letters);
    startViewSettings();
    TraceViewSettings& v = viewSettings;
    // Must run before the first strOpt so that parsing starts at the beginning of text.
    resetOptionParser();
    int c;
    while ((c = strOpt(text, letters)) != -1) {
        jtrace_debug_printf("optchar='%c' (%03o)\n", c, static_cast<unsigned>(c & 0xFF));
        switch (c) {
        case '0': v.fromSlot0 = true; break;
        case '4': v.fourArgs = true; break;
        case 'A': v.altBuffer = true; break;
        case 'C': v.cpu = true; break;
        case 'T': v.clockTime = true; break;
        case 'a': v.showAll = true; break;
        case 'l': v.ringLabel = true; break;
        case 'n': v.slotNumbers = true; break;
        case 'q': v.quiet = true; break;
        case 't': v.stamp40 = true; break;
        case 'x': v.filter = true; break;
        // -v also turns the filter on, so -v alone is enough to skip matching lines.
        case 'v': v.skipMatches = v.filter = true; break;
        // The thread column is on by default; -P turns it off for this run.
        case 'P': v.showThread = false; break;
        case 'i':
        case 'I':
            v.caseless = c == 'i';
            // The pattern is compiled again at once so that the new case mode applies.
            jselect_compile(false);
            break;
        case 'r': {
            // A missing value is passed as an empty name. byName prints its own message before
            // returning -1.
            int ring = rings.byName(optValue ? optValue : "");
            if (ring < 0)
                return 0;
            v.ring = static_cast<std::uint32_t>(ring);
            rings.select(v.ring);
            break;
        }
        case 's': v.sleep = getArgN(optValue, 1); break;
        case 'h': printUsage(command); return 0;
        case ':':
        case '?': reportSwitch(c, command); return 0;
        default:
            // Letters the shared rules do not handle go to the flavour's extra handler; if it
            // declines, they are reported as unexpected.
            if (extra && extra(c, optValue))
                break;
            reportSwitch(c, nullptr);
            return 0;
        }
    }
    return 1;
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
    // Even a request of zero sleeps 1 ms. For example, 250 ms runs slices of 100, 100 and 50.
    std::uint32_t left = std::max<std::uint32_t>(milliseconds, 1);
    while (left > 0) {
        std::uint32_t slice = std::min(left, kSleepSlice);
        traceSleepHook(slice);
        left -= slice;
        // The break test follows each slice, so a break is noticed within about one slice.
        if (abortRequested())
            return false;
    }
    return true;
}

}  // namespace brendl::trace
