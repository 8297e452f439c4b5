// Profile of the second-platform flavour.
#include "enclosure/newest_layouts.h"
#include "framework/profile.h"

namespace brendl::flavours {

const Profile n2 = {
    .flavour = Flavour::n2,
    .name = "n2",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 160, .logicalUnitTable = 152, .fruTable = 156},
    // The environment records of the newest target until this flavour's own are filled in.
    .enclosure = &newest::kEnclosure,
    .lcc = &newest::kLcc,
    .cmm = &newest::kCmm,
};

}  // namespace brendl::flavours
