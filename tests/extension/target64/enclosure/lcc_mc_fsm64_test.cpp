// The LCC microcode state-machine views of the 64-bit-target flavour (!lccmcupdatefsm,
// !lccmcdownloadfsm) over the fixture module's blocks.
#include "views64_target.h"

#include <string>

namespace {

using views64::fmt;

// Fixture for the two state-machine views. Their blocks are written at raw byte offsets from the
// fixture module's symbols.
class McFsmViews : public views64::Views64 {
protected:
    // Resolves the two blocks and the in-progress flag. The expression hook maps
    // "VERIDADOR!LccMcDownloadFsm[0]" to the download block and passes every other expression to
    // symbol lookup.
    void SetUp() override
    {
        Views64::SetUp();
        update = target->symbol("VERIDADOR!LccMcUpdateFsm");
        download = target->symbol("VERIDADOR!LccMcDownloadFsm");
        flag = target->symbol("VERIDADOR!LCCMcUpgradeInProgressFlag");
        host.moreExpressions = [this](const std::string& e) {
            return e == "VERIDADOR!LccMcDownloadFsm[0]" ? download : target->symbol(e);
        };
    }
    // Writes the enclosure being upgraded at byte 12, and 3 into the type entry at 16 + 4 *
    // (enclosure / 8), so enclosure 9 uses entry 1. Byte 3108 is shown as Status Code 7 and byte
    // 3029 as 40% complete.
    void setUpdate(std::uint8_t enclosure)
    {
        host.memory.put8(update + 12, enclosure);
        host.memory.put32(update + 16 + 4 * (enclosure / 8), 3);
        host.memory.put32(update + 3096, 305);
        host.memory.put8(update + 3108, 7);
        host.memory.put8(update + 3029, 40);
    }
    // Every line up to the download status of the enclosure being upgraded.
    std::string updateHead(unsigned enclosure)
    {
        // Expected lines before the per-enclosure status; the "Encl Currently Upgrading" value is
        // the only part that varies.
        std::string s = fmt("%-35s: %s\n", "Upgrade All", "FALSE") + fmt("%-35s: %d\n", "Max Encl. Types", 0) +
                        fmt("%-35s: %d\n", "Encl Currently Upgrading", enclosure) + fmt("%-35s: %d\n", "Enclosure Type", 3) +
                        "\t Traske Enclosure\n";
        // All four type entries print with empty path and revision, as nothing is written to them
        // here.
        for (int t = 0; t < 4; ++t)
            s += fmt("Type : %d\n\tMC Path     : \n\tMC Rev      : \n\tBad MC      : FALSE\n\tBad MC Rev  : \n", t);
        return s + fmt("%-35s: %d\n", "Retry Count", 0) + fmt("%-35s: %d\n", "Erase Retry Count", 0) +
               fmt("%-35s: %d\n", "Total Number of Encl to Download", 0) + fmt("%-35s: %d\n", "Number of Encl completed", 0) +
               "Percentage complete                : 40%\n" + "Status Poll Interval               : 30 Sec\n" +
               fmt("%-35s: %d\n", "Status Code", 7) + "\tDOWNLOAD_IN_PROGRESS_ON_ENCLOSURE\n" +
               fmt("%-35s: %d\n", "Error Code", 0) + "Issue EDSR Cmd to get Status      : FALSE\n" +
               "Traske Download Status          :\n";
    }
    std::uint64_t update = 0, download = 0, flag = 0;
};

// The flag stays 0, so both views print only the single line even though the update block is
// filled.
TEST_F(McFsmViews, WithoutAnUpgradeOnlyTheNotInProgressLine)
{
    setUpdate(9);
    for (const char* command : {"lccmcupdatefsm", "lccmcdownloadfsm"})
        EXPECT_EQ(testkit::run(command, ""), "Firmware Upgrade NOT in progress\n") << command;
}

// Enclosure 9 names type entry 1 and shows the status pair at 3192 and 3196; 200 lies beyond the
// block's status pairs (the last is enclosure 104's).
TEST_F(McFsmViews, UpdateStateMachineOfEnclosuresInsideAndBeyondTheBlock)
{
    host.memory.put32(flag, 1);
    setUpdate(9);
    // The status pair of enclosure e sits at 3120 + 8 * e: for 9, 3192 and 3196, printed in
    // decimal as 33 and 34.
    host.memory.put32(update + 3192, 0x21);
    host.memory.put32(update + 3196, 0x22);
    EXPECT_EQ(testkit::run("lccmcupdatefsm", ""), updateHead(9) + "\tStatus          : 33\n\tExtended Status : 34\n");
    // Enclosure 104's pair sits at 3120 + 832 = 3952; only its status is written, so Extended
    // Status shows 0.
    setUpdate(104);
    host.memory.put32(update + 3120 + 8 * 104, 5);
    EXPECT_EQ(testkit::run("lccmcupdatefsm", ""), updateHead(104) + "\tStatus          : 5\n\tExtended Status : 0\n");
    setUpdate(200);
    EXPECT_EQ(testkit::run("lccmcupdatefsm", ""), updateHead(200) + "\tNo download status for enclosure 200\n");
}

TEST_F(McFsmViews, RevisionsAndPathsAreCutAndTerminated)
{
    host.memory.put32(flag, 1);
    setUpdate(0);
    for (unsigned i = 0; i < 16; ++i)
        host.memory.put8(update + 152 + i, 'A' + i);  // revision 0 runs into revision 1
    // The path holds 16-bit characters from byte 212, all 256 set to 'p' with no terminator.
    for (unsigned i = 0; i < 256; ++i)
        host.memory.put16(update + 212 + 2 * i, 'p');  // path 0 fills its 256 characters
    std::string shown = testkit::run("lccmcupdatefsm", "");
    // The full 256-character path is printed and then terminated, while the revision is cut to its
    // first 12 characters.
    EXPECT_NE(shown.find("\tMC Path     : " + std::string(256, 'p') + "\n\tMC Rev      : ABCDEFGHIJKL\n"), std::string::npos)
        << shown;
}

TEST_F(McFsmViews, AnUnreadableBlockIsReportedEvenWithoutAnUpgrade)
{
    // A single failing byte inside the block fails the read of the whole block, and the error is
    // reported although the flag stays 0.
    host.memory.failReads(update + 2048, 1);
    EXPECT_EQ(testkit::run("lccmcupdatefsm", ""), "Read LCC_MC_UPDATE_FSM @ 0x" + views64::hex16(update) + " failed.\n");
    host.memory.failReads(download, 1);
    EXPECT_EQ(testkit::run("lccmcdownloadfsm", ""), "Read LCC_MC_DOWNLOAD_FSM @ 0x" + views64::hex16(download) + " failed.\n");
}

TEST_F(McFsmViews, DownloadStateMachineWhileUpgrading)
{
    host.memory.put32(flag, 1);
    // Byte 5 is shown as the enclosure being upgraded (2), the word at 8 as enclosure type 1
    // (Sardel), and byte 147 as status code 21 (ABORT_FLAG_SET).
    host.memory.put8(download + 5, 2);
    host.memory.put32(download + 8, 1);
    host.memory.put8(download + 147, 21);
    // The download view prints only the header line of each type entry, unlike the update view.
    std::string want = fmt("%-35s: %s\n", "Upgrade All", "FALSE") + fmt("%-35s: %d\n", "Max Encl. Types", 0) +
                       fmt("%-35s: %d\n", "Encl Currently Upgrading", 2) + fmt("%-35s: %d\n", "Enclosure Type", 1) +
                       "\t Sardel Enclosure\n" + "Type : 0\nType : 1\nType : 2\nType : 3\n";
    for (const char* label : {"Next Bytes to Send", "Code Offset MSB", "Code Offset LSB", "Retry Count", "Ping Attempts",
                              "Erase Retry Count"})
        want += fmt("%-35s: %d\n", label, 0);
    want += "Percentage complete                : 0%\n" + fmt("%-35s: %d\n", "Status Code", 21) + "\tABORT_FLAG_SET\n" +
            fmt("%-35s: %d\n", "Error Code", 0);
    EXPECT_EQ(testkit::run("lccmcdownloadfsm", ""), want);
}

}  // namespace
