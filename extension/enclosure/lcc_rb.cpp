// The LCC request-block printer, and !lccrbq.
#include "enclosure/lcc_rb.h"

#include "enclosure/variants.h"
#include "framework/flavour_sets.h"
#include "enclosure/lcc_layouts.h"
#include "framework/walk.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"

namespace brendl {
namespace {

// The help text is offered only for the 32-bit-target flavours named by kTarget32Flavours; the
// static registration adds it when this file's objects are built.
const HelpRecord kHelp[] = {
    {"!lccrbq <mess_type> <bus_num>\n"
     "  Display all the entries in the LCC RB queue\n"
     " mess_type: 0 - CM_INITIATED, 1 - Diplex Initiated \n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// isAsync must equal exactly 1 to print TRUE; any other value, nonzero or not, prints FALSE.
constexpr std::uint32_t kAsync = 1;

}  // namespace

void lcc_print_rb(const View& block) {
    const LccRbLayout& L = target32().lcc->rb;
    out("Command         : %x\n", block.word(L.command));
    out("\t%s\n", lcc_cmd_name(block.word(L.command)));
    out("Command Status  : %x\n", block.word(L.cmdStatus));
    out("\t%s\n", lcc_request_status_name(block.word(L.cmdStatus)));
    out("Enclosure Addr  : %d\n", block.word(L.enclAddr));
    // The callback word is a code address, shown by its symbol name rather than as a number.
    out("Call Back FCN   : %s\n", symbolName(block.word(L.callback)));
    out("Param1          : 0x%08x\n", block.word(L.param1));
    out("Param2          : 0x%08x\n", block.word(L.param2));
    out("Time Out ID     : %d\n", block.word(L.timeoutId));
    out("Async Request   : %s\n", block.word(L.isAsync) == kAsync ? "TRUE" : "FALSE");
    out("Prev. Pointer   : 0x%08x\n", block.word(L.prev));
    out("Next Pointer    : 0x%08x\n\n\n", block.word(L.next));
}

// The head slot is mess_type + bus_num; a slot beyond the driver's head array is refused.
bool newestLccRbqSlot(std::uint32_t messType, std::uint32_t busNum, std::uint32_t& slot) {
    const LccRbLayout& L = target32().lcc->rb;
    // Example: mess_type 1 and bus_num 2 give slot 3, accepted only when queueSlots is above 3.
    slot = messType + busNum;
    if (slot >= L.queueSlots) {
        out("Enter a value for mess_type + bus_num between 0 and %d\n", L.queueSlots - 1);
        return false;
    }
    return true;
}

namespace cmd {

void lccrbq(const Call& call) {
    clearAbort();
    std::uint32_t messType = getArgN(call.args, 1);
    std::uint32_t busNum = getArgN(call.args, 2);
    const LccRbLayout& L = target32().lcc->rb;
    std::uint32_t slot = 0;
    // The slot is chosen and range-checked by the flavour's body, which prints its own refusal.
    if (!enclosureBodies().lccRbqSlot(messType, busNum, slot))
        return;
    // The head array holds 4-byte pointers, so slot 3 is read 12 bytes past lcc_rbq_h_ptr.
    std::uint32_t headAddress = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!lcc_rbq_h_ptr") + 4 * slot);
    Record head(4);
    if (!head.readOnce(headAddress, "LCC_RB *"))
        return;
    std::uint32_t at = head.word(u32(0));
    // A zero head pointer means the queue holds no block.
    if (at == 0) {
        out("The LCC_RBQ is empty\n");
        return;
    }
    Record block(L.size);
    if (!block.readOnce(at, "LCC_RB"))
        return;
    out("The Entries in the LCC RB queue are (0x%08x):\n", at);
    WalkGuard walk;
    // The loop goes on only while walk.next accepts the current address, and one Record is reused
    // for every block.
    for (std::uint32_t current = at; walk.next(current);) {
        lcc_print_rb(block.view());
        // The next pointer is taken from the block just printed; a zero pointer or a failed read
        // ends the walk.
        current = block.word(L.next);
        if (current == 0 || !block.readOnce(current, "LCC_RB"))
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
