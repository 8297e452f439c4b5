// Name tables of the RAID-group driver, LUN driver and XOR driver views. None reads the target, so
// every flavour shares them. The tables that look alike (the three IORB flag tables, the RAID
// levels and the RGDB type names, the db_flag and RGDB flag names) are kept apart on purpose: each
// is the driver's own table of its view.
#pragma once

#include "framework/profile.h"

#include <cstdint>
#include <span>

namespace brendl::raid {

// A name per bit: entry i names bit i; null entries are unnamed bits.
using BitNames = std::span<const char* const>;

// One line per set bit of a lookup decoder, in the order of its rows.
struct MaskLine {
    std::uint32_t mask;
    const char* text;  // with its line end
    bool whole = false;  // every bit of mask must be set, not just one
    FlavourSet flavours = kAllFlavours;  // the drivers that name it
};

// SIOTS algorithm codes 0..71 (0..75 for the older driver); null beyond.
const char* algorithm_name(std::uint32_t code);
std::span<const MaskLine> siots_flag_lines();
// The per-drive request (FRUTS) flags of the 64-bit target's driver.
std::span<const MaskLine> fruts_flag_lines();
std::span<const MaskLine> iots_flag_lines();
std::span<const MaskLine> common_kind_lines();  // the RAID_COMMON kind bits
std::span<const MaskLine> common_low_lines();   // the RAID_COMMON low flags
std::span<const MaskLine> db_flag_lines();
std::span<const MaskLine> gb_lock_flag_lines();
// The VR flag names, bit 0 upwards (11 entries).
BitNames vr_flag_names();
// The RG attribute names of the db_attribute lookup (bit 6 has none).
BitNames db_attribute_names();
// raid_level lookup: exactly one line.
const char* raid_level_line(std::uint32_t code);

// IORB flags of the request views, entry i for bit i (32 entries).
BitNames iorb_flag_names();
// RGDB unit types 0..5 (0..4 for the older driver); "UNKNOWN" outside.
const char* rg_type_name(std::uint32_t type);
// RGDB flags, entry i for bit i.
BitNames rgdb_flag_names();
// VRTS fields 0..29 (0..21 for the older driver).
BitNames vrts_field_names();
// LUN_DB state 0..5, "Unknown State" outside; flags bits 0..3.
const char* lundb_state_name(std::uint32_t state);
BitNames lundb_flag_names();
// LUN_TS flags bits 0..6 (the eighth entry is not printed).
BitNames lunts_flag_names();
// Hot and proactive spare states by degraded mask.
const char* hot_spare_state_name(std::uint32_t mask);
const char* proactive_spare_state_name(std::uint32_t mask);
// The ioctl column text, padded to 32 characters and followed by "|".
const char* raid_ioctl_name(std::uint32_t code);
// Error-simulation error and mode names; "UNK" outside.
const char* rderr_error_name(std::uint32_t value);
const char* rderr_mode_name(std::uint32_t value);
// The reason of an invalidated block; null for an unknown one.
const char* invalid_block_reason(std::uint32_t reason);

// Requester classes of the LUN accounting.
constexpr int kRequesterClasses = 5;
int requester_class(const char* deviceName);

}  // namespace brendl::raid
