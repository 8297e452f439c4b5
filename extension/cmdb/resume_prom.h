// The resume PROMs that the configuration manager has read: one PROM image, and the slots of a disk
// enclosure's and of the processor enclosure's record.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The lines of a copy of one CM_RESUME_PROM_INFO image, text fields cut at their width.
void getprominfo_print_prom(const View& image);
// PROM id of disk enclosure encl, and of the processor enclosure; both already in range.
void getprominfo_read_encl_prom(std::int32_t encl, std::uint32_t id);
void getprominfo_read_prom(std::uint32_t id);

}  // namespace brendl
