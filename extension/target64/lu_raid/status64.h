// What the 64-bit-target status views share: the flavour's fixed bounds and the symbols they read.
#pragma once

#include "framework/flavour_sets.h"

#include <cstdint>

namespace brendl::t64 {

constexpr FlavourSet kStatusViews64 = flavourBit(Flavour::t64);

constexpr std::uint32_t kStatusBuses = 8;         // back-end buses 0 to 7
constexpr std::uint32_t kRaidGroups64 = 967;      // groups 0 to 966
constexpr std::uint32_t kUnits64 = 4134;          // units 0 to 4133
constexpr std::uint32_t kDrives64 = 960;          // drives 0 to 959
constexpr std::uint32_t kGroupMembers64 = 16;     // members of a group, disk positions of a unit

constexpr const char* kAdmDataPointerSymbol = "VERIDADOR!adm_data_ptr";
constexpr const char* kEnvironLocalSymbol64 = "VERIDADOR!cm_environ_local";

}  // namespace brendl::t64
