/*
 * Parses the -f and -l switches of the rebuild-logging commands with strOpt, and writes each
 * decimal value that converts into the caller's fru or lun. The caller starts both at -1, and a
 * value that is no longer -1 is how a repeated switch is detected. Every error message ends
 * parsing, and whatever was taken before it is kept.
 */
#include "lu_raid/rl_options.h"

#include "framework/args.h"
#include "framework/command_helpers.h"
#include "framework/output.h"

#include <cstdlib>

namespace brendl {
namespace {

// -1 is the caller's starting value, meaning the switch has not been given. A switch whose value
// converted nothing stays at -1, so it can be given again without the repeat message.
constexpr std::int32_t kNotGiven = -1;

// The decimal value of optValue into value when at least one character converts.
void takeDecimal(std::int32_t* value) {
    if (!optValue)
        return;
    char* end = nullptr;
    // strtoul takes only the leading digits, so "12x" gives 12, while "x" leaves the value
    // untouched. The result is cast to a signed 32-bit value.
    unsigned long number = std::strtoul(optValue, &end, 10);
    if (end != optValue)
        *value = static_cast<std::int32_t>(number);
}

}  // namespace

void rl_parse_options(const char* text, std::int32_t* fru, std::int32_t* lun) {
    if (!text || text[0] == '\0')
        return;
    while (true) {
        int c = strOpt(text, "f:l:");
        switch (c) {
        case -1:
            return;
        case 'f':
            if (*fru != kNotGiven) {
                out("-f specified more than once.\n");
                return;
            }
            takeDecimal(fru);
            break;
        case 'l':
            if (*lun != kNotGiven) {
                out("-l specified more than once.\n");
                return;
            }
            takeDecimal(lun);
            break;
        case ':':
        case '?':
            reportSwitch(c, "rl_log_ts");
            return;
        // An unexpected code is reported, and parsing continues with the next switch.
        default:
            out("Unexpected return value from strOpt() 0x%08X\n", static_cast<unsigned>(c));
            break;
        }
    }
}

}  // namespace brendl
