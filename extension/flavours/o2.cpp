// Profile of the second-platform, older flavour.
#include "enclosure/newest_layouts.h"
#include "framework/profile.h"

namespace brendl::flavours {

const Profile o2 = {
    .flavour = Flavour::o2,
    .name = "o2",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 0x9C, .logicalUnitTable = 0x94, .fruTable = 0x98},
    // The environment records of the newest target until this flavour's own are filled in.
    .enclosure = &newest::kEnclosure,
    .lcc = &newest::kLcc,
    .cmm = &newest::kCmm,
};

}  // namespace brendl::flavours
