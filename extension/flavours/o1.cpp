// Profile of the first-platform, older flavour.
#include "framework/profile.h"

namespace brendl::flavours {

const Profile o1 = {
    .flavour = Flavour::o1,
    .name = "o1",
    .argBackquote = false,
    .admTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172},
};

}  // namespace brendl::flavours
