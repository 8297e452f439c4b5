// The kernel-trace driver's records as the 32-bit targets lay them out (the same in every
// 32-bit-target flavour).
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl::trace {

struct TraceInfoLayout {  // TRACE_INFO, one ring descriptor
    Field cirbuf = u32(0);
    Field altbuf = u32(4);
    Field size = u32(8);
    Field slot = u32(12);
    Field flags = u16(16);
    Field tflag = u16(18);
    Field name = u32(36);
};

struct JtraceInfoLayout {  // JTRC_info_T, the type of JTRACE!Jtrace_info
    std::uint32_t size = 928;
    Field rtcFreq = u64(16);
    Field stamp = u64(24);
    Field systemTime = u64(32);
    Table rings = {48, 88, 10};
    TraceInfoLayout ring;
};

struct TraceRecordLayout {  // TRACE_RECORD
    std::uint32_t size = 32;
    Field stamp = u64(0);
    Field thread = u32(8);
    Field format = u32(12);
    Field args[4] = {u32(16), u32(20), u32(24), u32(28)};
};

inline constexpr JtraceInfoLayout kJtraceInfo{};
inline constexpr TraceRecordLayout kTraceRecord{};

}  // namespace brendl::trace
