// !fru, !frutbl, !frusig and !pd_db of the 64-bit-target flavour over the module of the array
// database: every line of a drive entry and of a signature-cache entry, the arguments, the walk,
// the blocks that cannot be read and the lookups that fail.
#include "adm_views_target.h"

#include "framework/abort.h"

#include <string>
#include <vector>

namespace {

using namespace admviews;

// A FRU record holds 272 partition entries of 8 bytes each, so the table fills cover kPartitions *
// 8 bytes.
constexpr std::uint32_t kPartitions = 272;

// Drive 2 with every line; the other drives of the table only number their enclosure (100 + n).
// No partition and no group is in use unless a test sets one.
class FruViews : public AdmViewsTest {
protected:
    void SetUp() override
    {
        AdmViewsTest::SetUp();
        // Both offsets are read from the module's type data after the base setup has laid down the
        // tables.
        partitionOffset = offsetOf("FRU", "partition_table");
        groupOffset = offsetOf("FRU", "group_id");
        // Filling each partition entry and the eight 4-byte group words with 0xFF makes every word
        // 0xFFFFFFFF, which the views treat as not in use. hot_fru gets the same value, so no Real
        // FRU line shows for these drives.
        for (std::uint32_t n = 0; n < kTableEntries; ++n) {
            fru(n).set("enclosure", 100 + n).set("hot_fru", 0xFFFFFFFF);
            host.memory.put(fruAddress(n) + partitionOffset, std::vector<std::uint8_t>(kPartitions * 8, 0xFF).data(),
                            kPartitions * 8);
            host.memory.put(fruAddress(n) + groupOffset, std::vector<std::uint8_t>(32, 0xFF).data(), 32);
        }
        // Each value of drive 2 feeds one expected line. slot_mask 0x10 prints as Slot 4, capacity
        // 0x1000000 as 16777216 and zeroed_mark 0x800 as 2048. The 64-bit cm elements print as
        // their low 32 bits, pd_flags 0x1ff as 0xff, death_reason 21 as 0x15, and interval[1] of 0
        // as N/A. Groups 2, 0x10 and 0x11 stop at the 0xFF left in word 3.
        fru(2).set("enclosure", 1).set("bus", 0).set("deviceID", 7).set("slot_mask", 0x10).set("hot_fru", 5)
            .set("hot_fru_type", 1).set("state", 4).set("fru_flags", 0x40001).set("num_luns", 2)
            .set("capacity", 0x1000000).set("fru_deads_in_progress", 1).set("zeroed_mark", 0x800).set("rev_num", 0x12)
            .set("cm_element", 0xFFFFF80020000010ull).set("rebuild_cm_element", 0).set("max_speed", 2)
            .set("fru_stability.interval[0]", 30).set("fru_stability.interval[1]", 0)
            .set("fru_stability.num_deaths[0]", 2).set("fru_stability.num_deaths[1]", 3)
            .set("fru_stability.keep_dead", 1).set("fru_pd.pd_state", 2).set("fru_pd.pd_sniff_count", 4)
            .set("fru_pd.pd_cm_element", 0xFFFFF80020000020ull).set("fru_pd.pd_flags", 0x1ff)
            .set("fru_pd.pd_reason", 9).set("disk_obit.death_reason", 21).set("disk_obit.dh_error_code", 0x55)
            .set("partition_table[0].lun", 3).set("partition_table[0].lun_fru_info_index", 1)
            .set("partition_table[271].lun", 7).set("partition_table[271].lun_fru_info_index", 0)
            .set("group_id[0]", 2).set("group_id[1]", 0x10).set("group_id[2]", 0x11);
        // Twenty characters and no NUL: the partition table follows at once.
        host.memory.put(fruAddress(2) + offsetOf("FRU", "disk_obit.serial_num"), "SER12345678901234567", 20);
        // Partition 0 of drive 2 names unit 3 at position 1, so this block supplies its checkPoint
        // and Flags. The checkpoint 0x100000040 prints as its low 32 bits, 0x40.
        target->record("LOGICAL_UNIT", unitAddress(3))
            .set("fru_info[1].checkpoint", 0x100000040ull).set("fru_info[1].flags", 0x401);
        // Partition 271 names unit 7 at position 0, whose checkpoint 5 prints beneath it.
        target->record("LOGICAL_UNIT", unitAddress(7)).set("fru_info[0].checkpoint", 5);
        // The writes above leave entries in the host's logs; clearing them lets each test see only
        // what its own run produced.
        host.clearLogs();
    }

    testkit::RecordBuilder fru(std::uint32_t n) { return target->record("FRU", fruAddress(n)); }
    // Address of one GLUT_FRU_INFO block: the unit's record, plus the fru_info offset, plus
    // position times the block size. For example, unit 3 at position 1 is the block that partition
    // 0 of drive 2 reads.
    std::uint64_t glutFruInfo(std::uint32_t unit, std::uint32_t position)
    {
        return unitAddress(unit) + offsetOf("LOGICAL_UNIT", "fru_info") +
               position * target->module("veridador").typeSize("GLUT_FRU_INFO");
    }

    // Filled by SetUp and zero until then.
    std::uint32_t partitionOffset = 0, groupOffset = 0;
};

// Expected header of drive 2 in the order the view prints it; fru_flags 0x40001 yields exactly the
// two flag names listed.
const std::string kHead =
    "    Enclosure 1, Slot 4, Bus 0, Device id: 7\n"
    "    Real FRU 5 (0x5), type FRU_HOT_SPARING\n"
    "    State:              0x00000004\n"
    "        ENABLED\n"
    "    Flags:              0x00040001\n"
    "        FRU_NR_IN_PROGRESS\n"
    "        FRU_INITIALIZED\n"
    "    Num Luns: 2, Capacity: 16777216 sectors\n"
    "    Dead in Progress: 1, Zero Marked: 2048\n"
    "    Revision: 0x12, Powerup cm_request: 0x20000010\n"
    "                    Rebuild cm_request: 0x0\n";
// Only interval[0] is non-zero, so the DH Timeout line shows N/A in place of a number of seconds.
const std::string kStability =
    "    Stability: keep_dead 1\n"
    "    Asserted PBC: num_deaths 2 \t interval 30 sec\n"
    "    DH Timeout: num_deaths 3 \t interval N/A\n"
    "    Max. Speed :0x02\n";
// pd_state 2 prints as PD_ACTIVE. The cm element and flags here are cut down from the wider values
// set in SetUp.
const std::string kProbation =
    "    Probational State: PD_ACTIVE\n"
    "    Probational Sniff Count: 4\n"
    "    CM Element related to PD: 0x20000020\n"
    "    Probational Flags: 0xff\n"
    "    Probational Reason: 0x9\n";
// Death reason 21 prints both by its name and as 0x00000015.
const std::string kObituary =
    "    Disk Obituary: \n"
    "          Death Reason: DRIVE_ENCL_COOLING_FAULT (0x00000015)\n"
    "          dh error code: 0x55\n"
    "          disk serial number: SER12345678901234567\n";
// Only partitions 0 and 271 print. Flags 0x401 name two bits, while the zero flags of partition
// 271 add no name lines.
const std::string kPartitionLines =
    " Partition: 0\n"
    "       Lun:           3 (0x3)\n"
    "   FRU_Pos:           1 \n"
    "   checkPoint:        0x40 \n"
    "   Flags:         0x00000401\n"
    "        FRU_SIGNATURE_OK\n"
    "        NEEDS_REBUILD\n"
    " Partition: 271\n"
    "       Lun:           7 (0x7)\n"
    "   FRU_Pos:           0 \n"
    "   checkPoint:        0x5 \n"
    "   Flags:         0x00000000\n";
// The first group word prints as the user group and each later one as a private group, with a
// blank line closing the block.
const std::string kGroups =
    "   Set of raid groups that use this fru:\n"
    "      User raid group:      0x00000002\n"
    "      Private raid group:   0x00000010\n"
    "      Private raid group:   0x00000011\n"
    "\n";

TEST_F(FruViews, EveryLineOfADrive)
{
    // A single drive reads the same through both commands.
    EXPECT_EQ(testkit::run("fru", "2"), kHead + kStability + kProbation + kObituary + kPartitionLines + kGroups);
    EXPECT_EQ(testkit::run("frutbl", "2"), kHead + kStability + kProbation + kObituary + kPartitionLines + kGroups);
}

std::string enclosureLine(std::uint32_t n)
{
    // Every other drive has zero slot mask, bus and device id, so only its enclosure number 100 +
    // n sets it apart.
    return "    Enclosure " + std::to_string(100 + n) + ", Slot 0, Bus 0, Device id: 0\n";
}

TEST_F(FruViews, WithoutAnArgumentDriveZero)
{
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // drive 0.
    for (const char* command : {"fru", "frutbl"})
        EXPECT_EQ(testkit::run(command).rfind(enclosureLine(0), 0), 0u) << command;
}

TEST_F(FruViews, MinusOneWalksTheRunTimeCount)
{
    // With a count of 3 the walk covers drives 0, 1 and 2. All three arguments start the walk,
    // 0x1ffffffff included.
    setFruCount(3);
    for (const char* args : {"-1", "0xffffffff", "0x1ffffffff"}) {
        const std::string output = testkit::run("frutbl", args);
        EXPECT_EQ(output.rfind(enclosureLine(0), 0), 0u) << args;
        EXPECT_LT(output.find(enclosureLine(1)), output.find(kPartitionLines)) << "drives 1 and 2 follow: " << args;
        EXPECT_NE(output.find(kPartitionLines), std::string::npos) << args;
        EXPECT_EQ(output.find(enclosureLine(3)), std::string::npos) << "drive 3 is past the count: " << args;
    }
    // A count of zero walks no drive and prints nothing at all.
    setFruCount(0);
    EXPECT_EQ(testkit::run("frutbl", "-1"), "");
}

TEST_F(FruViews, ABreakEndsTheWalkBeforeTheNextDrive)
{
    // With the break due after one poll, the output holds drive 0 but not drive 1, and the sticky
    // abort flag is left at 1.
    host.breakAfterPolls(1);
    const std::string output = testkit::run("frutbl", "-1");
    EXPECT_EQ(output.rfind(enclosureLine(0), 0), 0u);
    EXPECT_EQ(output.find(enclosureLine(1)), std::string::npos);
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(FruViews, ADriveNumberPastTheTableIsReadWhereItFalls)
{
    // Drive 9 lies past the table, yet its number is turned into an address and read like any
    // other; slot_mask 1 gives Slot 0.
    host.memory.map(fruAddress(9), fruSize);
    fru(9).set("enclosure", 9).set("hot_fru", 0xFFFFFFFF).set("slot_mask", 1);
    EXPECT_EQ(testkit::run("fru", "9").rfind("    Enclosure 9, Slot 0, Bus 0, Device id: 0\n    State:", 0), 0u);
}

// A slot mask and the slot number expected from it.
struct SlotCase {
    std::uint32_t mask;
    std::int32_t slot;
};

class SlotMasks : public FruViews, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotMasks, HighestSetBit)
{
    // The slot is the index of the highest set bit: 0x10 gives 4 and 0x80000010 gives 31, while
    // masks 0 and 1 both give 0.
    fru(2).set("slot_mask", GetParam().mask);
    EXPECT_EQ(testkit::run("fru", "2").rfind("    Enclosure 1, Slot " + std::to_string(GetParam().slot) + ",", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Masks, SlotMasks,
                         ::testing::Values(SlotCase{0x10, 4}, SlotCase{0, 0}, SlotCase{1, 0}, SlotCase{0x80000010, 31}));

TEST_F(FruViews, NoRealFruLineWithoutAHotSpare)
{
    // hot_fru 0xFFFFFFFF removes only the Real FRU line; everything else is unchanged.
    fru(2).set("hot_fru", 0xFFFFFFFF);
    EXPECT_EQ(testkit::run("fru", "2"), replaced(kHead, "    Real FRU 5 (0x5), type FRU_HOT_SPARING\n", "") + kStability +
                                            kProbation + kObituary + kPartitionLines + kGroups);
}

struct GroupCase {
    const char* name;
    std::vector<std::uint32_t> groups;
    std::string lines;
};

class GroupLists : public FruViews, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupLists, UserGroupThenPrivateUntilTheFirstNone)
{
    // All eight group words are rewritten, so none of the 0xFF fill from SetUp is left in the
    // list.
    for (std::uint32_t k = 0; k < 8; ++k)
        host.memory.put32(fruAddress(2) + groupOffset + 4 * k, GetParam().groups[k]);
    const std::string output = testkit::run("fru", "2");
    const std::size_t at = output.find("   Set of raid groups");
    ASSERT_NE(at, std::string::npos);
    // The group block runs to the end of the output, so the substring from its heading compares
    // the whole list.
    EXPECT_EQ(output.substr(at), "   Set of raid groups that use this fru:\n" + GetParam().lines + "\n");
}

// Marker of an empty group word.
constexpr std::uint32_t kNo = 0xFFFFFFFF;

// In NoUserGroup, an empty first word drops only the user line, and the list stops at the next
// empty word, so 3 prints but the 4s do not. None prints nothing, though 1s follow its two empty
// words. With no empty word, SevenPrivate prints all eight, group 0 included.
INSTANTIATE_TEST_SUITE_P(
    Lists, GroupLists,
    ::testing::Values(
        GroupCase{"NoUserGroup", {kNo, 3, kNo, 4, 4, 4, 4, 4}, "      Private raid group:   0x00000003\n"},
        GroupCase{"None", {kNo, kNo, 1, 1, 1, 1, 1, 1}, ""},
        GroupCase{"SevenPrivate",
                  {0, 1, 2, 3, 4, 5, 6, 7},
                  "      User raid group:      0x00000000\n      Private raid group:   0x00000001\n"
                  "      Private raid group:   0x00000002\n      Private raid group:   0x00000003\n"
                  "      Private raid group:   0x00000004\n      Private raid group:   0x00000005\n"
                  "      Private raid group:   0x00000006\n      Private raid group:   0x00000007\n"}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST_F(FruViews, UnreadableStabilityEndsAfterTheRebuildLine)
{
    // With the 36 stability bytes unreadable, the view prints an error naming the drive's base
    // address and stops there.
    host.memory.failReads(fruAddress(2) + offsetOf("FRU", "fru_stability"), 36);
    EXPECT_EQ(testkit::run("fru", "2"), kHead + "Err reading FRU field:fru_stability at " + hex(fruAddress(2)) + "\n");
}

TEST_F(FruViews, ADriveThatDoesNotOpen)
{
    // Failing the first 4 bytes keeps the record from opening, so only the failure line prints.
    host.memory.failReads(fruAddress(2), 4);
    EXPECT_EQ(testkit::run("fru", "2"), "Initing of FRU at " + hex(fruAddress(2)) + " failed\n");
}

TEST_F(FruViews, AProbationalRecordThatDoesNotOpen)
{
    const std::uint64_t pd = fruAddress(2) + offsetOf("FRU", "fru_pd");
    // An unreadable probational record ends the view right after the stability lines.
    host.memory.failReads(pd, 4);
    EXPECT_EQ(testkit::run("fru", "2"), kHead + kStability + "reading of   PD_FRU_INFO at " + hex(pd) + " failed\n");
}

std::string sevenZeroPrivateGroups()
{
    // The eight zero words of an unreadable group block are not the empty marker, so all of them
    // print: the user group and seven private groups, each 0.
    std::string lines;
    for (int k = 0; k < 7; ++k)
        lines += "      Private raid group:   0x00000000\n";
    return lines;
}

TEST_F(FruViews, UnreadableBlocksShowZeroedStorage)
{
    // An unreadable obituary reads as zeroes, so death reason 0 prints as DRIVE_ALIVE and the
    // serial number is empty. The failed GLUT_FRU_INFO block prints its error twice, before
    // checkPoint and before Flags, each value 0. Partition 271 reads another block and is
    // unchanged.
    host.memory.failReads(fruAddress(2) + offsetOf("FRU", "disk_obit"), 28);
    host.memory.failReads(glutFruInfo(3, 1), 16);
    const std::uint64_t groups = fruAddress(2) + groupOffset;
    host.memory.failReads(groups, 32);
    const std::uint64_t info = glutFruInfo(3, 1);
    const std::string failed = "ERrror reading GLUT_FRU_INFO at " + hex(info) + "\n";
    EXPECT_EQ(testkit::run("fru", "2"),
              kHead + kStability + kProbation +
                  "    Disk Obituary: \n          Death Reason: DRIVE_ALIVE (0x00000000)\n"
                  "          dh error code: 0x0\n          disk serial number: \n" +
                  " Partition: 0\n       Lun:           3 (0x3)\n   FRU_Pos:           1 \n" + failed +
                  "   checkPoint:        0x0 \n" + failed + "   Flags:         0x00000000\n" +
                  kPartitionLines.substr(kPartitionLines.find(" Partition: 271")) +
                  "   Set of raid groups that use this fru:\nERrror reading group_id at " + hex(groups) + "\n" +
                  "      User raid group:      0x00000000\n" + sevenZeroPrivateGroups() + "\n");
}

TEST_F(FruViews, AnUnreadablePartitionTableReadsAsZeroedEntries)
{
    // A failed 8-byte read at entry 100 zeroes the whole table. Each entry then reads lun 0, which
    // is in use, so all 272 partitions print, and partition 271 shows lun 0 at position 0.
    host.memory.failReads(fruAddress(2) + partitionOffset + 8 * 100, 8);
    const std::string output = testkit::run("fru", "2");
    std::size_t partitions = 0;
    for (std::size_t at = output.find(" Partition: "); at != std::string::npos; at = output.find(" Partition: ", at + 1))
        ++partitions;
    EXPECT_EQ(partitions, kPartitions);
    EXPECT_NE(output.find(" Partition: 271\n       Lun:           0 (0x0)\n   FRU_Pos:           0 \n"), std::string::npos);
}

TEST_F(FruViews, AFailedLookupEndsTheCallAndIsDoneAgainNextTime)
{
    // The offset lookup of disk_obit fails, so the call prints only that error.
    failField("FRU", "disk_obit", extapi::kFieldOffsetOptions);
    EXPECT_EQ(testkit::run("fru", "2"), "Error in reading disk_obit offset of FRU \n");
    // With the answers restored, the next call does the lookup again and prints the full drive.
    host.typedReads = answers;
    EXPECT_EQ(testkit::run("fru", "2"), kHead + kStability + kProbation + kObituary + kPartitionLines + kGroups);
}

TEST_F(FruViews, TheLookupsAreKeptOnceComplete)
{
    // This first run completes every lookup.
    testkit::run("fru", "2");
    // The first call's table address stands: a moved table pointer is not read again.
    admData().set("fru_tabl", kSigs);
    EXPECT_EQ(testkit::run("fru", "2").rfind(kHead, 0), 0u);
}

TEST_F(FruViews, HelpRecords)
{
    // The help text of each command; frutbl lists -1 as a second form.
    EXPECT_EQ(testkit::run("help", "fru"), "!fru <FRU>\n  Display FRU information for specified FRU\n\n");
    EXPECT_EQ(testkit::run("help", "frutbl"),
              "!frutbl <FRU>\n  Display FRU information for specified FRU\n!frutbl -1\n"
              "  Display FRU information for ALL FRUs\n\n");
    EXPECT_EQ(testkit::run("help", "frusig"),
              "!frusig <FRU>\n  Display FRU signature cache information for specified FRU\n\n");
    EXPECT_EQ(testkit::run("help", "pd_db"), "!pd_db\n  Display Global PD structure information\n\n");
}

// Signature-cache entry 2 with two partitions in use; the other entries none.
class FruSignatures : public AdmViewsTest {
protected:
    void SetUp() override
    {
        AdmViewsTest::SetUp();
        signatureOffset = offsetOf("DBA_FRU_SIG_CACHE", "fru_sig");
        // Each FRU_SIGNATURE partition entry is 12 bytes. Writing 0xFFFFFFFF to the first word of
        // every entry marks all partitions unused before entry 2 sets two of them.
        const std::uint32_t table = offsetOf("FRU_SIGNATURE", "partition_table");
        for (std::uint32_t n = 0; n < kTableEntries; ++n)
            for (std::uint32_t p = 0; p < kPartitions; ++p)
                host.memory.put32(sigAddress(n) + signatureOffset + table + 12 * p, 0xFFFFFFFF);
        // Flags 0x81 name two bits. cm_element prints as its low 32 bits, while zeroed_mark
        // 0x100000000 prints whole.
        target->record("DBA_FRU_SIG_CACHE", sigAddress(2))
            .set("flags", 0x81).set("cm_element", 0xFFFFF80030000001ull).set("busy_queue", 0)
            .set("fru_sig.rev_num", 3).set("fru_sig.wwn_seed", 0xabc).set("fru_sig.fru", 2)
            .set("fru_sig.zeroed_mark", 0x100000000ull).set("fru_sig.zeroed_stamp", 0x5e)
            .set("fru_sig.partition_table[1].lun", 9).set("fru_sig.partition_table[1].timestamp", 0x1234)
            .set("fru_sig.partition_table[1].group_id", 4).set("fru_sig.partition_table[271].lun", 0x10)
            .set("fru_sig.partition_table[271].timestamp", 0xffff).set("fru_sig.partition_table[271].group_id", 0);
        host.clearLogs();
    }
    // Address of the signature of entry 2, where the failed reads and error messages point.
    std::uint64_t signature() const { return sigAddress(2) + signatureOffset; }
    std::uint32_t signatureOffset = 0;
};

const std::string kCacheLines =
    "    Flags:              0x00000081\n"
    "        FRU_SIG_CACHE_INVALIDATE\n"
    "        FRU_SIG_CACHE_DIRTY\n"
    "    cm_element: 0x30000001, busy_queue: 0x0\n";
const std::string kSignatureLines =
    "FRU Signature\n"
    "    rev_num: 0x3, wwn_seed: 0xabc, fru: 2\n"
    "    zeroed mark: 0x100000000  zeroed_stamp: 0x5e\n"
    " Partition: 1\n"
    "   Lun:           9 (0x9)\n"
    "   TimeStamp:     0x00001234\n"
    "   group_id:      4\n"
    " Partition: 271\n"
    "   Lun:           16 (0x10)\n"
    "   TimeStamp:     0x0000ffff\n"
    "   group_id:      0\n"
    "\n";

TEST_F(FruSignatures, EveryLineOfAnEntry)
{
    // The heading names the entry number and its address in the cache table.
    EXPECT_EQ(testkit::run("frusig", "2"), "FRU_Sig_Cache 2 (0x" + hex(sigAddress(2)) + ")\n" + kCacheLines + kSignatureLines);
}

TEST_F(FruSignatures, WithoutAnArgumentEntryZero)
{
    // Entry 0 is zero throughout: its flags name nothing and no partition prints.
    EXPECT_EQ(testkit::run("frusig"), "FRU_Sig_Cache 0 (0x" + hex(sigAddress(0)) +
                                          ")\n    Flags:              0x00000000\n"
                                          "    cm_element: 0x0, busy_queue: 0x0\nFRU Signature\n"
                                          "    rev_num: 0x0, wwn_seed: 0x0, fru: 0\n"
                                          "    zeroed mark: 0x0  zeroed_stamp: 0x0\n\n");
}

TEST_F(FruSignatures, AnEntryThatIsNoRecordStillShowsItsSignature)
{
    // The cache record's own lines give way to the error, but the signature is read on its own and
    // prints in full.
    host.memory.failReads(sigAddress(2), 4);
    EXPECT_EQ(testkit::run("frusig", "2"), "FRU_Sig_Cache 2 (0x" + hex(sigAddress(2)) +
                                               ")\nError in reading DBA_FRU_SIG_CACHE at " + hex(sigAddress(2)) +
                                               kSignatureLines);
}

TEST_F(FruSignatures, Failures)
{
    // A word 2000 bytes into the signature fails the whole read of it. Each later spoil sits
    // earlier on the path, first the fru_sig offset and then the fru_sig_cache pointer, so only
    // its own message prints.
    host.memory.failReads(signature() + 2000, 4);
    EXPECT_EQ(testkit::run("frusig", "2"), "Read fru_sig @ 0x" + hex(signature()) + " failed.\n");
    failField("DBA_FRU_SIG_CACHE", "fru_sig", extapi::kFieldOffsetOptions);
    EXPECT_EQ(testkit::run("frusig", "2"), "Error in reading fru_sig offset of DBA_FRU_SIG_CACHE \n");
    host.memory.failReads(adm + offsetOf("ADM_DATA", "fru_sig_cache"), 8);
    EXPECT_EQ(testkit::run("frusig", "2"), "Err reading ADM_DATA field:fru_sig_cache at " + hex(adm) + "\n");
}

TEST_F(FruSignatures, ABreakDuringTheImageReadEndsSilently)
{
    // A break during the read of the signature image prints nothing and sets the sticky abort
    // flag.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("frusig", "2"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

class ProbationalDrives : public AdmViewsTest {};

TEST_F(ProbationalDrives, TheFiveWords)
{
    // The two ids print in hex and the other three words in decimal, so 300 and 5 stay as they are
    // while 0x10 and 0x20 show as hex.
    global("pd_global_db", "PD_GLOBAL_DB")
        .set("active_count", 2).set("timeout_id", 0x10).set("rlt_pipe_id", 0x20).set("max_probation_time", 300)
        .set("max_sniff_count", 5);
    EXPECT_EQ(testkit::run("pd_db"), "    PD active count:       2 \n"
                                     "    PD Timeout ID:         0x10 \n"
                                     "    PD RLT pipe ID:        0x20 \n"
                                     "    PD max probation time: 300 \n"
                                     "    PD max sniff:          5 \n");
}

TEST_F(ProbationalDrives, AnUnreadableRecordPrintsItsFailureInsteadOfTheLines)
{
    const std::uint64_t record = symbol("pd_global_db");
    // One unreadable word 16 bytes into the record fails the read of the whole record.
    host.memory.failReads(record + 16, 4);
    EXPECT_EQ(testkit::run("pd_db"), "Read VERIDADOR!pd_global_db @ 0x" + hex(record) + " failed.\n");
    // Resolving the symbol to 0 fails the expression lookup before any read is made.
    host.resolve("VERIDADOR!pd_global_db", 0);
    EXPECT_EQ(testkit::run("pd_db"), "GetExpression(VERIDADOR!pd_global_db) failed.\n");
}

}  // namespace
