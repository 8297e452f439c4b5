#include "framework/command.h"

#include "framework/args.h"
#include "framework/output.h"
#include "framework/walk.h"

namespace brendl {

void runCommand(const char* name, CommandFn fn, const Call& call) {
    resetOptionParser();
    startCommandWalks();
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
