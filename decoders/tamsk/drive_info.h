// State kept for the current drive.
#pragma once
#include "dump_records.h"

namespace tamsk {

// Both counts become count_not_found, the all-ones value that printers skip as absent.
void initialize_log_counts(log_counts_s& counts);
// The four page summaries share one struct, so each initializer forwards to initialize_log_counts.
inline void initialize_log_2f(log_2f_s& log) { initialize_log_counts(log); }
inline void initialize_log_30(log_30_s& log) { initialize_log_counts(log); }
inline void initialize_log_31(log_31_s& log) { initialize_log_counts(log); }
inline void initialize_log_37(log_37_s& log) { initialize_log_counts(log); }

void initialize_drive_info(drive_info_s& drive, const fru_head_s& fru);

}  // namespace tamsk
