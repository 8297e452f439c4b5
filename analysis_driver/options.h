#pragma once
// The driver's command line: options are exact words, examined left to right.
#include "analysis_driver/string_list.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hessel {

constexpr const char* PROGRAM_NAME = "Hessel";
constexpr const char* PROGRAM_VERSION = "v4.1.4";

enum period_kind { PERIOD_NONE, PERIOD_FULL, PERIOD_HOURS, PERIOD_DAYS, PERIOD_WEEKS };

struct command_line {
    uint32_t flags = 0;          // run_flags
    bool no_debug_file = false;  // -dZ
    std::string config;          // -C
    std::string tools_dir;       // -BD
    std::string user_dir;        // -UD
    std::string home_dir;        // -HD
    std::optional<std::string> temp_dir;   // -TD
    std::string auth;            // -auth
    int periods = 0;             // period options counted
    int modes = 0;               // mode options counted
    period_kind period = PERIOD_NONE;
    int duration = 0;
    string_list args;            // the words that COMMAND shows
};

// -1 to go on; otherwise the exit status of -v or -h, which act the moment they are met.
// Sets verbosity, operating_mode and switch_table as it goes.
int parse_options(int argc, char** argv, command_line& cl);

void do_version();
void do_help();

}  // namespace hessel
