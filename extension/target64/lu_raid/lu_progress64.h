// How far an operation on one disk position of a 64-bit target's logical unit has come.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Percent 0-100 of position within the unit's per-disk share that starts at start, for a unit
// of width disks (its data disks by RAID type); 0 when the unit has no data disk.
std::uint32_t lu_progress_percent(std::uint32_t n, std::uint32_t width, std::uint64_t start, std::uint64_t position);

}  // namespace brendl::t64
