// !cmenvironlocal.
#include "enclosure_fixture.h"
#include "framework/abort.h"
#include "framework/profile.h"

#include <string>

namespace env_local_view_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Fixture for cmenvironlocal: env is the local environment record of bus 0, L its field layout.
class EnvironLocalTest : public EnclosureTest {
protected:
    RecordImage env = testkit::environLocalImage();
    const brendl::EnvironLocalLayout& L = testkit::enclosureLayouts().environLocal;

    // Sets the fields the expected text shows: pbuState 0x100202 prints in decimal as 1049090,
    // flags 0x5 give two flag lines, hbaAlpa 0xEF prints as 239, and unstableEnclAddress
    // 0xFFFFFFFF gives kNoneUnstable.
    void fill() {
        env.set(L.maxEnclosures, 8).set(L.numEnclosures, 3).set(L.flags, 0x5).set(L.statusChangeCount, 12);
        env.set(L.pbuState, 0x100202).set(L.mdDeadsOutstanding, 2).set(L.pfSniffsOutstanding, 1);
        env.set(L.enclMapType, 3).set(L.currentBusSpeed, 2).set(L.possibleBusSpeed, 4);
        // One byte: the three after it must not reach the value.
        env.set(L.hbaAlpa, 0xEF).set({L.hbaAlpa.offset + 1, 2}, 0xFFFF);
        env.set(L.duplicateEnclAddress, 1).set(L.speedState, 2).set(L.speedEnclCount, 5).set(L.requestedSpeed, 4);
        env.set(L.lastEnclosureGone, 1000).set(L.lastDriveGone, 2000).set(L.unstableEnclAddress, 0xFFFFFFFF);
    }
};

// The expected text is split into pieces so FieldsAFlavourLacksAreLeftOut can drop kSpeeds and the
// unstable line.
const std::string kHead =
    "cm_environ_local Info for bus 0: \n"
    " Max. Enclosures            :8\n"
    " Number of Encl.            :3\n"
    " Flags                      :0x00000005\n"
    "        CM ENV FIRST ENCL INVALID\n"
    "        CM ENV DEGRADED OPERATION\n"
    " Encl. Status change count  :12\n";
const std::string kPbu =
    " PBU State                  :1049090\n"
    " SPS READY\n";
const std::string kCounts =
    " MD Deads Outstanding       :2\n"
    " PF Sniffs Outstanding      :1\n";
const std::string kSpeeds =
    " Enclosure Map Type         :3\n"
    " HBA Alpa                   :239\n"
    " Current Bus Speed          :2\n"
    " Possible Bus Speed         :4\n"
    " Duplicate encl. on this bus:YES\n"
    " Speed Process details:\n"
    "\t\t Speed change State     :2(CM_SPEED_PROCESS_CHANGING_SPEED )\n"
    " \t\t Enclosure Count       :5\n"
    " \t\t Requested Speed       :4\n";
const std::string kTimes =
    " Last encl removal time     :1000\n"
    " Last drv removal time      :2000\n";
const std::string kNoneUnstable = " Unstable Encl Address      : No enclosure is unstable\n";

// No argument and 0 both show bus 0, and the first read is of the record at kEnvironLocal.
TEST_F(EnvironLocalTest, ShowsTheRecordOfBusZero) {
    fill();
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmenvironlocal"), kHead + kPbu + kCounts + kSpeeds + kTimes + kNoneUnstable);
    EXPECT_EQ(testkit::run("cmenvironlocal", "0"), kHead + kPbu + kCounts + kSpeeds + kTimes + kNoneUnstable);
    ASSERT_FALSE(host.reads.empty());
    EXPECT_EQ(host.reads.front().address, kEnvironLocal);
}

// Every bus other than 0 is refused before anything is read; clearLogs empties the read log so
// each argument is checked on its own.
TEST_F(EnvironLocalTest, RefusesABusBeyondTheFlavoursBuses) {
    placeEnvironLocal(env);
    for (const char* bus : {"1", "-1", "0x10"}) {
        SCOPED_TRACE(bus);
        host.clearLogs();
        EXPECT_EQ(testkit::run("cmenvironlocal", bus), "Enter a value for bus between 0 and 0\n");
        EXPECT_TRUE(host.reads.empty());
    }
}

struct UnstableCase {
    std::uint32_t value;
    std::string line;
};

// 0xFFFFFFFF means no unstable enclosure, while 0 and 5 are printed as numbers; rfind picks the
// last line of the output.
TEST_F(EnvironLocalTest, UnstableEnclosureLine) {
    const UnstableCase cases[] = {
        {0xFFFFFFFF, kNoneUnstable},
        {0, " Unstable Encl Address      :0\n"},
        {5, " Unstable Encl Address      :5\n"},
    };
    for (const auto& c : cases) {
        env.set(L.unstableEnclAddress, c.value);
        placeEnvironLocal(env);
        std::string shown = testkit::run("cmenvironlocal");
        EXPECT_EQ(shown.substr(shown.rfind(" Unstable")), c.line);
    }
}

// Flags of 0 give no flag lines at all; 0x8 names no known flag and gives the unknown line.
TEST_F(EnvironLocalTest, FlagLinesNameSingleBits) {
    env.set(L.flags, 0);
    placeEnvironLocal(env);
    std::string shown = testkit::run("cmenvironlocal");
    EXPECT_NE(shown.find(" Flags                      :0x00000000\n Encl. Status"), std::string::npos);

    env.set(L.flags, 0x8);
    placeEnvironLocal(env);
    shown = testkit::run("cmenvironlocal");
    EXPECT_NE(shown.find(" Flags                      :0x00000008\n        Unknown flag value\n Encl."), std::string::npos);
}

TEST_F(EnvironLocalTest, ReadFailureNamesTheRecordAndItsAddress) {
    EXPECT_EQ(testkit::run("cmenvironlocal"), "Read CM_ENVIRON_LOCAL @ 0x00000000 failed.\n")
        << "an unresolved symbol reads at 0";

    placeEnvironLocal(env);
    // A read failing at an offset inside the record fails the whole record, reported at the
    // record's start address.
    host.memory.failReads(kEnvironLocal + 3000, 1);
    EXPECT_EQ(testkit::run("cmenvironlocal"), "Read CM_ENVIRON_LOCAL @ 0x80100000 failed.\n");
}

// A break after two polls prints nothing, raises the sticky abort flag and stops after the second
// read.
TEST_F(EnvironLocalTest, ABreakDuringTheReadEndsSilently) {
    placeEnvironLocal(env);
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("cmenvironlocal"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(host.reads.size(), 2u);
}

// A flavour whose record lacks fields only says so in its layout; their lines are left out.
TEST_F(EnvironLocalTest, FieldsAFlavourLacksAreLeftOut) {
    // Copies the layouts and marks seven fields absent; the speed process block also drops its
    // Enclosure Count and Requested Speed lines, which go with speedState.
    brendl::EnclosureLayouts older = testkit::enclosureLayouts();
    for (brendl::Field* f : {&older.environLocal.enclMapType, &older.environLocal.hbaAlpa,
                             &older.environLocal.currentBusSpeed, &older.environLocal.possibleBusSpeed,
                             &older.environLocal.duplicateEnclAddress, &older.environLocal.speedState,
                             &older.environLocal.unstableEnclAddress})
        *f = brendl::kNoField;
    // A copy of the n1 profile whose 32-bit targets use the reduced layouts.
    brendl::Profile profile = brendl::flavours::n1;
    profile.target32.enclosure = &older;
    brendl::useProfile(&profile);
    fill();
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmenvironlocal"), kHead + kPbu + kCounts + kTimes);
}

}  // namespace
}  // namespace env_local_view_test
