// What the unit summaries over the snapshot (!lustat, !vpstat) share: the host-attribute filter,
// the walk of a RAID group's unit chain, the pass in unit order, the bound-units test, the shared
// switches and a unit's group.
#pragma once

#include "framework/record.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace brendl {

// -s (SP-only units) and -f (driver-only units); with both, every unit that is not general.
struct UnitFilter {
    bool spOnly = false;
    bool driverOnly = false;
    bool passes(std::uint32_t attributes) const;
};

// The unit's RAID group in the snapshot; an empty view for a group number outside the table.
View unitGroup(const View& unit);

using ListUnit = std::function<void(std::uint32_t n)>;

// The switches !lustat and !vpstat share: -s, -f, -sp [a|b], -rg [GROUP], -c. first and last
// start as the caller's defaults.
struct UnitSwitches {
    UnitFilter filter;
    bool bySp = false, byGroup = false, count = false;
    char spLetter = 0;  // 'a' or 'b' after -sp
    std::uint32_t first = 0, last = 0;
};
// A command's own switch; false when the token is none of them.
using OwnSwitch = std::function<bool(std::string_view token)>;
// Tokens separated by runs of blanks and tabs; false after command's invalid-switch lines with
// usage.
bool parseUnitSwitches(std::string_view text, const char* command, const char* usage, UnitSwitches& o,
                       const OwnSwitch& own);
// The same with the flavour's last group number.
bool parseUnitSwitchesUpTo(std::string_view text, const char* command, const char* usage, std::uint32_t lastGroup,
                           UnitSwitches& o, const OwnSwitch& own);

// Group g's units through its chain, each that passes the filter listed (or reported when it is
// unbound), with the chain's error lines and the inconsistent-state line. False when the listing
// must end (a break or the walk budget); a chain that comes back to a unit ends this group only.
bool listGroupUnits(std::uint32_t g, const UnitFilter& filter, const ListUnit& list);
// Units in order that are bound and pass the filter; owner 'A' or 'B' keeps that storage
// processor's units and leaves out peer binds.
void listUnitsInOrder(const UnitFilter& filter, char owner, const ListUnit& list);
// Whether a RAID group is in use; otherwise "%s: There are no currently bound units\n" with
// command.
bool anyGroupInUse(const char* command);

}  // namespace brendl
