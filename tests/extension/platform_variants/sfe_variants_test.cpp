// The SFE unit scans under the second-platform flavours: every unit 0-2051, 1024-2047 too.
#include "../drvobj_trace/frontend_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

namespace {

using namespace frontendtest;
namespace flavours = brendl::flavours;
using testkit::run;

// The test switches profiles in a loop, so TearDown clears the profile before the base teardown;
// later tests then start without it.
class SecondPlatformSfeTest : public FrontEndTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        FrontEndTest::TearDown();
    }
};

TEST_F(SecondPlatformSfeTest, LunInfoScanGoesOnFrom1023To1024AndPastAnUnreadableUnit) {
    // The lines of a unit whose record reads as all zero.
    const std::string zero = "    Shutdown State:                   0x00000000\n"
                             "    Shutdown Request ID (from CM):    0x0\n"
                             "    Host Request Count:               0x0\n\n";
    // Each unit's record is 32 bytes from the table start; for example, unit 1024 sits 32768 bytes
    // in.
    auto at = [](std::uint32_t lu) { return std::uint32_t(FrontEndTarget::kLunInfo + 32 * lu); };
    // The header line: the unit number right-aligned in five columns, then the record's address.
    auto entry = [&](std::uint32_t lu) { return f("LU %5d, SFE_LUN_INFO 0x%x\n", lu, at(lu)); };
    // Unit 1024 holds values; unit 1025 cannot be read.
    const brendl::SfeLunInfoLayout& L = testkit::drvObjLayouts().lunInfo;
    testkit::sfeLunInfoImage()
        .set(L.shutdownState, 0x4)
        .set(L.shutdownReqId, 0x11)
        .set(L.reqCount, 0x22)
        .place(host.memory, at(1024));
    // Unit 1025's first word cannot be read. The scan prints a read error after its "LU  1025, "
    // prefix and goes on to 1026.
    host.memory.failReads(at(1025), 4);
    // The expected stretch runs from 1023 to 1026: a zero unit, the set unit with its
    // shutdown-state name, the failed unit, and another zero unit.
    const std::string around = entry(1023) + zero + entry(1024) +
                               "    Shutdown State:                   0x00000004\n"
                               "        SFE_SD_DRIVERS_DONE\n"
                               "    Shutdown Request ID (from CM):    0x11\n"
                               "    Host Request Count:               0x22\n\n" +
                               f("LU %5d, ", 1025) + readFailed("SFE_LUN_INFO", at(1025)) + entry(1026) + zero;
    // Both second-platform flavours must print the same stretches.
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        brendl::useProfile(p);
        std::string all = run("sfeluninfo");
        EXPECT_NE(all.find(around), std::string::npos) << p->name;
        // No gap from 2047 to 2048: the scan goes past the 1024-2047 range.
        EXPECT_NE(all.find(entry(2047) + zero + entry(2048) + zero), std::string::npos) << p->name;
        const std::string last = entry(2051) + zero;
        // Guards the substr below against a length larger than the output.
        ASSERT_GE(all.size(), last.size());
        // The output must end with unit 2051's lines.
        EXPECT_EQ(all.substr(all.size() - last.size()), last) << p->name;
    }
}

}  // namespace
