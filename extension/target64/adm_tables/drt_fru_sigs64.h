// The FRU signature-cache section of the 64-bit-target drt ("cm_fru_sig_cache" lines).
#pragma once

#include <cstdint>

namespace brendl::t64 {

inline constexpr std::uint32_t kFruSignatureImageSize = 3296;

// The signature of FRU fru alone (-A implied, -l and -g off) when fru >= 0, else of FRUs 0 to the
// run-time count less one that pass the filter caches.
void drt_dump_fru_sig_table(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll);
// One entry; false when the section must end (the cache entry's or the signature's size is 0).
bool drt_print_fru_sig(std::int32_t n, std::int32_t lun, std::int32_t rg, std::int32_t showAll);

}  // namespace brendl::t64
