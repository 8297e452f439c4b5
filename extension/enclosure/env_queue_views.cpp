// !lcc_complete_req_q and !diplex_initiated_msg_q: the LCC request queues of the environment's
// global record.
#include "framework/flavour_sets.h"
#include "enclosure/lcc_layouts.h"
#include "enclosure/lcc_rb.h"
#include "framework/walk.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!lcc_complete_req_q \n  Displays all the elements in the lcc complete request queue\n", kTarget32Flavours},
    {"!diplex_initiated_msg_q \n  Displays all the elements in the diplex initiated message queue\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// The walk follows the count; the walk guard stops it at a break and bounds a count that no
// real queue reaches.
void printQueue(QueueHeader EnvGlobalLayout::*queue, const char* emptyMessage) {
    clearAbort();
    const LccLayouts& layouts = *target32().lcc;
    const EnvGlobalLayout& L = layouts.envGlobal;
    Record global(L.size);
    if (!global.readOnce(host::getExpression("VERIDADOR!cm_environ_global"), "CM_environGlobal_T"))
        return;
    View q = global.view().part((L.*queue).offset, L.size);
    std::uint32_t count = q.word((L.*queue).count);
    if (count == 0) {
        out("%s", emptyMessage);
        return;
    }
    std::uint32_t at = q.word((L.*queue).first);
    Record request(L.requestSize);
    Record block(layouts.rb.size);
    WalkGuard walk;
    for (std::uint32_t i = 0; i < count && walk.next(at); ++i) {
        if (!request.readOnce(at, "CM_LCC_REQUEST") || !block.readOnce(request.word(L.requestBlock), "LCC_RB"))
            return;
        lcc_print_rb(block.view());
        at = request.word(L.requestNext);
    }
}

}  // namespace

namespace cmd {

void lcc_complete_req_q(const Call&) {
    printQueue(&EnvGlobalLayout::completeQueue, "LCC Complete request queue is empty\n");
}

void diplex_initiated_msg_q(const Call&) {
    printQueue(&EnvGlobalLayout::diplexInitiatedQueue, "Diplex Initiated Message queue is empty\n");
}

}  // namespace cmd
}  // namespace brendl
