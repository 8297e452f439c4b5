/*
 * Reads the RAID driver's records from the target through tables of 4-byte pointer slots. A host
 * expression gives a table, slot n of it gives a record address, and a Record sized by the 32-bit
 * profile's layout is read from that address. The readers return that address, or 0 or false when
 * an index is out of range or a read fails. The finders validate a range, walk it under a
 * WalkGuard and print each record found; the RGDB finders skip addresses already seen in the same
 * walk. The rest classifies minors, names disks and turns tick stamps into delta times from cached
 * kernel tick values.
 */
#include "lu_raid/raid_frame.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/load_init.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/lu_records.h"
#include "msfmt/msfmt.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

namespace brendl {
namespace {

constexpr std::uint32_t kPointerSize = 4;

// A finder's range, or its error line.
bool rangeValid(const char* finder, std::uint32_t start, std::uint32_t end, std::uint32_t bound) {
    // An empty range with start equal to end passes. Start above end, or end past bound (for
    // example 5 to 3), prints the error line and fails.
    if (start > end || end > bound) {
        out("%s error: end:0x%x start:0x%x max:0x%x,\n", finder, end, start, bound);
        return false;
    }
    return true;
}

constexpr const char* kMinorsLine = "showing minors 0x%x to 0x%x\n";
constexpr const char* kUnitsLine = "showing LUNs 0x%x to 0x%x\n";

// A finder's walk over [start, end) of a table of bound entries, with a break test before each.
template <class Visit>
void findEach(const char* finder, const char* firstLine, std::uint32_t start, std::uint32_t end, std::uint32_t bound,
              Visit visit) {
    if (!rangeValid(finder, start, end, bound))
        return;
    // end is exclusive, so the line shows end - 1 as the last index.
    out(firstLine, start, end - 1);
    WalkGuard walk(end - start);
    for (std::uint32_t n = start; n < end && walk.next(); ++n)
        visit(n);
}

// Slot n of the pointer table at table; 0 when it cannot be read.
std::uint32_t readSlot(std::uint32_t table, std::uint32_t n, const char* name) {
    std::uint32_t value = 0;
    // The slot address wraps at 32 bits. A failed read gives 0, the same as an empty slot, so
    // callers treat both as no record.
    if (!readTargetRecord(std::uint32_t(table + n * kPointerSize), name, &value, sizeof value))
        return 0;
    return value;
}

}  // namespace

const RaidDriverLayouts& raidDriverLayouts() { return *target32().raidDriver; }

bool raid_read_block(std::uint32_t address, const char* name, void* buffer, std::int32_t size) {
    return readTargetBlock(address, name, buffer, size);
}

// Each record is sized by the profile's layout so that its field offsets fall inside the buffer.
Record rgdbRecord() { return Record(raidDriverLayouts().rgdb.size); }
Record lunDbRecord() { return Record(raidDriverLayouts().lunDb.size); }
Record deviceRecord() { return Record(raidDriverLayouts().device.size); }

bool raid_read_gb_pointers(Record& pointers) {
    return pointers.readOnce(std::uint32_t(host::getExpression(kRgDebugPointers)), "RAID_GROUP_GB_PTRS");
}

// The lookup has two levels: the debug-pointers record's rgdbTable field holds the table address,
// and slot minor of that table holds the RGDB address. rgdb's contents mean nothing when 0 is
// returned.
std::uint32_t raid_read_rgdb(Record& rgdb, std::uint32_t minor) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    if (minor >= R.spaces.minors)
        return 0;
    Record pointers(R.gbPointers.size);
    if (!raid_read_gb_pointers(pointers))
        return 0;
    std::uint32_t address = readSlot(pointers.word(R.gbPointers.rgdbTable), minor, "RAID_GROUP_DB*");
    if (address == 0 || !rgdb.readBlock(address, "RAID_GROUP_DB"))
        return 0;
    return address;
}

std::uint32_t raid_read_lundb(Record& ldb, std::uint32_t unit) {
    const RaidDriverLayouts& R = raidDriverLayouts();
    if (unit >= R.spaces.units)
        return 0;
    std::uint32_t lunGb = 0;
    // The expression gives the address of the LUN_GB pointer itself, which is read first to get
    // the table.
    if (!readTargetRecord(std::uint32_t(host::getExpression(kLunGbPointer)), "LUN_GB *", &lunGb, sizeof lunGb))
        return 0;
    std::uint32_t address = readSlot(lunGb, unit, "LUN_DB*");
    if (address == 0 || !ldb.readOnce(address, "LUN_DB"))
        return 0;
    return address;
}

bool read_device_entry(std::uint32_t vid, Record& device) {
    std::uint32_t table = std::uint32_t(host::getExpression(kDeviceTable));
    std::uint32_t address = 0;
    // The slot sits at the table address plus vid times four, and its value is the DEVICE address.
    if (!readTargetRecord(std::uint32_t(table + vid * kPointerSize), "DEVICE*", &address, sizeof address))
        return false;
    return device.readOnce(address, "DEVICE");
}

void format_device_name(std::uint32_t vid, char* text, std::size_t size) {
    if (size == 0)
        return;
    // text is emptied first, so every failure path leaves an empty string.
    text[0] = '\0';
    Record device = deviceRecord();
    if (!read_device_entry(vid, device))
        return;
    std::string name = device.view().text(raidDriverLayouts().device.name);
    // The name is truncated to fit: a 20-character name into size 8 keeps 7 characters and the
    // terminator.
    std::size_t n = std::min(name.size(), size - 1);
    std::memcpy(text, name.data(), n);
    text[n] = '\0';
}

// A device that cannot be read still has its line, with 0 and an empty name after the failure line.
void raid_print_device(std::uint32_t vid) {
    const DeviceLayout& D = raidDriverLayouts().device;
    Record device = deviceRecord();
    read_device_entry(vid, device);
    out("   vid: 0x%x name: %s minor: 0x%x\n", vid, device.view().text(D.name).c_str(), device.word(D.minor));
}

bool raid_rgdb_group(const Record& rgdb, Record& group) {
    std::uint32_t g = rgdb.word(raidDriverLayouts().rgdb.group);
    // A group number for which entryNumber finds no entry among adm.groups fails before any read.
    if (entryNumber(g, luRaidLayouts().adm.groups) == kNoEntry)
        return false;
    return raid_read_adm_rg(g, group);
}

std::uint32_t raid_group_members(const Record& group) {
    const RaidGroupLayout& G = luRaidLayouts().group;
    // The stored disk count is capped at the disk set's capacity, so raid_group_disk is only asked
    // for indices within it.
    return std::min(group.word(G.numDisks), G.diskSet.count);
}

std::uint32_t raid_group_disk(const Record& group, std::uint32_t k) {
    return group.view().element(luRaidLayouts().group.diskSet, k).word(u32(0));
}

void raid_disk_name(std::uint32_t disk, char* text, std::size_t size) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    // With 120 disks per bus and 15 per enclosure, disk 137 gives 1_1_2.
    msfmt::format(text, size, "%d_%d_%d", disk / S.disksPerBus, (disk % S.disksPerBus) / S.disksPerEnclosure,
                  disk % S.disksPerEnclosure);
}

// Minors split into three ranges: groups below groupMinors, mirrors from there up to
// diskMinorBase, and disks from diskMinorBase on.
bool raidGroupMinor(std::uint32_t minor) { return minor < raidDriverLayouts().spaces.groupMinors; }
bool raidMirrorMinor(std::uint32_t minor) {
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    return minor >= S.groupMinors && minor < S.diskMinorBase;
}
bool raidDiskMinor(std::uint32_t minor) { return minor >= raidDriverLayouts().spaces.diskMinorBase; }

// The RGDB of minor when the walk has not met it at an earlier minor, else 0 after a line that
// says so: every driver instance has its own RGDB, so a pointer slot of damaged memory that names
// one already visited is not followed again.
namespace {
std::uint32_t firstVisit(std::unordered_set<std::uint32_t>& visited, Record& rgdb, std::uint32_t minor) {
    std::uint32_t address = raid_read_rgdb(rgdb, minor);
    // A 0 from raid_read_rgdb passes through without entering the set; insert reports false for an
    // address seen before.
    if (address == 0 || visited.insert(address).second)
        return address;
    out("Minor 0x%x: RAID GROUP DB 0x%x was already visited.\n", minor, address);
    return 0;
}
}  // namespace

void raid_find_rgdbs(std::uint32_t start, std::uint32_t end) {
    Record rgdb = rgdbRecord();
    // The set lives for one call, so duplicates are caught only within one walk.
    std::unordered_set<std::uint32_t> visited;
    findEach("raid_find_rgdbs", kMinorsLine, start, end, raidDriverLayouts().spaces.minors, [&](std::uint32_t minor) {
        if (std::uint32_t address = firstVisit(visited, rgdb, minor))
            raid_print_rgdb(address, rgdb);
    });
}

void raid_find_iots(std::uint32_t start, std::uint32_t end) {
    Record rgdb = rgdbRecord();
    std::unordered_set<std::uint32_t> visited;
    findEach("raid_find_iots", kMinorsLine, start, end, raidDriverLayouts().spaces.minors, [&](std::uint32_t minor) {
        if (std::uint32_t address = firstVisit(visited, rgdb, minor))
            raid_print_rgdb_queues(address, rgdb, 1);
    });
}

void raid_find_lundb(std::uint32_t start, std::uint32_t end) {
    Record ldb = lunDbRecord();
    findEach("raid_find_lundb", kUnitsLine, start, end, raidDriverLayouts().spaces.units, [&](std::uint32_t unit) {
        if (std::uint32_t address = raid_read_lundb(ldb, unit))
            raid_print_lundb(address, ldb);
    });
}

void raid_find_lunts(std::uint32_t start, std::uint32_t end, std::uint32_t selector) {
    Record ldb = lunDbRecord();
    findEach("raid_find_lunts", kUnitsLine, start, end, raidDriverLayouts().spaces.units, [&](std::uint32_t unit) {
        if (std::uint32_t address = raid_read_lundb(ldb, unit))
            raid_print_lundb_queues(address, ldb, selector);
    });
}

// Returns the first RGDB address in [start, end) whose group lists disk, or 0. Unlike the other
// finders, this walk prints nothing per minor and has no walk guard.
std::uint32_t raid_find_rgdbs_disk(std::uint32_t start, std::uint32_t end, std::uint32_t disk) {
    if (!rangeValid("raid_find_rgdbs_disk", start, end, raidDriverLayouts().spaces.minors))
        return 0;
    Record rgdb = rgdbRecord();
    Record group = raidGroupRecord();
    for (std::uint32_t minor = start; minor < end; ++minor) {
        std::uint32_t address = raid_read_rgdb(rgdb, minor);
        // Minors without an RGDB, or whose group cannot be read, are skipped.
        if (address == 0 || !raid_rgdb_group(rgdb, group))
            continue;
        for (std::uint32_t k = 0, n = raid_group_members(group); k < n; ++k)
            if (raid_group_disk(group, k) == disk)
                return address;
    }
    return 0;
}

std::uint64_t target_tick_count() { return cachedTickCount; }
std::uint32_t target_clock_increment() { return static_cast<std::uint32_t>(cachedMaxIncrement); }

void refresh_tick_info() {
    // print_delta_time reads these cached values. While the tick count is 0 it prints nothing,
    // since no stamp is then older than now.
    cachedTickCount = 0;
    cachedMaxIncrement = 0;
    cacheKernelTickValues();
}

void print_delta_time(std::uint64_t stamp) {
    std::uint64_t now = target_tick_count();
    // A zero stamp, or one not older than now, prints nothing.
    if (stamp == 0 || stamp >= now)
        return;
    std::uint64_t delta = now - stamp;
    // The division treats the increment as 100-ns units: 500 ticks at an increment of 156250 give
    // 7 seconds after truncation.
    std::uint64_t seconds = delta * target_clock_increment() / 10000000u;
    // Both values are cut to 32 bits for %d.
    out(" DeltaSeconds: %d", static_cast<std::uint32_t>(seconds));
    out(" DeltaTicks: %d", static_cast<std::uint32_t>(delta));
}

}  // namespace brendl
