/*
 * Parses the driver's command line by looking each word up in a fixed table of rules. Each rule
 * gives an action, whether the next word is its value, and a flag, mode or period number or a
 * command_line field. Words that match no rule go into the switch table and the args list; period
 * options and -f are added to args as well. -v and -h print and stop parsing at once.
 */
#include "analysis_driver/options.h"

#include "analysis_driver/config_tables.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/text.h"

#include <cstdio>
#include <cstring>

namespace hessel {
namespace {

enum option_action {
    OPT_VERSION, OPT_USAGE, OPT_FLAG, OPT_DEBUG, OPT_NO_DEBUG_FILE, OPT_MODE, OPT_PERIOD, OPT_FULL, OPT_TEXT,
};

struct option_rule {
    const char* word;
    option_action action;
    bool takes_value;
    uint32_t value;                     // run flag, mode number or period kind
    // A pointer to a command_line member; -TD alone has none and fills the optional temp_dir.
    std::string command_line::*text;    // OPT_TEXT: where the value goes
};

const option_rule option_rules[] = {
    {"-v", OPT_VERSION, false, 0, nullptr},
    {"-h", OPT_USAGE, false, 0, nullptr},
    {"-help", OPT_FLAG, false, RUN_HELP, nullptr},
    {"-r", OPT_FLAG, false, RUN_REVISIONS, nullptr},
    {"-revisions", OPT_FLAG, false, RUN_REVISIONS, nullptr},
    {"-d", OPT_DEBUG, false, 0, nullptr},
    {"-dZ", OPT_NO_DEBUG_FILE, false, 0, nullptr},
    {"-C", OPT_TEXT, true, 0, &command_line::config},
    {"-dL", OPT_FLAG, false, RUN_DL, nullptr},
    {"-noexec", OPT_FLAG, false, RUN_NOEXEC, nullptr},
    {"-cts", OPT_MODE, false, MODE_CTS, nullptr},
    {"-eng", OPT_MODE, false, MODE_ENG, nullptr},
    {"-open", OPT_MODE, false, MODE_OPEN, nullptr},
    {"-nc", OPT_FLAG, false, RUN_NC, nullptr},
    {"-lc", OPT_FLAG, false, RUN_LC, nullptr},
    {"-auth", OPT_TEXT, true, 0, &command_line::auth},
    {"-hours", OPT_PERIOD, true, PERIOD_HOURS, nullptr},
    {"-days", OPT_PERIOD, true, PERIOD_DAYS, nullptr},
    {"-weeks", OPT_PERIOD, true, PERIOD_WEEKS, nullptr},
    {"-f", OPT_FULL, false, 0, nullptr},
    {"-full", OPT_FULL, false, 0, nullptr},
    {"-BD", OPT_TEXT, true, 0, &command_line::tools_dir},
    {"-UD", OPT_TEXT, true, 0, &command_line::user_dir},
    {"-HD", OPT_TEXT, true, 0, &command_line::home_dir},
    {"-TD", OPT_TEXT, true, 0, nullptr},
    {"-Sd", OPT_FLAG, false, RUN_NO_REPORT, nullptr},
};

// Words are compared exactly and case-sensitively, so "-dZ" matches only its own rule and never
// "-d".
const option_rule* find_option(const char* word)
{
    for (const option_rule& rule : option_rules)
        if (strcmp(word, rule.word) == 0)
            return &rule;
    return nullptr;
}

}  // namespace

int parse_options(int argc, char** argv, command_line& cl)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        const option_rule* rule = find_option(word);
        if (!rule) {
            // An unknown word is stored with an empty value; a repeated word keeps its first
            // entry.
            h_insert(driver.switch_table, word, "");
            q_insert(cl.args, word);
            continue;
        }
        // Added before the value check, so a trailing "-days" with no number stays in args while
        // parsing stops.
        if (rule->action == OPT_PERIOD)
            q_insert(cl.args, word);
        // A missing value ends parsing quietly with -1, and the run goes on with what was read so
        // far.
        if (rule->takes_value && i + 1 >= argc)
            break;
        // The value word is consumed here, so it is never examined as an option itself.
        const char* value = rule->takes_value ? argv[++i] : nullptr;
        switch (rule->action) {
        case OPT_VERSION: do_version(); return 0;
        case OPT_USAGE: do_help(); return 0;
        case OPT_FLAG: cl.flags |= rule->value; break;
        // Each -d raises verbosity by one: "-d -d" gives 2.
        case OPT_DEBUG: driver.verbosity += 1; break;
        case OPT_NO_DEBUG_FILE: cl.no_debug_file = true; break;
        case OPT_MODE:
            // A later mode option overrides an earlier one, and modes counts them all so a
            // conflict can be seen.
            driver.operating_mode = static_cast<int>(rule->value);
            cl.modes += 1;
            break;
        case OPT_PERIOD:
            cl.period = static_cast<period_kind>(rule->value);
            // The number is read by atox with base 10; periods counts every period option, -f and
            // -full included.
            cl.duration = atox(value, 10);
            cl.periods += 1;
            q_insert(cl.args, value);
            break;
        case OPT_FULL:
            cl.flags |= RUN_FULL;
            cl.period = PERIOD_FULL;
            cl.periods += 1;
            h_insert(driver.switch_table, "-f", "");
            q_insert(cl.args, "-f");
            break;
        case OPT_TEXT:
            if (rule->text)
                cl.*(rule->text) = value;
            else
                cl.temp_dir = value;
            break;
        }
    }
    // Reaching the end, or a missing value, means go on.
    return -1;
}

void do_version()
{
    printf("[ %s %s ]\n", PROGRAM_NAME, PROGRAM_VERSION);
}

void do_help()
{
    static const char* const lines[] = {
        "    -BD <dir>:  Specify base directory.\n",
        "    -C <file>:  Specify configuration file.\n",
        "    -days <d>:  Process only <d> most recent days of logs.\n",
        "    -f:         Process all available logs.\n",
        "    -h:         Print this message.\n",
        "    -help:      Print configured helptext.\n",
        "    -hours <h>: Process only <h> most recent hours of logs.\n",
        "    -TD <dir>:  Specify temporary directory.\n",
        "    -UD <dir>:  Specify user directory.\n",
        "    -v:         Print version information.\n",
        "    -weeks <w>: Process only <w> most recent weeks of logs.\n",
        "\n",
    };
    printf("Usage: %s [args]...\n", PROGRAM_NAME);
    for (const char* line : lines)
        fputs(line, stdout);
    printf("NOTE: %s is not intended to be user-invokable.\n", PROGRAM_NAME);
}

}  // namespace hessel
