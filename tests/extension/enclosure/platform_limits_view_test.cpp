// !cmglobalplatformlimits.
#include "enclosure_fixture.h"

#include <string>

namespace platform_limits_view_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Address at which the limits record is placed and to which the driver symbol resolves.
constexpr std::uint64_t kLimits = 0x80400000;

class PlatformLimitsTest : public EnclosureTest {
protected:
    RecordImage limits = testkit::platformLimitsImage();
    const brendl::PlatformLimitsLayout& L = testkit::enclosureLayouts().platformLimits;

    // Sets the header fields and only bus 0's entries of the per-bus arrays, then resolves the
    // symbol and places the image; a field changed later takes effect only once the image is
    // placed again.
    void place(std::uint32_t buses) {
        limits.set(L.busCount, buses).set(L.maxFruCount, 480).set(L.enableHa, 1);
        limits.element(L.maxEnclosures, 0).set(brendl::u32(0), 8);
        limits.element(L.maxDrives, 0).set(brendl::u32(0), 120);
        limits.element(L.minDrives, 0).set(brendl::u32(0), 5);
        host.resolve("VERIDADOR!cm_global_platform_limits", kLimits);
        limits.place(host.memory, kLimits);
    }
};

// The LUN limit prints as 1024 with no LUN field set in the record, and HA prints YES for enableHa
// 1.
const std::string kHead =
    "Platform Limits Information \n"
    "Max. allowed LUNs            :1024\n"
    "High Availability Enabled    :YES\n"
    "\t Max Fru Count             :480\n";
const std::string kBus0 =
    "For Bus :0\n"
    "\t Max. Allowed Enclosures: 8\n"
    "\t Max. Allowed Drives: 120\n"
    "\t Minimum Drives needed: 5\n"
    "\n";

struct BusCase {
    std::uint32_t buses;
    std::string want;
};

TEST_F(PlatformLimitsTest, ListsTheBusesTheRecordHolds) {
    // A bus count of 0 prints only the header, while 1, 4 and 0xFFFFFFFF all print bus 0 alone, so
    // the view stops at the buses the record holds rather than following the count.
    const BusCase cases[] = {{0, kHead}, {1, kHead + kBus0}, {4, kHead + kBus0}, {0xFFFFFFFF, kHead + kBus0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buses);
        place(c.buses);
        EXPECT_EQ(testkit::run("cmglobalplatformlimits"), c.want);
    }
}

TEST_F(PlatformLimitsTest, HighAvailabilityOffAndTheConstantLunLimit) {
    place(0);
    limits.set(L.enableHa, 0);
    limits.place(host.memory, kLimits);
    EXPECT_EQ(testkit::run("cmglobalplatformlimits"),
              "Platform Limits Information \n"
              "Max. allowed LUNs            :1024\n"
              "High Availability Enabled    :NO\n"
              "\t Max Fru Count             :480\n");
}

// Before any place the symbol resolves to 0, so the read at 0x00000000 fails; once placed, the
// view reads the whole record once at kLimits and never polls for a break.
TEST_F(PlatformLimitsTest, OneReadAndItsFailure) {
    EXPECT_EQ(testkit::run("cmglobalplatformlimits"), "Read CM_GLOBAL_PLATFORM_LIMITS @ 0x00000000 failed.\n");
    place(1);
    host.clearLogs();
    host.polls = 0;
    testkit::run("cmglobalplatformlimits");
    ASSERT_EQ(host.reads.size(), 1u);
    EXPECT_EQ(host.reads[0].address, kLimits);
    EXPECT_EQ(host.reads[0].size, L.size);
    EXPECT_EQ(host.polls, 0u);
}

}  // namespace
}  // namespace platform_limits_view_test
