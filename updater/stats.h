#pragma once
// The statistics file in the update directory: the updater writes only the time of the
// last update check and carries the two invocation counters over.
#include "updater/config.h"

namespace pavick {

// 1 written, 0 not (after an error line); an old file stays whole when writing fails.
int StatsWrite(const char* path, const updater_config& stats);

// update.lastcheck of the statistics file in the directory becomes the current hour.
void ResetUpdateCheckTime(const updater_config& config, const char* directory);

}  // namespace pavick
