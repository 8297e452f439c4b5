// One bus's local environment (CM_ENVIRON_LOCAL) as every enclosure view fetches it, and the
// numbering of buses and enclosures: enclosure n is descriptor n mod (descriptors a bus) of bus
// n / (descriptors a bus).
#pragma once

#include "enclosure/env_layouts.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

const EnclosureLayouts& enclosureLayouts();

// Enclosure numbers run from 0 to this - 1.
std::uint32_t enclosureCount();

// False after "Enter a value for bus between 0 and %d\n" for a bus beyond the flavour's.
bool checkBus(std::uint32_t bus);
// False after "Enter a value for encl. between 0 and %d\n" for an enclosure beyond them.
bool checkEnclosure(std::uint32_t enclosure);

// A copy of the size of the flavour's record; for the one-bus views, of what they read.
Record environLocalRecord(bool oneBusView = false);
// Reads the whole record of bus at VERIDADOR!cm_environ_local + bus x size (the symbol's value
// taken as it comes, 0 when it does not resolve), in pieces with the break test. False after the
// read-failure message naming CM_ENVIRON_LOCAL, or silently after a break.
bool readEnvironLocal(std::uint32_t bus, Record& env);

View enclosureDesc(const Record& env, std::uint32_t enclosure);
View enclosureStability(const Record& env, std::uint32_t enclosure);
View xpeDesc(const Record& env);

}  // namespace brendl
