// !msgs: one message pipe, or every pipe for -1, through the flavour's pipe printer.
#include "drvobj_trace/pipe_bodies.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/profile.h"
#include "framework/walk.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!msgs <process # or -1 for all processes>\n  Display Messages associated with processes\n", kAllFlavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kAllPipes = 0xFFFFFFFF;  // -1

}  // namespace

namespace cmd {

void msgs(const Call& call) {
    clearAbort();
    const PipeBodies& pipes = *profile().bodies.pipes;
    std::uint32_t pipe = getArgN(call.args, 1);
    if (pipe != kAllPipes) {
        pipes.printPipe(pipe);
        return;
    }
    WalkGuard walk(pipes.pipeCount());
    for (std::uint32_t n = 0; walk.next(); ++n)
        pipes.printPipe(n);
}

}  // namespace cmd
}  // namespace brendl
