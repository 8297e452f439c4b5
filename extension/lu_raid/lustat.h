// The progress cells of !lustat, over the snapshot's ADM_DATA copy.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// Percent done of the rebuild, equalize or copy on disk position p of unit n.
std::uint32_t lustat_fru_progress(std::uint32_t n, std::uint32_t p);
// checkpoint's place in the unit's extent on one disk, from offset: 0 at or before it, 100 at or
// beyond its end, and 0 for a unit without a data disk.
std::uint32_t lustat_progress_percent(std::uint32_t n, std::uint32_t width, std::uint64_t offset,
                                      std::uint64_t checkpoint);
// The newest target's state column of unit n's line.
void newest_lustat_state(std::uint32_t n, const View& unit, const View& group, char owner);
// The line of unit n; mode 0 automatic, 1 MB, 2 GB, 3 TB.
void lustat_print_lu(std::uint32_t n, int mode);

}  // namespace brendl
