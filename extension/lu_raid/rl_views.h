// The rebuild-logging views: the probational-drive tracking structures, the log requests queued
// on them and the dirty-region logs, decoded against the array-database snapshot.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The bit of a region word that lba falls in, for pieces of size blocks.
std::uint32_t rl_region_bit(std::uint64_t lba, std::uint32_t size);
// Whether lba lies in bit b of region word r.
bool rl_lba_in_bit(std::uint64_t lba, std::uint32_t r, std::uint32_t b);
// Whether unit n of the snapshot has drive f in one of its positions; false for a unit outside
// the table.
bool lu_uses_fru(std::int32_t n, std::int32_t f);

// One RL_LOG copy: its drive and logging lines, then its partitions (every owned slot with lun
// -1, else the first slot of lun).
void rl_print_log(const View& log, std::int32_t lun);
// The dirty runs of partition slot s of the log's drive.
void rl_print_partition(const View& log, std::uint32_t s);

}  // namespace brendl
