#pragma once
// Viewer files: each viewer names a program to start on result files of the run, with
// waits between starts and a switch to disable it.
#include "analysis_driver/variables.h"

#include <string>
#include <vector>

namespace hessel {

enum viewer_kind { VIEWER_RUN = 1, VIEWER_WAIT = 2 };

struct viewer_step {
    int kind = 0;
    command_word program;    // expanded (run)
    std::string prefix;      // words before the program, as written
    std::string arguments;   // words after it, as written
    std::string globs;       // patterns of the files it is started on, as written
    int seconds = 0;         // wait
};

using viewer_steps = std::vector<viewer_step>;

viewer_step& viewer_step_add(int kind, viewer_steps& steps);

// Reads the file and runs every enabled viewer's steps when the next viewer begins and at
// the end of the file.
void do_viewer(const char* path);
void run_viewer(const viewer_steps& steps);

}  // namespace hessel
