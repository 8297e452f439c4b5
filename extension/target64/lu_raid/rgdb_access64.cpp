// Finding an RGDB by minor and reading its fields, and the device table of the device lines.
#include "framework/host.h"
#include "framework/output.h"
#include "target64/lu_raid/rgdb64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl::t64 {
namespace {

constexpr const char* kRgdbType = "RAID_GROUP_DB";
constexpr const char* kFruInfoType = "RAID_FRU_INFO";

// The member offsets of the last rgdb_fru_info_offsets call.
struct MemberOffsets {
    std::uint32_t fruDb = 0, hs = 0, array = 0, rg = 0, mirror = 0, size = 0;
};
MemberOffsets members;

std::uint32_t rgdbWord(std::uint64_t rgdb, const char* field) {
    std::uint32_t value = 0;
    GetFieldData(rgdb, kRgdbType, field, sizeof value, &value);
    return value;
}

// Position i of the RGDB's member array: a disk entry's spare members, every other entry's group
// members.
std::uint64_t memberAddress(std::uint64_t rgdb, std::uint32_t i) {
    const std::uint32_t array = rgdbWord(rgdb, "unit_type") == kRgDiskUnit ? members.hs : members.rg;
    return rgdb + members.fruDb + array + members.array + std::uint64_t(i) * members.size;
}

std::uint32_t memberWord(std::uint64_t rgdb, std::uint32_t i, const char* field) {
    std::uint32_t value = 0;
    GetFieldData(memberAddress(rgdb, i), kFruInfoType, field, sizeof value, &value);
    return value;
}

}  // namespace

std::uint64_t raid_read_rgdb(std::uint64_t* rgdb_out, std::uint32_t minor) {
    static std::uint32_t entrySize = 0;
    static std::uint32_t tableOffset = 0;
    // Past the minor space the table has no entry.
    if (minor >= kMinors64)
        return 0;
    if (entrySize == 0)
        entrySize = GetTypeSize("ULONG_PTR");
    const std::uint64_t symbol = host::getExpression("VERIDADOR!rg_debug_ptrs");
    if (tableOffset == 0 && GetFieldOffset("RAID_GROUP_GB_PTRS", "open_rgdb_ptr", &tableOffset) != 0) {
        printFieldOffsetFailure("open_rgdb_ptr", "RAID_GROUP_GB_PTRS");
        return 0;
    }
    const std::uint64_t table = readTargetPointer(symbol + tableOffset, kRgdbType);
    std::uint64_t entry = 0;
    std::uint32_t done = 0;
    host::readMemory(table + std::uint64_t(minor) * entrySize, &entry,
                     std::min<std::uint32_t>(entrySize, sizeof entry), &done);
    if (entry != 0)
        *rgdb_out = entry;
    return entry;
}

std::uint32_t rgdb_group(std::uint64_t rgdb) { return rgdbWord(rgdb, "group"); }
std::uint32_t rgdb_degraded_bitmask(std::uint64_t rgdb) { return rgdbWord(rgdb, "degraded_bitmask"); }
std::uint32_t rgdb_attribute_flags(std::uint64_t rgdb) { return rgdbWord(rgdb, "attribute_flags"); }
std::uint32_t rgdb_minor(std::uint64_t rgdb) { return rgdbWord(rgdb, "minor"); }

std::uint32_t rgdb_health(std::uint64_t rgdb) {
    std::uint32_t fruDb = 0, hs = 0;
    GetFieldOffset(kRgdbType, "fru_db", &fruDb);
    GetFieldOffset("fru_db", "hs_info", &hs);
    // The field read names the record, so the field's own offset is added once, by the read.
    std::uint32_t value = 0;
    GetFieldData(rgdb + fruDb + hs, "hs_info", "health", sizeof value, &value);
    return value;
}

void rgdb_fru_info_offsets() {
    GetFieldOffset(kRgdbType, "fru_db", &members.fruDb);
    GetFieldOffset("fru_db", "hs_info", &members.hs);
    GetFieldOffset(kFruInfoType, "fru_array", &members.array);
    GetFieldOffset("fru_db", "rg_info", &members.rg);
    GetFieldOffset(kFruInfoType, "mirror_db", &members.mirror);
    members.size = GetTypeSize(kFruInfoType);
}

std::uint32_t rgdb_fru_dh_vid(std::uint64_t rgdb, std::uint32_t i) { return memberWord(rgdb, i, "dh_vid"); }
std::uint32_t rgdb_fru_swapped(std::uint64_t rgdb, std::uint32_t i) { return memberWord(rgdb, i, "swapped"); }
std::uint64_t rgdb_fru_mirror_db_addr(std::uint64_t rgdb, std::uint32_t i) {
    return memberAddress(rgdb, i) + members.mirror;
}

void read_device_ptr(std::uint32_t vid, std::uint64_t* device) {
    const std::uint64_t table = host::getExpression("VERIDADOR!global_device_table");
    const std::uint32_t size = std::min<std::uint32_t>(GetTypeSize("DEVICE*"), sizeof *device);
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    host::readMemory(table + std::uint64_t(vid) * size, &value, size, &done);
    *device = value;
}

namespace {

// The device's name into name (room for 33), always terminated; false after the offset text.
bool readDeviceName(std::uint64_t device, char* name) {
    std::uint32_t offset = 0;
    if (GetFieldOffset("DEVICE", "name", &offset) != 0) {
        printFieldOffsetFailure("name", "DEVICE");
        return false;
    }
    // At most 32 characters of one byte each: a wider TEXT would not fit the caller's room.
    char text[kDeviceNameChars + 1] = {};
    std::uint32_t done = 0;
    host::readMemory(device + offset, text, kDeviceNameChars, &done);
    std::memcpy(name, text, sizeof text);
    return true;
}

}  // namespace

void read_device(std::uint32_t vid, char* name, std::uint32_t* minor) {
    std::uint64_t device = 0;
    read_device_ptr(vid, &device);
    std::uint32_t value = 0;
    if (GetFieldData(device, "DEVICE", "minor", sizeof value, &value) != 0) {
        printFieldDataFailure("DEVICE", "minor", device);
        return;
    }
    *minor = value;
    readDeviceName(device, name);
}

void format_device_name(std::uint32_t vid, char* text) {
    std::uint64_t device = 0;
    read_device_ptr(vid, &device);
    if (!readDeviceName(device, text))
        text[0] = '\0';
}

void raid_print_device(std::uint32_t vid) {
    char name[kDeviceNameChars + 1] = {};
    std::uint32_t minor = 0;
    read_device(vid, name, &minor);
    out("   vid: 0x%x name: %s minor: 0x%x\n", vid, name, minor);
}

}  // namespace brendl::t64
