/*
 * Wraps each command call: it counts the call, resets the option parser and the per-command walks,
 * and reports any exception by the command's name so none escapes.
 */
#include "framework/command.h"

#include "framework/args.h"
#include "framework/command_number.h"
#include "framework/output.h"
#include "framework/walk.h"

namespace brendl {
namespace {
std::uint64_t commandsRun = 0;
}  // namespace

std::uint64_t commandNumber() { return commandsRun; }

void runCommand(const char* name, CommandFn fn, const Call& call) {
    ++commandsRun;
    resetOptionParser();
    startCommandWalks();
    // A copy, so the empty-text substitution never touches the caller's Call.
    Call own = call;
    if (!own.args)
        own.args = "";
    try {
        fn(own);
    } catch (...) {
        out("Caught exception in %s()\n", name);
    }
}

}  // namespace brendl
