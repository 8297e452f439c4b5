// What the rebuild-logging, rebuild and verify views of the 64-bit-target flavour share.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kRebuildViews64 = flavourBit(Flavour::t64);

// The last block of unit n of the ADM_DATA at adm on its disks. An unknown unit type prints
// "panic(DBA_INVALID_GLUT)\n" and gives 0; a unit without a stripe (no data disk or no element
// size) keeps its blocks together: offset + capacity - 1.
std::uint64_t lu_last_disk_lba(std::uint64_t adm, std::uint32_t n);

// The ADM_DATA and log array addresses of the last !rl_log.
extern std::uint64_t rl_adm_data_address;
extern std::uint64_t rl_log_array_address;

// Whether drive f holds one of unit n's disk positions (at most the 16 a unit has), through
// rl_adm_data_address.
bool rl_lun_has_fru(std::uint32_t n, std::uint32_t f);

}  // namespace brendl::t64
