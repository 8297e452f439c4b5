// The processor-enclosure part of the 64-bit-target flavour's !spstat: the platform-limit and
// xPE read-state copies with the counts and error masks at their fixed positions, and the state
// readers of the management modules, power supplies, fan modules and I/O annexes, read by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brendl::t64 {

// Target address of VERIDADOR!cm_environ_local (eight CM_ENVIRON_LOCAL records, one per bus).
extern std::uint64_t cm_environ_local_address;

constexpr std::size_t kPlatformLimitsRoom = 144;
constexpr std::size_t kXpeReadStateRoom = 3448;
extern std::uint8_t platform_limits_copy[kPlatformLimitsRoom];
extern std::uint8_t xpe_read_state_copy[kXpeReadStateRoom];

// CM_GLOBAL_PLATFORM_LIMITS and the processor enclosure's XPE_ReadB into their copies, cut to the
// room; the reads are not checked.
void spstat_load_platform_limits();
void spstat_load_xpe_read_state();

// The counts of the platform-limit copy.
std::uint32_t spstat_xpe_ps_count();
std::uint32_t spstat_xpe_fan_count();
std::uint32_t spstat_xpe_io_annex_count();
// An error mask of the read-state copy; false when it would lie beyond the copy.
bool spstat_xpe_mgmt_mask(std::uint32_t i, std::uint32_t* mask);
bool spstat_xpe_ps_mask(std::uint32_t i, std::uint32_t* mask);
bool spstat_xpe_fan_mask(std::uint32_t i, std::uint32_t* mask);
bool spstat_xpe_io_annex_mask(std::uint32_t i, std::uint32_t* mask);

// "EMPTY", "UNKNOWN", "FLT", "OK" (the fans also "--", "YES", "NO"); an empty text after a failed
// offset lookup.
const char* spstat_xpe_ps_state(std::uint32_t i);
const char* spstat_xpe_mgmt_state(std::uint32_t i);
const char* spstat_xpe_io_annex_state(std::uint32_t i);
// i below max_fan_module_count: fan module i; equal to it: the multiple-fan-failure word.
const char* spstat_xpe_fan_state(std::uint32_t i);

}  // namespace brendl::t64
