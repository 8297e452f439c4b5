// Profile of the 64-bit-target flavour.
#include "enclosure/newest_layouts.h"
#include "framework/profile.h"

namespace brendl::flavours {

const Profile t64 = {
    .flavour = Flavour::t64,
    .name = "t64",
    .argBackquote = true,
    // Not read by this flavour: its load-time reads find the tables by field name (target64).
    .admTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172},
    // Its own enclosure views will read these records by field name.
    .enclosure = &newest::kEnclosure,
    .lcc = &newest::kLcc,
    .cmm = &newest::kCmm,
};

}  // namespace brendl::flavours
