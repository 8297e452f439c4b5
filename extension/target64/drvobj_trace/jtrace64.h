// The kernel-trace driver of the 64-bit-target flavour: its information JTRACE!Jtrace_info read by
// type and field name into a copy with sixteen ring descriptors, the rings' names and record
// arrays, the 56-byte records, the cursors of the merged displays and the record formatter.
#pragma once

#include "drvobj_trace/trace_clock.h"

#include <cstdint>

namespace brendl::t64 {

constexpr std::uint32_t kTraceRings64 = 16;
// Rings 0-12 have names, labels and a place in "-r all".
constexpr std::uint32_t kNamedRings64 = 13;
// A ring name field; the name is cut at 255 characters.
constexpr std::uint32_t kRingNameSize64 = 256;
constexpr std::uint32_t kTraceRecordSize64 = 56;
// The size the copy has in the driver's own tools, as the debug line shows it.
constexpr std::uint32_t kJtraceInfoCopySize = 1456;
constexpr std::uint32_t kNoSlot64 = 0xFFFFFFFF;

struct RingCopy {  // one TRACE_INFO, each field cut to its width here
    std::uint32_t ti_size = 0;
    std::uint32_t ti_slot = 0;
    std::uint16_t ti_flags = 0;
    std::uint16_t ti_tflag = 0;
    std::uint32_t ti_str_ofst = 0;
    std::uint32_t ti_allocP = 0;
    std::uint32_t ti_hFile = 0;
    std::uint32_t ti_hwm = 0;
    std::uint32_t ti_data_size = 0;
    std::uint32_t ti_str_size = 0;
    std::uint64_t ti_seek = 0;
    std::uint32_t ti_flush = 0;
    std::uint32_t ti_lost = 0;
    std::uint32_t ti_alloc_size = 0;
    std::uint32_t ti_ring_2 = 0;
    std::uint32_t ti_ring_2_ofst = 0;
};

struct JtraceInfoCopy {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::int64_t rtc_freq = 0;
    std::int64_t stamp = 0;
    std::uint64_t system_time = 0;
    RingCopy rings[kTraceRings64];
};

// Kept while the library stays loaded; refreshed by every trace command.
extern JtraceInfoCopy jtraceInfoCopy;
extern char jtrace_ring_names[kTraceRings64][kRingNameSize64];
extern std::uint64_t jtrace_ring_base[kTraceRings64];
extern std::uint64_t jtrace_ring_alt_base[kTraceRings64];

struct TraceRecord64 {
    std::int64_t tr_stamp = 0;
    std::uint64_t tr_thread = 0;
    std::uint64_t tr_format = 0;  // below 18: a record kind (0: empty slot); else a format text's address
    std::uint64_t tr_args[4] = {};
};

// 1 when the information and all sixteen descriptors were read; 0 after saying why.
int findJtrace_info();
// The record at slot of ring (ring below 16) through the read callback; 1 on success. Prints nothing.
int jtrace_read_record(std::uint32_t ring, std::uint32_t slot, TraceRecord64& record);
// The target address of ring's TRACE_INFO descriptor in the information last found.
std::uint64_t ringDescriptorAddress(std::uint32_t ring);
// A ring the displays can show: ti_size not 0 and ti_slot -1 or below ti_size.
bool ringUsable(const RingCopy& ring);
// The kernel-trace time base the cache trace view reads: 0 stamp until a trace command loaded it.
const trace::TraceClock& jtrace_time_base();

// Working state of the displays beside the shared settings.
struct RingCursor {
    std::int32_t rc_slot = -1;  // -1: not selected, or finished
    std::int32_t rc_positioned = -1;
    TraceRecord64 rc_record;
};
extern RingCursor ringCursors64[kTraceRings64];
extern std::uint32_t opt_ring_count;
// jtail's -c COUNT (given: the COUNT the positional argument would give).
extern bool jtailCountGiven;
extern std::uint32_t jtailCount;

int jtrace_parse_options(const char* text, const char* letters, const char* command);
int jtrace_ring_by_name(const char* text);

// The record's line (nothing for an empty slot); returns 1.
int jtrace_print_record(std::uint32_t ring, std::uint32_t slot, const TraceRecord64& record);
// The stamp the relative time of the next line counts from (0: the next record's own).
void clearReferenceStamp();
// The next clock time shown is preceded by its date line.
void clearLastDay();

}  // namespace brendl::t64
