// Field accessors of the array database (ADM_DATA) of a 64-bit target: entry n of its unit
// (glut_tabl), group (raid_group_tabl) or drive (fru_tabl) table is found through the table
// pointer, and one field of it is read by type and field name. Only the type information is kept
// between calls, and only once every lookup of an accessor has succeeded; the table pointer is
// read through the ADM_DATA address of each call. Numbers are not checked against a table size:
// the callers bound them.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;  // "none" in lun_list, rg_next_lun, fru and lun

// Logical units (LOGICAL_UNIT entries of glut_tabl).
std::uint32_t adm_lu_unit_type(std::uint64_t adm, std::uint32_t n);
int adm_lu_unit_type_is(std::uint64_t adm, std::uint32_t n, std::uint32_t value);
std::uint64_t adm_lu_capacity(std::uint64_t adm, std::uint32_t n);
std::uint32_t adm_lu_pre_exp_num_frus(std::uint64_t adm, std::uint32_t n);
std::uint32_t adm_lu_pre_exp_addr_offset(std::uint64_t adm, std::uint32_t n);
std::uint32_t adm_lu_num_frus(std::uint64_t adm, std::uint32_t n);
std::uint64_t adm_lu_address_offset(std::uint64_t adm, std::uint32_t n);
int adm_lu_is_expanding(std::uint64_t adm, std::uint32_t n);                        // LU_EXPANDING
int adm_lu_has_flags(std::uint64_t adm, std::uint32_t n, std::uint32_t mask);       // every bit
std::uint32_t adm_lu_fru(std::uint64_t adm, std::uint32_t n, std::uint32_t position);
int adm_lu_state_is(std::uint64_t adm, std::uint32_t n, std::uint32_t value);
int adm_lu_is_bound(std::uint64_t adm, std::uint32_t n);  // 0 for LU_UNBOUND, LU_BIND, LU_PEER_BIND
int adm_lu_has_attribute(std::uint64_t adm, std::uint32_t n, std::uint32_t mask);   // any bit
std::uint32_t adm_lu_rg_next_lun(std::uint64_t adm, std::uint32_t n);
std::uint32_t adm_lu_attributes(std::uint64_t adm, std::uint32_t n);

// RAID groups (RAID_GROUP entries of raid_group_tabl). The three without an element number read
// through admDataAddress, whatever adm is.
std::uint32_t adm_rg_lun_list_entry(std::uint64_t adm, std::uint32_t g, std::uint32_t k);
std::uint32_t adm_rg_lun_list(std::uint64_t adm, std::uint32_t g);
std::uint32_t adm_rg_num_luns(std::uint64_t adm, std::uint32_t g);
std::uint32_t adm_rg_state_flags(std::uint64_t adm, std::uint32_t g);
// Mask 0: 1 when the flags are 0; else 1 when any masked bit is set; -1 when the field read fails.
std::uint32_t adm_rg_state_flags_test(std::uint64_t adm, std::uint32_t g, std::uint32_t mask);

// Drives (FRU entries of fru_tabl): the unit on partition p; -1 when the field read fails. Drive
// 0xFFFFFFFF addresses the partitions of entry 0.
std::uint32_t adm_fru_partition_lun(std::uint64_t adm, std::uint32_t f, std::uint32_t p);

// width bytes (at most 8) at address into a zeroed word: a failed read gives 0.
std::uint64_t readAdmValue(std::uint64_t address, std::uint32_t width);
// The field's offset; false after "Error in reading %s offset of %s \n".
bool lookupOffset(const char* type, const char* field, std::uint32_t* offset);

// The address of entry n, through the table field addresses the library found when it was loaded.
void adm_rg_addr(std::uint32_t g, std::uint64_t* out);
void adm_fru_addr(std::uint32_t f, std::uint64_t* out);
void adm_lu_addr(std::uint32_t n, std::uint64_t* out);

}  // namespace brendl::t64
