// !cmxpedesc, !xpereaddata, !xpewritedata and !cmxpeflt.
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <string>

namespace xpe_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

class XpeTest : public EnclosureTest {
protected:
    // The xPE part lies inside the environ-local image, so fields set through xpe reach host
    // memory when env is placed.
    RecordImage env = testkit::environLocalImage();
    RecordImage xpe = testkit::xpePart(env);
    const brendl::XpeLayout& X = testkit::enclosureLayouts().xpe;

    // Fan 2's fault word (element 1) is set so the fault view shows FanFlt2 1, and reason 0x102
    // gives both the SFP Cable Fault and the Power Supply Fault lines.
    void SetUp() override {
        EnclosureTest::SetUp();
        xpe.set(X.state, 1).set(X.flags, 0x1).set(X.numWritesOutstanding, 2);
        xpe.set(X.debounceCount, 3).set(X.debounceMatches, 4);
        xpe.set(X.psShutdownB, 1).set(X.psInsertedA, 1).set(X.psInsertedB, 1).set(X.psFaultedA, 1);
        xpe.set(X.psThermalB, 1).set(X.enclFaultIndicated, 1).set(X.writeEnclFaultLed, 1);
        xpe.set(X.faultLedReason, 0x102).set(X.fanCount, 3);
        xpe.element(X.fanFaults, 1).set(brendl::u32(0), 1);
    }
    // Changes the fan count and places the environ-local image again so the next run sees it.
    void fanCount(std::uint32_t n) {
        xpe.set(X.fanCount, n);
        placeEnvironLocal(env);
    }
};

// State 1 prints as CM ENCL OK and flag 0x1 as CM ENCL LOGICAL END.
const std::string kDesc =
    "xPE Encl Desc: \n"
    " xPE Encl. State            :1\n"
    "\t\tCM ENCL OK\n"
    " Fault Symptom              :0x00\n"
    "\t\tCM ENCL SYM NO FAULT\n"
    " Encl. Flags                :0x00000001\n"
    "        CM ENCL LOGICAL END\n"
    " Num Writes Outstanding     :0x0002\n"
    " Debounce Count             :0x0003\n"
    " Debounce Matches           :0x0004\n";
const std::string kRead =
    "xPE Read Info \n"
    "PS A Shutdown?               :NO\n"
    "PS B Shutdown?               :YES\n"
    "PS A Inserted?               :YES\n"
    "PS B Inserted?               :YES\n"
    "PS A Faulted?                :YES\n"
    "PS B Faulted?                :NO\n"
    "PS A AC Failed?              :NO\n"
    "PS B AC Failed?              :NO\n"
    "Thermal Overtemp in PS A?    :NO\n"
    "Thermal Overtemp in PS B?    :YES\n"
    "No independently reporting fans in this xPE.\n"
    "Multi Fan fault in xPE?      :NO\n"
    "Encl. Fault Indicated        :YES\n";
const std::string kWrite =
    "xPE Write Info \n"
    "Shutdown PS A?               :NO\n"
    "Shutdown PS B?               :NO\n"
    "Turn on Encl. Fault LED      :YES\n";
const std::string kFaultHead =
    "\n"
    "xPE Fault LED status : ON\n"
    "        SFP Cable Fault\n"
    "        Power Supply Fault\n"
    "Additional Info related to xPE Fault LED:\n\t";
// PsFltA and AmbOtB are 1 because SetUp sets psFaultedA and psThermalB.
const std::string kFaultTail =
    "\n\tPsFltA 1, PsFltB 0, AmbOtA 0, AmbOtB 1, MultiFanFlt 0\n"
    "\txPE Enclosure State CM ENCL OK\n";

TEST_F(XpeTest, EachViewOfThePresentXpe) {
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmxpedesc"), kDesc);
    // The extra argument does not change the output.
    EXPECT_EQ(testkit::run("xpereaddata", "junk"), kRead);
    EXPECT_EQ(testkit::run("xpewritedata"), kWrite);
    EXPECT_EQ(testkit::run("cmxpeflt"), kFaultHead + "FanFlt1 0\tFanFlt2 1\tFanFlt3 0\t" + kFaultTail);
}

// With state 0 only the descriptor and LED views say the xPE is absent; the read and write views
// print their data as before.
TEST_F(XpeTest, AnAbsentXpeIsReportedByTheDescriptorAndLedViewsOnly) {
    xpe.set(X.state, 0);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmxpedesc"), "xPE is not present\n");
    EXPECT_EQ(testkit::run("cmxpeflt"), "\nxPE is not present\n");
    EXPECT_EQ(testkit::run("xpereaddata"), kRead);
    EXPECT_EQ(testkit::run("xpewritedata"), kWrite);
}

struct FanCase {
    std::uint32_t count;
    std::string items;
};

// Each counted fan adds a tab-ended FanFltN item carrying that fan's fault word, and a count of 0
// adds none.
TEST_F(XpeTest, FanItemsFollowTheCountUpToTheFanWords) {
    const FanCase cases[] = {
        {0, ""},
        {1, "FanFlt1 0\t"},
        {3, "FanFlt1 0\tFanFlt2 1\tFanFlt3 0\t"},
        // A count beyond the descriptor's fan words shows the words it has.
        {200, "FanFlt1 0\tFanFlt2 1\tFanFlt3 0\tFanFlt4 0\tFanFlt5 0\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        fanCount(c.count);
        EXPECT_EQ(testkit::run("cmxpeflt"), kFaultHead + c.items + kFaultTail);
    }
}

// A lit LED with reason 0 prints a no-reason line in place of the reason list; with
// enclFaultIndicated 0 the LED reads OFF and nothing follows.
TEST_F(XpeTest, LedOffOrOnWithoutReason) {
    xpe.set(X.faultLedReason, 0);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmxpeflt"), "\nxPE Fault LED status : ON\nEnvironmental did not turn on xPE Fault LED\n");
    xpe.set(X.enclFaultIndicated, 0);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmxpeflt"), "\nxPE Fault LED status : OFF\n");
}

// Nothing is placed yet, so each view's read at address 0 fails, and cmxpeflt prints its leading
// blank line before the failure.
TEST_F(XpeTest, ReadFailureAndBreak) {
    const std::string failed = "Read CM_ENVIRON_LOCAL @ 0x00000000 failed.\n";
    EXPECT_EQ(testkit::run("cmxpedesc"), failed);
    EXPECT_EQ(testkit::run("xpereaddata"), failed);
    EXPECT_EQ(testkit::run("xpewritedata"), failed);
    EXPECT_EQ(testkit::run("cmxpeflt"), "\n" + failed);

    placeEnvironLocal(env);
    // A break after five polls stops each of these three views before any output and leaves
    // stickyAbort at 1.
    for (const char* command : {"cmxpedesc", "xpereaddata", "xpewritedata"}) {
        SCOPED_TRACE(command);
        host.breakAfterPolls(5);
        EXPECT_EQ(testkit::run(command), "");
        EXPECT_EQ(brendl::stickyAbort, 1u);
    }
    // cmxpeflt still prints its leading line end before the break stops it.
    host.breakAfterPolls(5);
    EXPECT_EQ(testkit::run("cmxpeflt"), "\n");
}

}  // namespace
}  // namespace xpe_views_test
