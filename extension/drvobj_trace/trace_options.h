// The option rules shared by the trace display commands.
#pragma once

namespace brendl::trace {

// Starts a run from the defaults and takes the options of letters; 1 when the command goes on
// (the positional rest is then strOpt's value), 0 when it must end. command names the help
// record printed as usage.
int jtrace_parse_options(const char* text, const char* letters, const char* command);

}  // namespace brendl::trace
