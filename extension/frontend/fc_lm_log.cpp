// !fcdumplmlog: a Fibre Channel port's link state and its link manager's event log, from the
// port record whose address the engineer gives.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "frontend/fc_lm_log_decode.h"
#include "frontend/frontend_layouts.h"

#include <algorithm>
#include <array>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!fcdumplmlog   <htd_addr>\n   Display Link states and link manager logs\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

}  // namespace

namespace cmd {

void fcdumplmlog(const Call& call) {
    const FcLayouts& L = fcLayouts();
    clearAbort();
    Record htd(L.htdSize);
    if (!htd.readBlock(getArgN(call.args, 1), "FC_HTD"))
        return;
    std::uint32_t logIndex = htd.word(L.lmLogIndex);
    out("PORT_STATE %x\n", htd.word(L.portState));
    out("LINK_STATUS %x\n", htd.word(L.linkStatus));
    out("LOG INDEX   %x\n", logIndex);

    // A log the copy does not hold whole reads as zeros beyond it.
    std::array<std::uint8_t, kFcLmLogBytes> log{};
    View bytes = htd.view().part(L.lmLog.offset, std::min(L.lmLog.size, kFcLmLogBytes));
    std::copy(bytes.data(), bytes.data() + bytes.size(), log.begin());
    fc_lm_log_print(log, logIndex);
}

}  // namespace cmd
}  // namespace brendl
