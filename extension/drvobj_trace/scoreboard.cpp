// !scbd: one scoreboard, with the name of the first process waiting on it.
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/process_table.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"

#include <string>

namespace brendl {
namespace cmd {

void scbd(const Call& call) {
    clearAbort();
    const PipeLayouts& L = drvObjLayouts().pipes;
    const ProcessTableLayouts& P = drvObjLayouts().process;
    std::uint32_t address = getArgN(call.args, 1);
    // Nothing is decoded of a record that could not be read.
    Record scoreboard(L.scoreboardSize);
    if (!scoreboard.readOnce(address, "SCOREBOARD"))
        return;
    std::uint32_t mask = scoreboard.word(L.mask), history = scoreboard.word(L.history);
    out("SCOREBOARD 0x%x:\n", address);
    out("    Mask:            0x%08x\n", mask);
    out("    History:         0x%08x\n", history);
    out("    value=           0x%08x\n", mask ^ history);
    if (std::uint32_t waiting = scoreboard.word(L.waiting); waiting == 0) {
        out("    Waiting Process: %s\n", "No waiting process");
    } else {
        Record sptbl = sptbl_record();
        Record uptbl = uptbl_record();
        if (!sptbl_read(waiting, sptbl) || !uptbl_read(sptbl.word(P.userPtbl), uptbl))
            return;
        std::string name;
        if (!process_text(uptbl.word(P.name), "PROCESS NAME", L.scoreboardNameRoom, name))
            return;
        out("    Waiting Process: %s\n", name.c_str());
    }
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
