// !lccmcupdatefsm and !lccmcdownloadfsm: the LCC microcode update and download state machines,
// shown while a firmware upgrade is in progress.
#include "enclosure/lcc_mc_fsm_print.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"

namespace brendl {
namespace {

constexpr const char* kUpgradeFlag = "VERIDADOR!LCCMcUpgradeInProgressFlag";

// False after the flag's read failure or "Firmware Upgrade NOT in progress\n".
bool upgradeInProgress() {
    Record flag(4);
    if (!flag.readOnce(host::getExpression(kUpgradeFlag), "BOOL"))
        return false;
    if (flag.word(u32(0)) != 0)
        return true;
    out("Firmware Upgrade NOT in progress\n");
    return false;
}

}  // namespace

namespace cmd {

void lccmcupdatefsm(const Call&) {
    clearAbort();
    Record fsm(target32().lcc->mcUpdate.size);
    if (!fsm.readBlock(host::getExpression("VERIDADOR!LccMcUpdateFsm"), "LCC_MC_UPDATE_FSM") || !upgradeInProgress())
        return;
    lcc_print_mc_update_fsm(fsm.view(), *target32().lcc);
}

void lccmcdownloadfsm(const Call&) {
    clearAbort();
    Record fsm(target32().lcc->mcDownload.size);
    if (!fsm.readOnce(host::getExpression("VERIDADOR!LccMcDownloadFsm[0]"), "LCC_MC_DOWNLOAD_FSM") ||
        !upgradeInProgress())
        return;
    lcc_print_mc_download_fsm(fsm.view(), *target32().lcc);
}

}  // namespace cmd
}  // namespace brendl
