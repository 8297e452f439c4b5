// The option rules of jtrace, jtail and jselect over the 64-bit trace driver's rings (the shared
// switch rules with this flavour's cursors and ring names), and what the shared trace commands
// reach of the driver.
#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/args.h"
#include "framework/output.h"
#include "framework/state.h"
#include "target64/drvobj_trace/jtrace64.h"

#include <cstring>

namespace brendl::t64 {

RingCursor ringCursors64[kTraceRings64];
std::uint32_t opt_ring_count = 0;
bool jtailCountGiven = false;
std::uint32_t jtailCount = 0;

namespace {

const ResetHook resetCursors([] {
    for (RingCursor& c : ringCursors64)
        c = RingCursor{};
    opt_ring_count = 0;
    jtailCountGiven = false;
    jtailCount = 0;
});

void selectRing(std::uint32_t ring) {
    ringCursors64[ring].rc_slot = 0;
    ++opt_ring_count;
}

const trace::TraceSwitchRings kRings = {&jtrace_ring_by_name, &selectRing};

// jtail's -c COUNT; the other letters are jtrace_parse_options' own.
bool countSwitch(int letter, const char* value) {
    if (letter != 'c')
        return false;
    jtailCountGiven = true;
    jtailCount = getArgN(value, 1);
    return true;
}

bool ringName(std::uint32_t ring, char (&name)[kTraceRingNameRoom]) {
    static_assert(kTraceRingNameRoom == kRingNameSize64);
    if (ring < kTraceRings64)
        std::memcpy(name, jtrace_ring_names[ring], sizeof name);
    name[kTraceRingNameRoom - 1] = '\0';
    return true;
}

TraceRingState ringState(std::uint32_t ring) {
    const RingCopy& r = jtraceInfoCopy.rings[ring];
    return {r.ti_slot, r.ti_size};
}

bool recordStamp(std::uint32_t ring, std::uint32_t slot, std::int64_t& stamp) {
    TraceRecord64 record;
    if (!jtrace_read_record(ring, slot, record))
        return false;
    stamp = record.tr_stamp;
    return true;
}

}  // namespace

int jtrace_ring_by_name(const char* text) {
    if (std::strcmp(text, "all") == 0) {
        trace::viewSettings.allRings = true;
        return 0;
    }
    for (std::uint32_t r = 0; r < kTraceRings64; ++r)
        if (std::strcmp(jtrace_ring_names[r], text) == 0)  // every name field ends by byte 255
            return static_cast<int>(r);
    out("Unknown ring buffer name\n");
    return -1;
}

int jtrace_parse_options(const char* text, const char* letters, const char* command) {
    opt_ring_count = 0;
    jtailCountGiven = false;
    jtailCount = 0;
    for (RingCursor& c : ringCursors64) {
        c.rc_slot = -1;
        c.rc_positioned = -1;
    }
    return trace::takeTraceSwitches(text, letters, command, kRings, &countSwitch);
}

const TraceBodies kTraceBodies64 = {
    .findInfo = &findJtrace_info,
    .parseOptions = &jtrace_parse_options,
    .ringByName = &jtrace_ring_by_name,
    .ringName = &ringName,
    .ringState = &ringState,
    .recordStamp = &recordStamp,
    .patternThroughOutput = true,
};

}  // namespace brendl::t64
