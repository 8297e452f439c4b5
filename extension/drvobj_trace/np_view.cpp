// !np: the named-pipe driver's counters, its open pipes and the messages queued on them.
#include "drvobj_trace/drvobj_layouts.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <string>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!np\n  Display np driver info\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

const NpLayouts& layouts() { return drvObjLayouts().np; }

// One message queue on one line after its label. A break or a message that cannot be read ends
// the line without its line break; a queue that comes back to a message ends there as at its end,
// its stop line having ended the queue's line.
void np_print_queue(std::uint32_t first, const char* label) {
    const NpLayouts& L = layouts();
    out("%s", label);
    Record message(L.messageSize);
    WalkGuard walk;
    bool lineEnded = false;
    for (std::uint32_t at = first; at != 0; at = message.word(L.flink)) {
        bool took = walk.nextOnRow(at, true, lineEnded);
        if (!took && walk.walkOver())
            break;
        if (!took || !message.readOnce(at, "NP_INTERNAL_MSG"))
            return;
        out("  %08x [%d,%x], ", at, message.word(L.length), message.word(L.dataPtr));
    }
    if (!lineEnded)
        out("\n");
}

}  // namespace

namespace cmd {

void np(const Call&) {
    const NpLayouts& L = layouts();
    const char* symbol = "VERIDADOR!npInternalData";
    auto at = static_cast<std::uint32_t>(resolveSymbol(symbol));
    if (at == 0)
        return;
    Record data(L.dataSize);
    if (!data.readBlock(at, symbol))
        return;
    out("free_msg_count %d\n", data.word(L.freeMsgCount));
    out("total_messages %d\n", data.word(L.totalMessages));
    out("reload_messages %d\n", data.word(L.reloadMessages));
    out("reload_count %d\n", data.word(L.reloadCount));
    out("np_size %d\n", data.word(L.npSize));
    out("msg_size_in_words %d\n", data.word(L.msgSizeInWords));
    Record pipe(L.cntlSize);
    WalkGuard pipes(L.minor.count);
    for (std::uint32_t i = 0; pipes.next(); ++i) {
        std::uint32_t cntl = data.view().element(L.minor, i).word(u32(0));
        if (cntl == 0)
            continue;
        if (!pipe.readOnce(cntl, "NPIPE_CNTL"))
            return;
        // The name is shown up to its NUL within the record's room for it.
        std::string name = pipe.view().text(L.pipeName);
        out("NP%d %s Dev %d %x hproc %08x pend %d rIRP %x\n", i, name.c_str(), pipe.word(L.devIndex),
            pipe.word(L.deviceObject), pipe.word(L.process), pipe.word(L.processPending), pipe.word(L.readIrp));
        np_print_queue(pipe.word(L.readQueue), "read");
        // A spent budget ends the command after its stop line.
        if (walkBudgetSpent())
            return;
        np_print_queue(pipe.word(L.writeQueue), "write");
    }
}

}  // namespace cmd
}  // namespace brendl
