// Sector checksums, the sector dump with the invalidated-block stamp, and the SG sector views.
#include "lu_raid/raid_sector.h"
#include "raid_fixture.h"

#include <string>

namespace raid_sector_test {
namespace {

using namespace raidtest;
using brendl::u32;

// The dump commands take this address as text, so the "0x98000000" arguments below must match it;
// sectors lie 520 bytes apart, which puts a second sector at 0x98000208.
constexpr std::uint64_t kSector = 0x98000000;
// sgList places the vector record at kVectorId and starts its elements at kSgList; the expected
// "bm memory id:0x97000000 bm memory ptr:0x97100000" lines follow these two values.
constexpr std::uint64_t kVectorId = 0x97000000, kSgList = 0x97100000;

class RaidSectorTest : public RaidTest {
protected:
    // Runs the library's checksum over the whole image, with a view starting at offset 0, so a
    // case can compare it with the value a dump prints.
    std::uint16_t checksum(const RecordImage& sector) {
        const auto& bytes = sector.data();
        brendl::View view(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        return *brendl::raid_sector_checksum(view);
    }
    // Builds the expected dump text for all-zero data: each line holds four 32-bit words, so 32
    // lines cover the 128 words of a sector's data.
    std::string zeroDataLines(int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "  00000000 00000000 00000000 00000000 \n";
        return text;
    }
};

TEST_F(RaidSectorTest, ChecksumExamples) {
    const struct {
        std::uint32_t firstWord, lastWord;
        std::uint16_t expected;
    } cases[] = {{0, 0, 0x5EED}, {1, 0, 0x5EEF}, {0xFFFFFFFF, 0, 0x5EED}, {0, 1, 0x5EEF}, {0x10000, 0, 0x5EEF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstWord);
        RecordImage sector = testkit::sectorImage();
        // u32(508) is the byte offset of the last 32-bit data word before the trailing checksum
        // words.
        sector.set(u32(0), c.firstWord).set(u32(508), c.lastWord);
        EXPECT_EQ(checksum(sector), c.expected);
    }
}

TEST_F(RaidSectorTest, DumpWithAndWithoutAMatchingChecksum) {
    RecordImage sector = testkit::sectorImage();
    // 0x5EED is the checksum of an all-zero sector (first case above), so stored and computed
    // values agree and the dump ends without a mismatch verdict.
    sector.set(R.sector.checksum, 0x5EED);
    sector.place(host.memory, kSector);
    EXPECT_EQ(run("raid_print_sector", "0x98000000"), zeroDataLines(32) + "  00005EED 00000000 (calculated crc: 0x5EED)\n");
    // The metadata fields share the two trailing words with the checksum: meta1 takes the high
    // half of the first (12345EED), meta3 and meta2 the halves of the second; the computed value
    // stays 0x5EED, so metadata is outside the sum.
    sector.set(R.sector.meta1, 0x1234).set(R.sector.meta2, 0x5678).set(R.sector.meta3, 0x9ABC);
    sector.place(host.memory, kSector);
    EXPECT_EQ(run("raid_print_sector", "0x98000000"), zeroDataLines(32) + "  12345EED 9ABC5678 (calculated crc: 0x5EED)\n");
    // Without an argument the command reports the missing pointer; an unmapped address gives only
    // the read-failure line.
    EXPECT_EQ(run("raid_print_sector"), "Sector pointer expected\n");
    EXPECT_EQ(run("raid_print_sector", "0x99000000"), "Read SECTOR @ 0x99000000 failed.\n");
}

TEST_F(RaidSectorTest, InvalidatedBlockStamp) {
    // 2009-03-15 12:30:45 as the driver packs it; shown five hours earlier.
    constexpr std::uint32_t kPacked = 0x379EC7AD;
    RecordImage sector = testkit::sectorImage();
    // The stored checksum 0xA112 differs from the computed 0x9AFE, hence the CHECKSUM DOES NOT
    // MATCH verdict; the stamp fields sit in data words 8 to 19, the third to fifth dump lines.
    sector.set(R.sector.checksum, 0xA112).set(R.sector.magic, 0x4D41).set(R.sector.constant, 0xAF76);
    sector.set(R.sector.time, kPacked).set(R.sector.platform, 3).set(R.sector.sp, 1).set(R.sector.dravelRev, 0x10);
    sector.set(R.sector.promRev, 0x20).set(R.sector.reason, 7).set(R.sector.why, 9).set(R.sector.detections, 2);
    sector.set(R.sector.created, kPacked);
    sector.place(host.memory, kSector);
    // The data words XOR to 0xE209: (0xE209 ^ 0xAF76) rotated left by one is 0x9AFE.
    EXPECT_EQ(run("raid_print_sector", "0x98000000"),
              zeroDataLines(2) + "  00004D41 00000000 0000AF76 379EC7AD \n" +
                  "  00000003 00000001 00000010 00000020 \n" + "  00000007 00000009 00000002 379EC7AD \n" +
                  zeroDataLines(27) +
                  "  0000A112 00000000 (calculated crc: 0x9AFE) CHECKSUM DOES NOT MATCH\n"
                  "Magic Number: 0x4d41\n"
                  "Pad: 0x0\n"
                  "Constant:  0xaf76\n"
                  "Time: 03/15/2009 07:30:45\n"
                  "Platform Type: 3(PERIXA 2)\n"
                  "SP: SPB\n"
                  "Constant (dravel_rev): 0x10\n"
                  "Constant (prom_rev): 0x20\n"
                  "Reason: 0x7 INV_VERIFY (Invalidated by RAID)\n"
                  "Constant (why): 0x9\n"
                  "The date/time invalid block was first created: 03/15/2009 07:30:45\n"
                  " 2 times invalid block was detected: \n");
}

TEST_F(RaidSectorTest, StampFieldsByValue) {
    const struct {
        brendl::Field field;
        std::uint32_t value;
        const char* line;
    } cases[] = {
        {R.sector.constant, 0x1234, "Disk Lba 0x1234\n"},
        {R.sector.constant, 0xAF76, "Constant:  0xaf76\n"},
        {R.sector.reason, 1, "Reason: 0x1 INV_DH_WR_BAD_CRC (Intentionally invalidated by DAQ or Cache)\n"},
        {R.sector.reason, 3, "Reason: 0x3 INV_DH_SOFT_MEDIA (Invalidated by DH for a remap)\n"},
        {R.sector.reason, 5, "Reason: 0x5 Unknown Reason (0x5\n"},
        {R.sector.sp, 0, "SP: SPA\n"},
        {R.sector.platform, 4, "Platform Type: 4(Invalid Platform)\n"},
    };
    for (const auto& c : cases) {
        RecordImage sector = testkit::sectorImage();
        sector.set(c.field, c.value);
        const auto& bytes = sector.data();
        host.clearLogs();
        // Calls the stamp printer directly on a view of the image, with no memory placed; clearing
        // the logs first keeps an earlier case's lines out of host.output.
        brendl::raid_print_invalid_block(brendl::View(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0));
        // Only the named line is checked: the constant field's label depends on its value (0x1234
        // prints as Disk Lba, 0xAF76 as Constant), and reason 5 and platform 4 fall to their
        // unknown-value texts.
        EXPECT_NE(host.output.find(c.line), std::string::npos) << c.line;
    }
}

TEST_F(RaidSectorTest, ABreakWhileCheckingEndsTheDumpWithoutAVerdict) {
    testkit::sectorImage().place(host.memory, kSector);
    // With a break requested after five polls the command prints nothing at all, not even the
    // sector's data lines.
    host.breakAfterPolls(5);
    EXPECT_EQ(run("raid_print_sector", "0x98000000"), "");
}

class SgSectorsTest : public RaidSectorTest {
protected:
    // The vector's SG list: the elements, then the terminator.
    void sgList(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> elements) {
        RecordImage vector = testkit::bmVectorImage();
        // Points the vector's memory field at kSgList, where the command finds the element array.
        vector.set(R.bm.vectorMemory, kSgList);
        vector.place(host.memory, kVectorId);
        std::uint64_t at = kSgList;
        for (const auto& [count, address] : elements) {
            testkit::sgElementImage(count, address).place(host.memory, at);
            // Elements are packed at the layout's stride; the unreadable-sector test reads the
            // second element at 0x97100010, so the stride is 0x10 bytes.
            at += R.bm.sgElementSize;
        }
        // A zero element ends the list; with no elements the list is only this terminator.
        testkit::sgElementImage(0, 0).place(host.memory, at);
    }
};

TEST_F(SgSectorsTest, OneLinePerSectorOfEachElement) {
    RecordImage good = testkit::sectorImage();
    good.set(R.sector.checksum, 0x5EED);
    good.place(host.memory, 0x98000000);
    testkit::sectorImage().place(host.memory, 0x98010000);
    testkit::sectorImage().place(host.memory, 0x98010000 + 520);
    // Element counts are bytes rounded up to 520-byte sectors: 1 gives one sector, 521 (0x209)
    // gives two, at 0x98010000 and 0x98010208.
    sgList({{1, 0x98000000}, {521, 0x98010000}});
    const std::string header = "   words 0..4  |  metadata: \n";
    // An all-zero sector stores checksum 0 but computes 0x5eed, shown in brackets, so each such
    // line carries CHECKSUM ERROR.
    const std::string bad = "   0x0 0x0 0x0 0x0 | 0x0 0x0 0x0 0x   0 [0x5eed] CHECKSUM ERROR\n";
    const std::string terse = "bm memory id:0x97000000 bm memory ptr:0x97100000\n"
                              "(0x1 0x98000000)\n" + header +
                              "   0x0 0x0 0x0 0x0 | 0x0 0x5eed 0x0 0x   0 [0x5eed] crc ok\n"
                              "\n"
                              "(0x209 0x98010000)\n" + header + bad + bad + "\n"
                              "\n";
    EXPECT_EQ(run("raid_print_sgs", "0x97000000 0"), terse);
    // A mode other than 0 or 1 is the terse one.
    EXPECT_EQ(run("raid_print_sgs", "0x97000000 5"), terse);
    // Mode 1 prints each sector in full, 32 lines of four data words and then the two trailing
    // words, with no checksum verdict.
    std::string verbose = run("raid_print_sgs", "0x97000000 1");
    std::string zeroLine = "   0x0 0x0 0x0 0x0\n";
    std::string sector1;
    for (int i = 0; i < 32; ++i)
        sector1 += zeroLine;
    EXPECT_EQ(verbose, "bm memory id:0x97000000 bm memory ptr:0x97100000\n(0x1 0x98000000)\n" + sector1 +
                           "   0x5eed 0x0\n\n(0x209 0x98010000)\n" + sector1 + "   0x0 0x0\n" + sector1 +
                           "   0x0 0x0\n\n\n");
}

TEST_F(SgSectorsTest, SectorCountsOfAnElement) {
    const struct {
        std::uint32_t count;
        std::size_t lines;
    } cases[] = {{1, 1}, {520, 1}, {521, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        sgList({{c.count, 0x98000000}});
        testkit::sectorImage().place(host.memory, 0x98000000);
        testkit::sectorImage().place(host.memory, 0x98000000 + 520);
        // With no mode argument the terse form is printed, and its lines carry the CHECKSUM ERROR
        // verdicts counted below.
        std::string text = run("raid_print_sgs", "0x97000000");
        std::size_t lines = 0;
        for (std::size_t at = text.find("CHECKSUM ERROR"); at != std::string::npos; at = text.find("CHECKSUM ERROR", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(SgSectorsTest, EmptyListAndMissingVector) {
    sgList({});
    // An empty list prints the vector line and a blank line; a zero id prints nothing, no argument
    // prints the usage, and an unmapped id reports the failed vector read.
    EXPECT_EQ(run("raid_print_sgs", "0x97000000"), "bm memory id:0x97000000 bm memory ptr:0x97100000\n\n");
    EXPECT_EQ(run("raid_print_sgs", "0"), "");
    EXPECT_EQ(run("raid_print_sgs"), "\n!raid_print_sgs <dravel bm_memory_id>\n");
    EXPECT_EQ(run("raid_print_sgs", "0x97800000"), "Read BM_MEMORY_VECTOR @ 0x97800000 failed.\n");
}

// After a sound sector, one that cannot be read shows its line with 0 and the run goes on with
// the next sector and element; an element that cannot be read ends the list before the final line.
TEST_F(SgSectorsTest, AnUnreadableSectorShowsItsLineWithZeroAndTheRunGoesOn) {
    RecordImage sound = testkit::sectorImage();
    // A first word of 1 gives checksum 0x5EEF (see ChecksumExamples), so this sector passes with
    // crc ok.
    sound.set(u32(0), 1).set(R.sector.checksum, 0x5EEF).set(R.sector.meta1, 0x1234);
    sound.place(host.memory, 0x98000000);
    testkit::sectorImage().place(host.memory, 0x98000000 + 520);
    sound.place(host.memory, 0x98000000 + 1040);
    // Failing the sector's first four bytes makes its read fail; the command reports it and prints
    // the line as zeros, whose computed 0x5eed does not match.
    host.memory.failReads(0x98000000 + 520, 4);
    sound.place(host.memory, 0x98010000);
    // 1560 bytes (0x618) are exactly three 520-byte sectors: sound, unreadable, sound.
    sgList({{1560, 0x98000000}, {1, 0x98010000}});
    const std::string header = "   words 0..4  |  metadata: \n";
    const std::string good = "   0x1 0x0 0x0 0x0 | 0x1234 0x5eef 0x0 0x   0 [0x5eef] crc ok\n";
    const std::string zero = "   0x0 0x0 0x0 0x0 | 0x0 0x0 0x0 0x   0 [0x5eed] CHECKSUM ERROR\n";
    const std::string vectorLine = "bm memory id:0x97000000 bm memory ptr:0x97100000\n";
    EXPECT_EQ(run("raid_print_sgs", "0x97000000 0"), vectorLine + "(0x618 0x98000000)\n" + header + good +
                                                         "Read SECTOR @ 0x98000208 failed.\n" + zero + good + "\n" +
                                                         "(0x1 0x98010000)\n" + header + good + "\n" + "\n");
    std::string verbose = run("raid_print_sgs", "0x97000000 1");
    std::string zeroSector;
    for (int i = 0; i < 32; ++i)
        zeroSector += "   0x0 0x0 0x0 0x0\n";
    const std::string failedThenZero = "Read SECTOR @ 0x98000208 failed.\n" + zeroSector + "   0x0 0x0\n";
    // In verbose mode the sound sector's trailing line shows meta1 and the checksum in one word
    // (0x12345eef), followed by the failure, a zeroed sector, and the next sound sector's first
    // line.
    EXPECT_NE(verbose.find("   0x12345eef 0x0\n" + failedThenZero + "   0x1 0x0 0x0 0x0\n"), std::string::npos)
        << verbose;
    // The element after the first cannot be read: the list ends there.
    host.memory.failReads(kSgList + R.bm.sgElementSize, 4);
    EXPECT_EQ(run("raid_print_sgs", "0x97000000 0"), vectorLine + "(0x618 0x98000000)\n" + header + good +
                                                         "Read SECTOR @ 0x98000208 failed.\n" + zero + good + "\n" +
                                                         "Read BM_SG_ELEMENT[] @ 0x97100010 failed.\n" + "\n");
}

TEST_F(RaidSectorTest, GeneratedChecksumsCountDown) {
    RecordImage good = testkit::sectorImage();
    good.set(R.sector.checksum, 0x5EED);
    good.place(host.memory, kSector);
    testkit::sectorImage().place(host.memory, kSector + 520);
    testkit::sectorImage().place(host.memory, kSector + 1040);
    // Lines count down from the requested number; each sector is 520 (0x208) bytes past the last,
    // and the zeroed ones store 0 against a generated 0x5EED.
    EXPECT_EQ(run("raid_gen_checksum", "0x98000000 3"),
              "3) 0x98000000 generated crc = 0x5EED, actual crc = 0x5EED\n"
              "2) 0x98000208 generated crc = 0x5EED, actual crc = 0x   0***** CHECKSUM ERROR *****\n"
              "1) 0x98000410 generated crc = 0x5EED, actual crc = 0x   0***** CHECKSUM ERROR *****\n");
    // A count of 0 prints nothing; with no arguments the usage line is printed.
    EXPECT_EQ(run("raid_gen_checksum", "0x98000000 0"), "");
    EXPECT_EQ(run("raid_gen_checksum"), "!raid_gen_checksum <sg address>\n");
    // Starting at the third sector with a count of 2, the second read, at 0x98000618, is unmapped,
    // and the output ends with its failure line.
    EXPECT_EQ(run("raid_gen_checksum", "0x98000410 2"),
              "2) 0x98000410 generated crc = 0x5EED, actual crc = 0x   0***** CHECKSUM ERROR *****\n"
              "Read CRC @ 0x98000618 failed.\n");
}

}  // namespace
}  // namespace raid_sector_test
