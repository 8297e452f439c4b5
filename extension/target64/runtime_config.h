// The storage driver's run-time configuration (CORE_CONFIG_RUNTIME at
// VERIDADOR!CoreConfigRuntime_Global), where the 64-bit-target flavour takes the table sizes that
// the 32-bit-target flavours compile in.
#pragma once

#include <cstdint>
#include <span>

namespace brendl::t64 {

// The copy holds the record's first 21 words, in target order.
constexpr std::uint32_t kCcrWords = 21;
constexpr std::uint32_t kCcrHostLunCount = 7;   // "Platform Host Accessible Dravel Luns"
constexpr std::uint32_t kCcrFruCount = 20;      // "Platform Fru Count"
// The most FRUs the flavour walks; the cache views keep 4 × 960 + 64 internal-element flags.
constexpr std::uint32_t kMaxPlatformFruCount = 960;

// Reads the record into the copy. A read that fails or comes back short leaves the copy as it was
// (zeros until the first good read); a record larger than the copy is read only as far as the
// copy goes. Nothing is printed.
void ccr_load();
// The copy as the last good read left it.
std::span<const std::uint32_t, kCcrWords> ccr_copy();

// Each getter reads the record afresh.
std::uint32_t ccr_platform_fru_count();  // at most kMaxPlatformFruCount
std::uint32_t ccr_host_lun_count();
std::uint32_t ca_internal_caqe_count();  // 4 × FRU count + 64

}  // namespace brendl::t64
