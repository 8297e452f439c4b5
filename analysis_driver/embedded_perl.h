#pragma once
// Perl scripts run inside the driver, each in a fresh interpreter of its own.
#include "analysis_driver/string_list.h"

namespace hessel {

// Once at the start and the end of the process, with main's own argument count and vector.
void embed_init(int& argc, char**& argv);
void embed_term();

// argv[0] is "perl", argv[1] the script, then its arguments. The script's exit status.
// The process environment, working directory, signal dispositions and standard input,
// output and error are put back as they were before the script, and its timers are
// cancelled, so nothing passes from one script to the next. A script that calls exec
// replaces the driver process.
int run_embedded_perl(const arg_array& argv);

}  // namespace hessel
