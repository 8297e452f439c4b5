// Command line and the run over the input files.
#pragma once

#include "records.h"

namespace ulvek {

void do_help();
void do_version();
void process_file(Run& run, const char* name, char tag);
// The whole program; returns the exit status.
int ulvek_main(int argc, char** argv);

} // namespace ulvek
