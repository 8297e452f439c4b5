// The switches of !drt, shared by both target forms.
#include "cmdb/drt_switches.h"

#include "framework/args.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/profile.h"
#include "framework/output.h"

#include <cstring>

namespace brendl {
namespace {

constexpr const char* kCommand = "drt";
constexpr const char* kOptions = "g:l:f:cAGRFSD";
constexpr const char kFilterLetters[] = "lgf";
constexpr const char kSectionLetters[] = "cGRFSD";

// One record for both target forms: the switches and sections are the same.
const HelpRecord kHelp[] = {
    {"!drt [-l lun] [-g rg] [-f fru] [-c] [-A] [-G] [-R] [-F] [-S] [-D]\n"
     "  Display array configuration, optionally filter for lun/rg/fru.\n"
     "  -l lun       Only display information for indicated lun.\n"
     "  -g rg        Only display information for indicated raidgroup.\n"
     "  -f fru       Only display information for indicated fru (disk).\n"
     "  -A           Display empty/unused table entries.\n"
     "  -c           Display read/write cache tables.\n"
     "  -G           Display glut (lun) information.\n"
     "  -R           Display raidgroup table information.\n"
     "  -F           Display fru table information.\n"
     "  -S           Display fru signature information.\n"
     "  -D           Display DH information.\n",
     kAllFlavours},
};
const HelpRegistration registerHelp(kHelp);

// The value text as an unsigned decimal: an optional plus, the digits as far as they go, 4294967295
// for a number too large. found tells whether there were digits.
std::uint32_t decimalValue(const char* text, bool* found) {
    const char* p = text;
    if (*p == '+')
        ++p;
    std::uint64_t value = 0;
    *found = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        *found = true;
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFu)
            value = 0x100000000u;  // stays saturated however many digits follow
    }
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

void printUsageText() {
    if (const char* record = helpRecordOf(kCommand))
        out("%s", record);
}

// One result of the switch parser; false when it ends the command.
bool takeSwitch(int result, DrtSwitches& s) {
    if (result == ':') {
        out("Missing value for switch -%c:\n", static_cast<int>(optLetter));
        printUsageText();
        return false;
    }
    if (result == '?') {
        // A lone "-" has the letter 0: shown as nothing, never as a NUL byte.
        const char letter[2] = {optLetter, '\0'};
        out("Unknown switch: '-%s' (0%02o)\n", letter, static_cast<unsigned>(static_cast<unsigned char>(optLetter)));
        printUsageText();
        return false;
    }
    if (result == 'A') {
        s.showAll = 1;
        return true;
    }
    if (result > 0) {
        if (const char* section = std::strchr(kSectionLetters, result)) {
            s.sections[section - kSectionLetters] = true;
            s.noSection = false;
            return true;
        }
        if (const char* filter = std::strchr(kFilterLetters, result)) {
            int f = static_cast<int>(filter - kFilterLetters);
            if (s.given[f]) {
                out("-%c specified more than once.\n", result);
                return false;
            }
            bool found = false;
            s.filters[f] = static_cast<std::int32_t>(decimalValue(optValue ? optValue : "", &found));
            s.given[f] = found;
            return true;
        }
    }
    out("Unexpected return from strOpt() -- 0x%08X\n", static_cast<unsigned>(result));
    return false;
}

}  // namespace

bool drt_read_switches(const char* args, DrtSwitches& switches) {
    for (int result; (result = strOpt(args, kOptions)) != -1;)
        if (!takeSwitch(result, switches))
            return false;
    return true;
}

}  // namespace brendl
