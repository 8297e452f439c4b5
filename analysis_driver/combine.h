#pragma once
// Combine rules: the pieces of the text report (open, text, file, grep, head, foot, stale).
#include "analysis_driver/config.h"

namespace hessel {

void combine(const char* rule, const config_record* config, const char* user_dir);

}  // namespace hessel
