#pragma once
// The run itself: lock, run log, banner and notices, the directory-check search that
// picks a sub-configuration, usage statistics, and the perform lines.
#include "analysis_driver/startup.h"

namespace hessel {

int perform_run(run_context& c);   // the exit status

}  // namespace hessel
