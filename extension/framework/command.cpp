#include "framework/command.h"

#include "framework/args.h"
#include "framework/output.h"

namespace brendl {

void runCommand(const char* name, CommandFn fn, const Call& call) {
    resetOptionParser();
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
