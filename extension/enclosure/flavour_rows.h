// The flavour sets of the enclosure name rows that only some 32-bit-target flavours have. The
// 64-bit-target flavour keeps the newest flavour's rows.
#pragma once

#include "framework/flavour_sets.h"

namespace brendl {

constexpr FlavourSet allBut(FlavourSet set) { return static_cast<FlavourSet>(kAllFlavours & ~set); }

// Rows the second platform's driver does not have.
constexpr FlavourSet kBesideSecondPlatform = allBut(kSecondPlatform);
// Rows the older source level does not have.
constexpr FlavourSet kBesideOlderSourceLevel = allBut(kOlderSourceLevel);
// Rows of the newest first-platform flavour alone.
constexpr FlavourSet kNewestRows = allBut(kEitherSwitch);
// Rows the older first-platform flavour does not have.
constexpr FlavourSet kBesideOlderFirst = allBut(flavourSet({Flavour::o1}));

}  // namespace brendl
