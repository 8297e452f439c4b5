// The RAID and XOR driver records the 64-bit-target flavour reads whole, as fixed layouts: the
// 520-byte sector, the checksum-error history and the read-error simulation table; and the
// symbols and help set of its small RAID views.
#pragma once

#include "framework/flavour_sets.h"
#include "lu_raid/raid_layouts.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kRaidViews64 = flavourBit(Flavour::t64);

inline constexpr SectorLayout kSector64 = {
    .size = 520, .data = {0, 4, 128}, .checksum = u16(512), .meta1 = u16(514), .meta2 = u16(516),
    .meta3 = u16(518), .magic = u32(32), .pad = u32(36), .constant = u32(40), .time = u32(44),
    .platform = u32(48), .sp = u32(52), .dravelRev = u32(56), .promRev = u32(60), .reason = u32(64),
    .why = u32(68), .detections = u32(72), .created = u32(76), .checksumChecked = true};

// XOR_SECTOR_HISTORY_GB: 5704 bytes read, six first and four last errors of 568 bytes.
inline constexpr XorHistoryLayout kXorHistory64 = {
    .size = 5704, .firstCount = u32(4), .total = u32(12), .first = {16, 568, 6}, .last = {3424, 568, 4},
    .lba = u64(0), .unit = u32(8), .position = u32(12), .sector = 16, .firstTime = u64(536), .group = u32(544),
    .fru = u32(548), .hits = u32(552), .lastTime = u64(560)};

// RG_ERROR_SIM_GB: 128 entries of 72 bytes, the title after them and the enabled word.
inline constexpr ErrorSimLayout kErrorSim64 = {
    .size = 9432, .entries = {0, 72, 128}, .title = {9216, 132}, .enabled = u32(9348), .position = u32(0),
    .width = u32(4), .op = u32(8), .lba = u64(16), .blocks = u32(24), .errorType = u32(28), .errorMode = u32(32),
    .errorCount = u32(36), .errorLimit = u32(40), .errorAdjust = u32(52), .startBit = u32(56), .numBits = u32(60),
    .bitAdjust = u32(64), .crcDetect = u32(68)};

constexpr const char* kRgDebugPointers64 = "VERIDADOR!rg_debug_ptrs";

}  // namespace brendl::t64
