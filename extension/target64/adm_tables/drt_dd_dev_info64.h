// The device-handler section of the 64-bit-target drt ("dd_dev_info" lines): the driver's
// per-FRU DD_DEV_INFO records, scalars by field name and the array lines from the whole entry.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The room for the whole-entry image; a larger entry is read for its first 304 bytes.
inline constexpr std::uint32_t kDdDevInfoImageSize = 304;

// Entry fru alone (filters off, shown whether in use or not) when fru >= 0, else entries 0 to the
// run-time FRU count less one that the FRU section's caches select. No break is asked for.
void drt_dump_dd_dev_info(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll);
// Entry n of the array at array when it passes the filters; an entry that cannot be read whole is
// left out silently.
void drt_print_dd_dev_info(std::uint64_t array, std::int32_t lun, std::int32_t rg, std::int32_t n,
                           std::int32_t showAll);

}  // namespace brendl::t64
