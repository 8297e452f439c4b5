// !cmglobalplatformlimits: the limits of the array's platform.
#include "enclosure/environ_local.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"

#include <algorithm>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!cmglobalplatformlimits \n  Displays the platform limits global variable\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace

namespace cmd {

// One read, no break test. The bus listing stops at the per-bus entries the record holds,
// whatever bus count the target gives.
void cmglobalplatformlimits(const Call&) {
    clearAbort();
    const PlatformLimitsLayout& L = enclosureLayouts().platformLimits;
    Record limits(L.size);
    if (!limits.readOnce(host::getExpression("VERIDADOR!cm_global_platform_limits"), "CM_GLOBAL_PLATFORM_LIMITS"))
        return;
    View v = limits.view();
    out("Platform Limits Information \n");
    out("Max. allowed LUNs            :%d\n", L.maxLuns);
    out("High Availability Enabled    :%s\n", yesNo(v.flag(L.enableHa)));
    fieldLine("\t Max Fru Count             :%d\n", v, L.maxFruCount);
    std::uint32_t buses = std::min({v.word(L.busCount), L.maxDrives.count, L.minDrives.count, L.maxEnclosures.count});
    for (std::uint32_t i = 0; i < buses; ++i) {
        out("For Bus :%d\n", i);
        out("\t Max. Allowed Enclosures: %d\n", v.element(L.maxEnclosures, i).word(u32(0)));
        out("\t Max. Allowed Drives: %d\n", v.element(L.maxDrives, i).word(u32(0)));
        out("\t Minimum Drives needed: %d\n", v.element(L.minDrives, i).word(u32(0)));
        out("\n");
    }
}

}  // namespace cmd
}  // namespace brendl
