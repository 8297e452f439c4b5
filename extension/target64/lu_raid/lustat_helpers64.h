// What the 64-bit-target flavour's !lustat reads of a unit besides the field accessors: the table
// cache each run refills, a unit's state, the disk progress with its checkpoints, and the unit
// predicates of the cache column.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// The unit and group tables of the ADM_DATA at admDataAddress, with the entry sizes and the field
// offsets the line printer reads through.
struct LustatTableCache {
    std::uint64_t unitTable = 0, groupTable = 0;
    std::uint32_t unitSize = 0, groupSize = 0, stateWidth = 0;
    std::uint32_t glutTabl = 0, raidGroupTabl = 0, unitCacheParams = 0, state = 0, groupId = 0, cacheConfigFlags = 0;
    std::uint32_t wordWidth = 4;  // group_id, partition_index, cache_dirty_word
    std::uint32_t byteWidth = 1;  // cache_config_flags
};
extern LustatTableCache lustat_table_cache;

// Refills the cache; false after a failed offset lookup (the table addresses are then 0).
bool lustat_cache_tables();
std::uint64_t lustat_unit_entry(std::uint32_t n);
std::uint64_t lustat_group_entry(std::uint32_t g);
// The unit's state, at most 4 bytes of it; 0 when it cannot be read.
std::uint32_t lustat_lu_state(std::uint32_t n);

// Percent 0-100 of the rebuild, equalize or copy on disk position p of unit n; 0 for a drive
// number outside the 960 drives.
std::uint32_t lustat_fru_progress(std::uint32_t n, std::uint32_t p);
// The checkpoint of the unit on partition p of drive f of the ADM_DATA at adm; 0 for a free one.
std::uint64_t fru_partition_checkpoint(std::uint64_t adm, std::uint32_t f, std::uint32_t p);
std::uint64_t lu_rg_logical_exp_chkpt(std::uint32_t n);
std::uint64_t lu_rg_physical_exp_chkpt(std::uint32_t n);

int lustat_lu_peer_enabled(std::uint32_t n);  // LU_PEER_ENABLED or LU_PEER_DEGRADED
int lustat_lu_local_enabled(std::uint32_t n);  // LU_ENABLED or LU_DEGRADED
int lustat_lu_cache_dirty(std::uint32_t n);
int lustat_lu_write_cache_enabled(std::uint32_t n);
int lustat_lu_read_cache_enabled(std::uint32_t n);
int lustat_lu_ze5_log_enabled(std::uint32_t n);

// The line of unit n (lustat64.cpp); mode 0 automatic, 1 MB, 2 GB, 3 TB. Needs the table cache.
void lustat_print_lu(std::uint32_t n, int mode);

}  // namespace brendl::t64
