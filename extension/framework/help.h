// The help table: one record per command ("!name synopsis\n" and indented lines), which !help
// walks and commands print as their usage.
//
// Each family keeps its records in a constant array and registers it with one HelpRegistration.
// The table shows the records of the flavour in force, the help command's own record first, then
// every command's record ordered by command name; records that do not begin with "!" continue the
// record before them in their array and stay behind it. A record that !help must not show (one
// behind the table's end) is simply not registered.
#pragma once

#include "framework/profile.h"

#include <span>
#include <vector>

namespace brendl {

struct HelpRecord {
    const char* text;
    FlavourSet flavours = kAllFlavours;
};

struct HelpRegistration {
    explicit HelpRegistration(std::span<const HelpRecord> records);
};

// The records !help walks, in table order, for the flavour in force.
std::vector<const char*> helpTable();

}  // namespace brendl
