// !scbd of the 64-bit-target flavour: one scoreboard's mask, history and value, and the name of
// the first process waiting on it, read by type and field name.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/handler64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// The name text is read as one block of this many bytes.
constexpr std::uint32_t kNameBlock = 96;

std::uint64_t opened(const char* field) { return GetShortField(0, field, kShortField); }

}  // namespace

void print_scoreboard(std::uint64_t scoreboard) {
    out("SCOREBOARD 0x%p:\n", scoreboard);
    if (GetShortField(scoreboard, "SCOREBOARD", kShortRecord) != 0) {
        out("Error reading SCOREBOARD at %p\n", scoreboard);
        return;
    }
    out("    Mask:            0x%08x\n", static_cast<std::uint32_t>(opened("mask")));
    out("    History:         0x%08x\n", static_cast<std::uint32_t>(opened("history")));
    out("    value=           0x%08x\n", static_cast<std::uint32_t>(opened("history") ^ opened("mask")));
    char name[kNameBlock + 1] = {};
    const std::uint64_t waiting = opened("list_head");
    if (waiting == 0) {
        std::strcpy(name, "No waiting process");
    } else {
        if (GetShortField(waiting, "SPTBL", kShortRecord) != 0) {
            out("Error reading SPTBL at %p\n", waiting);
            return;
        }
        const std::uint64_t user = opened("user_ptbl");
        std::uint64_t text = 0;
        if (GetFieldData(user, "UPTBL", "name", sizeof text, &text) != 0) {
            printFieldDataFailure("UPTBL", "name", user);
            return;
        }
        std::uint32_t done = 0;
        // A text that cannot be read whole shows as an empty name, never part of one.
        if (!host::readMemory(text, name, kNameBlock, &done) || done != kNameBlock) {
            std::memset(name, 0, sizeof name);
            host::printReadFailed("name", text);
        }
    }
    out("    Waiting Process: %s\n", name);
    out("\n");
}

}  // namespace t64

namespace cmd {

void scbd(const Call& call) {
    clearAbort();
    t64::print_scoreboard(t64::getArgN64(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
