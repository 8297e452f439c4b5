// Named sets of flavours, for name rows and help records that only some flavours have. The two
// build switches of the 32-bit-target flavours are the source level (newer: n1 and n2; older: o1
// and o2) and the platform (first: n1 and o1; second: n2 and o2).
#pragma once

#include "framework/profile.h"

#include <initializer_list>

namespace brendl {

constexpr FlavourSet flavourSet(std::initializer_list<Flavour> flavours) {
    FlavourSet set = 0;
    for (Flavour f : flavours)
        set = static_cast<FlavourSet>(set | flavourBit(f));
    return set;
}

// Every 32-bit-target flavour (the 64-bit-target flavour has implementations of its own).
constexpr FlavourSet kTarget32Flavours = flavourSet({Flavour::n1, Flavour::o1, Flavour::n2, Flavour::o2});
// Source level.
constexpr FlavourSet kNewerSourceLevel = flavourSet({Flavour::n1, Flavour::n2});
constexpr FlavourSet kOlderSourceLevel = flavourSet({Flavour::o1, Flavour::o2});
// Platform.
constexpr FlavourSet kFirstPlatform = flavourSet({Flavour::n1, Flavour::o1});
constexpr FlavourSet kSecondPlatform = flavourSet({Flavour::n2, Flavour::o2});
// Older source level or second platform: every 32-bit-target flavour but the newest first-platform one.
constexpr FlavourSet kEitherSwitch = flavourSet({Flavour::o1, Flavour::n2, Flavour::o2});
// One flavour alone: the newest first-platform one, or the one that both switches select.
constexpr FlavourSet kNewestFlavour = flavourSet({Flavour::n1});
constexpr FlavourSet kBothSwitches = flavourSet({Flavour::o2});

}  // namespace brendl
