// Profile of the first-platform, older flavour.
#include "enclosure/newest_layouts.h"
#include "framework/profile.h"

namespace brendl::flavours {

const Profile o1 = {
    .flavour = Flavour::o1,
    .name = "o1",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172},
    // The environment records of the newest target until this flavour's own are filled in.
    .enclosure = &newest::kEnclosure,
    .lcc = &newest::kLcc,
    .cmm = &newest::kCmm,
};

}  // namespace brendl::flavours
