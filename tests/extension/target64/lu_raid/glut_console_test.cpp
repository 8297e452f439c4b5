// !rgroup and !newglut end to end: a group and a unit of the array-database module written into a
// target image and read by the console host in the local role through the 64-bit-target library.
#include "status_target.h"

#include "sparse_memory.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace statustest;

// Formats an address as sixteen zero-padded lowercase hex digits, the form the console prints
// after "0x"; the buffer holds the 16 digits and the terminating zero, so 0x1000 becomes
// "0000000000001000".
std::string hex16(std::uint64_t address)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(address));
    return text;
}

// Builds the status fixture in sparse memory with the module at kVeridadorBase, changes group 3,
// writes it all to an image file, and runs the console host on that image. The script loads the
// library, runs the two commands and quits, so the whole path from image to printed text is
// exercised in one session.
TEST(GlutConsole, RgroupAndNewglutThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kModule, kVeridadorBase}}, memory);
    StatusTarget status(target);
    status.build();
    // Flags 0x2 and attributes 0x2 each name exactly one bit in the expected block (RG_VALID,
    // RG_USER). The 0xFFFFFFFF entries appear below as -1 (0xffffffff).
    status.group(3)
        .set("state_flags", 0x2).set("rg_attributes", 0x2).set("num_disks", 1).set("disk_set[0]", 7)
        .set("hot_fru_info[0].fru", 0xFFFFFFFF).set("num_luns", 0).set("lun_list[0]", 0xFFFFFFFF)
        .set("vp_lun", 0xFFFFFFFF).set("unit_type", 0x2000).set("exp_lun", 0xFFFFFFFF);
    std::string error;
    const std::string image = dir.file("target.img");
    // The console can only read a written image, so a failed write stops the test here rather than
    // producing misleading output checks.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // Each command sits on its own line; the final "q" ends the session, so the exit status below
    // can be checked.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!rgroup 3\n"
                                                        "!newglut 1\n"
                                                        "q\n");
    // A non-zero status prints both streams, so the cause can be seen.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The group lies at kGroups plus three group sizes. The block begins with the "> " prompt that
    // precedes the command's output and ends with a blank line and the next prompt. Nothing may
    // appear between the last field and the next command.
    const std::string group = "> RAID GROUP 3 (0x" + hex16(kGroups + 3ull * status.groupSize) + "):\n"
                              "    State Flags:          0x00000002\n"
                              "        RG_VALID\n"
                              "    Attributes:           0x00000002\n"
                              "        RG_USER\n"
                              "    Disks (1 FRUs):\n"
                              "        7 (0x7)\n"
                              "    Number of LUs:        0\n"
                              "    First LU:             -1 (0xffffffff)\n"
                              "    Revision Number:      0x0\n"
                              "    VP LU:                -1 (0xffffffff)\n"
                              "    VP Flags:             0x00000000\n"
                              "    Status Flags:         0x00000000\n"
                              "    unit type:            LU_DISK (0x2000)\n"
                              "    exp LU:               -1 (0xffffffff)\n"
                              "    exp timestamp:        0x0\n"
                              "    address offset:       0x0\n"
                              "    logical exp chkpt:    0x0\n"
                              "    physical exp chkpt:   0x0\n"
                              "\n> ";
    // A substring search is used because the session output also holds the library's load text and
    // the other command's block.
    EXPECT_NE(r.out.find(group), std::string::npos) << "want:\n" << group << "\ngot:\n" << r.out << r.err;
    // Unit 1 of the status fixture: state 14, five positions on drives 0-4.
    const std::string unit = "> Logical Unit 1 (glut 0x" + hex16(kUnits + status.unitSize) + "):\n"
                             "    State:                   0xe\n"
                             "        LU_PEER_ENABLED\n"
                             "    Attributes:              0x200001\n"
                             "        LU_SP_ONLY\n"
                             "        LU_DEFAULT_ASSIGN_ODD_SP\n"
                             "    Unit Type:               0x1000 (LU_RAID5_DISK_ARRAY)\n";
    // Only the head of unit 1's block is compared, up to its unit type line.
    EXPECT_NE(r.out.find(unit), std::string::npos) << r.out << r.err;
    // Drive 4 lies on bus 0, enclosure 0, disk 4. This is one of the five positions of the
    // fixture's unit 1.
    EXPECT_NE(r.out.find("        0004 (0x0004) Bus 0x00, Encl. 0x00, Disk 0x04\n"), std::string::npos) << r.out;
}

}  // namespace
