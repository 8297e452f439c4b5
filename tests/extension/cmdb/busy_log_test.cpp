// !cm_rg_busy_log: the whole ring from the oldest record, the newest records, one RAID group's, the
// argument scan's refusals, and the source path texts cut at their bound.
#include "cmdb_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cmdbtest {
namespace {

// The oldest-record index symbol resolves to kIndex and the ring symbol to kRing; kPath holds the
// source path text that most records point at.
constexpr std::uint32_t kIndex = 0x80600000;
constexpr std::uint32_t kRing = 0x80700000;
constexpr std::uint32_t kPath = 0x86000000;
// SetUp stores this value at kIndex, so every dump starts at ring index 100 and its last row, the
// newest, is index 99.
constexpr std::uint32_t kOldest = 100;

// The last header line echoes the value at kIndex; the wrap test swaps its "= 100" for the index
// it stores.
const char* const kHead =
    "Dump the CM_rg_busy_log.\n"
    "--------------------------------------------------------\n"
    "|  #   |        Action   |  Grp | Unit | Source Line    \n"
    "--------------------------------------------------------\n"
    "(Oldest record is CM_rg_busy_index = 100)\n";
// The whole output of a refused argument scan: no header and no rows.
const char* const kUsage =
    "!cm_rg_busy_log <lines> [<-rg> <rg#>]\n   Print CM raid group busy log\n"
    "   lines: number of lines to display (most recent)\n"
    "   -rg <rg#>  : Only display information for indicated raidgroup.\n"
    "\n";

// A row as the command prints it; hex for the saved rows of a filtered count.
std::string busyRow(std::uint32_t index, const char* action, std::uint32_t group, std::uint32_t unit,
                    const char* path, std::uint32_t line, bool hex = false) {
    char text[400];
    // The row's index is printed as "0x%2x" in hex and "%4d" in decimal; 400 bytes hold the
    // longest path expected here, 180 characters.
    std::snprintf(text, sizeof text, hex ? "| 0x%2x | %15s | %4d | %4d | %s:%d\n" : "| %4d | %15s | %4d | %4d | %s:%d\n",
                  index, action, group, unit, path, line);
    return text;
}

// An unused record of the fixture ring (everything 0).
std::string unused(std::uint32_t index) { return busyRow(index, "Unused", 0, 0, "invalid pathname", 0); }

class BusyLogTest : public CmdbTest {
public:
    // Every record is zero until setBusyRecord fills it, and host memory sees the image only at
    // placeRing, so a test sets its records first.
    RecordImage ring = testkit::busyLogImage();

    void SetUp() override {
        CmdbTest::SetUp();
        host.resolve("VERIDADOR!CM_rg_busy_index", kIndex);
        host.memory.put32(kIndex, kOldest);
        host.resolve("VERIDADOR!CM_rg_busy_log", kRing);
        // The printed path starts at "dravel", so this text shows as "dravel\cm\cm_busy.c".
        putPath(kPath, "d:\\build\\dravel\\cm\\cm_busy.c");
    }

    void putPath(std::uint32_t address, const std::string& text) {
        // The size + 1 bytes include the terminating NUL, so the command's read of the text finds
        // its end.
        host.memory.put(address, text.c_str(), text.size() + 1);
    }
    void placeRing() { ring.place(host.memory, kRing); }

    // Group 5's records, oldest first: every 500th record from the oldest on, each one a Set Busy
    // Group with the fixture path and the line number of its ring index.
    std::vector<std::uint32_t> placeGroupFive() {
        std::vector<std::uint32_t> indexes;
        for (std::uint32_t k = 0; k < 12; ++k) {
            // The step is 300: k = 0..11 gives 100, 400, ..., 3400, all below 4096, so this list
            // never wraps and stays in ring order from the oldest.
            std::uint32_t index = (kOldest + 300 * k) % 4096;
            // The arguments are the ring, the record index, the source line (here the index
            // itself), the action code 0x100B (printed "Set Busy Group"), group 5, unit 9 and the
            // path address.
            testkit::setBusyRecord(ring, index, index, 0x100B, 5, 9, kPath);
            indexes.push_back(index);
        }
        placeRing();
        return indexes;
    }
    std::string groupFiveRow(std::uint32_t index, bool hex = false) {
        return busyRow(index, "Set Busy Group", 5, 9, "dravel\\cm\\cm_busy.c", index, hex);
    }

    // The rows of the whole ring from the oldest record, with row() for the fixture's records.
    std::string wholeRing(const std::function<std::string(std::uint32_t)>& row) {
        std::string rows;
        for (std::uint32_t n = 0; n < 4096; ++n)
            rows += row((kOldest + n) % 4096);
        return rows;
    }
};

TEST_F(BusyLogTest, NoArgumentsDumpsTheRingFromTheOldestRecord) {
    testkit::setBusyRecord(ring, kOldest, 55, 11, 2, 3, kPath);
    // Record 99 is the newest and prints last; path address 0 prints "invalid pathname" and unit
    // 0xFFFF prints as 65535.
    testkit::setBusyRecord(ring, kOldest - 1, 66, 0x100E, 4, 0xFFFF, 0);
    placeRing();
    std::string want = kHead + wholeRing([&](std::uint32_t i) {
                           if (i == kOldest)
                               return busyRow(i, "Set Busy Unit", 2, 3, "dravel\\cm\\cm_busy.c", 55);
                           if (i == kOldest - 1)
                               return busyRow(i, "Enqueue Group", 4, 65535, "invalid pathname", 66);
                           return unused(i);
                       }) +
                       "(Newest record)\n";
    EXPECT_EQ(run("cm_rg_busy_log"), want);
    // 0 lines, lines past the ring and a negative count dump the whole ring as well.
    EXPECT_EQ(run("cm_rg_busy_log", "0"), want);
    EXPECT_EQ(run("cm_rg_busy_log", "5000"), want);
    EXPECT_EQ(run("cm_rg_busy_log", "-5"), want);
}

TEST_F(BusyLogTest, TenShowsTheTenNewestRecords) {
    placeRing();
    std::string rows;
    // The ten newest are 90..99, printed oldest first.
    for (std::uint32_t i = kOldest - 10; i < kOldest; ++i)
        rows += unused(i);
    EXPECT_EQ(run("cm_rg_busy_log", "10"), kHead + rows + "(Newest record)\n");
}

TEST_F(BusyLogTest, NewestRecordsWrapAroundTheRing) {
    // With the oldest at 2, the four newest are 4094, 4095, 0 and 1, so the rows wrap past the
    // ring's end.
    host.memory.put32(kIndex, 2);
    placeRing();
    EXPECT_EQ(run("cm_rg_busy_log", "4"),
              std::string(kHead).replace(std::string(kHead).find("= 100"), 5, "= 2") + unused(4094) + unused(4095) +
                  unused(0) + unused(1) + "(Newest record)\n");
}

TEST_F(BusyLogTest, CountAndGroupShowTheNewestOfTheGroupInHex) {
    std::vector<std::uint32_t> indexes = placeGroupFive();
    std::string rows;
    // Of the 12 records, k = 3..11 are the nine newest; a count together with -rg prints the index
    // in hex.
    for (std::size_t k = indexes.size() - 9; k < indexes.size(); ++k)
        rows += groupFiveRow(indexes[k], true);
    EXPECT_EQ(run("cm_rg_busy_log", "9 -rg 5"), kHead + rows + "(Newest record)\n");
    std::string all;
    for (std::uint32_t index : indexes)
        all += groupFiveRow(index, true);
    // A count of 40 is more than the group's 12 records, so all of them print.
    EXPECT_EQ(run("cm_rg_busy_log", "40 -rg 5"), kHead + all + "(Newest record)\n");
}

TEST_F(BusyLogTest, GroupWithoutCountShowsAllOfTheGroup) {
    std::vector<std::uint32_t> indexes = placeGroupFive();
    std::string rows;
    for (std::uint32_t index : indexes)
        rows += groupFiveRow(index);
    // Without a count the group filter prints the index in decimal.
    EXPECT_EQ(run("cm_rg_busy_log", "-rg 5"), kHead + rows + "(Newest record)\n");
    // The 16-bit group field never holds 70000.
    EXPECT_EQ(run("cm_rg_busy_log", "-rg 70000"), std::string(kHead) + "(Newest record)\n");
}

TEST_F(BusyLogTest, ZeroBeforeTheOptionAndGroupMinusOneMeanNoFilter) {
    std::vector<std::uint32_t> indexes = placeGroupFive();
    std::string want = kHead + wholeRing([&](std::uint32_t i) {
                           for (std::uint32_t index : indexes)
                               if (index == i)
                                   return groupFiveRow(i);
                           return unused(i);
                       }) +
                       "(Newest record)\n";
    // A count of 0 before -rg, and group -1, both turn the filter off: the whole ring prints in
    // decimal.
    EXPECT_EQ(run("cm_rg_busy_log", "0 -rg 5"), want);
    EXPECT_EQ(run("cm_rg_busy_log", "-rg -1"), want);
}

TEST_F(BusyLogTest, OptionWithoutGroupPrintsTheUsageOnly) {
    placeRing();
    // A bare or blank-ended "-rg", an unknown option and "-r" after a count each give only the
    // usage text.
    for (const char* args : {"-rg", "-rg ", "-x", "7 -r 3"})
        EXPECT_EQ(run("cm_rg_busy_log", args), kUsage) << args;
}

TEST_F(BusyLogTest, PathsAreCutAtTheirBoundAndNeedTheSourceRoot) {
    // 250 characters: "dravel" starts 20 characters in; the expected row keeps "dravel" and 174 of
    // the y's, 180 characters in all.
    std::string longPath = std::string(20, 'x') + "dravel" + std::string(224, 'y');
    putPath(0x86001000, longPath);
    // This text holds no "dravel", so its row reads "invalid pathname".
    putPath(0x86002000, "c:\\other\\tree\\file.c");
    testkit::setBusyRecord(ring, kOldest - 2, 1, 12, 1, 1, 0x86001000);
    testkit::setBusyRecord(ring, kOldest - 1, 2, 13, 1, 1, 0x86002000);
    placeRing();
    EXPECT_EQ(run("cm_rg_busy_log", "2"),
              kHead + busyRow(kOldest - 2, "Clr Busy Unit", 1, 1, ("dravel" + std::string(174, 'y')).c_str(), 1) +
                  busyRow(kOldest - 1, "Dequeue Unit", 1, 1, "invalid pathname", 2) + "(Newest record)\n");
}

TEST_F(BusyLogTest, FailedReadsEndTheCommand) {
    testkit::setBusyRecord(ring, kOldest - 1, 2, 13, 1, 1, 0x86005000);
    placeRing();
    // A failed path read ends the command after the rows before it, with no "(Newest record)"
    // line.
    host.memory.failReads(0x86005000, 1);
    EXPECT_EQ(run("cm_rg_busy_log", "2"), kHead + unused(kOldest - 2) + "Read file pathname @ 0x86005000 failed.\n");
    // A failure 0x8000 bytes into the ring still reports the ring's base address, and no row
    // prints.
    host.memory.failReads(kRing + 0x8000, 4);
    EXPECT_EQ(run("cm_rg_busy_log", "2"), kHead + std::string("Read cm rg busy log @ 0x80700000 failed.\n"));
    // When the index cannot be read, only the header lines above "(Oldest" precede the error.
    host.memory.failReads(kIndex, 4);
    std::string head(kHead);
    EXPECT_EQ(run("cm_rg_busy_log"), head.substr(0, head.find("(Oldest")) + "Read cm rg busy index @ 0x80600000 failed.\n");
}

TEST_F(BusyLogTest, BreakEndsTheDumpWithoutTheNewestLine) {
    placeRing();
    // 63 polls go to the ring read and 3 more let three rows print before the break.
    host.breakAfterPolls(63 + 3);  // the ring's read polls before each of its 63 full pieces
    EXPECT_EQ(run("cm_rg_busy_log"), kHead + unused(kOldest) + unused(kOldest + 1) + unused(kOldest + 2));
}

}  // namespace
}  // namespace cmdbtest
