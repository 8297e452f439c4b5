#pragma once
// Starting the downloaded second stage: it installs the update, and its exit status
// becomes the updater's.
#include "analysis_driver/string_list.h"

#include <cstddef>
#include <string>

namespace pavick {

// The second stage's argument list; entry 0 is the program.
hessel::arg_array stage2_args(const char* dir, const char* stage2, const char* update_file,
                              const char* architecture, const char* mode, const char* signature_file,
                              const char* signature);

// Starts the second stage and waits: its exit status, -1 when it can't be started,
// 0 in test mode. A progress dot follows either way.
int launch_stage2(const char* dir, const char* stage2, const char* update_file, const char* architecture,
                  const char* mode, const char* signature_file, const char* signature);

// Runs argv[0] with the list as it stands (no shell; `search`: along PATH) and waits.
// A child ended by a signal gives 128 plus the signal number.
int my_system(const hessel::arg_array& argv, int search);

// "'a', 'b'" from entry `first` on, or "[none]".
std::string argv2str(const hessel::arg_array& argv, size_t first);

}  // namespace pavick
