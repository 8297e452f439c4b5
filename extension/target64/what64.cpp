// !what of the 64-bit-target flavour: the whole 64-bit address. Its help record is the
// framework's.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/target.h"
#include "target64/args64.h"
#include "target64/bodies64.h"

namespace brendl::t64 {

void what(const Call& call) {
    std::uint64_t address = getArgN64(call.args, 1);
    clearAbort();
    out("0x%I64x = %s\n", address, symbolName(address));
}

}  // namespace brendl::t64
