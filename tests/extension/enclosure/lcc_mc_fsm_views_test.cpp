// !lccmcupdatefsm and !lccmcdownloadfsm.
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <string>

namespace lcc_mc_fsm_views_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// Fixed addresses that place() resolves the update machine, the first download machine and the
// in-progress flag to. Each image is copied to its own address.
constexpr std::uint64_t kUpdate = 0x80900000;
constexpr std::uint64_t kDownload = 0x80910000;
constexpr std::uint64_t kFlag = 0x80920000;

// Fills one update-machine image and one download-machine image with distinct values, so each
// printed field can be traced to its source. A change to either image reaches the views only after
// place() copies the image again.
class McFsmTest : public EnclosureTest {
protected:
    // Layouts give the field offsets that the images are filled through. The same layouts are used
    // for both images.
    const brendl::McUpdateLayout& U = testkit::lccLayouts().mcUpdate;
    const brendl::McDownloadLayout& D = testkit::lccLayouts().mcDownload;
    RecordImage update = testkit::mcUpdateImage();
    RecordImage download = testkit::mcDownloadImage();

    void SetUp() override {
        EnclosureTest::SetUp();
        // Upgrade All 1 prints as TRUE. Enclosure 10 is upgrading and element 1 of the type table
        // is 5, and the expected head pairs these as Enclosure Type 5 followed by that type's
        // name.
        update.set(U.upgradeAll, 1).set(U.maxEnclTypes, 4).set(U.enclUpgrading, 10);
        update.element(U.enclTypes, 1).set(brendl::u32(0), 5);
        // There are four types, matching maxEnclTypes. Only type 2 is marked bad, with bad
        // revision "bad2", so types() expects TRUE and bad2 there and FALSE with an empty revision
        // everywhere else.
        for (std::uint32_t t = 0; t < 4; ++t) {
            path(t, "C:\\mc\\type" + std::to_string(t) + ".bin");
            update.element(U.revisions, t).text({0, 12}, "rev" + std::to_string(t));
            update.element(U.badMc, t).set(brendl::u32(0), t == 2);
            update.element(U.badRevisions, t).text({0, 12}, t == 2 ? "bad2" : "");
        }
        // These values are picked to be told apart in the output. Percent 37 prints with a percent
        // sign, poll interval 25 is expected as "2 Sec", and status code 7 prints with its name on
        // the next line.
        update.set(U.retryCount, 1).set(U.eraseRetryCount, 2).set(U.enclToDownload, 8).set(U.enclCompleted, 3);
        update.set(U.percentComplete, 37).set(U.pollInterval, 25).set(U.statusCode, 7).set(U.errorCode, 0);
        update.set(U.issueEdsr, 0);
        // Download-status entry 10 matches enclUpgrading, so its status 4 and extended status 9
        // are what close the update view.
        update.element(U.downloadStatus, 10).set(U.status, 4).set(U.extendedStatus, 9);

        // The download image uses values different from the update image. Upgrade-all 0 prints
        // FALSE and type 3 prints its name; offsets 0x12 and 0x34 print in decimal as 18 and 52;
        // status code 2 has no name in this view.
        download.set(D.upgradeAll, 0).set(D.maxEnclTypes, 4).set(D.enclUpgrading, 2).set(D.enclType, 3);
        download.set(D.nextBytes, 512).set(D.offsetMsb, 0x12).set(D.offsetLsb, 0x34).set(D.retryCount, 1);
        download.set(D.pingAttempts, 2).set(D.eraseRetryCount, 0).set(D.percentComplete, 100);
        download.set(D.statusCode, 2).set(D.errorCode, 5);
        // A flag of 1 lets both views print their records. Tests pass 0 to get only the
        // not-in-progress line.
        place(1);
    }
    // Writes all 256 16-bit slots of one path table entry. Each character sits in the low byte
    // with 0x41 in the high byte, and the expected paths show only the low bytes. Slots past the
    // text are zero and end it, so a text of 256 or more characters leaves no zero slot.
    void path(std::uint32_t type, const std::string& text) {
        RecordImage p = update.element(U.paths, type);
        for (std::uint32_t i = 0; i < 256; ++i)
            p.set(brendl::u16(2 * i), i < text.size() ? 0x4100 | static_cast<unsigned char>(text[i]) : 0);
    }
    // Must be called after any change to update or download, because the images are copied into
    // host memory only at this point.
    void place(std::uint32_t flag) {
        host.resolve("VERIDADOR!LccMcUpdateFsm", kUpdate);
        host.resolve("VERIDADOR!LccMcDownloadFsm[0]", kDownload);
        host.resolve("VERIDADOR!LCCMcUpgradeInProgressFlag", kFlag);
        update.place(host.memory, kUpdate);
        download.place(host.memory, kDownload);
        host.memory.put32(kFlag, flag);
    }
};

// Builds the expected block for one type. The revision is always "rev" plus the type number, as
// SetUp writes it.
std::string typeBlock(int t, const std::string& path, const char* bad, const char* badRev) {
    return "Type : " + std::to_string(t) + "\n\tMC Path     : " + path + "\n\tMC Rev      : rev" + std::to_string(t) +
           "\n\tBad MC      : " + bad + "\n\tBad MC Rev  : " + badRev + "\n";
}

const std::string kUpdateHead =
    "Upgrade All                        : TRUE\n"
    "Max Encl. Types                    : 4\n"
    "Encl Currently Upgrading           : 10\n"
    "Enclosure Type                     : 5\n"
    "\t Palvo 4G Enclosure\n";
// The counters block ends with the heading under which the current enclosure's download status
// follows.
const std::string kUpdateCounters =
    "Retry Count                        : 1\n"
    "Erase Retry Count                  : 2\n"
    "Total Number of Encl to Download   : 8\n"
    "Number of Encl completed           : 3\n"
    "Percentage complete                : 37%\n"
    "Status Poll Interval               : 2 Sec\n"
    "Status Code                        : 7\n"
    "\tDOWNLOAD_IN_PROGRESS_ON_ENCLOSURE\n"
    "Error Code                         : 0\n"
    "Issue EDSR Cmd to get Status      : FALSE\n"
    "Traske Download Status          :\n";

// Builds the expected blocks for types 0 to 3 in order, with the same paths that SetUp wrote
// through path().
std::string types() {
    std::string all;
    for (int t = 0; t < 4; ++t)
        all += typeBlock(t, "C:\\mc\\type" + std::to_string(t) + ".bin", t == 2 ? "TRUE" : "FALSE", t == 2 ? "bad2" : "");
    return all;
}

// The update view prints the head, then the type blocks, then the counters, then the status pair
// from download-status entry 10.
TEST_F(McFsmTest, UpdateMachine) {
    EXPECT_EQ(testkit::run("lccmcupdatefsm"), kUpdateHead + types() + kUpdateCounters +
                                                  "\tStatus          : 4\n\tExtended Status : 9\n");
}

// The download view lists only the type numbers 0 to 3, with no paths or revisions.
TEST_F(McFsmTest, DownloadMachine) {
    EXPECT_EQ(testkit::run("lccmcdownloadfsm"),
              "Upgrade All                        : FALSE\n"
              "Max Encl. Types                    : 4\n"
              "Encl Currently Upgrading           : 2\n"
              "Enclosure Type                     : 3\n"
              "\t Traske Enclosure\n"
              "Type : 0\nType : 1\nType : 2\nType : 3\n"
              "Next Bytes to Send                 : 512\n"
              "Code Offset MSB                    : 18\n"
              "Code Offset LSB                    : 52\n"
              "Retry Count                        : 1\n"
              "Ping Attempts                      : 2\n"
              "Erase Retry Count                  : 0\n"
              "Percentage complete                : 100%\n"
              "Status Code                        : 2\n"
              "\tUnknown Status Code\n"
              "Error Code                         : 5\n");
}

// With the flag at 0, neither view prints any record.
TEST_F(McFsmTest, NothingButTheFlagWhileNoUpgradeRuns) {
    place(0);
    EXPECT_EQ(testkit::run("lccmcupdatefsm"), "Firmware Upgrade NOT in progress\n");
    EXPECT_EQ(testkit::run("lccmcdownloadfsm"), "Firmware Upgrade NOT in progress\n");
}

// The text is 300 characters, but only 256 slots are written and none is zero. The view is
// expected to stop at 256 characters and still end the line before the revision.
TEST_F(McFsmTest, AFullLengthPathIsCutAndTerminated) {
    path(1, std::string(300, 'p'));
    place(1);
    std::string shown = testkit::run("lccmcupdatefsm");
    EXPECT_NE(shown.find("\tMC Path     : " + std::string(256, 'p') + "\n\tMC Rev      : rev1\n"), std::string::npos);
    // A revision text without a terminator stops at its 12 bytes.
    update.element(U.revisions, 0).text({0, 12}, "123456789012345");
    // Places the image again so the 15-character revision reaches memory.
    place(1);
    EXPECT_NE(testkit::run("lccmcupdatefsm").find("\tMC Rev      : 123456789012\n"), std::string::npos);
}

// Enclosure 48 is expected to show type 0 and to take status 6 from download-status entry 48.
// Enclosure 255 lies past both the type table and the download-status table; each prints its own
// message instead of a value, and the type blocks still follow.
TEST_F(McFsmTest, TheUpgradingEnclosureIsBoundedByBothTables) {
    update.set(U.enclUpgrading, 48).element(U.downloadStatus, 48).set(U.status, 6);
    place(1);
    std::string shown = testkit::run("lccmcupdatefsm");
    EXPECT_NE(shown.find("Encl Currently Upgrading           : 48\nEnclosure Type                     : 0\n"),
              std::string::npos);
    EXPECT_NE(shown.find("\tStatus          : 6\n"), std::string::npos);

    update.set(U.enclUpgrading, 255);
    place(1);
    shown = testkit::run("lccmcupdatefsm");
    EXPECT_NE(shown.find("Enclosure Type                     : enclosure 255 is beyond the type table\nType : 0\n"),
              std::string::npos);
    // The missing download status is expected as the last line of the output.
    const std::string tail = "Traske Download Status          :\n\tNo download status for enclosure 255\n";
    // Keeps substr from running on an output shorter than the tail.
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
}

// Each symbol in turn points at unmapped memory. The failure line names the record type and the
// address, and it replaces the whole view.
TEST_F(McFsmTest, ReadFailuresAndBreak) {
    host.resolve("VERIDADOR!LccMcUpdateFsm", 0x80990000);
    EXPECT_EQ(testkit::run("lccmcupdatefsm"), "Read LCC_MC_UPDATE_FSM @ 0x80990000 failed.\n");
    host.resolve("VERIDADOR!LccMcDownloadFsm[0]", 0);
    EXPECT_EQ(testkit::run("lccmcdownloadfsm"), "Read LCC_MC_DOWNLOAD_FSM @ 0x00000000 failed.\n");
    place(1);
    // Both commands read the flag. A failed flag read is the only output, so nothing else is
    // printed before the flag is read.
    host.resolve("VERIDADOR!LCCMcUpgradeInProgressFlag", 0);
    EXPECT_EQ(testkit::run("lccmcupdatefsm"), "Read BOOL @ 0x00000000 failed.\n");
    EXPECT_EQ(testkit::run("lccmcdownloadfsm"), "Read BOOL @ 0x00000000 failed.\n");
    place(1);
    // A break after two polls ends the update view with no output and leaves stickyAbort at 1.
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("lccmcupdatefsm"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// Neither command has a help entry, so help prints nothing for either.
TEST_F(McFsmTest, NoHelpRecords) {
    EXPECT_EQ(testkit::run("help", "lccmcupdatefsm"), "");
    EXPECT_EQ(testkit::run("help", "lccmcdownloadfsm"), "");
}

}  // namespace
}  // namespace lcc_mc_fsm_views_test
