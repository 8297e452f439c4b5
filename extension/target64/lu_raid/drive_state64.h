// The display state of one drive of a 64-bit target: the drive's own state and the states of the
// units on its partitions condensed into one code (slot labels, lustat progress notes).
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Codes returned alone, and bits ORed over the drive's partitions.
constexpr std::uint32_t kDriveOff = 0;
constexpr std::uint32_t kDriveRemoved = 0x1;
constexpr std::uint32_t kDrivePoweringUp = 0x2;
constexpr std::uint32_t kDriveBinding = 0x20;
constexpr std::uint32_t kDriveUnbound = 0x40;
constexpr std::uint32_t kDriveReady = 0x80;
constexpr std::uint32_t kDriveEnabled = 0x100;
constexpr std::uint32_t kDriveRebuilding = 0x200;
constexpr std::uint32_t kDriveEqualizing = 0x400;
constexpr std::uint32_t kDriveExpanding = 0x2000;
constexpr std::uint32_t kDriveZeroing = 0x8000;
constexpr std::uint32_t kDriveProbational = 0x10000;
constexpr std::uint32_t kDriveProactiveCopy = 0x20000;

// Partitions a drive's table holds.
constexpr std::uint32_t kDrivePartitions = 272;

// The code of drive f of the ADM_DATA at adm; 0 after a failed lookup.
std::uint32_t fru_display_state(std::uint64_t adm, std::uint32_t f);

}  // namespace brendl::t64
