// The trace record formatter of jtrace and jtail.
#pragma once

#include "drvobj_trace/jtrace_info.h"

#include <cstdint>

namespace brendl::trace {

// Formats one record into the trace line and hands it to the output filter; returns 1.
int jtrace_print_record(std::uint32_t ring, std::uint32_t slot, const TraceRecord& record);

// The stamp the elapsed time of the next line counts from (0: the next record's own).
void clearPreviousStamp();
// The next clock time shown is preceded by its date line.
void forgetRememberedDay();

}  // namespace brendl::trace
