// The FRU-table section of the configuration dump: a drive's lines, the filters and what the walk
// records for the later sections, drives and slots outside the tables, failed reads and a break.
#include "drt_drives_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace cmdbtest {
namespace {

using brendl::drt_selection;

// Adds one helper to DrivesTest so each test can compare the FRU section's printed text as a
// single string.
class FruTableTest : public DrivesTest {
public:
    // The argument order is fru, lu, rg, all, print, which differs from the group fixture's lu,
    // rg, fru, all. With print 0 the walk prints nothing but still records each drive's group,
    // slot units and mark in drt_selection.
    std::string dump(std::int32_t fru, std::int32_t lu, std::int32_t rg, std::int32_t all, std::int32_t print = 1) {
        return printed([&] { brendl::drt_dump_fru_table(fru, lu, rg, all, print); });
    }
};

// Drive 0's full text after placeAdm has 16 drive lines, from state through death_reason, followed
// by three lines for its one used partition slot. 0x3000001 decodes to three flag names, death
// reason 0 to DRIVE_ALIVE, and slot flags 0x81 to two names.
const char* const kDrive0 =
    "fru_tbl[0].state: 0x4 PFSM_STATE_READY\n"
    "fru_tbl[0].fru_flags: 0x3000001 FRU_INITIALIZED FRU_BE_REC_REQUESTED_DRIVE_REMOVAL "
    "FRU_ODBS_REQUESTED_DRIVE_REMOVAL\n"
    "fru_tbl[0].enclosure: 1\n"
    "fru_tbl[0].slot_mask: 0x4\n"
    "fru_tbl[0].bus: 2\n"
    "fru_tbl[0].deviceID: 0x2\n"
    "fru_tbl[0].capacity: 0x110000000\n"
    "fru_tbl[0].rev_num: 0x10\n"
    "fru_tbl[0].fru_deads_in_progress: 0x0\n"
    "fru_tbl[0].hot_fru: -1\n"
    "fru_tbl[0].hot_fru_type: 0\n"
    "fru_tbl[0].group_id[]: 5 -1 -1 -1 -1 -1 -1 -1\n"
    "fru_tbl[0].num_luns: 1\n"
    "fru_tbl[0].disk_obit.serial_num =  \n"
    "fru_tbl[0].disk_obit.dh_error_code = 0x0\n"
    "fru_tbl[0].disk_obit.death_reason = 0 DRIVE_ALIVE\n"
    "fru_tbl[0].partition_table[0].lun = 7 (0x7)\n"
    "fru_tbl[0].partition_table[0].flags = 0x81 NEEDS_REBUILD FRU_ZEROING\n"
    "fru_tbl[0].partition_table[0].checkpoint = 0x123456789ABC\n";

// -f 0 must print drive 0 and nothing from any other drive.
TEST_F(FruTableTest, PrintsADriveAndItsUsedSlots) {
    placeAdm();
    EXPECT_EQ(dump(0, -1, -1, 0), kDrive0);
}

TEST_F(FruTableTest, ObituaryLinesAndDecodersWithoutNames) {
    // Death reason 22 and fru flag 0x8 have no name in their decoders' tables, so their lines stop
    // after the number.
    drive(2, -1, 5).set(L.drtFru.deathReason, 22).set(R.fru.fruFlags, 0x8);
    placeAdm();
    std::string text = dump(2, -1, -1, 0);
    // State 0x5 is past the last named PFSM state, so nothing follows the hex value.
    EXPECT_NE(text.find("fru_tbl[2].state: 0x5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("fru_tbl[2].fru_flags: 0x8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("fru_tbl[2].disk_obit.serial_num = SN-0002 \n"
                        "fru_tbl[2].disk_obit.dh_error_code = 0x2a\n"
                        "fru_tbl[2].disk_obit.death_reason = 22 \n"),
              std::string::npos)
        << text;
    // No used slot: the drive ends with its obituary.
    EXPECT_EQ(lineCount(text, "fru_tbl[2]"), 16u);
}

// The serial field is filled to its full 20 bytes with no NUL, and the next 8 bytes hold 0x5A. A
// print that read past the field would show those bytes before the trailing space.
TEST_F(FruTableTest, SerialNumberStaysWithinItsField) {
    adm->fru(2).text(L.drtFru.serialNum, "ABCDEFGHIJKLMNOPQRST");  // 20 bytes, no terminator
    adm->fru(2).set(brendl::u64(64), 0x5A5A5A5A5A5A5A5Aull);     // the bytes after it
    placeAdm();
    std::string text = dump(2, -1, -1, 0);
    EXPECT_NE(text.find("fru_tbl[2].disk_obit.serial_num = ABCDEFGHIJKLMNOPQRST \n"), std::string::npos) << text;
}

// Each row gives name, fru, lu, rg, all and the drives expected to print. Drive 3 has no group and
// never prints, even under -f 3. Drive 4 is an empty entry and shows only under -A or -f 4. -f 200
// prints a drive past the walk, but -f 120 does not, because drive 120 has no group.
const DriveCase kFilters[] = {
    {"no filter", -1, -1, -1, 0, {0, 1, 2}},
    {"-A shows empty entries of a group", -1, -1, -1, 1, {0, 1, 2, 4}},
    {"-g 5 and the obituary", -1, -1, 5, 0, {0, 1, 2}},
    {"-g 6 -A", -1, -1, 6, 1, {2, 4}},
    {"-g 0 is a filter", -1, -1, 0, 0, {2}},
    {"-l 7", -1, 7, -1, 0, {0, 1, 2}},
    {"-l 8 in a later slot", -1, 8, -1, 0, {1, 2}},
    {"-l 8 -g 6", -1, 8, 6, 0, {2}},
    {"-f of a groupless drive", 3, -1, -1, 0, {}},
    {"-f of an empty entry, other filters off", 4, 7, 5, 0, {4}},
    {"-f beyond the walk", 200, -1, -1, 0, {200}},
    {"-f 120, a groupless drive past the walk", 120, -1, -1, 0, {}},
};

// The selection is reset before each row so that the marks checked below come from that row's dump
// alone.
TEST_F(FruTableTest, FiltersChooseTheDrives) {
    placeAdm();
    for (const DriveCase& c : kFilters) {
        SCOPED_TRACE(c.name);
        brendl::drt_reset_selection();
        std::string text = dump(c.fru, c.lu, c.rg, c.all);
        EXPECT_EQ(shown(text, "fru_tbl", ".state: "), c.printed);
        // The marks follow what was printed; a drive past the walk is never marked.
        for (int n = 0; n < 120; ++n) {
            bool wanted = std::find(c.printed.begin(), c.printed.end(), n) != c.printed.end();
            EXPECT_EQ(drt_selection.fruSelected[n], wanted ? 1 : 0) << n;
        }
        // None of the rows may report a failed read.
        EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    }
}

// With print 0 and -l 8 nothing is printed, yet each drive read is recorded. Drive 0 has group 5,
// groupless drive 3 has -1 and drive 4 has group 6. Drive 1's slots hold units 7 and 8, and -1
// marks its first unused slot.
TEST_F(FruTableTest, RecordsEveryDriveReadWhetherOrNotItPrints) {
    placeAdm();
    EXPECT_EQ(dump(-1, 8, -1, 0, 0), "");
    EXPECT_EQ(drt_selection.fruRaidGroup[0], 5);
    EXPECT_EQ(drt_selection.fruRaidGroup[3], -1);
    EXPECT_EQ(drt_selection.fruRaidGroup[4], 6);
    EXPECT_EQ(drt_selection.fruLunSlots[1][0], 7);
    EXPECT_EQ(drt_selection.fruLunSlots[1][1], 8);
    EXPECT_EQ(drt_selection.fruLunSlots[1][2], -1);
    EXPECT_EQ(drt_selection.fruLunSlots[0][0], 7);
    // Marked though not printed: drive 1 holds unit 8, drive 2 has an obituary.
    EXPECT_EQ(drt_selection.fruSelected[0], 0);
    EXPECT_EQ(drt_selection.fruSelected[1], 1);
    EXPECT_EQ(drt_selection.fruSelected[2], 1);
    // Nothing past the walk.
    EXPECT_EQ(drt_selection.fruRaidGroup[200], -1);
    EXPECT_EQ(drt_selection.fruSelected[200], 0);
}

// -f 200 reads a drive past the walk and prints its 16 lines, including group 9, without touching
// drt_selection.
TEST_F(FruTableTest, DrivesBeyondTheWalkAreShownUnrecorded) {
    placeAdm();
    std::string text = dump(200, -1, -1, 0);
    EXPECT_EQ(lineCount(text, "fru_tbl[200]"), 16u) << text;
    EXPECT_NE(text.find("fru_tbl[200].group_id[]: 9 -1 -1 -1 -1 -1 -1 -1\n"), std::string::npos);
    EXPECT_TRUE(selectionIsReset());
    // -f 120 visits drive 120, which has no group: nothing shown, nothing recorded.
    EXPECT_EQ(dump(120, -1, -1, 0), "");
    EXPECT_TRUE(selectionIsReset());
}

// Each slot after slot 1's sound unit 7: a unit outside the table, positions outside unit 7's
// records, a unit that cannot be read. Their flags and checkpoint lines follow with 0.
TEST_F(FruTableTest, SlotsNamingNoUnitPositionShowZero) {
    // Slot 1 names unit 7 at position 0, so it shows unit 7's real flags and checkpoint. Slots 2
    // to 5 each name something that cannot supply them.
    RecordImage slots = drive(3, 5, 4);
    slots.element(R.fru.partitions, 1).set(R.partition.lun, 7).set(R.partition.lunFruInfoIndex, 0);
    slots.element(R.fru.partitions, 2).set(R.partition.lun, 9999).set(R.partition.lunFruInfoIndex, 0);
    slots.element(R.fru.partitions, 3).set(R.partition.lun, 7).set(R.partition.lunFruInfoIndex, 99);
    slots.element(R.fru.partitions, 4).set(R.partition.lun, 7).set(R.partition.lunFruInfoIndex, 16);
    slots.element(R.fru.partitions, 5).set(R.partition.lun, 8).set(R.partition.lunFruInfoIndex, 0);
    // Unit 7's bytes where a position 16 would lie.
    const std::uint32_t past = R.unit.fruInfo.offset + 16 * R.unit.fruInfo.stride;
    // The 0x5A fill means that reading position 16 would print nonzero values, so the 0x0 lines
    // expected for slot 4 show that position 16 is treated as outside unit 7's records.
    adm->unit(7).set(brendl::u32(past + R.fruInfo.flags.offset), 0x5A5A5A5A);
    adm->unit(7).set(brendl::u64(past + R.fruInfo.checkpoint.offset), 0x5A5A5A5A5A5Aull);
    placeAdm();
    // Unit 8 cannot be read.
    host.memory.failReads(adm->unitAddress(8), 1);
    std::string text = dump(3, -1, -1, 0);
    // The failed read of unit 8 is reported between slot 5's lun line and its flags line, with the
    // unit's address in eight hex digits.
    char unreadable[80];
    std::snprintf(unreadable, sizeof unreadable, "Read LOGICAL_UNIT @ 0x%08x failed.\n",
                  static_cast<unsigned>(adm->unitAddress(8)));
    // The comparison starts at the first slot line, so the drive lines above it are not checked
    // here.
    std::string slotLines = text.substr(text.find("fru_tbl[3].partition_table["));
    EXPECT_EQ(slotLines, std::string("fru_tbl[3].partition_table[1].lun = 7 (0x7)\n"
                                     "fru_tbl[3].partition_table[1].flags = 0x81 NEEDS_REBUILD FRU_ZEROING\n"
                                     "fru_tbl[3].partition_table[1].checkpoint = 0x123456789ABC\n"
                                     "fru_tbl[3].partition_table[2].lun = 9999 (0x270F)\n"
                                     "fru_tbl[3].partition_table[2].flags = 0x0\n"
                                     "fru_tbl[3].partition_table[2].checkpoint = 0x0\n"
                                     "fru_tbl[3].partition_table[3].lun = 7 (0x7)\n"
                                     "fru_tbl[3].partition_table[3].flags = 0x0\n"
                                     "fru_tbl[3].partition_table[3].checkpoint = 0x0\n"
                                     "fru_tbl[3].partition_table[4].lun = 7 (0x7)\n"
                                     "fru_tbl[3].partition_table[4].flags = 0x0\n"
                                     "fru_tbl[3].partition_table[4].checkpoint = 0x0\n"
                                     "fru_tbl[3].partition_table[5].lun = 8 (0x8)\n") +
                             unreadable +
                             "fru_tbl[3].partition_table[5].flags = 0x0\n"
                             "fru_tbl[3].partition_table[5].checkpoint = 0x0\n");
    // The recorded slot units are the raw lun values, including 9999, which names no unit in the
    // table.
    EXPECT_TRUE(drt_selection.fruLunSlots[3][2] == 9999 && drt_selection.fruLunSlots[3][3] == 7);
}

// A failed read of drive 1's entry prints a message and skips that drive. Drives 0 and 2 still
// print, and drive 1's group and first slot stay at -1.
TEST_F(FruTableTest, ReadFailures) {
    placeAdm();
    host.memory.failReads(adm->fruAddress(1), 1);
    std::string text = dump(-1, -1, -1, 0);
    char message[80];
    std::snprintf(message, sizeof message, "Read FRU @ 0x%08x failed.\n", static_cast<unsigned>(adm->fruAddress(1)));
    EXPECT_NE(text.find(message), std::string::npos) << text;
    EXPECT_EQ(shown(text, "fru_tbl", ".state: "), (std::vector<int>{0, 2}));
    EXPECT_EQ(drt_selection.fruRaidGroup[1], -1);
    EXPECT_EQ(drt_selection.fruLunSlots[1][0], -1);

    // The table pointer: once for every drive of the walk, nothing recorded.
    brendl::drt_reset_selection();
    // kAdm+172 holds the FRU table pointer, which is read again for every drive. Its failure is
    // therefore reported 120 times, even under -A, and nothing is recorded.
    host.memory.failReads(kAdm + 172, 4);
    std::string each = "Read fru_tabl @ 0x900000ac failed.\n";
    std::string all;
    for (int n = 0; n < 120; ++n)
        all += each;
    EXPECT_EQ(dump(-1, -1, -1, 1), all);
    EXPECT_TRUE(selectionIsReset());

    // When adm_data_ptr cannot be read, one message ends the section. When the symbol resolves to
    // 0, the GetExpression message replaces it.
    host.memory.failReads(kAdmPointer, 4);
    EXPECT_EQ(dump(-1, -1, -1, 0), "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(dump(-1, -1, -1, 0), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

// Drive 0 prints in full before the break. The rest of the walk prints nothing, leaves stickyAbort
// at 1 and records no later drive.
TEST_F(FruTableTest, BreakEndsTheRestOfTheWalkSilently) {
    placeAdm();
    host.breakAfterPolls(1);  // at drive 1's entry read
    EXPECT_EQ(dump(-1, -1, -1, 0), kDrive0);
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(drt_selection.fruRaidGroup[0], 5);
    EXPECT_EQ(drt_selection.fruRaidGroup[1], -1);
    EXPECT_EQ(drt_selection.fruRaidGroup[4], -1);
}

// For each 32-bit flavour, the last drive of the walk and the one after it get group 3 and state
// 4. Only the last may print and be marked, which proves the walk stops at drt_fru_walk.
TEST_F(FruTableTest, EachFlavourWalksItsDrivesAtItsEntrySize) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        const brendl::LuRaidLayouts& F = testkit::luRaidLayouts();
        host.memory.clear();
        host.memory.put32(kAdmPointer, kAdm);
        testkit::AdmDataImage image(kAdm);
        const std::int32_t last = brendl::drt_fru_walk() - 1;
        for (std::uint32_t n : {std::uint32_t(last), std::uint32_t(last) + 1}) {
            // This skips last+1 when the walk already covers the whole table, because that entry
            // would not exist.
            if (n >= F.adm.frus.count)
                continue;
            RecordImage f = image.fru(n);
            f.element(F.fru.groups, 0).set(brendl::u32(0), 3);
            f.set(F.fru.state, 4);
        }
        image.place(host.memory);
        brendl::drt_reset_selection();
        std::string text = dump(-1, -1, -1, 0);
        EXPECT_EQ(shown(text, "fru_tbl", ".state: "), std::vector<int>{last});
        EXPECT_EQ(drt_selection.fruRaidGroup[last], 3);
        EXPECT_EQ(drt_selection.fruSelected[last], 1);
        // The device handler's walk covers the same drives.
        testkit::ddDevInfoImage().place(host.memory, devInfoAddress(static_cast<std::uint32_t>(last)));
        // The dd_dev_info dump has its record placed only for the last drive and must find it, so
        // its walk ends at the same drive.
        std::string records = printed([] { brendl::drt_dump_dd_dev_info(-1, -1, -1, 0); });
        EXPECT_EQ(shown(records, "dd_dev_info", ".dev_id: "), std::vector<int>{last});
    });
    // The expected walk lengths follow the order of kTarget32Profiles.
    const std::int32_t walks[] = {120, 120, 480, 480};
    for (std::size_t i = 0; i < std::size(walks); ++i) {
        brendl::useProfile(testkit::kTarget32Profiles[i]);
        EXPECT_EQ(brendl::drt_fru_walk(), walks[i]) << testkit::kTarget32Profiles[i]->name;
    }
    brendl::useProfile(nullptr);
}

}  // namespace
}  // namespace cmdbtest
