// !lccmcupdatefsm and !lccmcdownloadfsm of the 64-bit-target flavour: the microcode state machines
// read as fixed blocks and printed by the shared printers with this target's layout.
#include "enclosure/lcc_mc_fsm_print.h"
#include "enclosure/newest_layouts.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "target64/typed_lines.h"

#include <vector>

namespace brendl {
namespace t64 {
namespace {

// The 64-bit driver's update state machine; its download state machine is laid out as the
// newest 32-bit driver's.
constexpr std::uint32_t kUpdateSize = 3960;
constexpr std::uint32_t kDownloadStatusAt = 3120;
constexpr std::uint32_t kDownloadStatusStride = 8;

LccLayouts makeLayouts() {
    LccLayouts L = newest::kLcc;
    L.mcUpdate = {
        .size = kUpdateSize,
        .upgradeAll = u32(0),
        .maxEnclTypes = u8(4),
        .enclUpgrading = u8(12),
        .enclTypes = {16, 4, (152 - 16) / 4},
        .types = 4,
        .revisions = {152, 12, 4},
        .paths = {212, 512, 4},
        .badMc = {2876, 4, 4},
        .badRevisions = {2896, 12, 4},
        .retryCount = u8(2960),
        .eraseRetryCount = u8(2961),
        .enclToDownload = u8(2963),
        .enclCompleted = u8(2964),
        .percentComplete = u8(3029),
        .pollInterval = u32(3096),
        .statusCode = u8(3108),
        .errorCode = u8(3109),
        .issueEdsr = u32(3116),
        // Only the status pairs that lie inside the block: enclosures 0 to 104.
        .downloadStatus = {kDownloadStatusAt, kDownloadStatusStride,
                           (kUpdateSize - kDownloadStatusAt) / kDownloadStatusStride},
        .status = u32(0),
        .extendedStatus = u32(4),
    };
    return L;
}

const LccLayouts kLcc64 = makeLayouts();

// False after the flag's read failure or "Firmware Upgrade NOT in progress\n".
bool upgradeInProgress() {
    std::uint32_t flag = 0;
    if (!readBytes(host::getExpression("VERIDADOR!LCCMcUpgradeInProgressFlag"), "BOOL", &flag, sizeof flag))
        return false;
    if (flag != 0)
        return true;
    out("Firmware Upgrade NOT in progress\n");
    return false;
}

}  // namespace
}  // namespace t64

namespace cmd {

void lccmcupdatefsm(const Call&) {
    clearAbort();
    std::vector<std::uint8_t> fsm(t64::kLcc64.mcUpdate.size);
    std::uint64_t address = host::getExpression("VERIDADOR!LccMcUpdateFsm");
    if (!readTargetBlockWith(address, "LCC_MC_UPDATE_FSM", fsm.data(), static_cast<std::int32_t>(fsm.size()),
                             host::printReadFailed) ||
        !t64::upgradeInProgress())
        return;
    lcc_print_mc_update_fsm(View(fsm.data(), static_cast<std::uint32_t>(fsm.size()), address), t64::kLcc64);
}

void lccmcdownloadfsm(const Call&) {
    clearAbort();
    std::vector<std::uint8_t> fsm(t64::kLcc64.mcDownload.size);
    std::uint64_t address = host::getExpression("VERIDADOR!LccMcDownloadFsm[0]");
    if (!t64::readBytes(address, "LCC_MC_DOWNLOAD_FSM", fsm.data(), static_cast<std::uint32_t>(fsm.size())) ||
        !t64::upgradeInProgress())
        return;
    lcc_print_mc_download_fsm(View(fsm.data(), static_cast<std::uint32_t>(fsm.size()), address), t64::kLcc64);
}

}  // namespace cmd
}  // namespace brendl
