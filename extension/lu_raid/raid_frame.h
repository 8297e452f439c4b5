// The frame of the raid_* views, shared with the bind-driver, on-disk database and driver-object
// views: the driver globals and the records reached from them, the minor and unit spaces, the
// readers, the range finders, the device lookup, the delta-time printer and the small name
// printers. A lookup whose read fails finds no instance; a printer that goes on after a failed read
// shows the bytes that were read and 0 for the rest.
#pragma once

#include "framework/record.h"
#include "lu_raid/raid_bits.h"
#include "lu_raid/raid_layouts.h"
#include "lu_raid/raid_names.h"

#include <cstddef>
#include <cstdint>

namespace brendl {

const RaidDriverLayouts& raidDriverLayouts();

// The driver globals.
inline constexpr const char* kRgDebugPointers = "VERIDADOR!rg_debug_ptrs";
inline constexpr const char* kLunGbPointer = "VERIDADOR!lungb_ptr";
inline constexpr const char* kDeviceTable = "VERIDADOR!global_device_table";

// readTargetBlock: 1024-byte pieces with a break test before each but the last.
bool raid_read_block(std::uint32_t address, const char* name, void* buffer, std::int32_t size);

// Host copies of the flavour's record sizes.
Record rgdbRecord();
Record lunDbRecord();
Record deviceRecord();

// RAID_GROUP_GB_PTRS read whole at its symbol; false (message printed) when it cannot be read.
bool raid_read_gb_pointers(Record& pointers);
// The RGDB of minor into rgdb; its target address, or 0 for no instance, a minor outside the
// table (nothing read) or a failed read.
std::uint32_t raid_read_rgdb(Record& rgdb, std::uint32_t minor);
// The LUN_DB of unit into ldb; its address, or 0 as raid_read_rgdb.
std::uint32_t raid_read_lundb(Record& ldb, std::uint32_t unit);
// Entry vid of the device table and the DEVICE it points to; false when either read fails.
bool read_device_entry(std::uint32_t vid, Record& device);
// The device's name cut to size bytes (always terminated); empty when it cannot be read.
void format_device_name(std::uint32_t vid, char* text, std::size_t size);
// "   vid: 0x%x name: %s minor: 0x%x\n"; after a failed read, the line with 0 and an empty name.
void raid_print_device(std::uint32_t vid);

// The RAID_GROUP entry that an RGDB's group number selects; false (nothing read) for a number
// outside the group table or a failed read.
bool raid_rgdb_group(const Record& rgdb, Record& group);
// A RAID_GROUP's member count, at most its disk_set size.
std::uint32_t raid_group_members(const Record& group);
// disk_set entry k of a group (k below raid_group_members).
std::uint32_t raid_group_disk(const Record& group, std::uint32_t k);
// "bus_enclosure_slot" of disk d.
void raid_disk_name(std::uint32_t disk, char* text, std::size_t size);

// Minor kinds.
bool raidGroupMinor(std::uint32_t minor);
bool raidMirrorMinor(std::uint32_t minor);
bool raidDiskMinor(std::uint32_t minor);

// The range finders (end exclusive).
void raid_find_rgdbs(std::uint32_t start, std::uint32_t end);
void raid_find_iots(std::uint32_t start, std::uint32_t end);
void raid_find_lundb(std::uint32_t start, std::uint32_t end);
void raid_find_lunts(std::uint32_t start, std::uint32_t end, std::uint32_t selector);
std::uint32_t raid_find_rgdbs_disk(std::uint32_t start, std::uint32_t end, std::uint32_t disk);

// The tick cache of the load.
std::uint64_t target_tick_count();
std::uint32_t target_clock_increment();
void refresh_tick_info();
// " DeltaSeconds: %d DeltaTicks: %d" of a record's tick stamp; nothing for 0 or a stamp not
// below the cached tick count.
void print_delta_time(std::uint64_t stamp);

// The record printers the finders call.
void raid_print_rgdb(std::uint32_t address, const Record& rgdb);
void raid_print_rgdb_queues(std::uint32_t address, const Record& rgdb, std::uint32_t flag);
void raid_print_lundb(std::uint32_t address, const Record& ldb);
void raid_print_lundb_queues(std::uint32_t address, const Record& ldb, std::uint32_t flags);

}  // namespace brendl
