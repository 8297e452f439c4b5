// Name tables: one row per value, each row with the flavours it exists in.
#pragma once

#include "framework/profile.h"

#include <cstdint>
#include <span>

namespace brendl {

struct NameRow {
    std::uint32_t value;
    const char* text;
    FlavourSet flavours = kAllFlavours;
};

// The text of the first row of the flavour in force that holds value; unknown when none does.
const char* nameOf(std::span<const NameRow> rows, std::uint32_t value, const char* unknown);

}  // namespace brendl
