// The flavours that carry these views. The 64-bit-target flavour has implementations of its own.
#pragma once

#include "framework/profile.h"

namespace brendl {

constexpr FlavourSet kTarget32Flavours = flavourBit(Flavour::n1) | flavourBit(Flavour::o1) |
                                         flavourBit(Flavour::n2) | flavourBit(Flavour::o2);
// The newer source level (port statistics).
constexpr FlavourSet kNewerTarget32Flavours = flavourBit(Flavour::n1) | flavourBit(Flavour::n2);
// The first platform (SFP information).
constexpr FlavourSet kFirstPlatformFlavours = flavourBit(Flavour::n1) | flavourBit(Flavour::o1);
// The peer boot view.
constexpr FlavourSet kNewestFlavour = flavourBit(Flavour::n1);

}  // namespace brendl
