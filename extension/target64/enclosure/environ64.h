// Where the 64-bit-target environment views find their records: the local environment record of
// a back-end bus (VERIDADOR!cm_environ_local, one CM_ENVIRON_LOCAL per bus), and inside it the
// descriptor and the stability record of an enclosure. Enclosure n is slot n mod 8 of bus n / 8.
// The bounds are the flavour's own, not the target's.
#pragma once

#include "framework/profile.h"

#include <cstdint>

namespace brendl::t64 {

// The help records of these views exist in this flavour only.
constexpr FlavourSet kTarget64Flavour = flavourBit(Flavour::t64);

constexpr std::uint32_t kBackEndBuses = 8;     // buses 0 to 7
constexpr std::uint32_t kEnclosureSlots = 8;   // slots of a bus
constexpr std::uint32_t kEnclosures = kBackEndBuses * kEnclosureSlots;  // enclosures 0 to 63

constexpr const char* kEnvironLocalSymbol = "VERIDADOR!cm_environ_local";
constexpr const char* kEnvironLocalType = "CM_ENVIRON_LOCAL";
constexpr const char* kEnclDescType = "CM_ENCL_DESC";
constexpr const char* kStabilityType = "ENCL_STABILITY_INFO";

// The record of bus: the symbol's address + bus × the size of CM_ENVIRON_LOCAL. The symbol is not
// tested: an unresolved one gives an address whose reads fail.
std::uint64_t busRecordAddress(std::uint32_t bus);

// The descriptor (member encl) and the stability record (member encl_stability) of enclosure
// (0 to 63); false after the offset failure text when the bus record lacks the member.
bool enclosureDescAddress(std::uint32_t enclosure, std::uint64_t* address);
bool enclosureStabilityAddress(std::uint32_t enclosure, std::uint64_t* address);

}  // namespace brendl::t64
