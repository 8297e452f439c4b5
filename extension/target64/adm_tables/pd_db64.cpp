// !pd_db of the 64-bit-target flavour: the driver's global probational-drive record, five words.
#include "target64/adm_tables/adm_views64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!pd_db\n  Display Global PD structure information\n", kAdmViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kSymbol = "VERIDADOR!pd_global_db";

// The record's words in order, one line each.
constexpr const char* kLines[] = {
    "    PD active count:       %d \n", "    PD Timeout ID:         0x%x \n", "    PD RLT pipe ID:        0x%x \n",
    "    PD max probation time: %d \n", "    PD max sniff:          %d \n",
};
constexpr std::uint32_t kWords = sizeof kLines / sizeof kLines[0];

}  // namespace
}  // namespace t64

namespace cmd {

// No line is printed from a record that could not be read.
void pd_db(const Call&)
{
    using namespace t64;
    clearAbort();
    const std::uint64_t address = resolveSymbol(kSymbol);
    std::uint32_t words[kWords] = {};
    if (address == 0 || !readTargetRecord(address, kSymbol, words, sizeof words))
        return;
    for (std::uint32_t k = 0; k < kWords; ++k)
        out(kLines[k], words[k]);
}

}  // namespace cmd
}  // namespace brendl
