// !cmlccreaddata, !cmlccwritedata and !cmlccdebugdata.
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <string>

namespace lcc_data_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// The members are initialised in declaration order: env first, then its descriptor 6, then that
// descriptor's read part. Values set through a part land in env's bytes, as the tests' output
// shows.
class LccDataTest : public EnclosureTest {
protected:
    const brendl::EnclosureLayouts& layouts = testkit::enclosureLayouts();
    const brendl::LccReadLayout& R = layouts.lccRead;
    const brendl::LccWriteLayout& W = layouts.lccWrite;
    const brendl::LccEnclStatusLayout& S = layouts.lccEnclStatus;
    RecordImage env = testkit::environLocalImage();
    RecordImage desc = testkit::enclDescPart(env, 6);
    RecordImage read = testkit::lccReadPart(desc);

    // State 1 is what makes enclosure 6 show as present. Enclosures left at 0, such as 7, report
    // that they are not present.
    void SetUp() override {
        EnclosureTest::SetUp();
        desc.set(layouts.enclDesc.state, 1);
        // Distinct masks show the format, four lower-case hex digits after 0x, as in 0x7fff.
        read.set(R.drvPbcBmask, 1).set(R.drvInsBmask, 0x7FFF).set(R.drvFltBmask, 4).set(R.drvPbcStatusBmask, 0x8000);
        // Each flag set here prints YES, and every read flag not set prints NO.
        for (brendl::Field f : {R.singleFanFaultA, R.multFanFaultB, R.psShutB, R.psPresentA, R.psPresentB,
                                R.thermalFaultB, R.peerLccIns, R.rackMount, R.cablePortByp1, R.cableSignalLoss1,
                                R.cableLatchedSignalLoss1, R.mcCableFault1, R.cable1Input})
            read.set(f, 1);
        // The expected output shows midplane revision 3 as 3 and LCC slot 7 as B.
        read.set(R.midplaneRev, 3).set(R.lccSlot, 7);
        // These four values are printed only for enclosure types 4 and 5, as kChanges shows.
        read.set(R.extStateChg, 11).set(R.enclMapReq, 12).set(R.voltMarginHigh, 13).set(R.voltMarginLow, 14);
        // The status part belongs to the same descriptor, so its values appear under Return Encl
        // Status.
        RecordImage status = testkit::lccEnclStatusPart(desc);
        status.set(S.drvInitFltBmask, 0x30).set(S.genFltChg, 2).set(S.genFltBytes0, 0xAB).set(S.genFltBytes1, 0xCD00);
        status.set(S.drvWrongSpeedBmask, 0x40).set(S.midplaneSpeed, 1).set(S.currentSpeed, 0);
        status.set(S.peerCmiError, 5).set(S.peerComError, 6).set(S.peerRcvError, 7).set(S.midplaneId, 0x12);
        status.set(S.pcbId, 0x34);
    }
    // The enclosure type is the last value set before the image is placed and the read view is run
    // for enclosure 6.
    std::string readData(std::uint32_t type) {
        read.set(R.enclType, type);
        placeEnvironLocal(env);
        return testkit::run("cmlccreaddata", "6");
    }
};

// These lines are the same for every enclosure type. Flags the setup leaves at zero print NO, and
// the bus ID prints 0.
const std::string kReadLines =
    "LCC Read Info for encl 6: \n"
    "drv pbc bmask                :0x0001\n"
    "drv ins bmask                :0x7fff\n"
    "drv flt bmask                :0x0004\n"
    "drv pbc status bmask         :0x8000\n"
    "Single fan fault on PS A?    :YES\n"
    "Single fan fault on PS B?    :NO\n"
    "Multi fan fault on PS A?     :NO\n"
    "Multi fan fault on PS B?     :YES\n"
    "PS A Shutdown?               :NO\n"
    "PS B Shutdown?               :YES\n"
    "PS A Inserted?               :YES\n"
    "PS B Inserted?               :YES\n"
    "PS A Faulted?                :NO\n"
    "PS B Faulted?                :NO\n"
    "PS A Thermal Fault?          :NO\n"
    "PS B Thermal Fault?          :YES\n"
    "Peer LCC Inserted?           :YES\n"
    "Peer LCC Faulted?            :NO\n"
    "Rack Mount?                  :YES\n"
    "Midplane Rev                 :3\n"
    "LCC Slot                     :B\n"
    "Is it a DPE Encl?            :NO\n"
    "Bus ID                       :0\n"
    "Encl. Fault Indicated        :NO\n"
    "Cable Port 0 Bypassed?       :NO\n"
    "Cable Port 1 Bypassed?       :YES\n"
    "Cable 0 in 1 Gig Mode?       :NO\n"
    "Cable 1 in 1 Gig Mode?       :NO\n"
    "Cable 0 signal loss?         :NO\n"
    "Cable 1 signal loss?         :YES\n"
    "Cable 0 latched signal loss? :NO\n"
    "Cable 1 latched signal loss? :YES\n"
    "PS A AC Failed?              :NO\n"
    "PS B AC Failed?              :NO\n"
    "Media Converted Cable 0 flt? :NO\n"
    "Media Converted Cable 1 flt? :YES\n"
    "Is Cable 1 input port        :YES\n";
// For type 4 this block is followed directly by kGenFaults. For type 5, kPalvo4G comes in between.
const std::string kChanges =
    "    Ext State Chg :11\n"
    "    Encl Map Chg  :12\n"
    "    Volt Marg Hi  :13\n"
    "    Volt Marg Lo  :14\n"
    "    Return Encl Status\n"
    "      Drv Init Flt bmask    :0x30\n";
// With the setup's values, midplane speed 1 prints as 4G and current speed 0 prints as 2G. The
// error counters print in hex without padding.
const std::string kPalvo4G =
    "      Drv Wrong Speed bmask :0x40\n"
    "      Midplane Speed        : 4G\n"
    "      Current Speed         : 2G\n"
    "      Peer CMI Error        :0x5\n"
    "      Peer Com Error        :0x6\n"
    "      Peer Rcv Error        :0x7\n"
    "      Midplane ID           :0x12\n"
    "      PCB ID                :0x34\n";
// Each general fault word prints as eight hex digits, so 0xCD00 becomes 0x0000cd00.
const std::string kGenFaults =
    "      Gen Flt Chg        :2\n"
    "      Gen Fault 0 - 0x000000ab\n"
    "      Gen Fault 1 - 0x0000cd00\n";

// Types 2 and 3 print no type line and nothing after the common lines.
TEST_F(LccDataTest, ReadDataByEnclosureType) {
    struct Case {
        std::uint32_t type;
        std::string tail;
    } cases[] = {
        {0, "Enclosure Type               :BREMIC\n"},
        {1, "Enclosure Type               :TRASKE\n"},
        {2, ""},
        {3, ""},
        {4, "Enclosure Type               :PALVO 2G\n" + kChanges + kGenFaults},
        {5, "Enclosure Type               :PALVO 4G\n" + kChanges + kPalvo4G + kGenFaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(readData(c.type), kReadLines + c.tail);
    }
}

// Midplane speed 2 and current speed 0x11 are printed raw in hex. Their labels use different
// spacing from the named-speed lines, so the search includes that spacing.
TEST_F(LccDataTest, SpeedsOtherThanTwoAndFourGig) {
    testkit::lccEnclStatusPart(desc).set(S.midplaneSpeed, 2).set(S.currentSpeed, 0x11);
    std::string shown = readData(5);
    EXPECT_NE(shown.find("      Midplane  Speed       :0x2\n      Current  Speed        :0x11\n"), std::string::npos);
}

// Each bit set here prints YES and every other write flag prints NO. The masks print as four hex
// digits.
TEST_F(LccDataTest, WriteData) {
    RecordImage w = testkit::lccWritePart(desc);
    w.set(W.pbcBmask, 0xF0).set(W.pbcOdisBmask, 0xF).set(W.drvLedBmask, 0x101);
    for (brendl::Field f : {W.shutdownB, W.lccFaultLed, W.bypassLoop1, W.bypassCable0, W.disablePbcOutSpb,
                            W.disableMcOut1})
        w.set(f, 1);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmlccwritedata", "6"),
              "LCC Write Info for encl 6: \n"
              "pbc bmask                         :0x00f0\n"
              "pbc odis bmask                    :0x000f\n"
              "drv led bmask                     :0x0101\n"
              "Shutdown PS A?                    :NO\n"
              "Shutdown PS B?                    :YES\n"
              "Turn on LCC fault LED?            :YES\n"
              "Turn on Encl Fault LED?           :NO\n"
              "Bypass Cable 0 Loop?              :NO\n"
              "Bypass Cable 1 Loop?              :YES\n"
              "Disable O/P from Cable 0?         :NO\n"
              "Disable O/P from Cable 1?         :NO\n"
              "Bypass Cable 0?                   :YES\n"
              "Bypass Cable 1?                   :NO\n"
              "Disable O/P from PBC to SPA?      :NO\n"
              "Disable O/P from PBC to SPB?      :YES\n"
              "Disable O/P of MC from Cable 0?   :NO\n"
              "Disable O/P of MC from Cable 1?   :YES\n");
}

TEST_F(LccDataTest, DebugRegisters) {
    // Each of the eight debug register elements gets masks that differ by index, so a line shown
    // for the wrong register would not match.
    for (std::uint32_t i = 0; i < 8; ++i)
        desc.element(layouts.enclDesc.debugRegisters, i)
            .set(layouts.lccDebug.andMask, 0x10 + i)
            .set(layouts.lccDebug.orMask, 0xF0 + i);
    placeEnvironLocal(env);
    // Only registers 0 to 3 have names, and the other four print Unknown Register. The first
    // name's trailing space is part of the expected text.
    const char* names[] = {"Power Supply A Register ", "Power Supply B Register", "Insert 1 Register(Disks 8-14)",
                           "Insert 2 Register(Disks 0-7)"};
    std::string want = "LCC Debug Info for encl 6: \n";
    for (int i = 0; i < 8; ++i) {
        char text[128];
        std::snprintf(text, sizeof text, "Register:0x%02x\n%s\n\t And Mask  :0x%04x\n\t Or Mask   :0x%04x\n\n", i,
                      i < 4 ? names[i] : "Unknown Register", 0x10 + i, 0xF0 + i);
        want += text;
    }
    EXPECT_EQ(testkit::run("cmlccdebugdata", "6"), want);
}

// The range check rejects 8 and -1 before the host reads anything. A missing argument means
// enclosure 0, and only its first line, 27 characters long, is compared.
TEST_F(LccDataTest, PrologueOfTheThreeViews) {
    placeEnvironLocal(env);
    for (const char* command : {"cmlccreaddata", "cmlccwritedata", "cmlccdebugdata"}) {
        SCOPED_TRACE(command);
        // Clearing the logs makes host.reads hold only this command's reads.
        host.clearLogs();
        EXPECT_EQ(testkit::run(command, "8"), "Enter a value for encl. between 0 and 7\n");
        EXPECT_EQ(testkit::run(command, "-1"), "Enter a value for encl. between 0 and 7\n");
        EXPECT_TRUE(host.reads.empty());
        EXPECT_EQ(testkit::run(command, "7"), "Enclosure 7 is not present\n");
        EXPECT_EQ(testkit::run(command).substr(0, 27), "Enclosure 0 is not present\n");
        // Breaking after three polls stops the view with no output and leaves brendl::stickyAbort
        // at 1.
        host.breakAfterPolls(3);
        EXPECT_EQ(testkit::run(command, "6"), "");
        EXPECT_EQ(brendl::stickyAbort, 1u);
    }
    // With cm_environ_local resolved to 0, the read fails, and the address prints as eight
    // zero-padded hex digits.
    host.resolve("VERIDADOR!cm_environ_local", 0);
    EXPECT_EQ(testkit::run("cmlccreaddata", "6"), "Read CM_ENVIRON_LOCAL @ 0x00000000 failed.\n");
}

}  // namespace
}  // namespace lcc_data_views_test
