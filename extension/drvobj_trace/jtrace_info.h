// The trace control record JTRACE!Jtrace_info, its rings and their records, as the trace
// display commands read them from a 32-bit target.
#pragma once

#include "drvobj_trace/trace_names.h"

#include <cstdint>

namespace brendl::trace {

constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;  // ti_slot of a ring that holds no record yet

struct RingInfo {
    std::uint32_t cirbuf = 0;
    std::uint32_t altbuf = 0;
    std::uint32_t size = 0;
    std::uint32_t slot = kNoSlot;
    std::uint16_t flags = 0;
    std::uint16_t tflag = 0;
    std::uint32_t name = 0;
};

// The command's copy of the control record (the fields it interprets).
struct JtraceInfo {
    std::uint32_t address = 0;
    std::int64_t rtcFreq = 0;
    std::int64_t stamp = 0;
    std::uint64_t systemTime = 0;
    RingInfo rings[kRingCount];
};
extern JtraceInfo jtraceInfo;

struct TraceRecord {
    std::int64_t stamp = 0;
    std::uint32_t thread = 0;
    std::uint32_t format = 0;
    std::uint32_t args[4] = {};
};

// One entry per ring, kept between commands.
struct RingCursor {
    std::int32_t slot = -1;  // -1: not selected, or finished
    std::int32_t loaded = -1;
    TraceRecord record;
};
extern RingCursor ringCursors[kRingCount];
extern std::uint32_t selectedRings;

// Looks the control record up, reads it whole and derives the trace clock from it.
int findJtrace_info();
// Reads the control record whole again at the address findJtrace_info found; the clock stays.
bool rereadJtrace_info();
// The ring's ti_slot alone, read again from the target (record name "ti_slot").
bool readRingSlot(std::uint32_t ring, std::uint32_t& slot);
std::uint32_t ringInfoAddress(std::uint32_t ring);

int jtrace_read_record(std::uint32_t ring, std::uint32_t slot, TraceRecord& record);
int jtrace_ring_index(const char* name);
int jtrace_print_ring_header(std::uint32_t ring);

// A ring has a buffer when its array is set, its size is not 0 and its newest slot is -1 or
// inside the ring; slot arithmetic is done only on such rings.
bool ringHasBuffer(const RingInfo& ring);
// The slot after slot, 0 after the last one.
std::uint32_t nextSlot(const RingInfo& ring, std::uint32_t slot);
// The slot n places before from, counting back around the ring as often as n requires.
std::uint32_t slotBefore(const RingInfo& ring, std::uint32_t from, std::uint32_t n);
// The oldest slot: the one after ti_slot.
inline std::uint32_t oldestSlot(const RingInfo& ring) { return nextSlot(ring, ring.slot); }

// 96 bytes of a target text, cut at 95 characters; false when the read failed.
bool readText96(std::uint32_t address, char (&buffer)[96]);

}  // namespace brendl::trace
