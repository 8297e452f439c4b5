// Builders of the process layer's records (process table entries, clock events and lists, message
// pipes, scoreboards), the unit event log's pages, the port driver's instance entries and the
// device record, laid out by the active flavour's profile.
#pragma once

#include "drvobj_trace/drvobj_layouts.h"
#include "framework/record_image.h"
#include "sparse_memory.h"

#include <cstdint>
#include <string_view>

namespace testkit {

using brendl::RecordImage;

RecordImage processGlobalsImage();
RecordImage sptblImage();
RecordImage uptblImage();
RecordImage clkHeadImage();
RecordImage clkEventImage();
RecordImage msgCtrlImage();
RecordImage scoreboardImage();
RecordImage ulogPageImage();
RecordImage hptlEntryImage();
RecordImage deviceImage();

// A process entry at sptbl as image has it, with its UPTBL at uptbl naming the text at nameAt
// (no UPTBL when uptbl is 0), the name room mapped. The entry's UPTBL field is set here.
void placeProcess(SparseMemory& memory, std::uint32_t sptbl, RecordImage image, std::uint32_t uptbl,
                  std::uint32_t nameAt, std::string_view name);

}  // namespace testkit
