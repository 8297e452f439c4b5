// The demo array that both target forms lay out: SP A with a processor enclosure (drives 0-14)
// and a disk enclosure (drives 15-29) on bus 0. RAID group 0 is a RAID-5 of drives 0-4 holding
// units 0 and 1; drive 3 failed, was replaced and is rebuilding (40% into unit 0). RAID group 1 is
// a RAID-1/0 of drives 15-18 holding unit 2, with drive 19 as hot spare (group 2, unit 3). Drives
// 5-9, 20 and 21 are unbound; drive 22 failed and was pulled, its death still being processed.
// Power supply B of the processor enclosure has faulted. The configuration manager has three
// requests queued; the RAID groups' busy queue is damaged, its second request pointing back at
// the first. The kernel trace's standard ring tells how it came to this.
#pragma once

#include <cstdint>

namespace demo {

constexpr std::uint32_t kSlots = 15;
constexpr std::uint32_t kDae = kSlots;  // the first drive of the disk enclosure
constexpr std::uint32_t kRebuildingDrive = 3;
constexpr std::uint32_t kPulledDrive = kDae + 7;
constexpr const char* kRebuildingSerial = "3KT0A9Z1";
// The pulled drive's obituary: death reason, the device handler's error code and its serial.
constexpr std::uint32_t kPulledDeathReason = 2, kPulledErrorCode = 0x3C;
constexpr const char* kPulledSerial = "9XG1B4LM";

// Drive states of the array database.
constexpr std::uint32_t kDriveRemoved = 0, kDriveEnabled = 4;
// Drive f's state: drives 0-9 and 15-21 present.
constexpr std::uint32_t driveState(std::uint32_t f)
{
    return f < 10 || (f >= kDae && f < kPulledDrive) ? kDriveEnabled : kDriveRemoved;
}

constexpr std::uint64_t gb(std::uint64_t n) { return n * 2048 * 1024; }  // sectors
// Drive n sits in enclosure n / kSlots of bus 0, slot n % kSlots (also its device id); a present
// drive holds 300 GB.
constexpr std::uint32_t kDriveBus = 0;
constexpr std::uint64_t driveCapacity(std::uint32_t state) { return state == kDriveEnabled ? gb(300) : 0; }

// Unit types and states.
constexpr std::uint32_t kRaid5 = 0x1000, kRaid10 = 0x80000, kHotSpare = 0x20000;
constexpr std::uint32_t kUnitEnabled = 5, kUnitEnabledOnPeer = 14;

struct Group {
    std::uint32_t number, type, firstDrive, drives, firstUnit, units;
};
inline constexpr Group kGroups[] = {
    {0, kRaid5, 0, 5, 0, 2},
    {1, kRaid10, kDae, 4, 2, 1},
    {2, kHotSpare, kDae + 4, 1, 3, 1},
};

struct Unit {
    std::uint32_t number, group, partition;
    std::uint64_t capacity;
    std::uint32_t state, attributes, cacheFlags;  // cache flags 3: read and write cache
    const char* name;
};
inline constexpr Unit kUnits[] = {
    {0, 0, 0, gb(200), kUnitEnabled, 0x200000, 0x3, "exchange_db"},
    {1, 0, 1, gb(50), kUnitEnabledOnPeer, 0x200001, 0, "exchange_logs"},
    {2, 1, 0, gb(400), kUnitEnabled, 0x200000, 0x3, "vmware_ds1"},
    {3, 2, 0, gb(300), kUnitEnabled, 0x200000, 0, ""},
};
// How far the rebuilding drive (position 3 of group 0) has come into unit 0: 40% of its share.
constexpr std::uint64_t kRebuildCheckpoint = gb(200) / 10;

// Write cache pages: total, unassigned and dirty.
constexpr std::uint32_t kCachePages = 16384, kUnassignedPages = 512, kDirtyPages = 4211;
constexpr std::uint32_t kRequestsComplete = 4185277;

// Configuration-manager requests: state, unit, drive and age in tenths of a second on the driver
// clock.
constexpr std::uint32_t kClock = 900000;
struct Request {
    std::uint32_t state, lun, fru, age, subRequests, extId;
};
// The needs-rebuild request of drive 3, a verify of unit 2 and unit 1's background zeroing.
inline constexpr Request kQueuedRequests[] = {
    {0x1D11, 0, kRebuildingDrive, 42, 1, 0x1000},
    {0x1B00, 2, kDae, 610, 0, 0x1001},
    {0x2E04, 1, 0, 1835, 2, 0x1002},
};
// The busy queue's two requests; its header counts more.
inline constexpr Request kBusyRequests[] = {{0x1900, 2, kDae + 1, 25, 0, 0}, {0x1B00, 2, kDae + 2, 20, 0, 0}};
constexpr std::uint32_t kBusyCount = 6;

// The standard trace ring, booted 2026-12-13 06:00:00 UTC: its format texts and its records,
// stamped in milliseconds after the boot. An argument kSerialArgument stands for the text of the
// replacement drive's serial number.
constexpr std::int64_t kTraceFrequency = 10000000;
inline constexpr const char* kTraceFormats[] = {
    "CM: fru %d removed, death reason %d\n",
    "CM: fru %d inserted, serial %s\n",
    "RAID: rg %d degraded, position %d\n",
    "CM: needs rebuild, rg %d fru %d\n",
    "RAID: rebuild lun %d fru %d checkpoint 0x%x\n",
    "ENV: bus %d encl %d power supply %c faulted\n",
    "CA: dirty pages %d of %d\n",
};
constexpr std::uint32_t kSerialArgument = 0xFFFFFFFF;
struct TraceLine {
    std::int64_t ms;
    std::uint32_t format;
    std::uint32_t args[4];
};
inline constexpr TraceLine kTraceLines[] = {
    {1000, 0, {kRebuildingDrive, 2}},
    {1004, 2, {0, 3}},
    {95000, 1, {kRebuildingDrive, kSerialArgument}},
    {95020, 3, {0, kRebuildingDrive}},
    {95100, 4, {0, kRebuildingDrive, 0}},
    {130250, 5, {0, 0, 'B'}},
    {130260, 6, {kDirtyPages, kCachePages}},
    {150000, 0, {kPulledDrive, 2}},
    {160000, 4, {0, kRebuildingDrive, 0x1000000}},
    {190000, 4, {0, kRebuildingDrive, 0x2000000}},
    {205000, 4, {0, kRebuildingDrive, static_cast<std::uint32_t>(kRebuildCheckpoint)}},
};

}  // namespace demo
