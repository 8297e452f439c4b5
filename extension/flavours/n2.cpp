// Profile of the second-platform flavour.
#include "framework/profile.h"

namespace brendl::flavours {

const Profile n2 = {
    .flavour = Flavour::n2,
    .name = "n2",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 160, .logicalUnitTable = 152, .fruTable = 156},
};

}  // namespace brendl::flavours
