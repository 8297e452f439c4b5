/*
 * Resets a drive's state when a new drive is named: its FRU header is stored and every per-page
 * write count is set back to not found, so counts from an earlier drive never carry over.
 */
#include "drive_info.h"

namespace tamsk {

void initialize_log_counts(log_counts_s& counts)
{
    counts.nand_writes = count_not_found;
    counts.host_writes = count_not_found;
}

void initialize_drive_info(drive_info_s& drive, const fru_head_s& fru)
{
    drive.fru = fru;
    initialize_log_2f(drive.log_2f);
    initialize_log_30(drive.log_30);
    initialize_log_31(drive.log_31);
    initialize_log_37(drive.log_37);
}

}  // namespace tamsk
