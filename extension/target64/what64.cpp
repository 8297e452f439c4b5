// !what of the 64-bit-target flavour: the whole 64-bit address. Its help record is the
// framework's.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/target.h"
#include "target64/args64.h"

namespace brendl::cmd {

void what(const Call& call) {
    std::uint64_t address = t64::getArgN64(call.args, 1);
    stickyAbort = 0;
    out("0x%I64x = %s\n", address, symbolName(address));
}

}  // namespace brendl::cmd
