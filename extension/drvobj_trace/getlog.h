// The unit event log view's readers over the copies !getlog makes of the in-memory log pages and
// of the non-volatile image.
#pragma once

#include "drvobj_trace/getlog_events.h"

#include <cstdint>

namespace brendl {

// The record of absolute index i from the page copy; false when its page is not there or not in use.
bool getlog_ring_record(std::uint32_t index, UlogEvent& event);
// The big-endian word at byte position pos of the image copy; 0xFFFFFFFF with
// "read_non_vol_word 0x%x > 0x%x\n" when it does not lie wholly inside the image.
std::uint32_t read_non_vol_word(std::uint32_t pos);
// The record at ring position p of the image copy (no second status word: status2 is 0).
void getlog_nv_record(std::uint32_t position, UlogEvent& event);

}  // namespace brendl
