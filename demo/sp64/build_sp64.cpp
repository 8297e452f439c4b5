// The demo storage processor for 64-bit targets: SP A of a small array, laid out by type and field
// name in the demo driver modules and written as a target image.
//
//     demo_sp64 <module folder> <image file>
//
// The array is the one demo/array_story.h describes.
#include "../array_story.h"
#include "typed_target.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// These are the module load addresses; main pairs them with each module's .sys file in the folder.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kJtraceBase = 0xFFFFF80005000000ull;
constexpr std::uint64_t kNtBase = 0xFFFFF80000400000ull;
constexpr std::uint64_t kSharedData = 0xFFFFF78000000000ull;  // the kernel's tick page

// Where the driver's tables and records lie.
constexpr std::uint64_t kUnitTable = 0xFFFFF80010000000ull;
// The group, drive and rgdb tables are each reserved whole, so entries left unset read as empty.
constexpr std::uint64_t kGroupTable = 0xFFFFF80011000000ull;
constexpr std::uint64_t kFruTable = 0xFFFFF80012000000ull;
constexpr std::uint64_t kRgdbTable = 0xFFFFF80013000000ull;
constexpr std::uint64_t kRgdbs = 0xFFFFF80014000000ull;
constexpr std::uint64_t kDevices = 0xFFFFF80015000000ull;
// Group 0's resource queue lies at this address and group 1's at +0x100.
constexpr std::uint64_t kResourceQueues = 0xFFFFF80016000000ull;
// The queued requests lie back to back, one CM_REQUEST size apart, and the busy queue starts at
// +0x10000. The rebuilding drive's rebuild_cm_element points at the first request.
constexpr std::uint64_t kRequests = 0xFFFFF80020000000ull;
constexpr std::uint64_t kTraceNames = 0xFFFFF80050000000ull;
constexpr std::uint64_t kTraceRing = 0xFFFFF80060000000ull;
// Text i lies at kTraceTexts + 0x100 * i: formats 0-6, then the serial at index 7.
constexpr std::uint64_t kTraceTexts = 0xFFFFF80080000000ull;

// The driver's table sizes, as the views walk them.
constexpr std::uint32_t kUnitCount = 4134;
// kGroupCount also sizes the rgdb pointer table: 8 bytes a group.
constexpr std::uint32_t kGroupCount = 967;
// This count sizes the FRU table and both drive maps, and it is also written to
// CoreConfigRuntime's words[20].
constexpr std::uint32_t kDriveCount = 960;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

using namespace demo;

// For example, at("group_id", 3) gives "group_id[3]".
std::string at(const char* field, std::uint32_t i) { return std::string(field) + "[" + std::to_string(i) + "]"; }

// A value at a member of a driver global.
struct GlobalField {
    // The symbol is given without its module; spWords prefixes it with "VERIDADOR!".
    const char* symbol;
    const char* type;
    // path names a member inside type, which may be nested with dots or indexed.
    const char* path;
    std::uint64_t value;
};

// The SP's words: SP A, its peer present, both caches enabled, a quarter of the pages dirty.
const GlobalField kSpFields[] = {
    {"host_info", "HOST_INFO", "words[0]", demo::kRequestsComplete},
    {"write_cache_table", "CA_WRITE_CACHE_TABLE", "total_number_of_pages", demo::kCachePages},
    {"write_cache_table", "CA_WRITE_CACHE_TABLE", "total_unassigned_pages", demo::kUnassignedPages},
    {"write_cache_table", "CA_WRITE_CACHE_TABLE", "cache_lru.queue_length", demo::kDirtyPages},
    {"peer_write_cache_table", "CA_WRITE_CACHE_TABLE", "first", 1},
    {"peer_write_cache_table", "CA_WRITE_CACHE_TABLE", "total_number_of_pages", demo::kCachePages},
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
    // bus selects the CM_ENVIRON_LOCAL table entry at cm_environ_local, one entry per bus.
    std::uint32_t bus;
    const char* path;
    std::uint64_t value;
};

// String literal concatenation joins XPE to each path that follows it; the macro is undefined
// after the table.
#define XPE "xpe_encl_environ.xpe_read_state."
// Bus 0: the processor enclosure, its power supply B faulted, and the disk enclosure, a drive
// death still being processed. Buses 1-7 have none.
const BusField kBusFields[] = {
    {0, "num_enclosures", 2},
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
    {0, "md_deads_outstanding", 1},
    {0, "encl[1].position", 1},
    {0, "encl[1].state", 1},
    {0, "encl[1].encl_type", 5},
    {0, "encl[1].current_encl_speed", 4},
    {0, "encl[1].address", 0x10},
    {0, "encl[1].read_state.ps_present[0]", 1},
    {0, "encl[1].read_state.ps_present[1]", 1},
};
#undef XPE

// build's steps write through the typed target, and tables must come first: it reserves the unit,
// group and FRU tables and points adm_data at them before any entry is written.
class Sp64 {
public:
    // The sizes come from the veridador module's types and are read once. This relies on t being
    // declared before the size fields, since member initialisation follows declaration order.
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
        // For example, fru(22) is kFruTable + 22 * the FRU type's size.
        return t.record(type, table + std::uint64_t(n) * t.module("veridador").typeSize(type));
    }
    testkit::RecordBuilder unit(std::uint32_t n) { return entry("LOGICAL_UNIT", kUnitTable, n); }
    testkit::RecordBuilder group(std::uint32_t n) { return entry("RAID_GROUP", kGroupTable, n); }
    testkit::RecordBuilder fru(std::uint32_t n) { return entry("FRU", kFruTable, n); }
    testkit::RecordBuilder environ(std::uint32_t n)
    {
        // cm_environ_local is taken as an array of CM_ENVIRON_LOCAL, so entry n is bus n.
        return entry("CM_ENVIRON_LOCAL", t.symbol("VERIDADOR!cm_environ_local"), n);
    }
    // A driver word or pointer, the view reading the bytes at its symbol.
    void word(const char* name, std::uint64_t value, const char* type = "DRIVER_WORD")
    {
        // The view reads the global through type; DRIVER_POINTER is used when the value is an
        // address.
        t.global(std::string("VERIDADOR!") + name, type).set("value", value);
    }

    // Every table the views walk, whole: the entries not set below read as empty.
    void tables()
    {
        // adm_data_ptr holds adm_data's own symbol address, and adm_data holds the addresses of
        // the three tables.
        word("adm_data_ptr", t.symbol("VERIDADOR!adm_data"), "DRIVER_POINTER");
        t.global("VERIDADOR!adm_data", "ADM_DATA")
            .set("revision", 7)
            .set("glut_tabl", kUnitTable)
            .set("raid_group_tabl", kGroupTable)
            .set("fru_tabl", kFruTable);
        // The reservations cover every entry, for example 4134 units of LOGICAL_UNIT size,
        // although only units 0-3 are filled.
        t.reserve(kUnitTable, std::uint64_t(kUnitCount) * unitSize);
        t.reserve(kGroupTable, std::uint64_t(kGroupCount) * groupSize);
        t.reserve(kFruTable, std::uint64_t(kDriveCount) * fruSize);
        t.global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", kDriveCount);
    }

    // Drive n sits in enclosure n / 15 of bus 0, slot n % 15; the drive maps are the identity.
    void drive(std::uint32_t f, std::uint32_t state)
    {
        // The fields follow the same rules as the 32-bit demo; for example, drive 17 has slot mask
        // 0x4 and device id 2.
        testkit::RecordBuilder d = fru(f);
        d.set("state", state)
            .set("hot_fru", kNone)
            .set("bus", kDriveBus)
            .set("enclosure", f / kSlots)
            .set("slot_mask", 1u << (f % kSlots))
            .set("deviceID", f % kSlots)
            .set("capacity", driveCapacity(state));
        // The eight group slots start as kNone; groupsAndUnits sets slot 0 for group members.
        for (std::uint32_t k = 0; k < 8; ++k)
            d.set(at("group_id", k), kNone);
        // Every partition free: lun and position -1.
        const std::vector<std::uint8_t> free(partitionsSize, 0xFF);
        // Filling every byte with 0xFF makes each 32-bit field of every partition read kNone.
        // groupsAndUnits then writes lun and lun_fru_info_index for the partitions units use.
        memory.put(d.at("partition_table"), free.data(), free.size());
    }

    void drives()
    {
        // The maps hold 960 four-byte entries, with entry f holding f. They are written at the
        // addresses of the maps' globals.
        std::vector<std::uint32_t> identity(kDriveCount);
        for (std::uint32_t f = 0; f < kDriveCount; ++f)
            identity[f] = f;
        for (const char* map : {"VERIDADOR!phy_to_log_fru", "VERIDADOR!log_to_phy_fru"})
            memory.put(t.global(map, "DRIVE_MAP").address(), identity.data(), identity.size() * 4);
        for (std::uint32_t f = 0; f < 2 * kSlots; ++f)
            drive(f, driveState(f));
        // The rebuilding drive points at the first queued request, its needs-rebuild request.
        fru(kRebuildingDrive).set("rebuild_cm_element", kRequests).text("disk_obit.serial_num", kRebuildingSerial);
        fru(kPulledDrive).set("fru_deads_in_progress", 1).set("disk_obit.death_reason", kPulledDeathReason)
            .set("disk_obit.dh_error_code", kPulledErrorCode).text("disk_obit.serial_num", kPulledSerial);
    }

    void groupsAndUnits()
    {
        for (const Group& g : kGroups) {
            testkit::RecordBuilder r = group(g.number);
            // lun_list[0] holds only the group's first unit; the others are reached through each
            // unit's rg_next_lun.
            r.set("state_flags", 2).set("num_disks", g.drives).set("num_luns", g.units).set("lun_list[0]", g.firstUnit)
                .set("unit_type", g.type);
            for (std::uint32_t k = 0; k < g.drives; ++k) {
                r.set(at("disk_set", k), g.firstDrive + k);
                fru(g.firstDrive + k).set("group_id[0]", g.number).set("num_luns", g.units);
            }
        }
        for (const Unit& u : kUnits) {
            const Group& g = kGroups[u.group];
            // last is true for unit 1 (1 + 1 == 0 + 2) and for units 2 and 3; such units get
            // rg_next_lun kNone.
            const bool last = u.number + 1 == g.firstUnit + g.units;
            testkit::RecordBuilder r = unit(u.number);
            r.set("unit_type", g.type)
                .set("capacity", u.capacity)
                .set("num_frus", g.drives)
                .set("group_id", g.number)
                .set("partition_index", u.partition)
                .set("rg_next_lun", last ? kNone : u.number + 1)
                .set("state", u.state)
                .set("lu_attributes", u.attributes)
                .set("unit_cache_params.cache_config_flags", u.cacheFlags)
                .set("bg_zero_percent", 255)
                .text("lu_name", u.name);
            // Each member drive's partition of the unit names the unit and the drive's index in
            // fru_info. For example, unit 1 sets partition 1 of drive 3 to lun 1, index 3.
            for (std::uint32_t k = 0; k < g.drives; ++k) {
                r.set(at("fru_info", k) + ".fru", g.firstDrive + k);
                fru(g.firstDrive + k)
                    .set(at("partition_table", u.partition) + ".lun", u.number)
                    .set(at("partition_table", u.partition) + ".lun_fru_info_index", k);
            }
        }
        // fru_info[3] is the rebuilding drive, with checkpoint gb(200) / 10 = 41943040 sectors.
        unit(0).set("fru_info[3].checkpoint", kRebuildCheckpoint);
    }

    void spWords()
    {
        // The fields are written in table order, so several rows can fill one global.
        for (const GlobalField& f : kSpFields)
            t.global(std::string("VERIDADOR!") + f.symbol, f.type).set(f.path, f.value);
        // Both pointers hold the symbol addresses of the tables filled from kSpFields.
        word("ca_write_cache_table", t.symbol("VERIDADOR!write_cache_table"), "DRIVER_POINTER");
        word("ca_peer_write_cache_table", t.symbol("VERIDADOR!peer_write_cache_table"), "DRIVER_POINTER");
        t.global("VERIDADOR!ZOV_SpsInfo", "ZOV_SPS_INFO").text("spsModelIdQueryResp", "1200");
    }

    void environment()
    {
        // Each of the eight buses gets its record built, before the fields of bus 0 are set from
        // kBusFields.
        for (std::uint32_t bus = 0; bus < 8; ++bus)
            environ(bus);
        for (const BusField& f : kBusFields)
            environ(f.bus).set(f.path, f.value);
    }

    // The RAID-group driver: an instance record of each group, its members' disk devices.
    void device(std::uint32_t vid, std::uint32_t minor, const std::string& name)
    {
        // Devices are indexed by vid at the DEVICE size. global_device_table holds 8-byte
        // pointers, so vid 16's pointer is at offset 128.
        const std::uint64_t d = kDevices + std::uint64_t(vid) * deviceSize;
        t.record("DEVICE", d).set("minor", minor).text("name", name);
        t.record("DRIVER_POINTER", t.symbol("VERIDADOR!global_device_table") + 8ull * vid).set("value", d);
    }
    testkit::RecordBuilder rgdb(std::uint32_t minor)
    {
        // The rgdb record for minor m lies at kRgdbs + m * RAID_GROUP_DB size, and its 8-byte
        // pointer sits in entry m of kRgdbTable.
        const std::uint64_t address = kRgdbs + std::uint64_t(minor) * rgdbSize;
        t.record("DRIVER_POINTER", kRgdbTable + 8ull * minor).set("value", address);
        return t.record("RAID_GROUP_DB", address);
    }
    void raidDriver()
    {
        // open_rgdb_ptr leads to the pointer table, which is reserved for every group, so minors
        // beyond 1 read as empty.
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
        // Bit 3 of the degraded mask is position 3. Its checkpoint matches unit 0's fru_info[3],
        // and active_q.count matches the queue's busy_count of 3.
        g0.set("minor", 0).set("unit_type", 2).set("group", 0).set("vid", 1).set("open_count", 2)
            .set("degraded_bitmask", 0x8).set("degraded_checkpoint[0]", kRebuildCheckpoint)
            .set("active_q.count", 3).set("iots_queue_p", kResourceQueues);
        for (std::uint32_t k = 0; k < 5; ++k)
            g0.set("fru_db.rg_info[" + std::to_string(k) + "].dh_vid", 16 + k);
        // The entry after the five members and the first hot-spare entry hold kNone.
        g0.set("fru_db.rg_info[5].dh_vid", kNone).set("fru_db.hs_info.fru[0].dh_vid", kNone);
        // Group 0's queue at kResourceQueues is the one g0's iots_queue_p names.
        t.record("RAID_RESOURCE_QUEUE", kResourceQueues).set("busy_count", 3);
        testkit::RecordBuilder g1 = rgdb(1);
        g1.set("minor", 1).set("unit_type", 1).set("group", 1).set("vid", 2).set("open_count", 1)
            .set("iots_queue_p", kResourceQueues + 0x100);
        for (std::uint32_t k = 0; k < 4; ++k)
            g1.set("fru_db.rg_info[" + std::to_string(k) + "].dh_vid", 31 + k);
        g1.set("fru_db.rg_info[4].dh_vid", kNone).set("fru_db.hs_info.fru[0].dh_vid", kNone);
        // Group 1's queue at +0x100 is built with nothing set.
        t.record("RAID_RESOURCE_QUEUE", kResourceQueues + 0x100);
    }

    // A request whose next is next, laid out from its row.
    void request(std::uint64_t address, const Request& row, std::uint64_t next)
    {
        t.record("CM_REQUEST", address)
            .set("next", next)
            .set("op", row.state >> 8)
            .set("state", row.state)
            .set("lun", row.lun)
            .set("fru", row.fru)
            .set("creation_timestamp", kClock - row.age)
            .set("sub_request_count", row.subRequests)
            .set("ext_id", row.extId);
    }
    void requestQueues()
    {
        word("the_clock", kClock);
        const std::uint32_t count = sizeof kQueuedRequests / sizeof kQueuedRequests[0];
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t at = kRequests + std::uint64_t(i) * requestSize;
            // next chains the requests forward and prev, set on the next line, chains them back.
            // The first request's prev and the last one's next are 0.
            request(at, kQueuedRequests[i], i + 1 < count ? at + requestSize : 0);
            t.record("CM_REQUEST", at).set("prev", i > 0 ? at - requestSize : 0);
        }
        // The rebuild's request came from the peer.
        t.record("CM_REQUEST", kRequests).set("xaction.sender_info", 0xC1000003);
        t.global("VERIDADOR!cm_request_queue", "QUEUE_HEADER")
            .set("first", kRequests)
            .set("last", kRequests + (count - 1) * requestSize)
            .set("qcnt", count);
        const std::uint64_t busy = kRequests + 0x10000;
        request(busy, kBusyRequests[0], busy + requestSize);
        // The second busy request's next is the first one, closing a loop. The header's last is
        // the second request, and its count is kBusyCount, six, against the two laid out.
        request(busy + requestSize, kBusyRequests[1], busy);
        t.global("VERIDADOR!cm_raid_group_busy_queue", "QUEUE_HEADER")
            .set("first", busy)
            .set("last", busy + requestSize)
            .set("qcnt", kBusyCount);
    }

    // The standard trace ring.
    std::uint64_t traceText(std::uint32_t i, const std::string& text)
    {
        const std::uint64_t a = kTraceTexts + 0x100ull * i;
        // Each text is a TRACE_TEXT record at its own 0x100-byte step.
        t.record("jtrace!TRACE_TEXT", a).text("text", text);
        return a;
    }
    void trace()
    {
        constexpr std::int64_t kReference = 0x2A5F0000000;
        const std::uint32_t size = 64;
        const std::uint64_t info = t.symbol("JTRACE!Jtrace_info");
        t.record("jtrace!JTRC_info_T", info)
            .set("rtc_freq", kTraceFrequency)
            .set("stamp", kReference)
            .set("system_time", 134416152000000000ull);  // 2026-12-13 06:00:00 UTC as a file time
        // The ring name "std" is the text at kTraceNames; a second text record at +0x80 is built
        // with nothing set.
        t.record("jtrace!TRACE_TEXT", kTraceNames).text("text", "std");
        t.record("jtrace!TRACE_TEXT", kTraceNames + 0x80);
        std::vector<std::uint64_t> formats;
        for (const char* format : kTraceFormats)
            formats.push_back(traceText(formats.size(), format));
        const std::uint64_t serial = traceText(formats.size(), kRebuildingSerial);
        const std::uint32_t count = sizeof kTraceLines / sizeof kTraceLines[0];
        // ringInfo is the address of info[0] inside Jtrace_info, where ring 0's description is
        // written.
        const std::uint64_t ringInfo = t.record("jtrace!JTRC_info_T", info).at("info[0]");
        t.record("jtrace!TRACE_INFO", ringInfo)
            .set("ti_name", kTraceNames)
            .set("ti_cirbuf", kTraceRing)
            .set("ti_size", size)
            .set("ti_slot", count - 1)
            .set("ti_alloc_size", 56 * size);
        // Rings 1-15 are marked unused with slot kNone.
        for (std::uint32_t r = 1; r < 16; ++r)
            t.record("jtrace!TRACE_INFO", t.record("jtrace!JTRC_info_T", info).at(at("info", r))).set("ti_slot", kNone);
        t.reserve(kTraceRing, 56ull * size);
        for (std::uint32_t s = 0; s < count; ++s) {
            const TraceLine& line = kTraceLines[s];
            // Records are placed 56 bytes apart, so record s is at kTraceRing + 56 * s.
            testkit::RecordBuilder r = t.record("jtrace!TRACE_RECORD", kTraceRing + 56ull * s);
            // This uses 10000 ticks per millisecond; for example, the line at 150000 ms is stamped
            // kReference + 1500000000.
            r.set("tr_stamp", static_cast<std::uint64_t>(kReference + line.ms * (kTraceFrequency / 1000)))
                .set("tr_thread", 0xFFFFFA8001234567ull)
                .set("tr_format", formats[line.format]);
            for (std::uint32_t a = 0; a < 4; ++a)
                r.set(at("tr_args", a), line.args[a] == kSerialArgument ? serial : line.args[a]);
        }
    }

    // The target and memory are held by reference and must outlive the builder, as they do in
    // main.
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
    // The image names each module by its absolute .sys path and load address.
    testkit::TypedTarget target({{modules + "/veridador.sys", kVeridadorBase},
                                 {modules + "/jtrace.sys", kJtraceBase},
                                 {modules + "/nt.sys", kNtBase}},
                                memory);
    Sp64(target, memory).build();
    jtrace::ImageBuilder extra;
    // The 4096-byte tick page is added as zeros to the virtual space.
    extra.addZeros(jtrace::kSpaceVirtual, kSharedData, 4096);
    std::string error;
    // On failure, error holds the reason, which is printed before exiting with 1.
    if (!target.writeImage(argv[2], &error, extra)) {
        std::fprintf(stderr, "demo_sp64: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
