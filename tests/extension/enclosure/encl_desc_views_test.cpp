// !cmencldesc and !cmenclflt.
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <string>

namespace encl_desc_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Fixture for the enclosure descriptor views: env is one local environment record whose
// per-enclosure descriptor and stability parts are edited in place through the kit, then written
// to memory by placeEnvironLocal.
class EnclDescTest : public EnclosureTest {
protected:
    RecordImage env = testkit::environLocalImage();
    const brendl::EnclosureLayouts& layouts = testkit::enclosureLayouts();
    const brendl::EnclDescLayout& D = layouts.enclDesc;

    void SetUp() override {
        EnclosureTest::SetUp();
        // 0xFFFFFFFF is the value cmenvironlocal reports as no unstable enclosure, so each
        // enclosure is shown on its own state alone until a test sets an address.
        env.set(layouts.environLocal.unstableEnclAddress, 0xFFFFFFFF);
    }

    // Enclosure n present with the values the expected text below shows.
    void present(std::uint32_t n) {
        RecordImage d = testkit::enclDescPart(env, n);
        // State 1 selects the CM ENCL OK line in shownDesc; decimal 17 in faultSymptom prints
        // there as 0x11, and the pending counts as four hex digits, so 0x11 reads 0x0011.
        d.set(D.position, n).set(D.state, 1).set(D.faultSymptom, 17).set(D.flags, 0x820);
        d.set(D.driveDiscoveryPending, 0x11).set(D.driveInsertsPending, 0x22).set(D.driveRemovesPending, 0x33);
        d.set(D.driveInsertRetries, 4).set(D.driveRemoveRetries, 5).set(D.softwarePbcMask, 0x7FFF);
        d.set(D.softwareLedMask, 0x100).set(D.numWritesOutstanding, 1).set(D.debounceCount, 3);
        d.set(D.debounceMatches, 2).set(D.twoGigMode, 1).set(D.enclType, 4).set(D.enclDriveType, 1);
        d.set(D.currentEnclSpeed, 2).set(D.maxEnclSpeed, 4).set(D.maxLccSpeed, 4).set(D.currentLccSpeed, 2);
        d.set(D.lccType, 3).set(D.verifyAfterWrite, 1).set(D.disableWriteErrors, 1);
        d.set(D.psWattageA, 500).set(D.psWattageB, 450);
        // The stability part of enclosure n gives the four lines under Enclosure Stability
        // Details.
        testkit::stabilityPart(env, n)
            .set(layouts.stability.isUnstable, 1)
            .set(layouts.stability.removals, 3)
            .set(layouts.stability.firstRemoval, 0x1000)
            .set(layouts.stability.lastRemoval, 0x2000);
    }
};

// Expected text of one enclosure as present() fills it; only the position, the state and the OK or
// MISSING line vary. Lines such as Cable Port Open FALSE, Duplicate encl count 0 and Encl. newly
// added NO come from fields present() leaves unset.
std::string shownDesc(int n, const std::string& position, const std::string& state) {
    return "cm_environ_desc Info for encl " + std::to_string(n) + ": \n"
           " Position                   :" + position + "\n"
           " Encl. State                :" + state + "\n" +
           (state == "1" ? "\t\tCM ENCL OK\n" : "\t\tCM ENCL MISSING\n") +
           " Fault Symptom              :0x11\n"
           "\t\tCM ENCL INVALID LINK SPEED\n"
           " Encl. Flags                :0x00000820\n"
           "        CM ENCL PHYSICAL END\n"
           "        CM ENCL FLASHING LEDS \n"
           " Drive Discovery Pending    :0x0011\n"
           " Drive Inserts Pending      :0x0022\n"
           " Drive Removes Pending      :0x0033\n"
           " Drive Insert Retries       :0x0004\n"
           " Drive Remove Retries       :0x0005\n"
           " Software PBC Mask          :0x7fff\n"
           " Software LED Mask          :0x0100\n"
           " Num Writes Outstanding     :0x0001\n"
           " Debounce Count             :0x0003\n"
           " Debounce Matches           :0x0002\n"
           " Two Gig Mode               :TRUE\n"
           " Cable Port Open            :FALSE\n"
           " Enclosure Type             :4\n"
           "\t\tPalvo 2G Enclosure\n"
           " Enclosure Drive Type       :1\n"
           "\t\tFibre Channel drive in Palvo or Bremic Enclosure\n"
           " Current Encl Speed         :2\n"
           " Max Encl Speed             :4\n"
           " Max Lcc Speed              :4\n"
           " Current Lcc Speed          :2\n"
           " LCC Type                   :3\n"
           "\t\t2G Palvo \n"
           " LCC Comm channel faulted?  :NO\n"
           " Duplicate encl count       :0\n"
           " Verify after write enabled :YES\n"
           " Disable read err handling  :NO\n"
           " Disable write err handling :YES\n"
           " Encl. newly added          :NO\n"
           " PS:A Wattage Rating       :500\n"
           " PS:B Wattage Rating       :450\n"
           " Enclosure Stability Details:\n"
           "\t\t Is Unstable Enclosure        :YES\n"
           "\t\t Enclosure Removals Count     :3\n"
           "\t\t First Encl Removal Timestamp :0x1000\n"
           "\t\t Last Encl Removal Timestamp  :0x2000\n"
           "\n";
}

TEST_F(EnclDescTest, ShowsOneEnclosure) {
    present(2);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmencldesc", "2"), "New !cmencldesc, input 2\n" + shownDesc(2, "2", "1"));
}

// An argument string and the exact output it must give.
struct ListCase {
    const char* args;
    std::string want;
};

TEST_F(EnclDescTest, ArgumentForms) {
    present(2);
    present(5);
    placeEnvironLocal(env);
    // No argument means enclosure 0; -1 lists the present enclosures 2 and 5 in order with no line
    // for the absent ones; 8 lies past the range 0 to 7.
    const ListCase cases[] = {
        {"", "New !cmencldesc, input 0\nEnclosure 0 is not present\n"},
        {"7", "New !cmencldesc, input 7\nEnclosure 7 is not present\n"},
        {"-1", "New !cmencldesc, input -1\n" + shownDesc(2, "2", "1") + shownDesc(5, "5", "1")},
        {"8", "New !cmencldesc, input 8\nEnter a value for encl. between 0 and 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("cmencldesc", c.args), c.want);
    }
}

// With nothing present, -1 still reads the record at kEnvironLocal once for each of the eight
// enclosures rather than once for the whole listing.
TEST_F(EnclDescTest, TheListingReadsTheEnvironmentForEachEnclosure) {
    placeEnvironLocal(env);
    testkit::run("cmencldesc", "-1");
    std::size_t blocks = 0;
    for (const auto& read : host.reads)
        blocks += read.address == kEnvironLocal;
    EXPECT_EQ(blocks, 8u);
}

// An enclosure with state 0 counts as not present elsewhere, but matching the unstable enclosure
// address makes cmencldesc show it as MISSING; cmenclflt makes no such exception.
TEST_F(EnclDescTest, TheUnstableEnclosureIsShownEvenWhenMissing) {
    present(3);
    testkit::enclDescPart(env, 3).set(D.state, 0);
    env.set(layouts.environLocal.unstableEnclAddress, 3);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmencldesc", "3"), "New !cmencldesc, input 3\n" + shownDesc(3, "3", "0"));
    EXPECT_EQ(testkit::run("cmenclflt", "3"), "\nEnclosure 3 is not present\n");
}

// With the symbol unresolved every read is at 0 and fails; the listing reports the failure once
// per enclosure and keeps going, eight lines in all.
TEST_F(EnclDescTest, ReadFailuresRepeatPerEnclosureOfTheListing) {
    EXPECT_EQ(testkit::run("cmencldesc", "-1"),
              "New !cmencldesc, input -1\n" + repeat("Read CM_ENVIRON_LOCAL @ 0x00000000 failed.\n", 8));
    EXPECT_EQ(testkit::run("cmencldesc", "1"), "New !cmencldesc, input 1\nRead CM_ENVIRON_LOCAL @ 0x00000000 failed.\n");
}

TEST_F(EnclDescTest, ABreakEndsTheWholeListing) {
    present(0);
    present(6);
    placeEnvironLocal(env);
    host.breakAfterPolls(30);  // 23 polls a record: inside the second enclosure's read
    // Only enclosure 0's block prints; the break stops the listing before enclosure 6, raises the
    // sticky abort flag once and keeps the read count under 48.
    EXPECT_EQ(testkit::run("cmencldesc", "-1"), "New !cmencldesc, input -1\n" + shownDesc(0, "0", "1"));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_LT(host.reads.size(), 2u * 24u) << "the later enclosures read nothing";
}

// Adds the LCC write and read parts of a descriptor for the cmenclflt tests.
class EnclFaultTest : public EnclDescTest {
protected:
    const brendl::LccWriteLayout& W = layouts.lccWrite;
    const brendl::LccReadLayout& R = layouts.lccRead;

    // Marks enclosure n with state 2, the given fault LED reason and the LED on, with fan, power,
    // thermal and cable counts 1 to 10 in the order the output lists them; the descriptor is
    // returned so a test can change more of it.
    RecordImage faulted(std::uint32_t n, std::uint32_t reason) {
        RecordImage d = testkit::enclDescPart(env, n);
        d.set(D.state, 2).set(D.faultLedReason, reason);
        testkit::lccWritePart(d).set(W.enclFaultLed, 1).set(W.drvLedBmask, 0x8001);
        testkit::lccReadPart(d)
            .set(R.singleFanFaultA, 1)
            .set(R.singleFanFaultB, 2)
            .set(R.multFanFaultA, 3)
            .set(R.multFanFaultB, 4)
            .set(R.psFaultA, 5)
            .set(R.psFaultB, 6)
            .set(R.thermalFaultA, 7)
            .set(R.thermalFaultB, 8)
            .set(R.mcCableFault0, 9)
            .set(R.mcCableFault1, 10)
            .set(R.drvInsBmask, 0x7FFF);
        return d;
    }
};

TEST_F(EnclFaultTest, ExplainsTheFaultLed) {
    // Reason 0x41 gives the two lines VDX Enclosure Fault and Fan Fault, and state 2 prints as CM
    // ENCL DEGRADING.
    faulted(4, 0x41);
    placeEnvironLocal(env);
    EXPECT_EQ(testkit::run("cmenclflt", "4"),
              "\n"
              "VDX Fault LED status : ON\n"
              "        VDX Enclosure Fault\n"
              "        Fan Fault\n"
              "Additional Info related to VDX Fault LED:\n"
              "\tSingleFltA 1, SingleFltB 2, MultiFltA 3, MultiFltB 4\n"
              "\tPsFltA 5, PsFltB 6, ThermalFltA 7, ThermalFltB 8\n"
              "\tVDX Enclosure State CM ENCL DEGRADING\n"
              "\tMcCableFltA 9, McCableFltB 10\n"
              "\tDriveLed 0x8001, DriveInsert 0x7fff\n");
}

TEST_F(EnclFaultTest, ShortAnswers) {
    faulted(1, 0);
    // The returned descriptor lets the LED be switched off after the reason is set.
    testkit::lccWritePart(faulted(2, 0x41)).set(W.enclFaultLed, 0);
    placeEnvironLocal(env);
    // An LED that is on with reason 0 gets one explaining line and no details, an LED that is off
    // prints only its status even with a reason set, and unlike cmencldesc, -1 is refused.
    const ListCase cases[] = {
        {"", "\nEnclosure 0 is not present\n"},
        {"1", "\nVDX Fault LED status : ON\nEnvironmental did not turn on Fault LED\n"},
        {"2", "\nVDX Fault LED status : OFF\n"},
        {"8", "\nEnter a value for encl. between 0 and 7\n"},
        {"-1", "\nEnter a value for encl. between 0 and 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("cmenclflt", c.args), c.want);
    }
}

TEST_F(EnclFaultTest, ReadFailureAfterTheEmptyLine) {
    // The leading empty line is printed before the record is read, so it comes before the failure.
    EXPECT_EQ(testkit::run("cmenclflt", "1"), "\nRead CM_ENVIRON_LOCAL @ 0x00000000 failed.\n");
}

}  // namespace
}  // namespace encl_desc_views_test
