// The option rules of jtrace, jtail and jselect over the 32-bit trace driver's rings, and what the
// shared trace commands reach of that driver.
#include "drvobj_trace/trace_options.h"

#include "drvobj_trace/jtrace_info.h"
#include "drvobj_trace/trace_bodies.h"
#include "drvobj_trace/trace_settings.h"
#include "framework/output.h"

#include <cstring>

namespace brendl {
namespace trace {
namespace {

// Marks a ring for display by setting its cursor slot to 0 and counting it; rings not chosen keep
// the -1 that jtrace_parse_options set.
void selectRing(std::uint32_t ring) {
    ringCursors[ring].slot = 0;
    ++selectedRings;
}

// Hands takeTraceSwitches the name lookup for -r and the callback that selects each named ring.
const TraceSwitchRings kRings = {&jtrace_ring_index, &selectRing};

bool ringName(std::uint32_t ring, char (&name)[kTraceRingNameRoom]) {
    // A ring index of kRingCount or above reads from address 0 instead of indexing past the ten
    // rings.
    std::uint32_t at = ring < kRingCount ? jtraceInfo.rings[ring].name : 0;
    char text[96];
    if (!readText96(at, text)) {
        out("Can't read string from 0x%x\n", at);
        return false;
    }
    // All 96 bytes of the read are copied into the 256-byte name.
    std::memcpy(name, text, sizeof text);
    return true;
}

TraceRingState ringState(std::uint32_t ring) {
    const RingInfo& r = jtraceInfo.rings[ring];
    return {r.slot, r.size};
}

bool recordStamp(std::uint32_t ring, std::uint32_t slot, std::int64_t& stamp) {
    TraceRecord record;
    if (!jtrace_read_record(ring, slot, record))
        return false;
    stamp = record.stamp;
    return true;
}

}  // namespace

int jtrace_parse_options(const char* text, const char* letters, const char* command) {
    // Cursors and the ring count are cleared first, so rings chosen by an earlier command do not
    // carry over.
    selectedRings = 0;
    for (RingCursor& c : ringCursors) {
        c.slot = -1;
        c.loaded = -1;
    }
    return takeTraceSwitches(text, letters, command, kRings);
}

const TraceBodies kTraceBodies32 = {
    .findInfo = &findJtrace_info,
    .parseOptions = &jtrace_parse_options,
    .ringByName = &jtrace_ring_index,
    .ringName = &ringName,
    .ringState = &ringState,
    .recordStamp = &recordStamp,
    .patternThroughOutput = false,
};

}  // namespace trace
}  // namespace brendl
