// !drt end to end: a unit of the array-database module written into a target image and read by
// the console host in the local role through the 64-bit-target library.
#include "sparse_memory.h"
#include "support.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a target image in which the module's ADM_DATA pointer leads to an ADM_DATA record with
// its three table addresses and sp_id set, plus two LOGICAL_UNIT records at the start of the unit
// table. It then runs the console host on that image with a script that loads the 64-bit-target
// library, runs `!drt -G -l 1` and quits. The checks expect the sp_id line before unit 1's fields,
// and no output from unit 0 or from any section that -G leaves out.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kUnits = 0xFFFFF80010000000ull, kGroups = 0xFFFFF80011000000ull,
                        kFrus = 0xFFFFF80012000000ull;
const std::string kModule = FIXTURE_DIR "/x64/veridador.sys";

TEST(DrtConsole, OneUnitOfTheGlutThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kModule, kVeridadorBase}}, memory);
    // The pointer global holds the address of adm_data, so the extension reaches ADM_DATA only
    // through this indirection.
    target.global("VERIDADOR!adm_data_ptr", "DRIVER_POINTER").set("value", target.symbol("VERIDADOR!adm_data"));
    target.global("VERIDADOR!adm_data", "ADM_DATA")
        .set("glut_tabl", kUnits).set("raid_group_tabl", kGroups).set("fru_tabl", kFrus).set("sp_info.sp_id", 1);
    // The unit-table stride is the module's LOGICAL_UNIT size, so the second record lands at
    // glut[1].
    const std::uint32_t unitSize = target.module("veridador").typeSize("LOGICAL_UNIT");
    // Unit 0 gets a state of its own, so any output from it would show that -l 1 failed to filter
    // it out.
    target.record("LOGICAL_UNIT", kUnits).set("state", 3);
    // A state of 14 is expected back as "0xe", with num_frus and group_id printed in decimal and
    // hex.
    target.record("LOGICAL_UNIT", kUnits + unitSize).set("state", 14).set("num_frus", 5).set("group_id", 2);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!drt -G -l 1\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::size_t sp = r.out.find("> sp_id: 0x1\n");
    const std::size_t state = r.out.find("glut[1].state: 0xe");
    ASSERT_NE(sp, std::string::npos) << r.out << r.err;
    ASSERT_NE(state, std::string::npos) << r.out << r.err;
    EXPECT_LT(sp, state);
    EXPECT_NE(r.out.find("glut[1].num_frus: 5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("glut[1].group_id: 2\n"), std::string::npos) << r.out;
    // Only the one unit, and no section that -G leaves out.
    for (const char* other : {"glut[0]", "raid_group[", "fru_tbl[", "cm_fru_sig_cache[", "dd_dev_info["})
        EXPECT_EQ(r.out.find(other), std::string::npos) << other << "\n" << r.out;
}

}  // namespace
