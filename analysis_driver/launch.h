#pragma once
// Starting a tool: the program is looked up, the interpreter configured for its suffix is
// put in front, the arguments are expanded and globbed, and the list runs as a child
// process (arguments passed unchanged, no shell) or in the embedded interpreter.
#include "analysis_driver/string_list.h"
#include "analysis_driver/variables.h"

#include <vector>

namespace hessel {

// Words as written: each is expanded exactly once here. Element 0, the program, is never
// split or globbed; an argument in single quotes reaches the tool whole, without them.
// The tool's exit status; 1 when the program is not found; 0 under -noexec; -1 when it
// cannot be started.
int do_command(const arg_array& argv);

// The same for words that are already expanded (a custom command line, a viewer).
int run_command(const std::vector<command_word>& words);

// Runs the final list: "perl" in the embedded interpreter when that is enabled, anything
// else as a child process that is waited for; search_path looks element 0 up in PATH.
int my_system(const arg_array& argv, int search_path);

void debug_argv(const char* label, const arg_array& argv);

// 1 when the script ran with exit status 0.
int get_script_version(const arg_array& argv);

}  // namespace hessel
