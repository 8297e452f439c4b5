#include "frontend/switch_rule.h"

#include "framework/args.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"

#include <string>

namespace brendl {
namespace {

// One text for every flavour: the rule and the symbols are the same on 32- and 64-bit targets.
const HelpRecord kHelp[] = {
    {"!crccorrupt\n  Display state of CRC corruption support.\n!crccorrupt 1\n  Turn CRC corruption support ON.\n"
     "!crccorrupt 0\n  Turn CRC corruption support OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n"},
    {"!fedtracking\n  Display state of FED tracking.\n!fedtracking 1\n  Turn FED tracking ON.\n"
     "!fedtracking 0\n  Turn FED tracking OFF.\n\n"
     "You must execute '.write_enable' for this command to work in 'set' mode.\n"},
};
const HelpRegistration registerHelp(kHelp);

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

}  // namespace

void runSwitch(const SwitchRow& s, std::string_view args, void (*show)(const SwitchRow& s)) {
    std::size_t begin = args.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) {
        show(s);
        return;
    }
    args.remove_prefix(begin);
    std::string_view token = args.substr(0, args.find_first_of(kBlanks));
    std::string text(token);
    std::uint32_t value = getArgN(text.c_str(), 1);
    if (!isNumber(token) || value > 1) {
        if (const char* usage = helpRecordOf(s.command))
            out("%s", usage);
        return;
    }
    if (std::uint64_t address = resolveSymbol(s.symbol); address != 0)
        checkedWrite(address, &value, sizeof value, "BOOL");
}

}  // namespace brendl
