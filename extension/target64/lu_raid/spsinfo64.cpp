// !spsinfo of the 64-bit-target flavour: the local SP's SPS state and the ZOV caching status, as
// the last !spstat left the copied words; the SPS status itself is read fresh.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/status_shared.h"
#include "target64/lu_raid/spstat_readers64.h"
#include "target64/lu_raid/status64.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!spsinfo \n  Display ctlcmd spsinfo \n", kStatusViews64},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace
}  // namespace t64

namespace cmd {

void spsinfo(const Call&)
{
    using namespace t64;
    hardware_information_address = host::getExpression("VERIDADOR!hardware_information");
    out(spstat_local_is_spb() ? "Information on SPS for SPB\n" : "Information on SPS for SPA\n");
    char text[kSpsText64Room];
    spstat_sps_text(0, text);
    out("  State/Configuration  : %s\n", text);
    out("ZOV Caching Status - ");
    print_zov_caching_status(spstatCopies.zov_caching_status);
}

}  // namespace cmd
}  // namespace brendl
