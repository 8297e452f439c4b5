#pragma once
// Start-up of a run: the command line checked, the time window, the main configuration,
// the home directory, the variables and environment the tools see, the access code.
#include "analysis_driver/config.h"
#include "analysis_driver/options.h"

#include <string>

namespace hessel {

struct run_context {
    command_line cl;
    config_record config;    // the main configuration, kept to the end of the run
    std::string tools_dir;   // absolute
    std::string user_dir;    // absolute, or empty without -UD
};

// -1 to go on with the run; otherwise the exit status (refusals 1; -help and -r 0).
int start_up(run_context& c);

}  // namespace hessel
