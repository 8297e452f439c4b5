#pragma once
// Perform lines: a tool or a built-in step, with its own output file, directory,
// requirements and message. 1 to go on with the next line, 0 to stop the run (only a
// `_lock` step that did not get the lock).
#include "analysis_driver/config.h"

#include <cstdint>

namespace hessel {

int do_perform(const char* line, uint32_t flags, const config_record* config, const char* user_dir);

// True when every requirement word holds (see the configuration documentation).
bool requirements_met(const char* requirements);

}  // namespace hessel
