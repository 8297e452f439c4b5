// !setpanic, and !what with the help records of both (every flavour has both; the body of !what
// is the profile's, since each table form reads and prints the address in its own width).
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"

namespace brendl {
namespace {

const HelpRecord kPanicWhatHelp[] = {
    {"!setpanic\n"
     "  Prime system to panic\n"
     "  You must execute '.write_enable' for this command to work.\n"},
    {"!what <pointer>\n"
     "  Convert address to nearest identifier\n"},
};
const HelpRegistration registerPanicWhat(kPanicWhatHelp);

constexpr const char* kPanicFlag = "VERIDADOR!ntfePanic";

}  // namespace

namespace cmd {

// An unresolved flag is reported instead of writing at address 0. The write prints nothing either
// way; its help record tells the user to enable target writes first.
void setpanic(const Call&) {
    std::uint64_t address = resolveSymbol(kPanicFlag);
    if (address == 0)
        return;
    const std::uint32_t one = 1;
    std::uint32_t written = 0;
    host::writeMemory(address, &one, sizeof one, &written);
}

void what(const Call& call) { profile().bodies.what(call); }

}  // namespace cmd
}  // namespace brendl
