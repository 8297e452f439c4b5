// The ioctl ring of an RGDB, the checksum-error history, the read-error simulation table and the
// XOR engine's error tracing.
#include "raid_fixture.h"

#include <string>
#include <vector>

namespace raid_logs_test {
namespace {

using namespace raidtest;
using brendl::u32;
using brendl::u64;

// These are distinct addresses at which the fixtures place each record image or resolve its
// symbol, so one view's reads never land in another view's record.
constexpr std::uint64_t kRgdb = 0x91000000;
constexpr std::uint64_t kHistory = 0x9A000000, kErrorSim = 0x9B000000, kEpu = 0x9C000000;
const std::string kRule = "----------------------------------------------------------------------------------------\n";
// This is the rule, column heading and rule that begin every raid_ioctl_log dump. Tests compare it
// as a prefix ahead of the slot lines.
const std::string kIoctlHeader =
    kRule + "|  #  |           Value                 |        LBA         |    Xtra    | Pos | Unit |\n" + kRule;

// Each test edits the RGDB image through log() and entry() and then calls place(). The view reads
// only host memory, so edits made after place() are not seen until place() runs again.
class RaidLogsTest : public RaidTest {
protected:
    RecordImage rgdb = testkit::rgdbImage();
    RecordImage log() const { return rgdb.part(R.rgdb.ioctlLog); }
    RecordImage entry(std::uint32_t slot) const { return log().element(R.ioctlLog.entries, slot); }
    // This places the RGDB as group 2, which is why every ioctl test passes "2" to raid_ioctl_log.
    void place() { testkit::placeRgdb(host, 2, kRgdb, rgdb); }

    // The slot numbers of the ioctl lines, in printed order.
    std::vector<std::string> slots(const std::string& text) {
        // The scan collects the hex digits after each "| 0x" that starts a line, up to the next
        // space: "| 0xe | RAID..." gives "e". Header lines begin "|  #", and mid-line value
        // columns such as "| 0x0000..." fail the line-start check, so only slot numbers are
        // collected.
        std::vector<std::string> found;
        for (std::size_t at = text.find("| 0x"); at != std::string::npos; at = text.find("| 0x", at + 1))
            if (at == 0 || text[at - 1] == '\n')
                found.push_back(text.substr(at + 4, text.find(' ', at + 4) - at - 4));
        return found;
    }
};

// With the next index left at 0, printing starts at the last slot, 0xe, and goes down. The extra
// word (3 << 16) | 18 = 0x00030012 is shown whole and also split into Pos 3 and Unit 18. Code 23
// in slot 0xd and the untouched code 0 in slot 0xc both print as UNKNOWN IOCTL.
TEST_F(RaidLogsTest, IoctlEntriesNewestFirst) {
    entry(14).set(R.ioctlLog.code, 37).set(R.ioctlLog.lba, 0x100000002ull).set(R.ioctlLog.extra, (3u << 16) | 18);
    entry(13).set(R.ioctlLog.code, 23);
    place();
    std::string text = run("raid_ioctl_log", "2");
    std::string unknown = "UNKNOWN IOCTL                   | 0x0000000000000000 | 0x00000000 |   0 |    0 |\n";
    std::string expected = kIoctlHeader +
                           "| 0xe | RAID_GROUP_STARTUP              | 0x0000000100000002 | 0x00030012 |   3 |   18 |\n"
                           "| 0xd | " + unknown + "| 0xc | " + unknown;
    // rfind(expected, 0) == 0 checks only that the dump begins with the header and these three
    // slots. The remaining twelve lines are left unchecked.
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
}

// The ring has fifteen slots, 0 to e, and printing starts just below the next index and wraps. For
// next 5 the order is 4 down to 0, then e down to 5. A next of 15 gives the same order as 0.
TEST_F(RaidLogsTest, RingOrderByNextIndex) {
    const struct {
        std::uint32_t next;
        std::vector<std::string> order;
    } cases[] = {
        {0, {"e", "d", "c", "b", "a", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}},
        {5, {"4", "3", "2", "1", "0", "e", "d", "c", "b", "a", "9", "8", "7", "6", "5"}},
        {15, {"e", "d", "c", "b", "a", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}},
        // Beyond the ring: taken as 0.
        {99, {"e", "d", "c", "b", "a", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // The same image is edited in every iteration, so place() must run again before each
        // command for the new next index to be read.
        log().set(R.ioctlLog.next, c.next);
        place();
        EXPECT_EQ(slots(run("raid_ioctl_log", "2")), c.order);
    }
}

// A minor with no RGDB and one far beyond any placed group both fail at the same address. With no
// argument the view prints a blank line and then its usage.
TEST_F(RaidLogsTest, IoctlLogOfAMinorWithoutInstanceAndUsage) {
    EXPECT_EQ(run("raid_ioctl_log", "7"), "Read RAID_IOCTL_LOG @ 0x000005c8 failed.\n");
    EXPECT_EQ(run("raid_ioctl_log", "9000"), "Read RAID_IOCTL_LOG @ 0x000005c8 failed.\n");
    EXPECT_EQ(run("raid_ioctl_log"), "\n!raid_ioctl_log <group>\n");
}

const std::string kBanner = "******************************************************\n";

class HistoryTest : public RaidTest {
protected:
    RecordImage history = testkit::xorHistoryImage();
    // The symbol must resolve to kHistory and the image must sit there. raid_error_tracing finds
    // the history only through that symbol.
    void place() {
        host.resolve("VERIDADOR!xor_sector_history_gb", kHistory);
        history.place(host.memory, kHistory);
    }
};

// A zero total prints the total between two banners and a blank line. Neither the first-errors
// section nor the last-errors section appears.
TEST_F(HistoryTest, NothingSavedPrintsOnlyTheFirstBanner) {
    place();
    EXPECT_EQ(run("raid_error_tracing"), kBanner + "The total number of sectors we tried to save is: 0\n" + kBanner + "\n");
}

// firstCount 6 with total 20 prints firsts 0 to 5 and only four lasts, numbered 6 to 9, even
// though 14 errors followed the firsts. The absent "10)" shows the last area is capped at four.
TEST_F(HistoryTest, FirstAndLastErrorsNumberedInTurn) {
    history.set(R.xorHistory.firstCount, 6).set(R.xorHistory.total, 20);
    place();
    std::string text = run("raid_error_tracing");
    EXPECT_NE(text.find(kBanner + "First 6 checksum errors:\n" + kBanner + "\n"), std::string::npos);
    EXPECT_NE(text.find(kBanner + "Last 4 checksum errors:\n" + kBanner + "\n"), std::string::npos);
    for (const char* number : {" 0)", " 5)", " 6)", " 9)"})
        EXPECT_NE(text.find(kBanner + "\n" + number), std::string::npos) << number;
    EXPECT_EQ(text.find("10)"), std::string::npos);
    // Fewer last errors than the area holds.
    history.set(R.xorHistory.firstCount, 2).set(R.xorHistory.total, 3);
    place();
    text = run("raid_error_tracing");
    EXPECT_NE(text.find("Last 1 checksum errors:\n"), std::string::npos);
    EXPECT_NE(text.find(kBanner + "\n 6)"), std::string::npos);
    EXPECT_EQ(text.find(" 7)"), std::string::npos);
    EXPECT_EQ(text.find(" 2)"), std::string::npos);
}

TEST_F(HistoryTest, OneSavedSector) {
    history.set(R.xorHistory.firstCount, 1).set(R.xorHistory.total, 1);
    // This edits the first saved sector: its two timestamps, its location fields, and the checksum
    // word inside the saved sector copy. The rest of the sector data stays zero.
    RecordImage e = history.element(R.xorHistory.first, 0);
    // 2009-03-15 12:30:45 UTC and one minute later.
    e.set(R.xorHistory.firstTime, 128815938450000000ull).set(R.xorHistory.lastTime, 128815939050000000ull);
    e.set(R.xorHistory.unit, 9).set(R.xorHistory.lba, 0x123456789ull).set(R.xorHistory.hits, 4);
    e.set(R.xorHistory.position, 2).set(R.xorHistory.fru, 131).set(R.xorHistory.group, 7);
    e.part(R.xorHistory.sector).set(R.sector.checksum, 0x1111);
    place();
    std::string data;
    // The sector data prints as 32 rows of four zero words. It is followed by one row that shows
    // 0x1111 in the checksum word, the calculated value, and the mismatch verdict.
    for (int i = 0; i < 32; ++i)
        data += "  00000000 00000000 00000000 00000000 \n";
    // The times print as month/day and clock time with no year. The LBA prints in hex without
    // padding, so 0x123456789 keeps all nine digits.
    EXPECT_EQ(run("raid_error_tracing"),
              kBanner + "The total number of sectors we tried to save is: 1\n" + kBanner + "\n" + kBanner +
                  "First 1 checksum errors:\n" + kBanner + "\n" + kBanner + "\n" +
                  " 0)  First Time: 03/15 12:30:45  Last Time: 03/15 12:31:45\n"
                  "     Unit: 9 Lba: 0x123456789 hit_count: 4\n"
                  "     Position: 2 fru: 131 redundancy_group: 7\n"
                  "     actual crc: 0x1111 calculated crc: 0x5eed\n\n" +
                  data + "  00001111 00000000 (calculated crc: 0x5EED) CHECKSUM DOES NOT MATCH\n\n");
}

class RderrTest : public RaidTest {
protected:
    RecordImage sim = testkit::errorSimImage();
    void place() {
        host.resolve("VERIDADOR!rg_error_sim", kErrorSim);
        sim.place(host.memory, kErrorSim);
    }
    // The first two header lines end in "\r\n" and the dashed rule in "\n"; the comparisons depend
    // on those exact endings.
    const std::string header = "                                  Err Err Err Err  Err Str Num Bit  CRC\r\n"
                               " Rec  Pos  Wth OP      LBA Blk   Type Mod Cnt Lmt  Adj Bit Bit Adj  Det\r\n"
                               "-----------------------------------------------------------------------------\n";
};

// Column decoding as traced here: op 1 prints R and op 0 prints W. A position or start bit of
// 0xFFFF prints RND. An error type of 40 or a mode of 9 prints UNK, while type 4 and mode 6 print
// CRC and TNR. bitAdjust 1 prints Yes and 0xFFFF prints RND. Other numeric fields such as 0xDEAD
// print as bare hex.
TEST_F(RderrTest, EntryColumns) {
    sim.text(R.errorSim.title, "Read error simulation").set(R.errorSim.enabled, 1);
    RecordImage e = sim.element(R.errorSim.entries, 5);
    e.set(R.errorSim.position, 0xFFFF).set(R.errorSim.width, 0xDEAD).set(R.errorSim.op, 1).set(R.errorSim.lba, 0x1234);
    e.set(R.errorSim.blocks, 8).set(R.errorSim.errorType, 40).set(R.errorSim.errorMode, 9).set(R.errorSim.errorCount, 2);
    e.set(R.errorSim.errorLimit, 3).set(R.errorSim.errorAdjust, 0x10).set(R.errorSim.startBit, 0xFFFF);
    e.set(R.errorSim.numBits, 4).set(R.errorSim.bitAdjust, 1).set(R.errorSim.crcDetect, 0);
    RecordImage f = sim.element(R.errorSim.entries, 3);
    f.set(R.errorSim.errorType, 4).set(R.errorSim.errorMode, 6).set(R.errorSim.bitAdjust, 0xFFFF);
    f.set(R.errorSim.crcDetect, 0xDEAD).set(R.errorSim.errorAdjust, 0xDEAD);
    place();
    // enabled 1 prints ENABLED in the status line, and the title line follows it.
    const std::string top = "rderr status               ENABLED\nRead error simulation\n\n" + header;
    // First above last: the first entry alone.
    EXPECT_EQ(run("raid_print_rderr", "5 3"),
              top + "   5  RND DEAD  R 00001234   8    UNK UNK   2   3   10 RND   4 Yes   No\n");
    EXPECT_EQ(run("raid_print_rderr", "3 3"),
              top + "   3    0    0  W 00000000   0    CRC TNR   0   0 DEAD   0   0 RND DEAD\n");
}

// The title field holds 140 'T's with no terminator, and only 132 of them print.
TEST_F(RderrTest, RangesAndTitleBound) {
    // A title without its terminator is cut at its 132 bytes.
    sim.text(R.errorSim.title, std::string(140, 'T'));
    place();
    const std::string top = "rderr status               DISABLED\n" + std::string(132, 'T') + "\n\n" + header;
    // An all-zero entry prints type NONE, mode CNT and bit adjust No.
    const std::string entry0 = "   0    0    0  W 00000000   0   NONE CNT   0   0    0   0   0  No   No\n";
    // The requested range 0 to 200 stops after entry 127, so 128 entries print. Running with no
    // arguments gives the same text as this full range, and "0 0" prints entry 0 alone.
    std::string all = run("raid_print_rderr", "0 200");
    EXPECT_EQ(all.rfind(top + entry0, 0), 0u);
    EXPECT_NE(all.find("\n 127    0"), std::string::npos);
    EXPECT_EQ(all.find("\n 128 "), std::string::npos);
    EXPECT_EQ(run("raid_print_rderr"), all);
    EXPECT_EQ(run("raid_print_rderr", "0 0"), top + entry0);
}

// Each set bit of a mask prints one line: its mask index as the error type and its bit number as
// the instance. Mask 2 of record 0 holds 0x5, giving instances 0 and 2. With loopCount 1, records
// 0 and 1 print and record 2's bit does not.
TEST_F(RaidTest, XorEpuTracingUpToTheLoopCount) {
    RecordImage epu = testkit::epuTracingImage();
    epu.set(R.epu.initialized, 1).set(R.epu.loopCount, 1);
    epu.element(R.epu.records, 0).element(R.epu.masks, 2).set(u32(0), 0x5);
    epu.element(R.epu.records, 1).element(R.epu.masks, 27).set(u32(0), 0x80000000);
    epu.element(R.epu.records, 2).element(R.epu.masks, 0).set(u32(0), 0x1);
    host.resolve("VERIDADOR!xor_epu_tracing", kEpu);
    epu.place(host.memory, kEpu);
    EXPECT_EQ(run("raid_print_xor_epu_tracing"), "b_initialized: 1 loop_count: 1\n"
                                                 "Error type: 2 instance: 0 bit: (0x1)\n"
                                                 "Error type: 2 instance: 2 bit: (0x4)\n"
                                                 "Error type: 27 instance: 31 bit: (0x80000000)\n");
    // A loop count beyond the record reads only the five records it holds.
    epu.set(R.epu.loopCount, 1000);
    epu.place(host.memory, kEpu);
    EXPECT_EQ(run("raid_print_xor_epu_tracing"), "b_initialized: 1 loop_count: 1000\n"
                                                 "Error type: 2 instance: 0 bit: (0x1)\n"
                                                 "Error type: 2 instance: 2 bit: (0x4)\n"
                                                 "Error type: 27 instance: 31 bit: (0x80000000)\n"
                                                 "Error type: 0 instance: 0 bit: (0x1)\n");
}

}  // namespace
}  // namespace raid_logs_test
