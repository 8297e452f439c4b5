// The status views' target over the array-database module: one processor enclosure of 15 drive
// slots on bus 0, a RAID-5 group of two units on drives 0-4 with drive 3 rebuilding, an unbound
// drive 5, a removed drive 6 and drives 7-14 off; the status words of an SP A whose peer is alive,
// and the processor enclosure's supplies, fans, management modules and I/O annexes.
#pragma once

#include "typed_target.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace statustest {

// The console test loads kModule at this base, and the VERIDADOR symbols below resolve within it.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
// The unit, group and drive tables lie 16 MB apart. adm_data points at each of them.
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull;
constexpr std::uint64_t kGroups = 0xFFFFF80011000000ull;
constexpr std::uint64_t kFrus = 0xFFFFF80012000000ull;
// kNone marks an empty link, group slot or partition.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kSlots = 15;
// 2048 counts make one MB, and unit 0's rebuild checkpoint is expressed in the same counts.
constexpr std::uint64_t kCapacity0 = 2048ull * 20480;  // 20480 MB
constexpr std::uint64_t kCapacity1 = 2048ull * 512;    // 512 MB

inline const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// StatusTarget fills records into the TypedTarget it refers to, so that target must outlive it.
// Call build() once, before writing the image.
struct StatusTarget {
    testkit::TypedTarget& t;
    // The record sizes come from the module's own type information, so the table strides follow
    // whatever layout the module defines.
    std::uint32_t unitSize, groupSize, fruSize, environSize;

    explicit StatusTarget(testkit::TypedTarget& target)
        : t(target),
          unitSize(target.module("veridador").typeSize("LOGICAL_UNIT")),
          groupSize(target.module("veridador").typeSize("RAID_GROUP")),
          fruSize(target.module("veridador").typeSize("FRU")),
          environSize(target.module("veridador").typeSize("CM_ENVIRON_LOCAL"))
    {
    }

    // Record n sits at its base plus n times the record size. The 64-bit cast keeps the product
    // from wrapping in 32 bits.
    testkit::RecordBuilder unit(std::uint32_t n) { return t.record("LOGICAL_UNIT", kUnits + std::uint64_t(n) * unitSize); }
    testkit::RecordBuilder group(std::uint32_t g) { return t.record("RAID_GROUP", kGroups + std::uint64_t(g) * groupSize); }
    testkit::RecordBuilder fru(std::uint32_t f) { return t.record("FRU", kFrus + std::uint64_t(f) * fruSize); }
    testkit::RecordBuilder environ(std::uint32_t bus)
    {
        // There is one CM_ENVIRON_LOCAL record per bus, laid out in sequence from the
        // cm_environ_local symbol.
        return t.record("CM_ENVIRON_LOCAL", t.symbol("VERIDADOR!cm_environ_local") + std::uint64_t(bus) * environSize);
    }

    // A driver word or pointer.
    testkit::RecordBuilder word(const std::string& name, std::uint64_t value, const char* type = "DRIVER_WORD")
    {
        testkit::RecordBuilder w = t.global("VERIDADOR!" + name, type);
        w.set("value", value);
        return w;
    }

    // A drive in no group with every partition free.
    testkit::RecordBuilder freeDrive(std::uint32_t f, std::uint32_t state)
    {
        // Drives start out with all 8 group slots and all 272 partitions empty. build() then
        // overwrites partitions 0 and 1 and group slot 0 for drives 0 to 4.
        testkit::RecordBuilder d = fru(f);
        d.set("state", state).set("hot_fru", kNone);
        for (int k = 0; k < 8; ++k)
            d.set("group_id[" + std::to_string(k) + "]", kNone);
        for (int p = 0; p < 272; ++p)
            d.set("partition_table[" + std::to_string(p) + "].lun", kNone);
        return d;
    }

    void build()
    {
        // adm_data_ptr holds the address of adm_data, and adm_data holds the three table bases.
        word("adm_data_ptr", t.symbol("VERIDADOR!adm_data"), "DRIVER_POINTER");
        t.global("VERIDADOR!adm_data", "ADM_DATA")
            .set("glut_tabl", kUnits)
            .set("raid_group_tabl", kGroups)
            .set("fru_tabl", kFrus)
            .set("sys_config.system_config", 0);

        // Group 0: units 0 and 1 on drives 0-4.
        group(0).set("lun_list[0]", 0).set("num_luns", 2).set("state_flags", 2).set("num_disks", 5);
        // rg_next_lun 1 links unit 0 to unit 1, and unit 1's kNone ends that chain.
        // cache_config_flags 0x3 produces "RW-" in kUnit0Line, while unit 1 has no flags and shows
        // "---".
        unit(0)
            .set("unit_type", 0x1000)
            .set("state", 5)
            .set("capacity", kCapacity0)
            .set("num_frus", 5)
            .set("lu_attributes", 0x200000)
            .set("rg_next_lun", 1)
            .set("group_id", 0)
            .set("partition_index", 0)
            .set("bg_zero_percent", 255)
            .set("unit_cache_params.cache_config_flags", 0x3)
            .set("fru_info[3].checkpoint", kCapacity0 / 8);
        // Unit 1 differs from unit 0 in bit 0 of lu_attributes and in its state of 14. The
        // expected line shows owner SP-B and "ENA:PEER".
        unit(1)
            .set("unit_type", 0x1000)
            .set("state", 14)
            .set("capacity", kCapacity1)
            .set("num_frus", 5)
            .set("lu_attributes", 0x200001)
            .set("rg_next_lun", kNone)
            .set("group_id", 0)
            .set("partition_index", 1);
        for (std::uint32_t f = 0; f < kSlots; ++f) {
            // Drives 0 to 5 get state 4, drive 6 gets 0 and drives 7 to 14 get 1. The expected row
            // reads ENA/UNB, REM and OFF respectively.
            const std::uint32_t state = f < 6 ? 4 : f == 6 ? 0 : 1;
            testkit::RecordBuilder d = freeDrive(f, state);
            // For unit 0 and unit 1 alike, drive f is entry f of the unit's fru_info, and the
            // drive's lun_fru_info_index points back to that entry.
            if (f < 5) {
                unit(0).set("fru_info[" + std::to_string(f) + "].fru", f);
                unit(1).set("fru_info[" + std::to_string(f) + "].fru", f);
                d.set("num_luns", 2)
                    .set("group_id[0]", 0)
                    .set("partition_table[0].lun", 0)
                    .set("partition_table[0].lun_fru_info_index", f)
                    .set("partition_table[1].lun", 1)
                    .set("partition_table[1].lun_fru_info_index", f);
            }
        }
        // A nonzero rebuild element turns drive 3 into REB in !spstat and adds the REB percentage
        // in !lustat, even though its state is 4 like its neighbours.
        fru(3).set("rebuild_cm_element", 0xFFFFF80012345678ull);
        // Both maps are identity maps, so every physical slot is also the logical drive with the
        // same number.
        testkit::RecordBuilder phyToLog = t.global("VERIDADOR!phy_to_log_fru", "DRIVE_MAP");
        testkit::RecordBuilder logToPhy = t.global("VERIDADOR!log_to_phy_fru", "DRIVE_MAP");
        for (std::uint32_t f = 0; f < kSlots; ++f) {
            phyToLog.set("entry[" + std::to_string(f) + "]", f);
            logToPhy.set("entry[" + std::to_string(f) + "]", f);
        }

        // The SP's words: SP A, its peer configured and alive, both caches enabled.
        t.global("VERIDADOR!host_info", "HOST_INFO").set("words[0]", 1234);
        // The dirty count of 250 out of 1000 pages gives the "DP 25%" line, and 7 unassigned pages
        // gives "U: DP 100%".
        t.global("VERIDADOR!write_cache_table", "CA_WRITE_CACHE_TABLE")
            .set("total_number_of_pages", 1000)
            .set("total_unassigned_pages", 7)
            .set("cache_lru.queue_length", 250);
        // The head field is set nonzero because a zero head makes the readers treat the peer table
        // as absent.
        t.global("VERIDADOR!peer_write_cache_table", "CA_WRITE_CACHE_TABLE")
            .set("first", 1)
            .set("total_number_of_pages", 900);
        word("ca_write_cache_table", t.symbol("VERIDADOR!write_cache_table"), "DRIVER_POINTER");
        word("ca_peer_write_cache_table", t.symbol("VERIDADOR!peer_write_cache_table"), "DRIVER_POINTER");
        word("ca_read_cache_state", 3);
        // peer_state 1 is one of the alive states, so the output shows "PEER SP: PRESENT".
        t.global("VERIDADOR!cm_local", "CM_LOCAL").set("peer_state", 1);
        word("log_enabled", 1);
        // Together with model "1200", 0x200 gives " (1.2KW) OK" for SP A. The peer word 4 gives
        // "FLT", matching the SpsTexts cases.
        t.global("VERIDADOR!hardware_information", "HW_STATUS")
            .set("safe_info.pbu_info", 0x200)
            .set("safe_info.peer_pbu_info", 4);
        t.global("VERIDADOR!ZOV_SpsInfo", "ZOV_SPS_INFO").text("spsModelIdQueryResp", "1200");
        word("ca_cache_state", 3);
        word("ca_allow_caching", 1);
        word("cm_WriteCacheAllowed", 1);

        // The processor enclosure: two supplies (B not inserted), two fan modules (B faulted),
        // management module B faulted, I/O annex A absent.
        t.global("VERIDADOR!cm_global_platform_limits", "CM_GLOBAL_PLATFORM_LIMITS")
            .set("max_system_ps_count", 2)
            .set("max_fan_module_count", 2)
            .set("max_io_annex_count", 1);
        testkit::RecordBuilder bus0 = environ(0);
        // Every processor-enclosure field lives under this read-state prefix.
        const std::string x = "xpe_encl_environ.xpe_read_state.";
        bus0.set("num_enclosures", 1)
            .set("xpe_encl_environ.state", 1)
            .set(x + "xpe_ps_sum.psInfo[0].psStatus.inserted", 1)
            .set(x + "xpe_ps_sum.psInfo[0].errorMask", 0x11)
            .set(x + "xpe_ps_sum.psInfo[1].logicalFault", 1)
            .set(x + "xpe_fan_sum.logicalFault[1]", 1)
            .set(x + "xpe_fan_sum.errorMask[1]", 0x2)
            .set(x + "xpe_mgmt_sum.mgmtInfo[0].mgmtStatus.inserted", 1)
            .set(x + "xpe_mgmt_sum.mgmtInfo[1].mgmtStatus.inserted", 1)
            .set(x + "xpe_mgmt_sum.mgmtInfo[1].logicalFault", 1)
            .set(x + "xpe_mgmt_sum.mgmtInfo[1].errorMask", 0x5)
            .set(x + "xpe_io_sum.ioSummary[0].ioAdptInfo.ioStatus.transactionStatus", 0xA8000007)
            .set(x + "xpe_io_sum.ioSummary[0].ioAdptInfo.ioStatus.inserted", 1)
            .set(x + "xpe_io_sum.ioSummary[1].ioAdptInfo.ioStatus.inserted", 1)
            .set(x + "xpe_io_sum.ioSummary[1].errorMask", 0x9)
            // Enclosure 0: the processor enclosure, both supplies present.
            .set("encl[0].state", 1)
            .set("encl[0].encl_type", 2)
            .set("encl[0].current_encl_speed", 4)
            .set("encl[0].read_state.dpe_encl", 1)
            .set("encl[0].read_state.ps_present[0]", 1)
            .set("encl[0].read_state.ps_present[1]", 1);
        // Buses 1 to 7 each get a record with no fields set, so the image holds one for every bus
        // up to 7.
        for (std::uint32_t bus = 1; bus < 8; ++bus)
            environ(bus);
    }
};

// What the documented texts give for this target.
inline std::string spstatText()
{
    // The slot rows are built separately. Each state is framed by single spaces, and each label is
    // right-aligned to 5 columns.
    std::string slots = "  ";
    const char* states[kSlots] = {"ENA", "ENA", "ENA", "REB", "ENA", "UNB", "REM", "OFF",
                                  "OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    const char* labels[kSlots] = {"G0000", "G0000", "G0000", "G0000", "G0000", " ***", "    ", " ***",
                                  " ***",  " ***",  " ***",  " ***",  " ***",  " ***", " ***"};
    for (const char* s : states)
        slots += std::string(" ") + s + " ";
    slots += "\n ";
    for (const char* l : labels)
        slots += std::string(5 - std::string(l).size(), ' ') + l;
    slots += "\n";
    // Each figure follows from build(): 250 of 1000 pages gives 25%, the 900-page peer gives "B:
    // TOTAL 0900", and the enclosure records give the Mgmt, PS, Fan and IO ANNEX lines.
    return std::string("About to start transfering DRAVEL globals\n") +
           "Peer sp is configured\n"
           "SP A\n"
           "The log_enabled is 1\n"
           "Statistics Logging: ENABLED\t PEER SP: PRESENT\n"
           "WRITE CACHE: ENABLED\t\t READ CACHE: ENABLED\n"
           "A: DP 25% TOTAL 1000 DIRTY 0250\n"
           "B: TOTAL 0900\n"
           "U: DP 100% TOTAL 0007\n"
           "Requests Complete: 1234\n"
           "SPS A:  (1.2KW) OK\n"
           "SPS B: FLT"
           "\n\nxPE EnclState: OK - NO FLT\n"
           "SPA Mgmt: OK\tError Mask: 0x0\n"
           "SPB Mgmt: FLT\tError Mask: 0x5\n"
           "\n\nxPE Power Supplies:\n"
           "PSA0: OK\tError Mask: 0x11\n"
           "PSB0: EMPTY\tError Mask: 0x0\n"
           "\n\nxPE Fan Modules:\n"
           "FanA: OK\tError Mask: 0x0\n"
           "FanB: FLT\tError Mask: 0x2\n"
           "\nxPE Multiple Fan Failures: NO\n"
           "\n\n"
           "SPA IO ANNEX: EMPTY\tError Mask: 0x0\n"
           "SPB IO ANNEX: OK\tError Mask: 0x9\n"
           "\n"
           "\nSlot 0    1    2    3    4    5    6    7    8    9   10   11   12   13   14\n"
           "VDX2 0 (Bus 0, Pos 0) - EnclState: OK - NO FLT\n"
           "PS's A/B:   OK   OK   Fans A/B:   OK   Speeds :  ENC-4G \n" +
           slots;
}

inline std::string lustatHeader(bool count)
{
    // With count set, each header row gains the 5-column "Count" prefix that !lustat -c prints.
    return std::string("Logical Unit Summary: \n\n") + (count ? "     " : "") +
           "       RAID   LUN    Dflt.     Unit                                         \n" + (count ? "Count" : "") +
           " LUN   Group  Attr.  Owner     Type    Capacity   Cache  State   " + " FRUs       \n" +
           (count ? "-----" : "") + " ----  -----  -----  ------   -------  --------   -----  -----  -------------\n";
}

// A unit line from its columns: "%4d   %3d      %s    SP-%c    %s", the capacity, the cache, the
// state and the drives.
inline std::string unitLine(int n, int g, const char* attribute, char owner, const char* type, const std::string& capacity,
                            const char* cache, const char* state, const std::string& drives)
{
    char head[80];
    // The 80-byte head holds the fixed columns. The number is padded to 4 and the group to 3.
    std::snprintf(head, sizeof head, "%4d   %3d      %s    SP-%c    %s", n, g, attribute, owner, type);
    // The capacity and drive texts come with their own padding, and only the cache and state are
    // joined with three spaces.
    return head + capacity + cache + "   " + state + drives + "\n";
}

// Unit 0: RAID-5 of 20480 MB, read and write cache, enabled, drive 3 rebuilt half-way (its
// checkpoint an eighth of the capacity, half of the per-disk share of four data disks).
inline const std::string kUnit0Line =
    unitLine(0, 0, "S ", 'A', " RAID-5 ", "    20.0 GB  ", "RW-", "  ENA   ", " 0 1 2 3(REB:50%) 4");
// Unit 1: owned by SP B, enabled there, no cache, drive 3's checkpoint for it 0.
inline const std::string kUnit1Line =
    unitLine(1, 0, "S ", 'B', " RAID-5 ", "     512 MB  ", "---", "ENA:PEER", " 0 1 2 3(REB:0%) 4");

}  // namespace statustest
