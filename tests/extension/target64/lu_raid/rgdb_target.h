// The RAID-group driver's instance records over the status target: the RGDB pointer table of
// rg_debug_ptrs, RGDBs placed by minor with no members, devices of the device table and resource
// queues.
#pragma once

#include "status_target.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace statustest {

// An address as "%p" shows it.
inline std::string addressText(std::uint64_t address)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(address));
    return text;
}

constexpr std::uint64_t kRgdbTable = 0xFFFFF80013000000ull;
constexpr std::uint64_t kRgdbs = 0xFFFFF80014000000ull;
constexpr std::uint64_t kDevices = 0xFFFFF80015000000ull;
constexpr std::uint64_t kResourceQueues = 0xFFFFF80016000000ull;
constexpr std::uint32_t kDiskMinor = 16439;
constexpr std::uint32_t kMirrorStride = 967;

struct RgdbTarget {
    testkit::TypedTarget& t;
    std::uint32_t rgdbSize, deviceSize;

    explicit RgdbTarget(testkit::TypedTarget& target)
        : t(target),
          rgdbSize(target.module("veridador").typeSize("RAID_GROUP_DB")),
          deviceSize(target.module("veridador").typeSize("DEVICE"))
    {
    }

    void build() { t.global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS").set("open_rgdb_ptr", kRgdbTable); }

    std::uint64_t address(std::uint32_t minor) const { return kRgdbs + std::uint64_t(minor) * rgdbSize; }

    // The RGDB of minor, entered in the table, both member arrays ending at position 0.
    testkit::RecordBuilder rgdb(std::uint32_t minor)
    {
        t.record("DRIVER_POINTER", kRgdbTable + 8ull * minor).set("value", address(minor));
        testkit::RecordBuilder r = t.record("RAID_GROUP_DB", address(minor));
        r.set("minor", minor).set("fru_db.rg_info[0].dh_vid", kNone).set("fru_db.hs_info.fru[0].dh_vid", kNone);
        return r;
    }

    // Its resource queue with busies busy requests.
    void resources(std::uint32_t minor, std::uint32_t busies)
    {
        const std::uint64_t queue = kResourceQueues + 0x100ull * minor;
        t.record("RAID_RESOURCE_QUEUE", queue).set("busy_count", busies);
        t.record("RAID_GROUP_DB", address(minor)).set("iots_queue_p", queue);
    }

    std::uint64_t resourceQueue(std::uint32_t minor) const { return kResourceQueues + 0x100ull * minor; }

    void device(std::uint32_t vid, std::uint32_t minor, const std::string& name)
    {
        const std::uint64_t d = kDevices + std::uint64_t(vid) * deviceSize;
        t.record("DEVICE", d).set("minor", minor).text("name", name);
        t.record("DRIVER_POINTER", t.symbol("VERIDADOR!global_device_table") + 8ull * vid).set("value", d);
    }
};

}  // namespace statustest
