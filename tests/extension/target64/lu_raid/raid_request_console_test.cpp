// !raid_lun_ios -l 5 end to end: one host request of unit 5 written into a target image as the LUN
// driver's LUN_TS, the bind driver's BD_TS, the RAID-group driver's IOTS, SIOTS and FRUTS and the
// disk's request block, each carrying the one above it by its request id, and followed from the
// first to the last by the console host in the local role through the 64-bit-target library.
#include "sparse_memory.h"
#include "support.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

// One record of each driver, 0x1000 apart; the unit's group, drive position and disk.
constexpr std::uint64_t kLunDb = 0xFFFFF80020000000ull, kLunTs = kLunDb + 0x1000, kBddb = kLunDb + 0x2000,
                        kBdts = kLunDb + 0x3000, kRgdb = kLunDb + 0x4000, kIots = kLunDb + 0x5000,
                        kSiots = kLunDb + 0x6000, kFruts = kLunDb + 0x7000, kDdrb = kLunDb + 0x8000,
                        kDevice = kLunDb + 0x9000, kRgdbTable = 0xFFFFF80030000000ull;
constexpr std::uint32_t kUnit = 5, kGroup = 4, kPosition = 2, kDiskVid = 0x30, kBindVid = 0x21, kFru = 1;

std::string hex(std::uint64_t value, bool upper = false)
{
    char text[24];
    std::snprintf(text, sizeof text, upper ? "%llX" : "%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(RaidRequestConsole, OneRequestFromItsLunTsToItsDiskRequestBlock)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget t({{kModule, kVeridadorBase}}, memory);
    const std::uint64_t lunGb = t.symbol("VERIDADOR!lun_gb"), bdGb = t.symbol("VERIDADOR!bind_driver_gb");

    // The LUN driver: unit 5's LUN_DB with the request on its active queue, waiting for the bind
    // driver.
    t.global("VERIDADOR!lungb_ptr", "LUN_GB_POINTER").set("gb", lunGb);
    t.global("VERIDADOR!lun_gb", "LUN_GB").set("open_ldb_ptr[5]", kLunDb);
    t.record("LUN_DB", kLunDb).set("unit", kUnit).set("group", kGroup).set("active.head", kLunTs)
        .set("active.tail", kLunTs).set("active.count", 1);
    t.record("LUN_TS", kLunTs).set("common.flags", 0x01000000).set("unit", kUnit).set("flags", 1);
    // The bind driver: the unit's BD_TS carrying the LUN_TS on its active queue.
    t.record("DRIVER_POINTER", t.symbol("VERIDADOR!bind_driver_gb_ptr")).set("value", bdGb);
    t.global("VERIDADOR!bind_driver_gb", "BIND_DRIVER_GB").set("open_bddb_ptr[5]", kBddb);
    t.record("BIND_DRIVER_DB", kBddb).set("unit", kUnit).set("group", kGroup).set("active_bdts_q.head", kBdts)
        .set("active_bdts_q.tail", kBdts).set("active_bdts_q.count", 1);
    t.record("BD_TS", kBdts).set("common.flags", 0x400000).set("unit", kUnit).set("group", kGroup)
        .set("iorb.request_id", kLunTs);
    // The RAID-group driver: group 4's IOTS carrying the BD_TS, its SIOTS and the SIOTS's read
    // FRUTS, still outstanding on position 2.
    t.global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS").set("open_rgdb_ptr", kRgdbTable);
    t.record("DRIVER_POINTER", kRgdbTable + 8 * kGroup).set("value", kRgdb);
    t.record("RAID_GROUP_DB", kRgdb).set("minor", kGroup).set("group", kGroup).set("unit_type", 2)
        .set("active_q.head", kIots).set("active_q.tail", kIots).set("active_q.count", 1)
        .set("fru_db[2].dh_vid", kDiskVid);
    t.record("RAID_IOTS", kIots).set("common.flags", 0x80000000).set("unit", kUnit).set("group", kGroup)
        .set("siots_q.count", 1).set("siots_q.head", kSiots).set("iorb.request_id", kBdts)
        .set("iorb.sender_id", kBindVid);
    t.record("RAID_SUB_IOTS", kSiots).set("common.flags", 0x40000000).set("common.parent_ptr", kIots)
        .set("read_fruts_ptr", kFruts);
    t.record("RAID_FRU_TS", kFruts).set("common.flags", 0x20000001).set("common.parent_ptr", kSiots)
        .set("position", kPosition).set("status", 0xFFFFFFFF);
    // The bind driver's device, which sent the IOTS.
    t.record("DEVICE", kDevice + 0x100).set("minor", kUnit).text("name", "bind5");
    t.record("DRIVER_POINTER", t.symbol("VERIDADOR!global_device_table") + 8 * kBindVid).set("value", kDevice + 0x100);
    // The disk of position 2 (FRU 1) with the FRUTS's request block on its running queue.
    t.record("DEVICE", kDevice).set("minor", kFru).text("name", "disk1");
    t.record("DRIVER_POINTER", t.symbol("VERIDADOR!global_device_table") + 8 * kDiskVid).set("value", kDevice);
    t.record("DD_DEV_INFO", t.symbol("VERIDADOR!dd_dev_info") + kFru * t.module("veridador").typeSize("DD_DEV_INFO"))
        .set("running_q", kDdrb).set("running_count", 1);
    t.record("DDRB", kDdrb).set("fru_num", kFru).set("next", kDdrb).set("iorb.request_id", kFruts);

    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(t.writeImage(image, &error)) << error;
    hosttest::Outcome r = hosttest::runLocalConsole(
        TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n!raid_lun_ios -l 5\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    // Each driver's record one level deeper than the one it carries, in this order.
    const std::vector<std::string> lines = {
        "LUN DB 0x" + hex(kLunDb) + " unit: 0x5 group: 0x4 writes_outstanding: 0x0 state: 0x0\n",
        "Active queue: head:0x" + hex(kLunTs, true) + " tail:0x" + hex(kLunTs, true) + " count:0x1\n",
        "  LUNTS: 0x" + hex(kLunTs) + " unit: 5 (0x5) state:",
        "         flags: 0x1  LUN_WAIT_BIND_DRIVER \n",
        "\n    bdts found on active queue\n    BDTS:0x" + hex(kBdts) + " ",
        "\n      IOTS: 0x" + hex(kIots) + " unit:0x5 group:0x4 ",
        "\n" + blanks(18) + "req_id:0x" + hex(kBdts) + " sender vid: 0x21 name: bind5 minor: 0x5\n",
        "\n        SIOTS: 0x" + hex(kSiots) + " ",
        "\n          read fruts chain\n          FRUTS: 0x" + hex(kFruts) + " state:",
        " pos:0x2 lba:0x0 ",
        "\n" + blanks(17) + "This fruts is still outstanding." + blanks(12) + "\n" + blanks(12) +
            "Next level is the DH: vid: 0x30 name: disk1 minor: 0x1\n" + blanks(12) + "DDRB: 0x" + hex(kDdrb) +
            " Fru: 0x1 iorb Opcode 0x0 Next 0x" + hex(kDdrb) + "\n",
        "\n" + blanks(18) + "IORB:  ReqId: 0x" + hex(kFruts) + " ",
    };
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "want after offset " << at << ":\n" << line << "\ngot:\n" << r.out << r.err;
        at = found + line.size();
    }
    // The module has no ADM_DATA: the load reports its first table field; the request views
    // report nothing.
    EXPECT_NE(r.out.find("Error in reading raid_group_tabl offset of ADM_DATA \n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Err", r.out.find("LUN DB 0x")), std::string::npos) << r.out;
}

}  // namespace
