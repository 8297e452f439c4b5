// The FRU-table section of the 64-bit-target drt ("fru_tbl" lines).
#pragma once

#include <cstdint>

namespace brendl::t64 {

inline constexpr std::uint32_t kFruImageSize = 2392;

// FRU fru alone (filters off, an empty entry shown) when fru >= 0, else FRUs 0 to the run-time
// count less one; every FRU read is recorded and a selected one marked, printed only with print.
void drt_dump_fru_table(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll, std::int32_t print);
// One FRU; false when the section must end (the target's FRU size is 0).
bool drt_print_fru(std::int32_t n, std::int32_t lun, std::int32_t rg, std::int32_t showAll, std::int32_t print);

}  // namespace brendl::t64
