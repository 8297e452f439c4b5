// Command line and the run over the input files.
#pragma once

#include "records.h"

namespace ulvek {

void do_help();
void do_version();
// False when the file could not be opened or read to its end (the reason printed).
bool process_file(Run& run, const char* name, char tag);
// The whole program; returns the exit status.
int ulvek_main(int argc, char** argv);

} // namespace ulvek
