// The unit, drive and RAID-group records of the array database: their readers from the target and
// the computations over a host copy of ADM_DATA that the status and unit views share.
#pragma once

#include "framework/record.h"
#include "lu_raid/adm_image.h"

#include <cstdint>

namespace brendl {

// Host copies of the flavour's record sizes.
Record logicalUnitRecord();
Record raidGroupRecord();
Record fruRecord();

// Resolves VERIDADOR!adm_data_ptr and reads the ADM_DATA address there into adm and
// admDataAddress. Failures print "GetExpression(%s) failed.\n" or the read-failure message naming
// the symbol text.
bool readAdmDataAddress(std::uint32_t* adm);
// The same into adm alone, for a command that keeps the address in a variable of its own.
bool readAdmDataPointer(std::uint32_t* adm);
// Resolves VERIDADOR!adm_data_ptr, reads the ADM_DATA address there into admDataAddress and the
// table pointer at tableField of ADM_DATA into table. Failures print "GetExpression(%s) failed.\n"
// or the read-failure message (the symbol text, or tableName with the field's address).
bool readAdmTablePointer(std::uint32_t tableField, const char* tableName, std::uint32_t* table);

// One read of the unit at address; a failure names "LOGICAL_UNIT".
bool read_logical_unit(std::uint32_t address, Record& unit);
// Unit n of the target's table (n used as given); stores the ADM_DATA address in admDataAddress.
// A failed read of the table pointer names tableName.
bool get_logical_unit(std::uint32_t n, Record& unit, const char* tableName = "LOGICAL_UNIT*");
// The position record (GLUT_FRU_INFO) that a drive's partition slot names. A unit the table holds
// is read into unit, cleared first, whatever the position. Empty (every field 0) for a unit outside
// the table, a position outside the unit's records, or a unit that could not be read (after the
// reader's message): never another unit's values.
View partition_unit_info(std::int32_t lun, std::uint32_t position, Record& unit);
// The group at address in pieces with the break test; a failure names "RAID_GROUP".
bool read_raid_group(std::uint32_t address, Record& group);

// Entries of the tables whose addresses were cached at load.
bool raid_read_adm_rg(std::uint32_t n, Record& group);
// The same for a printer that goes on after a failure: the entry keeps the bytes that were read
// (*kept of them) and 0 for the rest.
bool raid_read_adm_rg(std::uint32_t n, Record& group, std::uint32_t* kept);
bool raid_read_adm_fru(std::uint32_t n, Record& fru);
bool raid_read_adm_lu(std::uint32_t n, Record& unit);

// The log-RAID views' readers: the table pointer and the record both named "RAID_GROUP" or
// "LOGICAL_UNIT" in a failure (the group's table pointer tableName, when given).
bool lg_read_raid_group(std::uint32_t g, Record& group, const char* tableName = "RAID_GROUP");
bool lg_read_logical_unit(std::uint32_t u, Record& unit);

// Display-state code of drive n (0 for a drive outside the table).
std::uint32_t fru_display_state(const AdmImage& adm, std::uint32_t n);
// With mask 0: 1 when group n's state_flags is 0; otherwise 1 when they share a bit with mask.
// 0 for a group outside the table.
int rg_flags_test(const AdmImage& adm, std::uint32_t n, std::uint32_t mask);
// Rebuild checkpoint of partition slot p of drive n; 0 for a free slot or anything outside.
std::uint64_t fru_partition_checkpoint(const AdmImage& adm, std::uint32_t n, std::uint32_t p);
// The last disk block of unit n, by the flavour's body.
std::uint64_t lu_last_disk_lba(const AdmImage& adm, std::uint32_t n);
// The newest target's: prints "panic(DBA_INVALID_GLUT)\n" and gives 0 for a unit type it cannot
// lay out.
std::uint64_t newest_lu_last_disk_lba(const AdmImage& adm, std::uint32_t n);

}  // namespace brendl
