// !what of the 32-bit-target flavours.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/target.h"

namespace brendl::cmd {

void what(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    stickyAbort = 0;
    out("0x%x = %s\n", address, symbolName(address));
}

}  // namespace brendl::cmd
