// FED_IOPB as the front-end views read it: the reader, the age from the driver clock and the
// printer of !iopb.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// A host copy of one FED_IOPB.
Record iopbBuffer();
// 392 bytes at address; "Read IOPB @ ... failed." and false on failure.
bool iopb_read(std::uint32_t address, Record& iopb);

// The driver clock (VERIDADOR!the_clock) minus allocTime, unsigned, in 100-ms ticks. The clock is
// read at its first use in a command and kept for the rest of it; a failed read counts as 0 and
// is tried again at the next use.
std::uint32_t iopb_age(const Record& iopb);
// A command that shows ages starts with this, so that it shows the clock of its own time.
void iopb_clock_reset();

// The terse form of iopb_print: cleared by every !iopb, set by its -t.
extern bool iopb_terse;
void iopb_print(std::uint32_t address, const Record& iopb);

}  // namespace brendl
