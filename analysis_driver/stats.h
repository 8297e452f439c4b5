#pragma once
// The usage statistics file, the usage report and the freshness check of the last update.
#include "analysis_driver/config.h"

#include <optional>
#include <string>

namespace hessel {

// Reads the statistics file in the user directory, counts this run and rewrites it.
// None when the record, the directory or its stats.file value is missing.
std::optional<config_record> stats_update(const config_record* config, const char* user_dir);

int stats_write(const config_record& stats);     // 1 written, 0 not
void stats_report(config_record& stats);         // on success the unreported count becomes 0

// The report query; keyword and distribution parts only when not empty.
std::string usage_query(const config_record& stats, const char* keyword, const char* distribution);

int check_freshness(const config_record* config, const char* user_dir);   // 1 fresh, 0 stale
int GetUpdateStamp();                                                    // hours since the epoch

}  // namespace hessel
