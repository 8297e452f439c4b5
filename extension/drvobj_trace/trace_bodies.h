// What the shared trace commands (jdefault, jselect, jtstats) reach of a flavour's trace driver:
// its information, its option parser, its ring names and its records. Each profile points its
// Bodies::trace slot at one of these (the 32-bit-target flavours share theirs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace brendl {

struct TraceRingState {
    std::uint32_t slot = 0xFFFFFFFF;  // ti_slot: the newest record, -1 before the first
    std::uint32_t size = 0;           // ti_size
};

// A ring name as the defaults display shows it, cut at 255 characters.
constexpr std::size_t kTraceRingNameRoom = 256;

struct TraceBodies {
    // Loads the trace driver's information: 1, or 0 after saying why.
    int (*findInfo)();
    // jtrace_parse_options: the run's settings from the defaults and the switches of letters.
    int (*parseOptions)(const char* text, const char* letters, const char* command);
    // The ring a name gives (0 and all rings for "all"); -1 after "Unknown ring buffer name\n".
    int (*ringByName)(const char* text);
    // The name of a ring of the loaded information; false after a message of its own.
    bool (*ringName)(std::uint32_t ring, char (&name)[kTraceRingNameRoom]);
    // The ring's newest slot and size in the loaded information.
    TraceRingState (*ringState)(std::uint32_t ring);
    // A record's stamp; false when the record could not be read (stamp then unchanged).
    bool (*recordStamp)(std::uint32_t ring, std::uint32_t slot, std::int64_t& stamp);
    // The pattern compilation is reported through Output (else on the host's standard error).
    bool patternThroughOutput;
};

namespace trace {
extern const TraceBodies kTraceBodies32;  // the 32-bit-target flavours' (drvobj_trace/)
// The slot after slot in a ring of size slots: 0 after the last one (and after -1).
std::uint32_t traceNextSlot(std::uint32_t size, std::uint32_t slot);
}  // namespace trace

namespace t64 {
extern const TraceBodies kTraceBodies64;  // target64/drvobj_trace/
}  // namespace t64

}  // namespace brendl
