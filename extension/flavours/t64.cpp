// Profile of the 64-bit-target flavour.
#include "framework/profile.h"

namespace brendl::flavours {

const Profile t64 = {
    .flavour = Flavour::t64,
    .name = "t64",
    .argBackquote = true,
    // Its own load-time reads find these tables by field name; until then it shares the newest
    // first-platform offsets.
    .admTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172},
};

}  // namespace brendl::flavours
