// !what of the 32-bit-target flavours.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/bodies32.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/target.h"

namespace brendl {

// Takes token 1 of the arguments as a 32-bit address, clears the abort flag, and prints the
// address with its symbol name.
void what32(const Call& call) {
    std::uint32_t address = getArgN(call.args, 1);
    clearAbort();
    out("0x%x = %s\n", address, symbolName(address));
}

}  // namespace brendl
