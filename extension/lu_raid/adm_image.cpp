/*
 * Gives the 32-bit target's lu-raid layouts, bounds entry numbers by a table's count, and views an
 * ADM copy's unit, fru and group tables at the layout's positions.
 */
#include "lu_raid/adm_image.h"

#include "framework/profile.h"

namespace brendl {

const LuRaidLayouts& luRaidLayouts() { return *target32().luRaid; }

std::int32_t entryNumber(std::uint32_t value, const Table& table) {
    // For a count of 4, the value 3 stays 3 and the value 4 gives kNoEntry.
    return value < table.count ? static_cast<std::int32_t>(value) : kNoEntry;
}

View AdmImage::unit(std::uint32_t n) const { return view().element(luRaidLayouts().adm.units, n); }
View AdmImage::fru(std::uint32_t n) const { return view().element(luRaidLayouts().adm.frus, n); }
View AdmImage::group(std::uint32_t n) const { return view().element(luRaidLayouts().adm.groups, n); }

}  // namespace brendl
