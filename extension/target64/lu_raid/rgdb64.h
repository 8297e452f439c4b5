// The RAID-group driver's instance records (RGDBs) of a 64-bit target: one per driver minor, found
// through the driver's table of RGDB pointers and read field by field by type and field name. The
// address is the handle; nothing of an RGDB is kept between reads.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Minors of this flavour: top-level groups, then 16 mirrors per group, then one per drive.
constexpr std::uint32_t kGroupMinors64 = 967;      // 0-966: group g
constexpr std::uint32_t kDiskMinorBase64 = 16439;  // 967-16438: mirror k of group g at g + 967 k
constexpr std::uint32_t kMinors64 = 17399;         // 16439-17398: drive d at 16439 + d
constexpr std::uint32_t kMirrorsListed64 = 8;      // mirrors a striped-mirror group lists
constexpr std::uint32_t kRgdbMembers64 = 16;       // member positions, disk_set entries
constexpr std::uint32_t kRgDiskUnit = 5;           // unit_type of a disk entry (RG_DISK)
constexpr std::uint32_t kRgMirrorUnit = 4;         // RG_MIRROR

inline bool rgdbGroupMinor(std::uint32_t minor) { return minor < kGroupMinors64; }
inline bool rgdbMirrorMinor(std::uint32_t minor) { return minor >= kGroupMinors64 && minor < kDiskMinorBase64; }
inline bool rgdbDiskMinor(std::uint32_t minor) { return minor >= kDiskMinorBase64; }

// The RGDB address of minor, 0 when it has none or the minor is 17399 or above. A nonzero result
// is also stored into *rgdb_out, which is otherwise left as it was.
std::uint64_t raid_read_rgdb(std::uint64_t* rgdb_out, std::uint32_t minor);

// One 4-byte field of the RGDB; 0, silently, when it cannot be read.
std::uint32_t rgdb_group(std::uint64_t rgdb);
std::uint32_t rgdb_degraded_bitmask(std::uint64_t rgdb);
std::uint32_t rgdb_attribute_flags(std::uint64_t rgdb);
std::uint32_t rgdb_minor(std::uint64_t rgdb);
// A disk entry's spare health; 0, silently, when it cannot be read.
std::uint32_t rgdb_health(std::uint64_t rgdb);

// The member offsets the three readers below use, refreshed before each member walk.
void rgdb_fru_info_offsets();
// dh_vid and swapped of member position i; 0, silently, when they cannot be read.
std::uint32_t rgdb_fru_dh_vid(std::uint64_t rgdb, std::uint32_t i);
std::uint32_t rgdb_fru_swapped(std::uint64_t rgdb, std::uint32_t i);
std::uint64_t rgdb_fru_mirror_db_addr(std::uint64_t rgdb, std::uint32_t i);

// The device table: the DEVICE of vid (0 when it cannot be read), its minor and name (at most 32
// characters, always terminated; name has room for 33). After a failed minor read nothing is
// stored, after a failed name offset only the minor.
constexpr std::uint32_t kDeviceNameChars = 32;
void read_device_ptr(std::uint32_t vid, std::uint64_t* device);
void read_device(std::uint32_t vid, char* name, std::uint32_t* minor);
// The name alone into text (room for 33); empty after a failed name offset.
void format_device_name(std::uint32_t vid, char* text);
// "   vid: 0x%x name: %s minor: 0x%x\n".
void raid_print_device(std::uint32_t vid);

// The printers: both values are the RGDB's address, as raid_read_rgdb returned and stored it.
void raid_print_rgdb(std::uint64_t rgdb_value, std::uint64_t rgdb);
void raid_print_rgdb_frus(std::uint64_t rgdb);
void raid_print_hs_equalize_checkpoint(std::uint64_t rgdb, std::uint32_t position);
// "%d_%d_%d" of bus, enclosure and slot in a 7-character cell, then " |".
void raid_print_disk_name(std::uint32_t drive);

// The walks over minors: every minor from start to end - 1 that has an RGDB, printed.
void raid_find_rgdbs(std::uint32_t start, std::uint32_t end);
void raid_print_mirror_rgdbs(std::uint32_t group);
void raid_print_hot_spare_rgdb(std::uint32_t drive);
// The bound spares (mode 0 all; else a mask of spare states to keep).
void raid_print_spares(std::uint32_t mode);
// The RGDB of the first minor of the range whose group holds drive; 0 for none or a bad range,
// all bits set after a read failure.
std::uint64_t raid_find_rgdbs_disk(std::uint32_t start, std::uint32_t end, std::uint32_t drive);

}  // namespace brendl::t64
