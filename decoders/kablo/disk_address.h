// Disk addresses: "bus.enclosure.disk" texts and the disk index the reports sort and print by.
#pragma once

#include <cstdint>

namespace kablo {

// -1 for a malformed text.
int32_t dot2idx(const char* text);
// "Bus %d Enclosure %d Disk %d" (letter before the disk number when there is one); static buffer.
const char* idx2cfg(int32_t index);
const char* idx2cfgenc(int32_t index);

}  // namespace kablo
