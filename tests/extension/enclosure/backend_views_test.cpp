// !cmbeenviron, !cmbesfpinfo and !cmbefltrecovery.
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <string>

namespace backend_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Address that FaultRecoveryTest gives enclosure 4's recovery descriptor; the drive FRU numbers
// come from the address field written there.
constexpr std::uint64_t kEnclDesc = 0x80300000;

// Fixture for the three back-end commands: bus is a view of bus 0 inside be, and sfp is a view
// inside bus, so values set through them land in be. After any change, a test must call
// placeBeEnviron(be) again for the command to see it.
class BackendTest : public EnclosureTest {
protected:
    RecordImage be = testkit::beEnvironImage();
    RecordImage bus = testkit::beBusPart(be, 0);
    const brendl::EnclosureLayouts& layouts = testkit::enclosureLayouts();
    const brendl::BeEnvironLayout& B = layouts.beEnviron;
    const brendl::SfpLayout& S = layouts.sfp;

    void SetUp() override {
        EnclosureTest::SetUp();
        // Flags 0x301 yield the three flag lines of kEnviron, discover mode 1 gives the Manual
        // Discovery Mode line, and fault symptom 6 gives the Loop is Hung line.
        bus.set(B.flags, 0x301).set(B.timeoutId, 0x1234).set(B.discoverMode, 1).set(B.discoverRetries, 1);
        bus.set(B.discoverCount, 2).set(B.discoverFound, 3).set(B.discoverAttempts, 4).set(B.discoverSuccess, 5);
        // A nonzero smuId makes the commands report SP A; LoopAndDiscovery and the SFP test set it
        // to zero to get NO and SPB.
        bus.set(B.loopFaultSymptom, 6).set(B.smuId, 555);
        RecordImage sfp = bus.part(B.sfp);
        // Subcondition 0x2003 is shown in decimal as 8195 with its text, and speed mask 0x14 as
        // "0x14 - 4G 2G".
        sfp.set(S.condition, 4).set(S.subcondition, 0x2003).set(S.cableLength, 5).set(S.speedMask, 0x14);
        // Two bytes starting one past the cable length's offset are set to all ones, yet kSfp
        // still shows 5m, so those bytes must not reach the length line.
        sfp.set({S.cableLength.offset + 1, 2}, 0xFFFF);
        // HW type status 2 shows UNSUPPORTED, and equalization 7 with pre-emphasis 3 fill the
        // second FRUMON line.
        sfp.set(S.hwTypeStatus, 2).set(S.hwType, 0x21).set(S.frumonNotified, 1).set(S.equalization, 7);
        sfp.set(S.preEmphasis, 3);
    }
};

// Output shared by both bus-0 runs; the final SP line is appended per test because it depends on
// smuId.
const std::string kEnviron =
    "cm_be_environ Info for bus 0: \n"
    " Flags                      :0x00000301\n"
    "        Target Poll Pending\n"
    "        Porcess Target Poll\n"
    "        Discovery In Progress\n"
    " Bus                        :0\n"
    " Timeout Id                 :0x00001234\n"
    " Discover Mode              :0x01\n"
    "\t\tManual Discovery Mode\n"
    " Discover Retries           :1\n"
    " Discover Count             :2\n"
    " Discover Found             :3\n"
    " Discover Attempts          :4\n"
    " Discover Success           :5\n"
    " Fault Symptom              :0x06\n"
    "\t\tLoop is Hung\n";

const std::string kSfp =
    "\n  cm_be_sfpinfo for Back end port 0: \n"
    "    SFP condition\t: 4\n"
    "    SFP subcondition\t: 8195\n"
    "\t\tUnqualified (SFP speed exceeded)\n"
    "    SFP cable length\t: 5m\tStatus : VALID\n"
    "    SFP speeds\t\t: 0x14 - 4G 2G\tStatus : VALID\n"
    "    SFP HW type\t\t: 0x21m\tStatus : UNSUPPORTED\n"
    "    FRUMON Setting\t: Status FRUMON Notified\n\t\tEqualization 7, PreEmphasis 3\n";

TEST_F(BackendTest, LoopAndDiscovery) {
    placeBeEnviron(be);
    // With no argument bus 0 is shown; passing "0" after zeroing smuId gives the same body ending
    // in NO.
    EXPECT_EQ(testkit::run("cmbeenviron"), kEnviron + " Is this SP A?              :YES\n");
    bus.set(B.smuId, 0);
    placeBeEnviron(be);
    EXPECT_EQ(testkit::run("cmbeenviron", "0"), kEnviron + " Is this SP A?              :NO\n");
}

TEST_F(BackendTest, SfpOfPortZeroWhateverTheArguments) {
    placeBeEnviron(be);
    // The argument "3" gives the same output as no argument: the SFP of back-end port 0 is the one
    // shown.
    EXPECT_EQ(testkit::run("cmbesfpinfo"), "Information on SFP for SPA\n" + kSfp);
    EXPECT_EQ(testkit::run("cmbesfpinfo", "3"), "Information on SFP for SPA\n" + kSfp);
    // set returns the bus view, so part(B.sfp) reaches the SFP record. Zeroing smuId switches the
    // header to SPB, and clearing frumonNotified gives the Not Notified line.
    bus.set(B.smuId, 0).part(B.sfp).set(S.frumonNotified, 0);
    placeBeEnviron(be);
    std::string shown = testkit::run("cmbesfpinfo");
    // 27 is the length of the header line with its newline.
    EXPECT_EQ(shown.substr(0, 27), "Information on SFP for SPB\n");
    EXPECT_NE(shown.find("Status FRUMON Not Notified\n"), std::string::npos);
}

TEST_F(BackendTest, BusPromptReadFailureAndBreak) {
    // Bus numbers 1 and -1 are rejected with the range prompt before any memory read. With nothing
    // placed yet, the read of CM_BE_ENVIRON at 0 then fails.
    for (const char* command : {"cmbeenviron", "cmbefltrecovery"}) {
        SCOPED_TRACE(command);
        // Clearing the logs first lets the reads check below cover only this command's two
        // rejected runs.
        host.clearLogs();
        EXPECT_EQ(testkit::run(command, "1"), "Enter a value for bus between 0 and 0\n");
        EXPECT_EQ(testkit::run(command, "-1"), "Enter a value for bus between 0 and 0\n");
        EXPECT_TRUE(host.reads.empty());
        EXPECT_EQ(testkit::run(command), "Read CM_BE_ENVIRON @ 0x00000000 failed.\n");
    }
    // cmbesfpinfo takes no bus argument, so only its read failure is checked.
    EXPECT_EQ(testkit::run("cmbesfpinfo"), "Read CM_BE_ENVIRON @ 0x00000000 failed.\n");

    placeBeEnviron(be);
    for (const char* command : {"cmbeenviron", "cmbesfpinfo", "cmbefltrecovery"}) {
        SCOPED_TRACE(command);
        // A break reported after one poll makes each command print nothing and leaves stickyAbort
        // at 1.
        host.breakAfterPolls(1);
        EXPECT_EQ(testkit::run(command), "");
        EXPECT_EQ(brendl::stickyAbort, 1u);
    }
}

// Fixture for cmbefltrecovery: flags 0x20, recovery state 6 and loop state 0 give the flag, state
// and Unknown flag lines of kRecoveryHead.
class FaultRecoveryTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        bus.set(B.flags, 0x20).set(B.recoveryState, 6).set(B.chainPos, 3).set(B.loopState, 0);
        // Only states 1 (Good) and 2 (Faulted) get a line, so enclosures 0, 1 and 4 are listed.
        // Enclosure 3, with state 3, and the zero entries are left out.
        const std::uint32_t states[] = {1, 2, 0, 3, 1, 0, 0, 0};
        for (std::uint32_t e = 0; e < 8; ++e)
            bus.element(B.recoveryEnclosures, e).set(B.recoveryEnclState, states[e]);
        // drvEnclosure 4 selects this entry, whose descriptor at kEnclDesc supplies the address
        // used to number the drives.
        bus.element(B.recoveryEnclosures, 4).set(B.recoveryEnclDesc, kEnclDesc);
        bus.set(B.drvEnclosure, 4).set(B.drvArrayIndex, 7).set(B.drvDiscovered, 14).set(B.drvFailed, 1);
        for (std::uint32_t k = 0; k < 15; ++k)
            bus.element(B.drvEntries, k).set(B.drvPosition, k).set(B.drvInitState, k % 3).set(B.drvWorkState, (k + 1) % 4);
        // Address 2 makes the drive lines start at FRU 30, as driveLines expects.
        host.memory.put32(kEnclDesc + layouts.enclDesc.address.offset, 2);
    }
};

const std::string kRecoveryHead =
    " Recovery Info for bus :0\n"
    " Flags          :0x20\n"
    "        BE FLT Recovery In Progress\n"
    " Fault Recovery Info:\n"
    " State          :0x6\n"
    "\t\tFault Recovery Chk Tx Init\n"
    " Chain Position :3\n"
    " Loop State     :0x0\n"
    "\t\tUnknown flag\n"
    "\tEnclosure 0: Good\n"
    "\tEnclosure 1: Faulted\n"
    "\tEnclosure 4: Good\n"
    " Fault recovery Drive Info\n"
    " Enclosure         :4\n"
    " Array Index       :7\n"
    " Discovered Drives :14\n"
    " Failed Drives     :1\n";

// Expected lines for the 15 drive entries: FRU 30+k, position k, and both states with their texts.
// For k = 2 the initial state 0x2 reads Recovery Drive Fault and the work state 0x3 reads Unknown
// flag; to_string matches the hex digit because every state is below 4.
std::string driveLines() {
    const char* flags[] = {"Recovery Drive Not Present", "Recovery Drive Present", "Recovery Drive Fault", "Unknown flag"};
    std::string all;
    for (int k = 0; k < 15; ++k) {
        all += "\n FRU             :" + std::to_string(30 + k) + "\n";
        all += " Drive Position  :" + std::to_string(k) + "\n";
        all += " Initial State   :0x" + std::to_string(k % 3) + "\n\t\t" + flags[k % 3] + "\n";
        all += " Work State      :0x" + std::to_string((k + 1) % 4) + "\n\t\t" + flags[(k + 1) % 4] + "\n";
    }
    return all;
}

TEST_F(FaultRecoveryTest, NumbersTheDrivesFromTheEnclosureAddress) {
    placeBeEnviron(be);
    EXPECT_EQ(testkit::run("cmbefltrecovery"), kRecoveryHead + driveLines());
}

// Each case leaves the command without an enclosure address, so the output must stop right after
// kRecoveryHead, with no drive lines and no error line. Index 8 is past the 8-entry table.
TEST_F(FaultRecoveryTest, EndsAfterTheSummaryWithoutAnEnclosureToNumberFrom) {
    struct Case {
        const char* what;
        std::uint32_t enclosure;
        std::uint64_t desc;
    } cases[] = {
        {"no descriptor", 4, 0},
        {"enclosure index beyond the table", 8, kEnclDesc},
        {"descriptor not readable", 4, 0x80310000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bus.set(B.drvEnclosure, c.enclosure);
        bus.element(B.recoveryEnclosures, 4).set(B.recoveryEnclDesc, c.desc);
        placeBeEnviron(be);
        std::string want = kRecoveryHead;
        // 21 is the length of " Enclosure         :4", which is replaced by the case's index, so
        // case 8 shows 8.
        want.replace(want.find(" Enclosure         :4"), 21, " Enclosure         :" + std::to_string(c.enclosure));
        EXPECT_EQ(testkit::run("cmbefltrecovery"), want);
    }
}

}  // namespace
}  // namespace backend_views_test
