// kablo's command line and run over the input files.
#pragma once

namespace kablo {

// The data file used without -c: in $VEDRIX_TOOLPATH when it is there, else beside the program.
const char* get_default_data_file();
void do_version();
void do_help();
// The whole program; returns the exit status.
int run(int argc, char** argv);

}  // namespace kablo
