// The drive views of the older first-platform, second-platform and older second-platform flavours:
// the readable drive block and the configuration dump's drive, group, signature and device-handler
// sections over drive entries laid out as each target lays them, and the older name tables.
#include "backend_records.h"
#include "cmdb/drt_sections.h"
#include "cmdb/drt_unit_fields.h"
#include "cmdb/fru_names.h"
#include "cmdb_records.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "fru_fixture.h"
#include "variant_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace cmdbtest {
namespace {

using brendl::u16;
using brendl::u32;
using brendl::u64;
using brendl::u8;

// The flavour's signature pointer in the array record is set to this address, and the cache
// entries are placed from it.
constexpr std::uint32_t kSigTable = 0xA0000000;
// The dd_dev_info symbol resolves here, and record n sits at kDevInfo + n * devInfoSize.
constexpr std::uint32_t kDevInfo = 0xB0000000;

// What one flavour's drive entry and tables are.
struct Target {
    // Bytes from one drive entry to the next: for example, drive 5 sits 5 * 1305 = 6525 bytes
    // after drive 0 under o1.
    std::uint32_t entrySize;
    // Number of blocks that frutbl -1 must print: 120 under o1 and 480 under the other two.
    std::uint32_t drives;
    std::uint32_t signaturePointer;  // in ADM_DATA
    // Stride of dd_dev_info; it must equal the layout size the flavour reports.
    std::uint32_t devInfoSize;
    // True for entries without an obituary. Such entries have the user group at 48 instead of 72,
    // older name tables, and dd_dev_info fields shifted earlier.
    bool older;
    // Whether the entry has the speed word at offset 1301, which adds the "Max. Speed" line.
    bool speed;
};

class DriveVariantsTest : public FruFixture {
public:
    // Clears the drive selection and abort flag and restarts command walks, so no test sees state
    // left by the one before.
    void SetUp() override {
        FruFixture::SetUp();
        brendl::drt_reset_selection();
        brendl::clearAbort();
        brendl::startCommandWalks();
    }

    // First line of a drive's block. For drive 5 it is "FRU 5 (0x...)" with fruAddress(5); 64
    // bytes hold either number at full width.
    std::string head(std::uint32_t n) {
        char text[64];
        std::snprintf(text, sizeof text, "FRU %u (0x%x)\n", n, fruAddress(n));
        return text;
    }

    // Drive n of an older entry, every field the block shows set at its offset in that entry.
    void buildOlderDrive(std::uint32_t n) {
        RecordImage f = adm->fru(n);
        // Each value is distinct so that olderBlock's lines trace back to it. For example, 0x40041
        // at 4 gives the three flag lines and 0x100000000 at 40 gives "Capacity: 4294967296
        // sectors".
        f.set(u32(0), 0x10).set(u32(4), 0x40041).set(u32(8), 0xFFFFFFFF).set(u32(16), 2).set(u32(20), 3);
        f.set(u32(24), 1).set(u32(28), 0x4).set(u32(32), 4).set(u32(36), 16).set(u64(40), 0x100000000ull);
        f.set(u32(48), 5).set(u32(52), 6).set(u32(56), 0xFFFFFFFF).set(u32(80), 1).set(u64(84), 3);
        // 0x81000000 and 0x82000000 become the Powerup and Rebuild cm_request lines.
        f.set(u32(92), 0x81000000).set(u32(96), 0x82000000).set(u32(100), 2);
        // Partition 3: unit 7 at position 1.
        f.set(u32(104 + 8 * 3), 7).set(u32(108 + 8 * 3), 1);
        f.set(u32(1264), 0).set(u32(1268), 2).set(u32(1272), 1);
        // Sets the probational fields: sniff count 9 at 1284, CM element 0x83000000 at 1288, DH
        // error 0x2a at 1292 and flags byte 0xA5 at 1296.
        f.set(u32(1280), 2).set(u32(1284), 9).set(u32(1288), 0x83000000).set(u32(1292), 0x2a).set(u8(1296), 0xA5);
    }

    // The older block of drive n, with or without the speed line.
    std::string olderBlock(std::uint32_t n, bool speed) {
        // Unit 7's fru information is left unset, so partition 3's checkpoint and flags print as
        // zero. User and private groups 5 and 6 come from offsets 48 and 52.
        return head(n) +
               "    Enclosure 1, Slot 2, Bus 2, Device id: 3\n"
               "    State:              0x00000004\n"
               "        ENABLED\n"
               "    Flags:              0x00040041\n"
               "        Unknown FRU flag\n"
               "        NEEDS_DB_REBUILD\n"
               "        FRU_INITIALIZED\n"
               "    Death Reason: DRIVE_ENCL_TYPE_MISMATCH (0x00000010)\n"
               "    Num Luns: 1, Capacity: 4294967296 sectors\n"
               "    Dead in Progress: 2, Zero Marked: 3\n"
               "    Revision: 0x10, Powerup cm_request: 0x81000000\n"
               "                    Rebuild cm_request: 0x82000000\n"
               "    Stability: keep_dead 1, num_deaths 2, interval N/A\n" +
               std::string(speed ? "    Max. Speed :0x04\n" : "") +
               "    Probational State: PD_ACTIVE\n"
               "    Probational Sniff Count: 9\n"
               "    CM Element related to PD: 0x83000000\n"
               "    DH error for the probational drive: 0x2a\n"
               "    Probational Flags: 0xa5\n"
               " Partition: 3\n"
               "       Lun:           7 (0x7)\n"
               "   FRU_Pos:           1 \n"
               "   checkPoint:        0x0 \n"
               "   Flags:         0x00000000\n"
               "   Set of raid groups that use this fru:\n"
               "      User raid group:      0x00000005\n"
               "      Private raid group:   0x00000006\n"
               "\n";
    }
};

// Binds a profile and its table facts into one fixture type, so a typed test reads them through
// TypeParam::target.
template <const brendl::Profile* P, std::uint32_t Size, std::uint32_t Drives, std::uint32_t Sig, std::uint32_t Dev,
          bool Older, bool Speed>
struct Flavoured : varianttest::Under<DriveVariantsTest, P> {
    static constexpr Target target{Size, Drives, Sig, Dev, Older, Speed};

    // The array database built again once the flavour is in force after the load.
    void SetUp() override {
        varianttest::Under<DriveVariantsTest, P>::SetUp();
        this->adm = std::make_unique<testkit::AdmDataImage>(kAdm);
    }
};

using O1 = Flavoured<&brendl::flavours::o1, 1305, 120, 180, 280, true, true>;
using N2 = Flavoured<&brendl::flavours::n2, 1329, 480, 164, 296, false, false>;
using O2 = Flavoured<&brendl::flavours::o2, 1301, 480, 160, 280, true, false>;

// Typed suite run under all three flavours.
template <class T>
class DriveVariants : public T {};
using EveryVariant = ::testing::Types<O1, N2, O2>;
TYPED_TEST_SUITE(DriveVariants, EveryVariant);

// Typed suite run only under the two flavours whose entries lack an obituary.
template <class T>
class OlderDriveVariants : public T {};
using OlderVariants = ::testing::Types<O1, O2>;
TYPED_TEST_SUITE(OlderDriveVariants, OlderVariants);

TYPED_TEST(DriveVariants, NameTablesOfTheSourceLevel) {
    const Target& t = TypeParam::target;
    // Flag bit 0x40000 has a name only outside the older tables; there it falls back to the
    // generic unknown text.
    const char* nr = t.older ? "Unknown FRU flag" : "FRU_NR_IN_PROGRESS";
    EXPECT_STREQ(brendl::fru_flag_name(0x40000), nr);
    EXPECT_STREQ(brendl::fru_flag_name(0x40), "NEEDS_DB_REBUILD");
    EXPECT_STREQ(brendl::drive_death_reason_name(16), "DRIVE_ENCL_TYPE_MISMATCH");
    // Reason 17 is unknown under every flavour, while 18 and 21 are named only in the newer table.
    EXPECT_STREQ(brendl::drive_death_reason_name(17), "DRIVE_DEATH_UNKNOWN");
    EXPECT_STREQ(brendl::drive_death_reason_name(18),
                 t.older ? "DRIVE_DEATH_UNKNOWN" : "DRIVE_USER_INITIATED_POWER_CYCLE_CMD");
    EXPECT_STREQ(brendl::drive_death_reason_name(21), t.older ? "DRIVE_DEATH_UNKNOWN" : "DRIVE_ENCL_COOLING_FAULT");
}

// The older drivers know no RAID-6 unit: its bit prints nothing there.
TYPED_TEST(DriveVariants, UnitTypeNamesOfTheSourceLevel) {
    const Target& t = TypeParam::target;
    // 0x801000 shows both RAID names on newer tables. On older ones the 0x800000 bit adds nothing,
    // and alone it prints just the newline.
    EXPECT_EQ(this->printed([] { brendl::drt_print_lu_unit_type(0x801000); }),
              t.older ? " LU_RAID5_DISK_ARRAY\n" : " LU_RAID5_DISK_ARRAY LU_RAID6_DISK_ARRAY\n");
    EXPECT_EQ(this->printed([] { brendl::drt_print_lu_unit_type(0x800000); }),
              t.older ? "\n" : " LU_RAID6_DISK_ARRAY\n");
    // The 0x600000 pair is named the same under every flavour.
    EXPECT_EQ(this->printed([] { brendl::drt_print_lu_unit_type(0x600000); }), " LU_ZE5_DISK_ARRAY LU_ZE5_LOG\n");
}

TYPED_TEST(OlderDriveVariants, FruBlockOfAnEntryWithoutObituary) {
    const Target& t = TypeParam::target;
    this->buildOlderDrive(5);
    // o1's speed word at 1301; the older second-platform entry ends before it.
    if (t.speed)
        this->adm->fru(5).set(u32(1301), 4);
    this->placeAdm();
    // Checks that the entry stride follows the flavour before comparing text: 5 * 1301 = 6505
    // bytes under o2.
    ASSERT_EQ(this->fruAddress(5) - this->fruAddress(0), 5 * t.entrySize);
    EXPECT_EQ(this->run("fru", "5"), this->olderBlock(5, t.speed));
}

TYPED_TEST(DriveVariants, FrutblWalksEveryDriveOfTheTable) {
    const Target& t = TypeParam::target;
    this->placeAdm();
    // blocks returns each printed block's index and address, which are checked against
    // fruAddress(0) + n * entrySize.
    auto found = FruFixture::blocks(this->run("frutbl", "-1"));
    ASSERT_EQ(found.size(), t.drives);
    for (std::uint32_t n = 0; n < t.drives; ++n) {
        EXPECT_EQ(found[n].first, static_cast<int>(n));
        EXPECT_EQ(found[n].second, this->fruAddress(0) + n * t.entrySize);
    }
}

// Partition 7's unit 8 cannot be read after partition 3's sound unit 7: both views still print its
// checkpoint and flags lines, with 0.
TYPED_TEST(DriveVariants, UnreadableUnitAfterASoundOneShowsZero) {
    // These layouts follow the flavour in force, so the same offsets work for every variant.
    const brendl::LuRaidLayouts& F = testkit::luRaidLayouts();
    RecordImage f = this->adm->fru(5);
    // Group 0 is set to 5 and state to 4 so the drive has a group and its partitions are printed.
    f.element(F.fru.groups, 0).set(u32(0), 5);
    f.set(F.fru.state, 4);
    f.element(F.fru.partitions, 3).set(F.partition.lun, 7).set(F.partition.lunFruInfoIndex, 1);
    f.element(F.fru.partitions, 7).set(F.partition.lun, 8).set(F.partition.lunFruInfoIndex, 1);
    // Both partitions point at fru-info position 1. Only unit 7's slot gets flags 0x401, which
    // both views decode as FRU_SIGNATURE_OK and NEEDS_REBUILD.
    this->adm->unit(7).element(F.unit.fruInfo, 1).set(F.fruInfo.flags, 0x401).set(F.fruInfo.checkpoint, 0x1234ABCDull);
    this->placeAdm();
    // The one failing read at unit 8 must print the message and zeros, not values carried over
    // from unit 7.
    this->host.memory.failReads(this->unitAddress(8), 1);
    char message[80];
    std::snprintf(message, sizeof message, "Read LOGICAL_UNIT @ 0x%08x failed.\n", this->unitAddress(8));

    const std::string block = this->run("fru", "5");
    const std::string partitions = std::string(" Partition: 3\n"
                                               "       Lun:           7 (0x7)\n"
                                               "   FRU_Pos:           1 \n"
                                               "   checkPoint:        0x1234abcd \n"
                                               "   Flags:         0x00000401\n"
                                               "        FRU_SIGNATURE_OK\n"
                                               "        NEEDS_REBUILD\n"
                                               " Partition: 7\n"
                                               "       Lun:           8 (0x8)\n"
                                               "   FRU_Pos:           1 \n") +
                                   message +
                                   "   checkPoint:        0x0 \n"
                                   "   Flags:         0x00000000\n"
                                   "   Set of raid groups that use this fru:\n";
    // A substring search is used because the block holds many other lines before the partitions.
    EXPECT_NE(block.find(partitions), std::string::npos) << block;

    const std::string dump = this->printed([] { brendl::drt_dump_fru_table(5, -1, -1, 0, 1); });
    const std::string slots = std::string("fru_tbl[5].partition_table[3].lun = 7 (0x7)\n"
                                          "fru_tbl[5].partition_table[3].flags = 0x401 NEEDS_REBUILD FRU_SIGNATURE_OK\n"
                                          "fru_tbl[5].partition_table[3].checkpoint = 0x1234ABCD\n"
                                          "fru_tbl[5].partition_table[7].lun = 8 (0x8)\n") +
                              message +
                              "fru_tbl[5].partition_table[7].flags = 0x0\n"
                              "fru_tbl[5].partition_table[7].checkpoint = 0x0\n";
    // The comparison runs from the first partition line to the end, so all later output must match
    // exactly.
    const std::size_t at = dump.find("fru_tbl[5].partition_table[");
    ASSERT_NE(at, std::string::npos) << dump;
    EXPECT_EQ(dump.substr(at), slots);
}

// Plain fixture under n2 for single-flavour tests.
class SecondPlatformDrives : public N2 {};

TEST_F(SecondPlatformDrives, BlockHasNoSpeedLine) {
    // Under n2's layout the word at 1288 is shown as "interval 30 sec". No speed line may sit
    // between the stability line and the probational state.
    this->adm->fru(5).set(u32(1304), 2).set(u32(1288), 30);
    this->placeAdm();
    std::string text = this->run("fru", "5");
    EXPECT_NE(text.find("    Stability: keep_dead 0, num_deaths 0, interval 30 sec\n"
                        "    Probational State: PD_ACTIVE\n"),
              std::string::npos)
        << text;
    // n2 entries carry a Probational Reason and a Disk Obituary line that older entries lack.
    EXPECT_NE(text.find("    Probational Reason: 0x0\n    Disk Obituary: \n"), std::string::npos);
}

// The second platform's record is read whole, its last word shown by no line.
TEST_F(SecondPlatformDrives, SysconfigEndsWithTheEnablerLine) {
    // Offset 148 is the last word of the 116-byte record read from kAdm + 36. Setting it to 1
    // checks that no line prints it.
    this->adm->record().set(u32(36 + 112), 1);
    this->placeAdm();
    const std::string text = this->run("syscong");
    EXPECT_EQ(text.find("conversion_commit_check_disabled"), std::string::npos);
    const std::string last = "chrbEnablerInstalled: ";
    std::size_t at = text.rfind(last);
    ASSERT_NE(at, std::string::npos) << text;
    // The enabler line must be the output's final line.
    EXPECT_EQ(text.find('\n', at), text.size() - 1);
    bool whole = false;
    for (const auto& read : this->host.reads)
        whole = whole || (read.address == kAdm + 36 && read.size == 116);
    EXPECT_TRUE(whole);
}

TYPED_TEST(OlderDriveVariants, DumpShowsThirteenLinesAndNoObituary) {
    this->buildOlderDrive(5);
    // A dead drive without a group is never shown, whatever its death reason.
    this->adm->fru(6).set(u32(36), 13).set(u32(32), 4);
    this->placeAdm();
    const std::string text = this->printed([] { brendl::drt_dump_fru_table(-1, -1, -1, 0, 1); });
    const std::string want = "fru_tbl[5].state: 0x4 PFSM_STATE_READY\n"
                             "fru_tbl[5].fru_flags: 0x40041 ";
    // An rfind with position 0 passes only if the text starts with want.
    ASSERT_EQ(text.rfind(want, 0), 0u) << text;
    for (const char* line : {"fru_tbl[5].enclosure: 1\n", "fru_tbl[5].slot_mask: 0x4\n", "fru_tbl[5].bus: 2\n",
                             "fru_tbl[5].deviceID: 0x3\n", "fru_tbl[5].capacity: 0x100000000\n",
                             "fru_tbl[5].rev_num: 0x10\n", "fru_tbl[5].fru_deads_in_progress: 0x2\n",
                             "fru_tbl[5].hot_fru: -1\n", "fru_tbl[5].hot_fru_type: 0\n", "fru_tbl[5].group_id: 5\n",
                             "fru_tbl[5].num_luns: 1\n", "fru_tbl[5].partition_table[3].lun = 7 (0x7)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("disk_obit"), std::string::npos);
    EXPECT_EQ(text.find("fru_tbl[6]"), std::string::npos);
    // Older entries print group_id as a single value, not as an array.
    EXPECT_EQ(text.find("fru_tbl[5].group_id[]"), std::string::npos);
}

TYPED_TEST(OlderDriveVariants, GroupLinesHaveNoAttributes) {
    // The nonzero word at 74 checks that even a set value produces no rg_attributes line.
    this->adm->group(3).set(u32(4), 1).set(u32(74), 0xFF).set(brendl::u16(8), 2);
    this->placeAdm();
    const std::string text = this->printed([] { brendl::drt_dump_raid_groups(-1, -1, -1, 0); });
    EXPECT_NE(text.find("raid_group[3].state_flags: 0x1"), std::string::npos) << text;
    EXPECT_NE(text.find("raid_group[3].num_disks: 2\n"), std::string::npos);
    EXPECT_EQ(text.find("rg_attributes"), std::string::npos);
}

TYPED_TEST(DriveVariants, SignatureOfADriveThroughTheFlavoursPointer) {
    const Target& t = TypeParam::target;
    // Drive 300 where the table holds it, else the last ones' neighbour 100.
    const std::uint32_t n = t.drives > 300 ? 300 : 100;
    // The user group: 72 in the entries with an obituary, 48 in the older ones.
    this->adm->fru(n).set(u32(t.older ? 48 : 72), 5).set(u32(32), 4);
    // The pointer goes at the flavour's own offset, so a reader using another flavour's offset
    // would miss it.
    this->adm->record().set(u32(t.signaturePointer), kSigTable);
    this->placeAdm();
    // The cache entry is placed at the stride of the current layout's fruSigCache size.
    testkit::fruSigCacheImage(static_cast<std::int32_t>(n)).place(this->host.memory, kSigTable + n * this->L.fruSigCache.size);
    const std::string text = this->printed([n] {
        brendl::drt_dump_fru_table(static_cast<std::int32_t>(n), -1, -1, 0, 0);
        brendl::drt_dump_fru_sig_table(static_cast<std::int32_t>(n), -1, -1, 0);
    });
    bool pointer = false;
    for (const auto& read : this->host.reads)
        pointer = pointer || read.address == kAdm + t.signaturePointer;
    EXPECT_TRUE(pointer);
    // The text must begin with the signature entry, so the fru-table call before it prints nothing
    // here.
    EXPECT_EQ(text.rfind("cm_fru_sig_cache[" + std::to_string(n) + "]", 0), 0u) << text.substr(0, 200);
}

TYPED_TEST(DriveVariants, FrusigReadsTheFlavoursPointer) {
    const Target& t = TypeParam::target;
    this->adm->record().set(u32(t.signaturePointer), kSigTable);
    this->placeAdm();
    // Here the stride is fixed at 1776, so entry 5 sits at kSigTable + 8880.
    testkit::fruSigCacheImage(5).place(this->host.memory, kSigTable + 5 * 1776);
    // Clears earlier reads so only those made by frusig are checked.
    this->host.reads.clear();
    const std::string text = this->run("frusig", "5");
    bool pointer = false;
    bool entry = false;
    for (const auto& read : this->host.reads) {
        pointer = pointer || read.address == kAdm + t.signaturePointer;
        entry = entry || read.address == kSigTable + 5 * 1776;
    }
    EXPECT_TRUE(pointer) << text;
    EXPECT_TRUE(entry) << text;
}

TYPED_TEST(DriveVariants, DeviceHandlerRecordsOfTheFlavour) {
    const Target& t = TypeParam::target;
    this->host.resolve("VERIDADOR!dd_dev_info", kDevInfo);
    // The layout must report the flavour's record size before records are placed at that stride.
    ASSERT_EQ(brendl::target32().drvObj->ddDevInfo.size, t.devInfoSize);
    RecordImage d(t.devInfoSize);
    // The older record: the sweep fields 4 bytes and the dead information 16 bytes before the newer one's.
    const std::uint32_t early = t.older ? 4 : 0;
    const std::uint32_t dead = t.older ? 16 : 0;
    // Under the older layouts last_lba lands at 108, max_waiting at 124 and the waiting types at
    // 44.
    d.set(u32(112 - early), 0xabc).set(u16(128 - early), 7).set(u8(48 - early), 0x80);
    d.set(u32(188 - dead), 0x77).set(u16(272 - dead), 0xFFFF);
    const std::uint32_t n = t.drives > 300 ? 300 : 100;
    // Record n starts n records in, for example 300 * 296 = 88800 bytes under n2.
    d.place(this->host.memory, kDevInfo + n * t.devInfoSize);
    const std::string text = this->printed([n] { brendl::drt_dump_dd_dev_info(static_cast<std::int32_t>(n), -1, -1, 0); });
    const std::string at = "dd_dev_info[" + std::to_string(n) + "]";
    // The 16-bit 0xFFFF prints as decimal 65535, and the waiting types byte prints with its three
    // neighbours as 0.
    for (const std::string& line : {at + ".last_lba: 0xabc\n", at + ".max_waiting: 7\n",
                                    at + ".waiting_types[]: 0x80 0x0 0x0 0x0\n", at + ".dead_info.prev.state: 0x77\n",
                                    at + ".dead_info.remaps_this_req_cnt: 65535\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

}  // namespace
}  // namespace cmdbtest
