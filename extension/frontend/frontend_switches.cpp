// !crccorrupt, !fedtracking: the front end's two debugging switches, each a BOOL of the storage
// driver. Without an argument the switch is shown; "0" or "1" sets it. Any other value is refused
// with the usage, since a BOOL the driver tests against 1 must not be left holding anything else.
#include "frontend/symbol_reads.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!crccorrupt\n  Display state of CRC corruption support.\n!crccorrupt 1\n  Turn CRC corruption support ON.\n"
     "!crccorrupt 0\n  Turn CRC corruption support OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n",
     kTarget32Flavours},
    {"!fedtracking\n  Display state of FED tracking.\n!fedtracking 1\n  Turn FED tracking ON.\n"
     "!fedtracking 0\n  Turn FED tracking OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

struct Switch {
    const char* command;
    const char* symbol;
    const char* stateFormat;
};

constexpr Switch kCrcCorrupt{"crccorrupt", "VERIDADOR!ntfeLuInvalidateCRCSupported", "CRC Corruption Support is %s\n"};
constexpr Switch kFedTracking{"fedtracking", "VERIDADOR!fedTrackingEnabled", "FED Tracking is %s\n"};

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
constexpr std::string_view kDecimalDigits = "0123456789";

bool allOf(std::string_view text, std::string_view digits) {
    return !text.empty() && text.find_first_not_of(digits) == std::string_view::npos;
}

// A whole token of the number syntax: an optional "-", then digits after "0x" or "0n", or digits
// alone. The reader gives 0 for anything else too, so text must not pass as a 0.
bool isNumber(std::string_view token) {
    if (!token.empty() && token[0] == '-')
        token.remove_prefix(1);
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        return allOf(token.substr(2), kHexDigits);
    if (token.size() > 2 && token[0] == '0' && token[1] == 'n')
        return allOf(token.substr(2), kDecimalDigits);
    return allOf(token, kHexDigits);
}

void showSwitch(const Switch& s) {
    Record value(4);
    if (!readRecordAtSymbol(s.symbol, 0, "BOOL", value))
        return;
    out(s.stateFormat, value.flag(u32(0)) ? "ENABLED" : "DISABLED");
}

void setSwitch(const Switch& s, std::string_view token) {
    std::string text(token);
    std::uint32_t value = getArgN(text.c_str(), 1);
    if (!isNumber(token) || value > 1) {
        if (const char* usage = helpRecordOf(s.command))
            out("%s", usage);
        return;
    }
    std::uint32_t address = static_cast<std::uint32_t>(resolveSymbol(s.symbol));
    if (address == 0)
        return;
    checkedWrite(address, &value, sizeof value, "BOOL");
}

void runSwitch(const Switch& s, const Call& call) {
    std::string_view args = call.args;
    std::size_t begin = args.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) {
        showSwitch(s);
        return;
    }
    args.remove_prefix(begin);
    setSwitch(s, args.substr(0, args.find_first_of(kBlanks)));
}

}  // namespace

namespace cmd {

void crccorrupt(const Call& call) { runSwitch(kCrcCorrupt, call); }
void fedtracking(const Call& call) { runSwitch(kFedTracking, call); }

}  // namespace cmd
}  // namespace brendl
