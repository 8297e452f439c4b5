// The SFE unit scans under the second-platform flavours: every unit 0-2051, 1024-2047 too.
#include "../drvobj_trace/frontend_fixture.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

namespace {

using namespace frontendtest;
namespace flavours = brendl::flavours;
using testkit::run;

class SecondPlatformSfeTest : public FrontEndTest {
protected:
    void TearDown() override {
        brendl::useProfile(nullptr);
        FrontEndTest::TearDown();
    }
};

TEST_F(SecondPlatformSfeTest, LunInfoScanGoesOnFrom1023To1024) {
    const std::string zero = "    Shutdown State:                   0x00000000\n"
                             "    Shutdown Request ID (from CM):    0x0\n"
                             "    Host Request Count:               0x0\n\n";
    auto entry = [](std::uint32_t lu) {
        return f("LU %5d, SFE_LUN_INFO 0x%x\n", lu, std::uint32_t(FrontEndTarget::kLunInfo + 32 * lu));
    };
    for (const brendl::Profile* p : {&flavours::n2, &flavours::o2}) {
        brendl::useProfile(p);
        std::string all = run("sfeluninfo");
        EXPECT_NE(all.find(entry(1023) + zero + entry(1024) + zero), std::string::npos) << p->name;
        EXPECT_NE(all.find(entry(2047) + zero + entry(2048) + zero), std::string::npos) << p->name;
        const std::string last = entry(2051) + zero;
        ASSERT_GE(all.size(), last.size());
        EXPECT_EQ(all.substr(all.size() - last.size()), last) << p->name;
    }
}

}  // namespace
