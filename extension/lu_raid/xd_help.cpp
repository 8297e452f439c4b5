// The help records of the expansion views: the same text in every flavour that has the views (the
// first-platform 32-bit-target flavours and the 64-bit-target one).
#include "framework/flavour_sets.h"
#include "framework/help.h"

namespace brendl {
namespace {

constexpr FlavourSet kXdViews = static_cast<FlavourSet>(kFirstPlatform | flavourBit(Flavour::t64));

const HelpRecord kHelp[] = {
    {"!xddata\n  Display XD data information for all actively expanding groups.\n\n!xddata <raid group number>\n  "
     "Display XD data information on the specified group, if it exists.\n",
     kXdViews},
    {"!xdts <address>\n  Display information on the specified XD tracking structure, if it exists.\n", kXdViews},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace brendl
