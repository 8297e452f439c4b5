// The older RAID driver's views in the older first-platform and older second-platform flavours:
// request commands without switches, SIOTS without the newer fields, the 52-byte VRTS, the freed
// list's SG vectors, sectors without checksums, the older group types and algorithm names.
#include "framework/args.h"
#include "framework/walk.h"
#include "lu_raid/raid_requests.h"
#include "raid_fixture.h"
#include "variant_fixture.h"

#include <string>

namespace older_raid_views_test {
namespace {

using raidtest::RaidTest;
using testkit::RecordImage;
using brendl::u16;
using brendl::u32;

// Fixed addresses in the host's memory, spaced so that no two records overlap.
constexpr std::uint64_t kA = 0xA0000000, kSiots = 0xA5000000, kRgdb = 0x91000000, kIotsQ = 0x91100000;
constexpr std::uint64_t kGroupPointers = 0xA1000000, kFrutsGroup = 0xA2000000, kSg9Group = 0xA2000200;
// Freed-list vectors go 0x100 apart from kVectors, FRUTS and SG memory from kMemory, and the
// sector from kSector.
constexpr std::uint64_t kVectors = 0xA3000000, kMemory = 0xA4000000, kSector = 0x98000000;

template <class Fixture>
class OlderRaidTest : public Fixture {
protected:
    // Clears the host's logs first, so the returned output is only what fn printed.
    std::string printed(const std::function<void()>& fn) {
        this->host.clearLogs();
        fn();
        return this->host.output;
    }
    // The six buffer-manager groups of the older driver: FRU_TS and the 9-element SG group have one.
    void placeGroups() {
        // Order matters: group i's pointer sits at kGroupPointers + 4 × i. BM_SG_9_ID is index 3,
        // so its pointer is at +12, the address whose read fails in FailedReadsOfTheOlderDriver.
        const char* const symbols[] = {"VERIDADOR!BM_FRUTS_ID", "VERIDADOR!BM_SUBIOTS_ID", "VERIDADOR!BM_SG_1_ID",
                                       "VERIDADOR!BM_SG_9_ID",  "VERIDADOR!BM_SG_33_ID",   "VERIDADOR!BM_SG_129_ID"};
        for (std::uint32_t i = 0; i < 6; ++i) {
            this->host.resolve(symbols[i], kGroupPointers + 4 * i);
            // Every pointer starts at zero, meaning no group. Only FRU_TS and the 9-element SG
            // group then get a group address.
            this->host.memory.put32(kGroupPointers + 4 * i, 0);
        }
        this->host.memory.put32(kGroupPointers + 0, kFrutsGroup);
        this->host.memory.put32(kGroupPointers + 12, kSg9Group);
    }
    // Vector n goes at kVectors + 0x100 × n. next links it to the following vector, and 0 ends the
    // chain.
    void vector(std::uint32_t n, std::uint64_t group, std::uint64_t memory, std::uint64_t next) {
        RecordImage v = testkit::bmVectorImage();
        v.set(this->R.bm.vectorNext, next).set(this->R.bm.vectorGroup, group).set(this->R.bm.vectorMemory, memory);
        v.place(this->host.memory, kVectors + 0x100 * n);
    }
};

using O1 = varianttest::Under<RaidTest, &brendl::flavours::o1>;
using O2 = varianttest::Under<RaidTest, &brendl::flavours::o2>;
using Flavours = ::testing::Types<O1, O2>;
TYPED_TEST_SUITE(OlderRaidTest, Flavours);

TYPED_TEST(OlderRaidTest, RaidIosShowsEveryMinorWithoutAHintAndHasNoSwitch) {
    const auto& R = this->R;
    RecordImage rgdb = testkit::rgdbImage();
    // Minor 8758 is 0x2236, and type 4 prints as RG_DISK. The active queue holds one element at
    // kA.
    rgdb.set(R.rgdb.minor, 8758).set(R.rgdb.unitType, 4).set(R.rgdb.active.head, kA).set(R.rgdb.active.count, 1);
    testkit::placeRgdb(this->host, 8758, kRgdb, rgdb);
    RecordImage cx(R.common.size);
    // The kind flag makes the element print as "cxts".
    cx.set(R.common.flags, brendl::kKindCxTs);
    cx.place(this->host.memory, kA);
    const std::string queue = "RAID GROUP DB 0x91000000 minor: 0x2236 type: 0x4 - RG_DISK\n"
                              "Active q: head:0xa0000000 tail:0x0 count:0x1\ncxts\n\n";
    // With no argument, minors 0 to 0x2236 are scanned, and only the one with a group prints its
    // queue.
    EXPECT_EQ(this->run("raid_ios"), "showing minors 0x0 to 0x2236\n" + queue);
    // "-a" is a number like any other token.
    char dashA[] = "-a";
    // getArgN parses "-a" as a number. Its value is not 8758, so "-a" selects a minor with no
    // instance instead of acting as a switch.
    std::uint32_t minor = brendl::getArgN(dashA, 1);
    ASSERT_NE(minor, 8758u);
    char text[64];
    // The expected message is built from the same parsed value.
    std::snprintf(text, sizeof text, "No instance for this group minor: 0x%x\n", minor);
    EXPECT_EQ(this->run("raid_ios", "-a"), text);
    EXPECT_EQ(this->run("raid_ios", "8758"), queue);
}

TYPED_TEST(OlderRaidTest, RaidSiotsPrintsTheSiotsAloneInOneRead) {
    const auto& R = this->R;
    RecordImage siots = testkit::siotsImage();
    // These print as dpos:0x3, wt:0x5 and req_status:0x7.
    siots.set(R.siots.dataPosition, 3).set(R.siots.waitCount, 5).set(R.siots.requestStatus, 7);
    // The parent points where nothing is placed; the loop over reads below checks that it is never
    // read.
    siots.set(R.common.parent, 0xA7000000);
    siots.place(this->host.memory, kSiots);
    std::string shown = this->run("raid_siots", "0xA5000000");
    // rfind with position 0 checks that the output starts with the SIOTS line.
    EXPECT_EQ(shown.rfind("  SIOTS: 0xa5000000 state:", 0), 0u);
    EXPECT_NE(shown.find(" wt:0x5 "), std::string::npos);
    // No dpos1, and the TIMING item follows the status line without the continue masks.
    EXPECT_NE(shown.find(" dpos:0x3 dsks:0x0 "), std::string::npos);
    EXPECT_NE(shown.find(" req_status:0x7\n         TIMING: "), std::string::npos);
    // Each of these belongs to the newer record and must not appear.
    for (const char* absent : {"Input SIOTS", "IOTS is", "nest parent", "continue_bitmask", "0x2 0x"})
        EXPECT_EQ(shown.find(absent), std::string::npos) << absent;
    // The 1,024-byte record in one read; the parent is never read.
    bool whole = false;
    for (const auto& read : this->host.reads) {
        EXPECT_NE(read.address, 0xA7000000u);
        // whole becomes true only if one read covers kSiots with all 1,024 bytes.
        whole = whole || (read.address == kSiots && read.size == 1024);
    }
    EXPECT_TRUE(whole);
    // With no group placed, the bare command prints only its two headings.
    EXPECT_EQ(this->run("raid_siots"), "Showing all in-use iots in the system. Minors 0..0x2237 (0..8759)\n"
                                       "showing minors 0x0 to 0x2236\n");
}

// The history index is 9 here, and the test expects the same text as with the image's own index,
// that is, as index 0.
TYPED_TEST(OlderRaidTest, HistoryIndexBeyondTheRingIsTakenAsZero) {
    const auto& R = this->R;
    RecordImage siots = testkit::siotsImage();
    siots.place(this->host.memory, kSiots);
    std::string first = this->printed([] { brendl::raid_print_siots(kSiots, 0); });
    siots.set(R.siots.historyIndex, 9);
    siots.place(this->host.memory, kSiots);
    EXPECT_EQ(this->printed([] { brendl::raid_print_siots(kSiots, 0); }), first);
}

TYPED_TEST(OlderRaidTest, VrtsOfTwentyFieldsAndTwoMasks) {
    const auto& R = this->R;
    const std::string head = "    VRTS: 0xa0000000 ";
    // Items print only when non-zero. After four items the line wraps onto a continuation indented
    // 21 spaces, the length of head.
    const struct {
        const char* what;
        std::vector<std::pair<brendl::Field, std::uint32_t>> fields;
        std::string expected;
    } cases[] = {
        {"all zero", {}, head + "\n"},
        {"only the hard-error word", {{u32(28), 7}}, head + " hard_err_bitmap: 0x7\n\n"},
        {"the masks count as items",
         {{u16(50), 1}, {u16(48), 2}, {u16(0), 3}, {u16(2), 4}, {u16(42), 5}},
         head + " retried_crc_bitmask : 0x1 current_crc_retry_bitmask : 0x2 u_crc_bitmap: 0x3  c_crc_bitmap: 0x4 "
                "\n                     crc_unknown_bitmap: 0x5 \n"},
        {"the last counter before the masks", {{u16(24), 9}, {u16(32), 8}},
         head + " m_bitmap: 0x9  crc_raid_bitmap: 0x8 \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordImage vrts = testkit::vrtsImage();
        // The VRTS image is 52 bytes in these flavours.
        ASSERT_EQ(vrts.data().size(), 52u);
        for (const auto& [field, value] : c.fields)
            vrts.set(field, value);
        vrts.place(this->host.memory, kA);
        EXPECT_EQ(this->printed([] { brendl::raid_print_vrts(kA, 1); }), c.expected);
    }
    (void)R;
}

TYPED_TEST(OlderRaidTest, FreedListShowsAnSgVectorsLineAlone) {
    const auto& R = this->R;
    this->placeGroups();
    // A FRUTS image at kMemory, so the FRU_TS vector's memory prints as a FRUTS record.
    testkit::frutsImage().place(this->host.memory, kMemory);
    // Vector 0 is in the FRU_TS group and links to vector 1. Vector 1 is in the 9-element SG
    // group, ends the chain, and prints as a line alone.
    this->vector(0, kFrutsGroup, kMemory, kVectors + 0x100);
    this->vector(1, kSg9Group, kMemory + 0x1000, 0);
    RecordImage siots = testkit::siotsImage();
    siots.set(R.siots.freedVector, kVectors);
    siots.place(this->host.memory, kSiots);
    const std::string freed =
        "[pointer]  [BM group ptr]  [memory ptr] [group type]\n"
        "0xA3000000   0xA2000000   0xA4000000     FRU_TS\n"
        "    FRUTS: 0xa4000000 state:  pos:0x0 lba:0x0 blks:0x0 op:0x0 xfer_count:0x0 dh_code:0x0\n"
        "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n"
        "0xA3000100   0xA2000200   0xA4001000     BM_SG_9_ID\n";
    // The first use prints the four SG groups' pointers and no control or data group.
    EXPECT_EQ(this->run("raid_freed_list", "0xA5000000"), "1: 0x0\n9: 0xa2000200\n33: 0x0\n129: 0x0\n" + freed);
    // The group pointers print only on first use, so the second run shows the freed list alone.
    EXPECT_EQ(this->run("raid_freed_list", "0xA5000000"), freed);
    // The SG vector's memory at kMemory + 0x1000 is never read; only FRU_TS memory is expanded.
    for (const auto& read : this->host.reads)
        EXPECT_FALSE(read.address >= kMemory + 0x1000 && read.address < kMemory + 0x2000);
}

// Two vectors that link to each other: the walk stops where it comes back to the first, once.
TYPED_TEST(OlderRaidTest, CyclicFreedListStopsWhereItComesBack) {
    const auto& R = this->R;
    this->placeGroups();
    this->vector(0, kSg9Group, kMemory, kVectors + 0x100);
    // Vector 1 points back to vector 0, closing the cycle.
    this->vector(1, kSg9Group, kMemory, kVectors);
    RecordImage siots = testkit::siotsImage();
    siots.set(R.siots.freedVector, kVectors);
    siots.place(this->host.memory, kSiots);
    std::string text = this->run("raid_freed_list", "0xA5000000");
    const std::string stop = "List walk stopped: 0xA3000000 was already visited.\n";
    ASSERT_GE(text.size(), stop.size()) << text;
    EXPECT_EQ(text.substr(text.size() - stop.size()), stop);
    // The stop message is the last text and appears only once.
    EXPECT_EQ(text.find("List walk stopped"), text.size() - stop.size()) << "told once";
}

TYPED_TEST(OlderRaidTest, SectorsWithoutChecksumAndTheShorterStamp) {
    const auto& R = this->R;
    // The packed time word is set both in the time field and raw at offset 76. It shows raw in the
    // dump and decoded on the Time line.
    constexpr std::uint32_t kPacked = 0x379EC7AD;
    RecordImage sector = testkit::sectorImage();
    sector.set(R.sector.checksum, 0xA112).set(R.sector.magic, 0x4D41).set(R.sector.constant, 5);
    sector.set(R.sector.time, kPacked).set(R.sector.platform, 3).set(R.sector.reason, 2).set(R.sector.why, 9);
    // Dump row five covers bytes 64 to 79: reason, why, then the raw words at 72 and 76.
    sector.set(u32(72), 2).set(u32(76), kPacked);
    sector.place(this->host.memory, kSector);
    std::string zero = "  00000000 00000000 00000000 00000000 \n";
    std::string rows = zero + zero + "  00004D41 00000000 00000005 379EC7AD \n" +
                       "  00000003 00000000 00000000 00000000 \n" + "  00000002 00000009 00000002 379EC7AD \n";
    // Five rows plus 27 zero rows make 32 rows of 16 bytes, which is 512 bytes. The last 8 bytes,
    // with the checksum 0xA112 at 512, complete the 520-byte sector.
    for (int i = 0; i < 27; ++i)
        rows += zero;
    EXPECT_EQ(this->run("raid_print_sector", "0x98000000"),
              rows +
                  "  0000A112 00000000\n"
                  "Magic Number: 0x4d41\n"
                  "Pad: 0x0\n"
                  "Disk Lba 0x5\n"
                  "Time: 03/15/2009 07:30:45\n"
                  "Platform Type: 3(PERIXA 2)\n"
                  "SP: SPA\n"
                  "Constant (dravel_rev): 0x0\n"
                  "Constant (prom_rev): 0x0\n"
                  "Reason: 0x2 Unknown Reason (0x2\n"
                  "Constant (why): 0x9\n");
    // The summary lines of an SG list carry no verdict.
    RecordImage v = testkit::bmVectorImage();
    v.set(R.bm.vectorMemory, kMemory);
    v.place(this->host.memory, kVectors);
    // One 520-byte SG element at kSector, followed by an all-zero element that ends the list.
    testkit::sgElementImage(520, static_cast<std::uint32_t>(kSector)).place(this->host.memory, kMemory);
    testkit::sgElementImage(0, 0).place(this->host.memory, kMemory + R.bm.sgElementSize);
    // The summary shows words 0 to 4 and the metadata, with 0xa112 among them and no checksum
    // verdict.
    EXPECT_EQ(this->run("raid_print_sgs", "0xA3000000 0"),
              "bm memory id:0xa3000000 bm memory ptr:0xa4000000\n(0x208 0x98000000)\n   words 0..4  |  metadata: \n"
              "   0x0 0x0 0x0 0x0 | 0x0 0xa112 0x0 0x   0\n\n\n");
}

// The older driver after failed reads: an unreadable sector after a sound one shows its summary
// line with 0 and the run goes on; the first failed group-pointer read ends the freed-list walk
// and is not tried again; after a sound FRUTS, one that cannot be read ends the walk.
TYPED_TEST(OlderRaidTest, FailedReadsOfTheOlderDriver) {
    const auto& R = this->R;
    RecordImage sound = testkit::sectorImage();
    sound.set(u32(0), 7).set(R.sector.checksum, 0xA112);
    sound.place(this->host.memory, kSector);
    testkit::sectorImage().place(this->host.memory, kSector + 520);
    // The SG element below covers 1040 bytes, two sectors. The second sector, at 0x98000208 (520 =
    // 0x208), fails to read, and its summary line prints with zeros.
    this->host.memory.failReads(kSector + 520, 4);
    RecordImage v = testkit::bmVectorImage();
    v.set(R.bm.vectorMemory, kMemory);
    v.place(this->host.memory, kVectors);
    testkit::sgElementImage(1040, static_cast<std::uint32_t>(kSector)).place(this->host.memory, kMemory);
    testkit::sgElementImage(0, 0).place(this->host.memory, kMemory + R.bm.sgElementSize);
    EXPECT_EQ(this->run("raid_print_sgs", "0xA3000000 0"),
              "bm memory id:0xa3000000 bm memory ptr:0xa4000000\n(0x410 0x98000000)\n   words 0..4  |  metadata: \n"
              "   0x7 0x0 0x0 0x0 | 0x0 0xa112 0x0 0x   0\n"
              "Read SECTOR @ 0x98000208 failed.\n"
              "   0x0 0x0 0x0 0x0 | 0x0 0x0 0x0 0x   0\n\n\n");

    this->placeGroups();
    // The SG_9 pointer at +12 is unreadable. The walk prints the 1-element group's pointer,
    // reports the failure and stops before any vector.
    this->host.memory.failReads(kGroupPointers + 12, 4);
    RecordImage siots = testkit::siotsImage();
    // Points at kVectors + 0x1000, where vector 0x10 is placed below.
    siots.set(R.siots.freedVector, kVectors + 0x1000);
    siots.place(this->host.memory, kSiots);
    EXPECT_EQ(this->run("raid_freed_list", "0xA5000000"), "1: 0x0\nRead BM_MEMORY_GROUP * @ 0xa100000c failed.\n");
    RecordImage fruts = testkit::frutsImage();
    fruts.set(R.fruts.blocks, 6);
    fruts.place(this->host.memory, kMemory + 0x2000);
    fruts.place(this->host.memory, kMemory + 0x3000);
    this->host.memory.failReads(kMemory + 0x3000 + R.fruts.blocks.offset, 4);
    this->vector(0x10, kSg9Group, kMemory, kVectors + 0x1100);
    this->vector(0x11, kFrutsGroup, kMemory + 0x2000, kVectors + 0x1200);
    this->vector(0x12, kFrutsGroup, kMemory + 0x3000, kVectors + 0x1300);
    this->vector(0x13, kSg9Group, kMemory, 0);
    // The failed group pointer is not read again, so the SG_9 group shows as INVALID. The second
    // FRUTS's unreadable block count ends the walk before vector 0x13.
    EXPECT_EQ(this->run("raid_freed_list", "0xA5000000"),
              "[pointer]  [BM group ptr]  [memory ptr] [group type]\n"
              "0xA3001000   0xA2000200   0xA4000000     INVALID\n"
              "0xA3001100   0xA2000000   0xA4002000     FRU_TS\n"
              "    FRUTS: 0xa4002000 state:  pos:0x0 lba:0x0 blks:0x6 op:0x0 xfer_count:0x0 dh_code:0x0\n"
              "           fl:0x0 st:0x0 retried: NO sgid: 0x0 \n"
              "0xA3001200   0xA2000000   0xA4003000     FRU_TS\n"
              "Read RAID FRUTS @ 0xa4003000 failed.\n");
}

TYPED_TEST(OlderRaidTest, AlgorithmNamesEndAtFoundShed) {
    // 75 is the last algorithm value; 76 is past the table.
    EXPECT_EQ(this->run("raid_lookup", "-t algorithm -v 75"), "found shed\n");
    EXPECT_EQ(this->run("raid_lookup", "-t algorithm -v 74"), "xor busy\n");
    EXPECT_EQ(this->run("raid_lookup", "-t algorithm -v 76"), "Invalid Algorithm\n");
}

TYPED_TEST(OlderRaidTest, GroupDatabaseOfTheOlderDriver) {
    const auto& R = this->R;
    testkit::iotsQueueImage().place(this->host.memory, kIotsQ);
    // A mirror minor: its position from the older place, no needs-continue item.
    RecordImage rgdb = testkit::rgdbImage();
    // The older group record is 1904 bytes.
    ASSERT_EQ(rgdb.data().size(), 1904u);
    // Minor 489 prints as 0x1e9, and the word at 1864 supplies the mirror's position 1.
    rgdb.set(R.rgdb.minor, 487 + 2).set(R.rgdb.group, 2).set(R.rgdb.unitType, 3).set(u32(1864), 1);
    // The word at 1472 is the IOTS queue pointer, printed as iots_q.
    rgdb.set(u32(1472), kIotsQ).set(R.rgdb.degradedMask, 4);
    testkit::placeRgdb(this->host, 489, kRgdb, rgdb);
    std::string shown = this->run("raid_rgdb", "489");
    EXPECT_NE(shown.find("  minor: 0x1e9 type: 0x3 - RG_MIRROR group: 0x2 position: 0x1\n"), std::string::npos);
    EXPECT_NE(shown.find(" degraded mask: 0x4 flags: 0x00000000 "), std::string::npos);
    EXPECT_NE(shown.find("iots_q 0x91100000 busies:0x0\n"), std::string::npos);
    // A disk minor of type 4 with the proactive attribute is a proactive spare.
    RecordImage spare = testkit::rgdbImage();
    // Attribute 0x20 on a type-4 disk minor marks a proactive spare; group 7 prints as disk 0x7.
    spare.set(R.rgdb.minor, 8300).set(R.rgdb.group, 7).set(R.rgdb.unitType, 4).set(R.rgdb.attributes, 0x20);
    spare.set(u32(1472), kIotsQ);
    testkit::placeRgdb(this->host, 8300, kRgdb, spare);
    std::string disk = this->run("raid_rgdb", "8300");
    EXPECT_NE(disk.find(" type: 0x4 - RG_DISK disk: 0x7\n"), std::string::npos);
    EXPECT_NE(disk.find(" Proactive Spare is: ["), std::string::npos) << disk;
}

TYPED_TEST(OlderRaidTest, HelpRecordsOfTheOlderCommands) {
    EXPECT_EQ(this->run("help", "raid_ios"),
              "!raid_ios\n   Display information for all *IN USE* IOTS structures in Raid group driver\n"
              "!raid_ios <minor>\n   Display all IOTS for this Raid group Driver minor number\n\n");
    EXPECT_EQ(this->run("help", "raid_siots"),
              "!raid_siots\n   Display information for all *IN USE* SIOTS structures\n!raid_siots <siots pointer>\n"
              "   Display information for the specified SIOTS\n\n");
    EXPECT_EQ(this->run("help", "bd_pba"),
              "!bd_pba <unit> <Physical LBA>\n   Displays the chunk and state for the specified Physical LBA.\n"
              "   The Physical LBA must include the address offset.\n\n");
    // bd_physical_lba has no help record, so its text equals that of an unknown name.
    EXPECT_EQ(this->run("help", "bd_physical_lba"), this->run("help", "nosuchcommand"));
}

}  // namespace
}  // namespace older_raid_views_test
