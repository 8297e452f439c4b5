// !raid_rgdb and !raid_disk_rgdb end to end: a top-level group and a hot spare of the RAID-group
// driver written into a target image and read by the console host in the local role through the
// 64-bit-target library; the spare's checkpoints are fields named by element.
#include "rgdb_target.h"

#include "sparse_memory.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace statustest;

// One target image holds the status target's records and the RGDB records. The console program
// loads the library, runs both commands and quits, and the test then looks for each command's
// block in the console's output.
TEST(RgdbConsole, GroupAndSpareThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kModule, kVeridadorBase}}, memory);
    StatusTarget status(target);
    status.build();
    RgdbTarget rg(target);
    rg.build();
    // Group 0 of the status target: drives 0-4, units 0 and 1 on partitions 0 and 1 of each.
    status.group(0).set("disk_set[1]", 1).set("disk_set[2]", 2).set("disk_set[3]", 3).set("disk_set[4]", 4);
    // unit_type 2 prints as RG_RAID5 and flag 0x40000000 as RG_DRIVER_WAITING_SHUTDOWN_CONTINUE.
    // rg_info[1].dh_vid set to kNone ends the member list after fru[0].
    rg.rgdb(0).set("unit_type", 2).set("group", 0).set("vid", 5).set("open_count", 1).set("flags", 0x40000000)
        .set("fru_db.rg_info[0].dh_vid", 6).set("fru_db.rg_info[1].dh_vid", kNone);
    // Three busy requests, shown as busies:0x3 on the iots_q line.
    rg.resources(0, 3);
    rg.device(5, 0, "raid.rg0");
    rg.device(6, 0x4037, "disk0");
    // Drive 10 a hot spare, swapped in for drive 11.
    status.fru(10).set("hot_fru", 11);
    status.group(10).set("num_disks", 0);
    // Minor kDiskMinor + 10 = 16449 = 0x4041. A degraded_bitmask of 1 reads as SWAPPED IN, and
    // checkpoint 0 shows only its low 32 bits: 0x200000042 gives 0x00000042.
    rg.rgdb(kDiskMinor + 10).set("unit_type", 5).set("group", 10).set("vid", 5).set("degraded_bitmask", 1)
        .set("degraded_checkpoint[0]", 0x200000042ull).set("degraded_checkpoint[1]", 0x43)
        .set("fru_db.hs_info.health", 9);
    rg.resources(kDiskMinor + 10, 0);
    std::string error;
    const std::string image = dir.file("target.img");
    // The image must exist before the console runs; a failed write stops the test and shows error.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // "0n10" is decimal 10, which the spare view echoes as "Args: a".
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!raid_rgdb 0\n"
                                                        "!raid_disk_rgdb 0n10\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The block opens right after the console prompt "> " and ends with the next prompt, after a
    // blank line.
    const std::string group =
        ">   minor: 0x0 type: 0x2 - RG_RAID5 group: 0 (0)\n"
        "   vid: 0x5 name: raid.rg0 minor: 0x0\n"
        "  open cnt: 0x1 degraded mask: 0x0 needs_continue_bitmask: 0x0 flags: 0x40000000 "
        "fl:(RG_DRIVER_WAITING_SHUTDOWN_CONTINUE)\n"
        "  attribute flags: 0x00000000 \nNot a hot spare with minor 0x0!\n"
        "  total disks:      5\n"
        "  position:       0 |      1 |      2 |      3 |      4 |\n"
        "            --------|--------|--------|--------|--------|\n"
        "  disks:          0 |      1 |      2 |      3 |      4 |\n"
        "  names:      0_0_0 |  0_0_1 |  0_0_2 |  0_0_3 |  0_0_4 |\n"
        "\n"
        "   fru[0] disk:[0] vid:[0x6] swapped:[0x0]\n"
        "   vid: 0x6 name: disk0 minor: 0x4037\n"
        "     Part: 0 Lun:   0(0x 0) checkpoint: 0x00000000 Flags: 0x0000 \n"
        "     Part: 1 Lun:   1(0x 1) checkpoint: 0x00000000 Flags: 0x0000 \n"
        "  Active q: head:0x0 tail:0x0 count:0x0\n"
        "  Wait q: head:0x0 tail:0x0 count:0x0\n"
        "iots_q 0x" + addressText(rg.resourceQueue(0)) + " busies:0x3\n"
        "\n> ";
    // Searched for rather than compared whole, because the output also holds the prompts and
    // output of the !load and q steps.
    EXPECT_NE(r.out.find(group), std::string::npos) << "want:\n" << group << "\ngot:\n" << r.out << r.err;
    const std::string spare =
        "> Args: a\n"
        "  minor: 0x4041 type: 0x5 - RG_DISK disk: 0xa\n"
        "   vid: 0x5 name: raid.rg0 minor: 0x0\n"
        "  open cnt: 0x0 degraded mask: 0x1 needs_continue_bitmask: 0x0 flags: 0x00000000 \n"
        "  attribute flags: 0x00000000  Hot Spare is: [SWAPPED IN]\n"
        "  The following checkpoints are only used when the hot spare is not swapped.\n"
        "  DEGRADED chk 0: 0x00000042\n"
        "  DEGRADED chk 1: 0x00000043\n"
        "  Health: 9\n"
        "  Minor: 0x4041\n"
        "  Degraded bitmask: 0x1\n"
        "  Attribute flag: 0x0\n"
        "  Fru 10 (0xa) has swapped with fru 11 (0xb)\n"
        "\n"
        "  Active q: head:0x0 tail:0x0 count:0x0\n";
    EXPECT_NE(r.out.find(spare), std::string::npos) << "want:\n" << spare << "\ngot:\n" << r.out << r.err;
}

}  // namespace
