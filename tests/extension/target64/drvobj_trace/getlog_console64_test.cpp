// !getlog and !dev end to end: the fixture module's log pages and device table written into a
// target image and read by the console host in the local role through the 64-bit-target library.
#include "drvobj64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace getlog_console64_test {
namespace {

using namespace drvobj64;

constexpr std::uint64_t kPages = 0xFFFFF80050000000ULL;
constexpr std::uint64_t kDevice = 0xFFFFF80060000000ULL;

TEST(GetlogConsole64, GetlogAndDevThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kVeridadorBase}}, memory);
    memory.put64(target.symbol("VERIDADOR!ulogPages"), kPages);
    const std::uint64_t pageSize = target.module("veridador").typeSize("ULOG_PAGE");
    // Page 0 is the newest, its pass ending after record 2; the other pages are not in use.
    for (std::uint32_t i = 0; i < 10; ++i)
        target.record("ULOG_PAGE", kPages + i * pageSize).set("pageIndex", i).set("pageAge", i);
    testkit::RecordBuilder page = target.record("ULOG_PAGE", kPages);
    page.set("pageStatus", 2);
    const std::uint32_t cru[] = {1538, 959, 1581};
    const std::uint32_t kind[] = {1, 2, 3};
    for (std::uint32_t r = 0; r < 3; ++r) {
        const std::string at = "pageRecords[" + std::to_string(r) + "].";
        page.set(at + "cru", cru[r])
            .set(at + "extKind", kind[r])
            .set(at + "extByte", 0x44)
            .set(at + "eventCode", 0xB3E)
            .set(at + "eventTime", 0xFFFFFFFF)
            .set(at + "textValue", 0xABC0 + r)
            .set(at + "extWord1", 0x11)
            .set(at + "extWord2", 0x22)
            .set(at + "ringWord4", 10 - r * 4 + (r == 1 ? 8 : 0));
    }
    memory.put64(target.symbol("VERIDADOR!global_device_table") + 8 * 11, kDevice);
    target.record("DEVICE", kDevice).text("name", "lun11").set("minor", 11).set("open_count", 2);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!getlog 5\n!dev 0n11\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The ring words 10, 14, 2: the pass ends before record 2; "5" is no option, so up to 20 show.
    const std::string want =
        "> \t Event Date     CRU  Event  (Message) \t\t\tExtended Status\n"
        "   0. 00/00/00 00:00:00 SP B 0xb3e  (Read Only Background Verify Completed. 0x0000abc0)0x00000011\n"
        "   1. 00/00/00 00:00:00 63_14 0xb3e  (Read Only Background Verify Completed. 0x0000abc1)0x00000011     22\n"
        "> DEVICE: 0xfffff80060000000\n"
        "    Device Driver:    0x0\n"
        "    Name:             lun11\n"
        "    Type:             0x0\n"
        "    Mode:             0x0\n"
        "    Minor:            0xb\n"
        "    Open Count:       2\n"
        "    Registration:     0x0\n"
        "    Next Device:      0x0\n"
        "\n"
        "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
}  // namespace getlog_console64_test
