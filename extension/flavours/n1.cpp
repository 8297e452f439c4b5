// Profile of the first-platform, newest flavour.
#include "enclosure/newest_layouts.h"
#include "framework/profile.h"

namespace brendl::flavours {

const Profile n1 = {
    .flavour = Flavour::n1,
    .name = "n1",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172},
    .enclosure = &newest::kEnclosure,
    .lcc = &newest::kLcc,
    .cmm = &newest::kCmm,
};

}  // namespace brendl::flavours
