// The demo storage processor for 64-bit targets: SP A of a small array, laid out by type and field
// name in the demo driver modules and written as a target image.
//
//     demo_sp64 <module folder> <image file>
//
// The array: a processor enclosure on bus 0 and a disk enclosure on bus 1, fifteen drive slots
// each. RAID group 0 is a RAID-5 of drives 0-4 holding units 0 and 1; drive 3 was replaced and is
// rebuilding. RAID group 1 is a RAID-1/0 of drives 15-18 holding unit 2. Drive 14 is a hot spare;
// drive 19 is unbound, drive 20 was removed. The write cache holds dirty pages, power supply B of
// the processor enclosure has faulted, the configuration manager has three requests queued (the
// rebuild's needs-rebuild request among them) and the kernel trace's standard ring holds the last
// records of the rebuild. The busy queue of the RAID groups is damaged: its last request points
// back at its first.
#include "typed_target.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kJtraceBase = 0xFFFFF80005000000ull;
constexpr std::uint64_t kNtBase = 0xFFFFF80000400000ull;
constexpr std::uint64_t kSharedData = 0xFFFFF78000000000ull;  // the kernel's tick page

// Where the driver's tables and records lie.
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull;
constexpr std::uint64_t kGroups = 0xFFFFF80011000000ull;
constexpr std::uint64_t kFrus = 0xFFFFF80012000000ull;
constexpr std::uint64_t kRgdbTable = 0xFFFFF80013000000ull;
constexpr std::uint64_t kRgdbs = 0xFFFFF80014000000ull;
constexpr std::uint64_t kDevices = 0xFFFFF80015000000ull;
constexpr std::uint64_t kResourceQueues = 0xFFFFF80016000000ull;
constexpr std::uint64_t kRequests = 0xFFFFF80020000000ull;
constexpr std::uint64_t kTraceNames = 0xFFFFF80050000000ull;
constexpr std::uint64_t kTraceRing = 0xFFFFF80060000000ull;
constexpr std::uint64_t kTraceTexts = 0xFFFFF80080000000ull;

// The driver's table sizes, as the views walk them.
constexpr std::uint32_t kUnitCount = 4134;
constexpr std::uint32_t kGroupCount = 967;
constexpr std::uint32_t kDriveCount = 960;
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kSlots = 15;
constexpr std::uint32_t kDae = 8 * kSlots;  // the first drive of the disk enclosure (bus 1)

// Drive states and unit types of the array database.
constexpr std::uint32_t kDriveRemoved = 0, kDriveOff = 1, kDriveEnabled = 4;
constexpr std::uint32_t kRaid5 = 0x1000, kRaid10 = 0x80000, kHotSpare = 0x20000;
constexpr std::uint32_t kUnitEnabled = 5, kUnitEnabledOnPeer = 14;

constexpr std::uint64_t gb(std::uint64_t n) { return n * 2048 * 1024; }  // sectors

std::string at(const char* field, std::uint32_t i) { return std::string(field) + "[" + std::to_string(i) + "]"; }

// A value at a member of a driver global.
struct GlobalField {
    const char* symbol;
    const char* type;
    const char* path;
    std::uint64_t value;
};

// The SP's words: SP A, its peer present, both caches enabled, a quarter of the pages dirty.
const GlobalField kSpFields[] = {
    {"host_info", "HOST_INFO", "words[0]", 4185277},  // requests complete
    {"write_cache_table", "CA_WRITE_CACHE_TABLE", "total_number_of_pages", 16384},
    {"write_cache_table", "CA_WRITE_CACHE_TABLE", "total_unassigned_pages", 512},
    {"write_cache_table", "CA_WRITE_CACHE_TABLE", "cache_lru.queue_length", 4211},
    {"peer_write_cache_table", "CA_WRITE_CACHE_TABLE", "first", 1},
    {"peer_write_cache_table", "CA_WRITE_CACHE_TABLE", "total_number_of_pages", 16384},
    {"ca_read_cache_state", "DRIVER_WORD", "value", 3},
    {"ca_cache_state", "DRIVER_WORD", "value", 3},
    {"ca_allow_caching", "DRIVER_WORD", "value", 1},
    {"cm_WriteCacheAllowed", "DRIVER_WORD", "value", 1},
    {"log_enabled", "DRIVER_WORD", "value", 1},
    {"cm_local", "CM_LOCAL", "peer_state", 1},
    {"hardware_information", "HW_STATUS", "revision", 2},
    {"hardware_information", "HW_STATUS", "safe_info.pbu_info", 0x200},
    {"hardware_information", "HW_STATUS", "safe_info.peer_pbu_info", 0x200},
    {"ZOV_SpsInfo", "ZOV_SPS_INFO", "state", 1},
    {"cm_global_platform_limits", "CM_GLOBAL_PLATFORM_LIMITS", "max_system_ps_count", 2},
    {"cm_global_platform_limits", "CM_GLOBAL_PLATFORM_LIMITS", "max_fan_module_count", 2},
    {"cm_global_platform_limits", "CM_GLOBAL_PLATFORM_LIMITS", "max_io_annex_count", 1},
};

// A value at a member of a bus's local environment.
struct BusField {
    std::uint32_t bus;
    const char* path;
    std::uint64_t value;
};

#define XPE "xpe_encl_environ.xpe_read_state."
// Bus 0: the processor enclosure, its power supply B faulted. Bus 1: the disk enclosure, a drive
// death still being processed. Buses 2-7 have none.
const BusField kBusFields[] = {
    {0, "num_enclosures", 1},
    {0, "xpe_encl_environ.state", 1},
    {0, XPE "xpe_ps_sum.psCount", 2},
    {0, XPE "xpe_ps_sum.psInfo[0].psStatus.inserted", 1},
    {0, XPE "xpe_ps_sum.psInfo[1].psStatus.inserted", 1},
    {0, XPE "xpe_ps_sum.psInfo[1].psStatus.generalFault", 1},
    {0, XPE "xpe_ps_sum.psInfo[1].logicalFault", 1},
    {0, XPE "xpe_ps_sum.psInfo[1].errorMask", 0x4},
    {0, XPE "xpe_mgmt_sum.mgmtInfo[0].mgmtStatus.inserted", 1},
    {0, XPE "xpe_mgmt_sum.mgmtInfo[1].mgmtStatus.inserted", 1},
    {0, XPE "xpe_io_sum.ioSummary[0].ioAdptInfo.ioStatus.inserted", 1},
    {0, XPE "xpe_io_sum.ioSummary[1].ioAdptInfo.ioStatus.inserted", 1},
    {0, "encl[0].state", 1},
    {0, "encl[0].encl_type", 2},
    {0, "encl[0].current_encl_speed", 4},
    {0, "encl[0].read_state.dpe_encl", 1},
    {0, "encl[0].read_state.ps_present[0]", 1},
    {0, "encl[0].read_state.ps_present[1]", 1},
    {0, "encl[0].read_state.ps_fault[1]", 1},
    {1, "num_enclosures", 1},
    {1, "md_deads_outstanding", 1},
    {1, "encl[0].state", 1},
    {1, "encl[0].encl_type", 5},
    {1, "encl[0].current_encl_speed", 4},
    {1, "encl[0].address", 0x10},
    {1, "encl[0].read_state.ps_present[0]", 1},
    {1, "encl[0].read_state.ps_present[1]", 1},
};
#undef XPE

class Sp64 {
public:
    Sp64(testkit::TypedTarget& target, testkit::SparseMemory& memory)
        : t(target),
          memory(memory),
          unitSize(t.module("veridador").typeSize("LOGICAL_UNIT")),
          groupSize(t.module("veridador").typeSize("RAID_GROUP")),
          fruSize(t.module("veridador").typeSize("FRU")),
          rgdbSize(t.module("veridador").typeSize("RAID_GROUP_DB")),
          deviceSize(t.module("veridador").typeSize("DEVICE")),
          requestSize(t.module("veridador").typeSize("CM_REQUEST")),
          partitionsSize(t.module("veridador").place("FRU", "partition_table").size)
    {
    }

    void build()
    {
        tables();
        drives();
        groupsAndUnits();
        spWords();
        environment();
        raidDriver();
        requestQueues();
        trace();
    }

private:
    // Entry n of a table of records of type at address table.
    testkit::RecordBuilder entry(const char* type, std::uint64_t table, std::uint32_t n)
    {
        return t.record(type, table + std::uint64_t(n) * t.module("veridador").typeSize(type));
    }
    testkit::RecordBuilder unit(std::uint32_t n) { return entry("LOGICAL_UNIT", kUnits, n); }
    testkit::RecordBuilder group(std::uint32_t n) { return entry("RAID_GROUP", kGroups, n); }
    testkit::RecordBuilder fru(std::uint32_t n) { return entry("FRU", kFrus, n); }
    testkit::RecordBuilder environ(std::uint32_t n)
    {
        return entry("CM_ENVIRON_LOCAL", t.symbol("VERIDADOR!cm_environ_local"), n);
    }
    // A driver word or pointer, the view reading the bytes at its symbol.
    void word(const char* name, std::uint64_t value, const char* type = "DRIVER_WORD")
    {
        t.global(std::string("VERIDADOR!") + name, type).set("value", value);
    }

    // Every table the views walk, whole: the entries not set below read as empty.
    void tables()
    {
        word("adm_data_ptr", t.symbol("VERIDADOR!adm_data"), "DRIVER_POINTER");
        t.global("VERIDADOR!adm_data", "ADM_DATA")
            .set("revision", 7)
            .set("glut_tabl", kUnits)
            .set("raid_group_tabl", kGroups)
            .set("fru_tabl", kFrus);
        t.reserve(kUnits, std::uint64_t(kUnitCount) * unitSize);
        t.reserve(kGroups, std::uint64_t(kGroupCount) * groupSize);
        t.reserve(kFrus, std::uint64_t(kDriveCount) * fruSize);
        t.global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", kDriveCount);
    }

    // Drive n sits in enclosure n / 15 (bus enclosure / 8), slot n % 15; the drive maps are the
    // identity.
    void drive(std::uint32_t f, std::uint32_t state)
    {
        testkit::RecordBuilder d = fru(f);
        d.set("state", state)
            .set("hot_fru", kNone)
            .set("bus", f / kSlots / 8)
            .set("enclosure", f / kSlots % 8)
            .set("slot_mask", 1u << (f % kSlots))
            .set("deviceID", f % kSlots)
            .set("capacity", state == kDriveEnabled ? gb(300) : 0);
        for (std::uint32_t k = 0; k < 8; ++k)
            d.set(at("group_id", k), kNone);
        // Every partition free: lun and position -1.
        const std::vector<std::uint8_t> free(partitionsSize, 0xFF);
        memory.put(d.at("partition_table"), free.data(), free.size());
    }

    void drives()
    {
        std::vector<std::uint32_t> identity(kDriveCount);
        for (std::uint32_t f = 0; f < kDriveCount; ++f)
            identity[f] = f;
        for (const char* map : {"VERIDADOR!phy_to_log_fru", "VERIDADOR!log_to_phy_fru"})
            memory.put(t.global(map, "DRIVE_MAP").address(), identity.data(), identity.size() * 4);
        // The processor enclosure: drives 0-9, slots 10-14 empty. The disk enclosure on bus 1:
        // drives 120-126; drive 127 failed and was pulled, its death still being processed.
        for (std::uint32_t f = 0; f < kSlots; ++f)
            drive(f, f < 10 ? kDriveEnabled : kDriveRemoved);
        for (std::uint32_t f = kDae; f < kDae + kSlots; ++f)
            drive(f, f < kDae + 7 ? kDriveEnabled : kDriveRemoved);
        // The replacement drive in slot 3: a rebuild is running onto it.
        fru(3).set("rebuild_cm_element", kRequests).text("disk_obit.serial_num", "3KT0A9Z1");
        fru(kDae + 7).set("fru_deads_in_progress", 1).set("disk_obit.death_reason", 2)
            .set("disk_obit.dh_error_code", 0x3C).text("disk_obit.serial_num", "9XG1B4LM");
    }

    // A unit on its group's drives, partition slot part of each.
    void bind(std::uint32_t n, std::uint32_t g, std::uint32_t type, std::uint64_t capacity,
              const std::vector<std::uint32_t>& drives, std::uint32_t part)
    {
        testkit::RecordBuilder u = unit(n);
        u.set("unit_type", type)
            .set("capacity", capacity)
            .set("num_frus", drives.size())
            .set("group_id", g)
            .set("partition_index", part)
            .set("rg_next_lun", kNone);
        for (std::uint32_t k = 0; k < drives.size(); ++k) {
            u.set(at("fru_info", k) + ".fru", drives[k]);
            fru(drives[k])
                .set("group_id[0]", g)
                .set("num_luns", part + 1)
                .set(at("partition_table", part) + ".lun", n)
                .set(at("partition_table", part) + ".lun_fru_info_index", k);
        }
    }

    void groupsAndUnits()
    {
        const std::vector<std::uint32_t> rg0 = {0, 1, 2, 3, 4}, rg1 = {kDae, kDae + 1, kDae + 2, kDae + 3};
        group(0).set("state_flags", 2).set("num_disks", rg0.size()).set("num_luns", 2).set("lun_list[0]", 0)
            .set("unit_type", kRaid5);
        for (std::uint32_t k = 0; k < rg0.size(); ++k)
            group(0).set(at("disk_set", k), rg0[k]);
        group(1).set("state_flags", 2).set("num_disks", rg1.size()).set("num_luns", 1).set("lun_list[0]", 2)
            .set("unit_type", kRaid10);
        for (std::uint32_t k = 0; k < rg1.size(); ++k)
            group(1).set(at("disk_set", k), rg1[k]);

        // Units 0 and 1 on group 0; drive 3 (position 3) rebuilt 40% into unit 0, not yet into 1.
        bind(0, 0, kRaid5, gb(200), rg0, 0);
        unit(0).set("state", kUnitEnabled).set("lu_attributes", 0x200000).set("rg_next_lun", 1)
            .set("bg_zero_percent", 255).set("unit_cache_params.cache_config_flags", 0x3)
            .set("fru_info[3].checkpoint", gb(200) / 4 * 4 / 10).text("lu_name", "exchange_db");
        bind(1, 0, kRaid5, gb(50), rg0, 1);
        unit(1).set("state", kUnitEnabledOnPeer).set("lu_attributes", 0x200001).set("bg_zero_percent", 255)
            .text("lu_name", "exchange_logs");
        // Unit 2 on group 1, both caches on.
        bind(2, 1, kRaid10, gb(400), rg1, 0);
        unit(2).set("state", kUnitEnabled).set("lu_attributes", 0x200000).set("bg_zero_percent", 255)
            .set("unit_cache_params.cache_config_flags", 0x3).text("lu_name", "vmware_ds1");
        // Drive 124: the hot spare, a unit of its own in group 2.
        group(2).set("state_flags", 2).set("num_disks", 1).set("num_luns", 1).set("lun_list[0]", 3)
            .set("disk_set[0]", kDae + 4).set("unit_type", kHotSpare);
        bind(3, 2, kHotSpare, gb(300), {kDae + 4}, 0);
        unit(3).set("state", kUnitEnabled).set("lu_attributes", 0x200000);
    }

    void spWords()
    {
        for (const GlobalField& f : kSpFields)
            t.global(std::string("VERIDADOR!") + f.symbol, f.type).set(f.path, f.value);
        word("ca_write_cache_table", t.symbol("VERIDADOR!write_cache_table"), "DRIVER_POINTER");
        word("ca_peer_write_cache_table", t.symbol("VERIDADOR!peer_write_cache_table"), "DRIVER_POINTER");
        t.global("VERIDADOR!ZOV_SpsInfo", "ZOV_SPS_INFO").text("spsModelIdQueryResp", "1200");
    }

    void environment()
    {
        for (std::uint32_t bus = 0; bus < 8; ++bus)
            environ(bus);
        for (const BusField& f : kBusFields)
            environ(f.bus).set(f.path, f.value);
    }

    // The RAID-group driver: an instance record of each group, its members' disk devices.
    void device(std::uint32_t vid, std::uint32_t minor, const std::string& name)
    {
        const std::uint64_t d = kDevices + std::uint64_t(vid) * deviceSize;
        t.record("DEVICE", d).set("minor", minor).text("name", name);
        t.record("DRIVER_POINTER", t.symbol("VERIDADOR!global_device_table") + 8ull * vid).set("value", d);
    }
    testkit::RecordBuilder rgdb(std::uint32_t minor)
    {
        const std::uint64_t address = kRgdbs + std::uint64_t(minor) * rgdbSize;
        t.record("DRIVER_POINTER", kRgdbTable + 8ull * minor).set("value", address);
        return t.record("RAID_GROUP_DB", address);
    }
    void raidDriver()
    {
        t.global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS").set("open_rgdb_ptr", kRgdbTable);
        t.reserve(kRgdbTable, 8ull * kGroupCount);
        device(1, 0, "raid.rg0");
        device(2, 1, "raid.rg1");
        for (std::uint32_t k = 0; k < 5; ++k)
            device(16 + k, 0x4000 + k, "disk" + std::to_string(k));
        for (std::uint32_t k = 0; k < 4; ++k)
            device(31 + k, 0x4000 + kDae + k, "disk" + std::to_string(kDae + k));
        // Group 0 degraded at position 3 while the rebuild runs; three requests in flight.
        testkit::RecordBuilder g0 = rgdb(0);
        g0.set("minor", 0).set("unit_type", 2).set("group", 0).set("vid", 1).set("open_count", 2)
            .set("degraded_bitmask", 0x8).set("degraded_checkpoint[0]", gb(200) / 4 * 4 / 10)
            .set("active_q.count", 3).set("iots_queue_p", kResourceQueues);
        for (std::uint32_t k = 0; k < 5; ++k)
            g0.set("fru_db.rg_info[" + std::to_string(k) + "].dh_vid", 16 + k);
        g0.set("fru_db.rg_info[5].dh_vid", kNone).set("fru_db.hs_info.fru[0].dh_vid", kNone);
        t.record("RAID_RESOURCE_QUEUE", kResourceQueues).set("busy_count", 3);
        testkit::RecordBuilder g1 = rgdb(1);
        g1.set("minor", 1).set("unit_type", 1).set("group", 1).set("vid", 2).set("open_count", 1)
            .set("iots_queue_p", kResourceQueues + 0x100);
        for (std::uint32_t k = 0; k < 4; ++k)
            g1.set("fru_db.rg_info[" + std::to_string(k) + "].dh_vid", 31 + k);
        g1.set("fru_db.rg_info[4].dh_vid", kNone).set("fru_db.hs_info.fru[0].dh_vid", kNone);
        t.record("RAID_RESOURCE_QUEUE", kResourceQueues + 0x100);
    }

    // The configuration manager's request queue: the rebuild's needs-rebuild request for drive 3,
    // a verify of unit 2 and unit 1's background zeroing, 4.2, 61.0 and 183.5 seconds old.
    testkit::RecordBuilder request(std::uint32_t i)
    {
        return t.record("CM_REQUEST", kRequests + std::uint64_t(i) * requestSize);
    }
    void requestQueues()
    {
        constexpr std::uint32_t kClock = 900000;
        word("the_clock", kClock);
        struct Row {
            std::uint32_t op, state, lun, fru, age, subRequests;
        };
        const Row rows[] = {{0x1D, 0x1D11, 0, 3, 42, 1}, {0x1B, 0x1B00, 2, kDae, 610, 0}, {0x2E, 0x2E04, 1, 0, 1835, 2}};
        for (std::uint32_t i = 0; i < 3; ++i) {
            request(i)
                .set("next", i < 2 ? kRequests + std::uint64_t(i + 1) * requestSize : 0)
                .set("prev", i > 0 ? kRequests + std::uint64_t(i - 1) * requestSize : 0)
                .set("op", rows[i].op)
                .set("state", rows[i].state)
                .set("lun", rows[i].lun)
                .set("fru", rows[i].fru)
                .set("creation_timestamp", kClock - rows[i].age)
                .set("sub_request_count", rows[i].subRequests)
                .set("ext_id", 0x1000 + i)
                .set("xaction.sender_info", i == 0 ? 0xC1000003 : 0);
        }
        t.global("VERIDADOR!cm_request_queue", "QUEUE_HEADER")
            .set("first", kRequests)
            .set("last", kRequests + 2 * requestSize)
            .set("qcnt", 3);
        // The RAID groups' busy queue, damaged: two requests whose second points back at the first,
        // and a count that says more are queued.
        const std::uint64_t busy = kRequests + 0x10000;
        t.record("CM_REQUEST", busy)
            .set("next", busy + requestSize)
            .set("state", 0x1900)
            .set("lun", 2)
            .set("fru", kDae + 1)
            .set("creation_timestamp", kClock - 25);
        t.record("CM_REQUEST", busy + requestSize)
            .set("next", busy)
            .set("state", 0x1B00)
            .set("lun", 2)
            .set("fru", kDae + 2)
            .set("creation_timestamp", kClock - 20);
        t.global("VERIDADOR!cm_raid_group_busy_queue", "QUEUE_HEADER")
            .set("first", busy)
            .set("last", busy + requestSize)
            .set("qcnt", 6);
    }

    // The standard trace ring: the rebuild's records of the last seconds.
    std::uint64_t traceText(std::uint32_t i, const std::string& text)
    {
        const std::uint64_t a = kTraceTexts + 0x100ull * i;
        t.record("jtrace!TRACE_TEXT", a).text("text", text);
        return a;
    }
    void trace()
    {
        constexpr std::int64_t kFrequency = 10000000;
        constexpr std::int64_t kReference = 0x2A5F0000000;
        const std::uint64_t info = t.symbol("JTRACE!Jtrace_info");
        // Booted 2026-12-13 06:00:00 UTC (a file time).
        t.record("jtrace!JTRC_info_T", info)
            .set("rtc_freq", kFrequency)
            .set("stamp", kReference)
            .set("system_time", 134416152000000000ull);
        t.record("jtrace!TRACE_TEXT", kTraceNames).text("text", "std");
        t.record("jtrace!TRACE_TEXT", kTraceNames + 0x80);
        const std::uint32_t size = 64;
        struct Line {
            std::int64_t ms;
            std::uint32_t text;
            std::uint64_t args[4];
        };
        const std::uint64_t formats[] = {
            traceText(0, "CM: fru %d removed, death reason %d\n"),
            traceText(1, "CM: fru %d inserted, serial %s\n"),
            traceText(2, "RAID: rg %d degraded, position %d\n"),
            traceText(3, "CM: needs rebuild, rg %d fru %d\n"),
            traceText(4, "RAID: rebuild lun %d fru %d checkpoint 0x%x\n"),
            traceText(5, "ENV: bus %d encl %d power supply %c faulted\n"),
            traceText(6, "CA: dirty pages %d of %d\n"),
        };
        const std::uint64_t serial = traceText(7, "3KT0A9Z1");
        const Line lines[] = {
            {1000, 0, {3, 2}},       {1004, 2, {0, 3}},          {95000, 1, {3, serial}},
            {95020, 3, {0, 3}},      {95100, 4, {0, 3, 0}},       {130250, 5, {0, 0, 'B'}},
            {130260, 6, {4211, 16384}}, {150000, 0, {kDae + 7, 2}}, {160000, 4, {0, 3, 0x1000000}},
            {190000, 4, {0, 3, 0x2000000}}, {205000, 4, {0, 3, 0x2800000}},
        };
        const std::uint32_t count = sizeof lines / sizeof lines[0];
        const std::uint64_t ringInfo = t.record("jtrace!JTRC_info_T", info).at("info[0]");
        t.record("jtrace!TRACE_INFO", ringInfo)
            .set("ti_name", kTraceNames)
            .set("ti_cirbuf", kTraceRing)
            .set("ti_size", size)
            .set("ti_slot", count - 1)
            .set("ti_alloc_size", 56 * size);
        for (std::uint32_t r = 1; r < 16; ++r)
            t.record("jtrace!TRACE_INFO", t.record("jtrace!JTRC_info_T", info).at(at("info", r))).set("ti_slot", kNone);
        for (std::uint32_t s = 0; s < size; ++s)
            t.record("jtrace!TRACE_RECORD", kTraceRing + 56ull * s);
        for (std::uint32_t s = 0; s < count; ++s) {
            testkit::RecordBuilder r = t.record("jtrace!TRACE_RECORD", kTraceRing + 56ull * s);
            r.set("tr_stamp", static_cast<std::uint64_t>(kReference + lines[s].ms * (kFrequency / 1000)))
                .set("tr_thread", 0xFFFFFA8001234567ull)
                .set("tr_format", formats[lines[s].text]);
            for (std::uint32_t a = 0; a < 4; ++a)
                r.set(at("tr_args", a), lines[s].args[a]);
        }
    }

    testkit::TypedTarget& t;
    testkit::SparseMemory& memory;
    std::uint32_t unitSize, groupSize, fruSize, rgdbSize, deviceSize, requestSize, partitionsSize;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo_sp64 <module folder> <image file>\n");
        return 1;
    }
    // The image names the modules by path: an absolute one, wherever the console runs.
    const std::string modules = std::filesystem::absolute(argv[1]).string();
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{modules + "/veridador.sys", kVeridadorBase},
                                 {modules + "/jtrace.sys", kJtraceBase},
                                 {modules + "/nt.sys", kNtBase}},
                                memory);
    Sp64(target, memory).build();
    jtrace::ImageBuilder extra;
    extra.addZeros(jtrace::kSpaceVirtual, kSharedData, 4096);
    std::string error;
    if (!target.writeImage(argv[2], &error, extra)) {
        std::fprintf(stderr, "demo_sp64: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
