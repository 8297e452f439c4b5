// !bm end to end: a buffer-manager group of the fixture module written into a target image and
// shown by the console host in the local role through the 64-bit-target library.
#include "drvobj64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace bm_dh_console64_test {
namespace {

using namespace drvobj64;

TEST(BmDhConsole64, BmThroughTheConsoleHost)
{
    // The group, request and vector sit at separate kernel-space addresses, and each record is
    // written at its own address in the sparse memory.
    constexpr std::uint64_t kGroup = 0xFFFFF80020000000ULL, kRequest = 0xFFFFF80021000000ULL,
                            kVector = 0xFFFFF80022000000ULL;
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kVeridadorBase}}, memory);
    // Only the BM_SCB_ID global points at the group, so only the SCB column gets a count line, and
    // the other labels print back to back.
    memory.put64(target.symbol("VERIDADOR!BM_SCB_ID"), kGroup);
    // Fields left unset read as zero, which gives "current 12 0 0 low 0 3 0 max 0 0 40" in the
    // expected line.
    target.record("BM_MEMORY_GROUP", kGroup)
        .set("buffer_count[0]", 12)
        .set("buffer_low_water[1]", 3)
        .set("desired_buffer_count[2]", 40)
        .set("req_queue.head_p", kRequest)
        .set("req_queue.tail_p", kRequest)
        .set("list_p", kVector);
    // The request keeps all-zero fields: its next_p of 0 ends the pending walk after one PEND
    // line, and with no owner the name after the address is empty.
    target.record("BM_REQ_BLK_S", kRequest);
    // The vector has no owner and a list_p of 0, so its line ends in an empty name and the vector
    // walk stops after it.
    target.record("BM_MEMORY_VECTOR", kVector).set("is_allocated", 1).set("region_id", 2).set("group_ptr", kGroup).set(
        "priority", 5);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // The script loads the 64-bit-target library, runs !bm once and quits; "> " in the expected
    // text is the console's prompt.
    hosttest::Outcome r =
        hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image, std::string("!load ") + BRENDL_T64 + "\n!bm\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want =
        "> \nThis macro prints out 100's of BM_MEMORY_VECTORs, and can take a while.\n\n"
        "ctl SM       ctl SECTOR   ctl 16KB      data 16KB      SG-1     SG-9     SG-33    SG-129   SIOTS   FRUTS   "
        "BM-Req   SCB      " +
        printfText("current 12 0 0 low 0 3 0 max 0 0 40 PEND 0x%llx 0x%llx\n", ull(kRequest), ull(kRequest)) +
        printfText("PEND: 0x%llx \n", ull(kRequest)) +
        printfText("0x%llx region 2 group %llx priority 5 \n", ull(kVector), ull(kGroup)) + "MCB      HIRB     HISB     ";
    // A substring check, because the console output holds text from the load and the quit around
    // the !bm listing.
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
}  // namespace bm_dh_console64_test
