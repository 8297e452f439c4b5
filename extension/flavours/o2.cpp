// Profile of the second-platform, older flavour.
#include "framework/profile.h"

namespace brendl::flavours {

const Profile o2 = {
    .flavour = Flavour::o2,
    .name = "o2",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 0x9C, .logicalUnitTable = 0x94, .fruTable = 0x98},
};

}  // namespace brendl::flavours
