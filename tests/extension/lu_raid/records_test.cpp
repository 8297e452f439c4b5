// The record readers and the computations over an ADM_DATA copy: display state, group flag test,
// partition checkpoint and last disk block.
#include "lu_raid/lu_records.h"
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace records_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

class RecordsTest : public LuRaidTest {
public:
    // The readers get the fixture's bytes as a database based at kAdm, so their addresses line up
    // with adm's own unitAddress and groupAddress.
    brendl::AdmImage image() const { return brendl::AdmImage(adm.record().data(), kAdm); }

    // Unit n on drive d's partition slot p at position pos, in state with attributes.
    void unitOn(std::uint32_t d, std::uint32_t p, std::uint32_t n, std::uint32_t state,
                std::uint32_t attributes = 0x100000, std::uint32_t pos = 0) {
        // Binds slot p to unit n and points it at entry pos of the unit's per-drive entries, which
        // is the entry the zeroing case sets flags on.
        adm.fru(d).element(L.fru.partitions, p).set(L.partition.lun, n).set(L.partition.lunFruInfoIndex, pos);
        // Every case that expects a code keeps the default attributes. The one case that passes
        // 0x1 instead gets an error line and code 0.
        adm.unit(n).set(L.unit.state, state).set(L.unit.luAttributes, attributes);
    }
};

// One display-state case. setUp gets the test and a view of drive kDrive's record, and the call
// must return code and print exactly printed.
struct StateCase {
    const char* name;
    std::function<void(RecordsTest&, RecordImage drive)> setUp;
    std::uint32_t code;
    std::string printed;
};

// Every case describes drive 10. The spare cases use drive 30, so the two records stay apart.
constexpr std::uint32_t kDrive = 10;

TEST_F(RecordsTest, DisplayStateOfEachKindOfDrive) {
    const std::vector<StateCase> cases = {
        {"removed, probational", [](RecordsTest& t, RecordImage f) { f.set(t.L.fru.pdState, 2); }, 0x10000, ""},
        {"removed", [](RecordsTest&, RecordImage) {}, 1, ""},
        {"off", [](RecordsTest& t, RecordImage f) { f.set(t.L.fru.state, 1); }, 0, ""},
        {"powering up", [](RecordsTest& t, RecordImage f) { f.set(t.L.fru.state, 3); }, 2, ""},
        {"with a powerup request",
         [](RecordsTest& t, RecordImage f) { f.set(t.L.fru.state, 4).set(t.L.fru.cmElement, 0x1234); }, 2, ""},
        {"unbound, zeroing",
         [](RecordsTest& t, RecordImage f) { f.set(t.L.fru.state, 4).set(t.L.fru.fruFlags, 0x200000); }, 0x8000, ""},
        {"unbound", [](RecordsTest& t, RecordImage f) { f.set(t.L.fru.state, 4).set(t.L.fru.hotFru, 11); }, 0x40, ""},
        {"enabled unit",
         [](RecordsTest& t, RecordImage f) {
             // Drive state 4 with one used slot is the base most cases start from. Unit 3 in state
             // 5 on slot 0, with nothing else set, gives 0x100.
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             t.unitOn(kDrive, 0, 3, 5);
         },
         0x100, ""},
        {"rebuilding",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1).set(t.L.fru.fruFlags, 0x800);
             t.unitOn(kDrive, 0, 3, 5);
         },
         0x300, ""},
        {"equalize flag wins over rebuild",
         [](RecordsTest& t, RecordImage f) {
             // 0xC00 holds the rebuild flag 0x800 of the case above plus 0x400. With unit 3 in
             // state 3 the code is 0x80 with no 0x200, even though rebuildCmElement is set.
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1).set(t.L.fru.fruFlags, 0xC00).set(t.L.fru.rebuildCmElement, 1);
             t.unitOn(kDrive, 0, 3, 3);
         },
         0x80, ""},
        {"spare rebuilding, proactive",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1).set(t.L.fru.hotFru, 30).set(t.L.fru.hotFruType, 2);
             // The spare's own rebuildCmElement is what marks the rebuild. Spare type 2 here,
             // against type 1 below, selects 0x20000 rather than 0x400 on top of the unit's 0x100.
             t.adm.fru(30).set(t.L.fru.rebuildCmElement, 0x5000);
             t.unitOn(kDrive, 0, 3, 5);
         },
         0x20100, ""},
        {"spare rebuilding, hot sparing",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1).set(t.L.fru.hotFru, 30).set(t.L.fru.hotFruType, 1);
             t.adm.fru(30).set(t.L.fru.rebuildCmElement, 0x5000);
             t.unitOn(kDrive, 0, 3, 5);
         },
         0x500, ""},
        {"binding and ready units",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 2);
             // Both slots are used, so with numLuns 2 the walk reaches slots 3 and 7, and the bits
             // of the units in states 12 and 13 combine to 0xA0.
             t.unitOn(kDrive, 3, 4, 12);
             t.unitOn(kDrive, 7, 5, 13);
         },
         0xA0, ""},
        {"the walk stops after num_luns used slots",
         [](RecordsTest& t, RecordImage f) {
             // Slots 0 and 1 stay free, so slot 2 is the one used slot numLuns allows. The state-3
             // unit on slot 5 would add 0x80 but is not reached, which leaves the state-1 unit's
             // 0x20.
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             t.unitOn(kDrive, 2, 4, 1);
             t.unitOn(kDrive, 5, 5, 3);
         },
         0x20, ""},
        {"expanding unit",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             t.unitOn(kDrive, 0, 3, 5);
             // Unit flag 0x40000 adds 0x2000 to the enabled unit's 0x100.
             t.adm.unit(3).set(t.L.unit.flags, 0x40000);
         },
         0x2100, ""},
        {"expanding unit on a rebuilding drive",
         [](RecordsTest& t, RecordImage f) {
             // This is the same expanding unit on a drive with the rebuild flag. The code is the
             // rebuild code 0x300 alone, with no 0x2000.
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1).set(t.L.fru.fruFlags, 0x800);
             t.unitOn(kDrive, 0, 3, 5);
             t.adm.unit(3).set(t.L.unit.flags, 0x40000);
         },
         0x300, ""},
        {"zeroing position",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             t.unitOn(kDrive, 0, 3, 3, 0x100000, 2);
             // Entry 2 of unit 3 is the entry slot 0 points at, so its flag 0x80 adds 0x8000 to
             // the state-3 unit's 0x80.
             t.adm.unit(3).element(t.L.unit.fruInfo, 2).set(t.L.fruInfo.flags, 0x80);
         },
         0x8080, ""},
        {"unit without a host attribute",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             // With attributes 0x1 in place of the default, no code is produced: the function
             // prints the error naming the unit's state and returns 0.
             t.unitOn(kDrive, 0, 3, 3, 0x1);
         },
         0, "\n ERROR - Host state is not supported for this LU_STATE 3.\n"},
        {"enabled unit on a drive not in state 4",
         [](RecordsTest& t, RecordImage f) {
             // A drive in state 5 with a unit in state 6, like the unit in state 21 below, takes
             // the same error path with its own state number.
             f.set(t.L.fru.state, 5).set(t.L.fru.numLuns, 1);
             t.unitOn(kDrive, 0, 3, 6);
         },
         0, "\n ERROR - Host state is not supported for this LU_STATE 6.\n"},
        {"unbound unit in a partition",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             t.unitOn(kDrive, 0, 3, 21);
         },
         0, "\n ERROR - Host state is not supported for this LU_STATE 21.\n"},
        // Numbers outside the tables count as none.
        {"a spare outside the drive table",
         [](RecordsTest& t, RecordImage f) {
             // Drive 5000 is past the drive table, so the spare is ignored and the code is the
             // plain enabled 0x100.
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1).set(t.L.fru.hotFru, 5000);
             t.unitOn(kDrive, 0, 3, 5);
         },
         0x100, ""},
        {"a unit outside the unit table",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             // Slot 0 names unit 9999, which is past the unit table, so the slot counts as free.
             // The walk goes on to slot 143, the last slot (slot 144 is outside the table in
             // PartitionCheckpoint), and finds unit 3's 0x80.
             f.element(t.L.fru.partitions, 0).set(t.L.partition.lun, 9999);
             t.unitOn(kDrive, 143, 3, 3);
         },
         0x80, ""},
        {"a position outside the unit's positions",
         [](RecordsTest& t, RecordImage f) {
             f.set(t.L.fru.state, 4).set(t.L.fru.numLuns, 1);
             // Position 99 is past the unit's entries, so no zeroing flag is read and only the
             // state's 0x80 remains.
             t.unitOn(kDrive, 0, 3, 3, 0x100000, 99);
         },
         0x80, ""},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh database copy. Fields set by earlier cases, such as drive
        // 30's rebuild element, therefore do not leak into later ones.
        adm = testkit::AdmDataImage(kAdm);
        c.setUp(*this, adm.fru(kDrive));
        // Logs are cleared after setUp, so only what fru_display_state prints is compared.
        host.clearLogs();
        EXPECT_EQ(brendl::fru_display_state(image(), kDrive), c.code);
        EXPECT_EQ(host.output, c.printed);
    }
}

TEST_F(RecordsTest, DisplayStateOfADriveOutsideTheTableIsZero) {
    // Drive 480 is already past the drive table. It and the largest 32-bit number both give 0.
    EXPECT_EQ(brendl::fru_display_state(image(), 480), 0u);
    EXPECT_EQ(brendl::fru_display_state(image(), 0xFFFFFFFF), 0u);
}

TEST_F(RecordsTest, GroupFlagTest) {
    // Group 0 keeps no flags, group 1 gets 0x2 and group 2 gets 0xC. Every other group stays zero.
    adm.group(1).set(L.group.stateFlags, 0x2);
    adm.group(2).set(L.group.stateFlags, 0xC);
    struct Case {
        std::uint32_t group, mask;
        int result;
    };
    // A zero mask asks whether the group has no flags at all: groups 0 and 486 give 1, and group 1
    // with 0x2 gives 0. A non-zero mask gives 1 when any of its bits is set (0xC & 8, 0xC & 4) and
    // 0 when none is (0x2 & 4). Group 486 is still in the table and 487 is not, so 487 gives 0
    // even with mask 0, as does 9999.
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {1, 4, 0}, {2, 8, 1}, {2, 4, 1}, {486, 0, 1}, {487, 0, 0}, {9999, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.mask));
        EXPECT_EQ(brendl::rg_flags_test(image(), c.group, c.mask), c.result);
    }
}

TEST_F(RecordsTest, PartitionCheckpoint) {
    // Drive 7's slot 4 points at entry 3 of unit 12, where the checkpoint is stored. Slot 5 points
    // the same unit at entry 99.
    adm.fru(7).element(L.fru.partitions, 4).set(L.partition.lun, 12).set(L.partition.lunFruInfoIndex, 3);
    adm.unit(12).element(L.unit.fruInfo, 3).set(L.fruInfo.checkpoint, 0x123456789ull);
    adm.fru(7).element(L.fru.partitions, 5).set(L.partition.lun, 12).set(L.partition.lunFruInfoIndex, 99);
    EXPECT_EQ(brendl::fru_partition_checkpoint(image(), 7, 4), 0x123456789ull);
    EXPECT_EQ(brendl::fru_partition_checkpoint(image(), 7, 3), 0u);    // a free slot
    EXPECT_EQ(brendl::fru_partition_checkpoint(image(), 7, 5), 0u);    // a position outside the unit's
    EXPECT_EQ(brendl::fru_partition_checkpoint(image(), 7, 144), 0u);  // a slot outside the table
    // Drive 480 is outside the drive table.
    EXPECT_EQ(brendl::fru_partition_checkpoint(image(), 480, 4), 0u);
}

// One layout case. Unit 9 gets the type, width, element size, flags, address offset and capacity,
// and lu_last_disk_lba must return last and print printed.
struct LbaCase {
    const char* name;
    std::uint32_t type, width, element, flags;
    std::uint64_t offset, capacity;
    std::uint64_t last;
    std::string printed;
};

TEST_F(RecordsTest, LastDiskBlockOfEachLayout) {
    // In the RAID-5 case, 1000000 blocks over 4 data disks is 250000 per disk. Rounded up to
    // elements of 128 that is 1954 × 128 = 250112, plus 256 less one, which gives 250367. RAID-0
    // uses all 4 disks: 513/4 rounds up to 256, giving 255. RAID-6 of 6 uses 4: 257/4 rounds up to
    // 128, giving 127. RAID-1/0 of width 5 uses 2: 500 rounds up to 512. The mirror and the last
    // five non-panicking cases are offset plus capacity less one, unrounded.
    const LbaCase cases[] = {
        {"RAID-5 worked example", 0x1000, 5, 128, 0, 0x100, 1000000, 250367, ""},
        {"RAID-3", 0x100000, 5, 128, 0, 0, 512, 127, ""},
        {"RAID-0", 0x8000, 4, 128, 0, 0, 513, 255, ""},
        {"RAID-1/0 of odd width", 0x80000, 5, 128, 0, 0x10, 1000, 4 * 128 + 0x10 - 1, ""},
        {"RAID-6", 0x800000, 6, 64, 0, 0, 257, 127, ""},
        {"hot spare", 0x20000, 1, 128, 0, 0x200, 0x1000, 0x11FF, ""},
        {"single disk", 0x2000, 1, 0, 0, 0x200, 0x1000, 0x11FF, ""},
        {"mirror", 0x10000, 2, 128, 0, 0, 100, 99, ""},
        {"no element size", 0x1000, 5, 0, 0, 0x100, 1000, 0x100 + 1000 - 1, ""},
        {"no data disk", 0x1000, 1, 128, 0, 0x100, 1000, 0x100 + 1000 - 1, ""},
        {"log RAID", 0x400000, 5, 128, 0, 0, 1000, 0, "panic(DBA_INVALID_GLUT)\n"},
        {"free entry", 0, 0, 0, 0, 0, 0, 0, "panic(DBA_INVALID_GLUT)\n"},
    };
    for (const LbaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same unit 9 record is rewritten for each case, and every field the cases vary is set
        // each time, so nothing from an earlier case survives.
        RecordImage u = adm.unit(9);
        u.set(L.unit.unitType, c.type).set(L.unit.numFrus, c.width).set(L.unit.sectorsPerElement, c.element);
        u.set(L.unit.flags, c.flags).set(L.unit.addressOffset, c.offset).set(L.unit.capacity, c.capacity);
        // Clearing first means only the panic line of the case itself is compared.
        host.clearLogs();
        EXPECT_EQ(brendl::lu_last_disk_lba(image(), 9), c.last);
        EXPECT_EQ(host.output, c.printed);
    }
}

TEST_F(RecordsTest, LastDiskBlockOfAnExpandingUnitUsesTheOldGeometry) {
    RecordImage u = adm.unit(9);
    u.set(L.unit.unitType, 0x1000).set(L.unit.numFrus, 9).set(L.unit.sectorsPerElement, 128);
    // Flag 0x40000 makes the old width and offset take the place of numFrus 9 and offset 0x5000.
    u.set(L.unit.addressOffset, 0x5000).set(L.unit.capacity, 1024).set(L.unit.flags, 0x40000);
    u.set(L.unit.preExpNumFrus, 3).set(L.unit.preExpAddrOffset, 0x40);
    // The old width of 3 leaves 2 data disks. 1024/2 = 512 is four whole elements of 128, plus
    // 0x40, less one.
    EXPECT_EQ(brendl::lu_last_disk_lba(image(), 9), 4 * 128 + 0x40 - 1u);
}

class ReadersTest : public LuRaidTest {};

TEST_F(ReadersTest, GetLogicalUnitReadsThroughTheDatabasePointer) {
    adm.unit(5).set(L.unit.capacity, 0xABCDEF);
    // placeAdm writes the database into the host's memory along with the pointer that
    // get_logical_unit follows to it.
    placeAdm();
    brendl::Record unit = brendl::logicalUnitRecord();
    ASSERT_TRUE(brendl::get_logical_unit(5, unit));
    EXPECT_EQ(unit.get(L.unit.capacity), 0xABCDEFu);
    EXPECT_EQ(unit.address(), adm.unitAddress(5));
    // The read also records the database address it found through the pointer.
    EXPECT_EQ(brendl::admDataAddress, kAdm);
    EXPECT_EQ(host.output, "");
}

struct FailureCase {
    const char* name;
    std::function<void(testkit::FakeHost&)> breakIt;
    std::string unit;   // what get_logical_unit prints
    std::string group;  // what lg_read_raid_group prints
};

TEST_F(ReadersTest, ReadFailuresNameTheirRecords) {
    // The unit and group table pointers sit 168 and 176 bytes into the database, which appear as
    // 0x810000a8 and 0x810000b0 in the messages.
    const std::uint64_t unitTablePointer = kAdm + 168, groupTablePointer = kAdm + 176;
    const std::vector<FailureCase> cases = {
        {"no database pointer", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!adm_data_ptr", 0); },
         "GetExpression(VERIDADOR!adm_data_ptr) failed.\n", "GetExpression(VERIDADOR!adm_data_ptr) failed.\n"},
        {"unreadable pointer", [](testkit::FakeHost& h) { h.memory.failReads(kAdmPointer, 4); },
         "Read VERIDADOR!adm_data_ptr @ 0x80000000 failed.\n", "Read VERIDADOR!adm_data_ptr @ 0x80000000 failed.\n"},
        {"unreadable table pointers",
         [&](testkit::FakeHost& h) {
             h.memory.failReads(unitTablePointer, 4);
             h.memory.failReads(groupTablePointer, 4);
         },
         "Read LOGICAL_UNIT* @ 0x810000a8 failed.\n", "Read RAID_GROUP @ 0x810000b0 failed.\n"},
        {"unreadable records",
         [&](testkit::FakeHost& h) {
             // One failing byte of unit 2's record, or one 1040 bytes into group 2's record, is
             // enough to fail that whole read.
             h.memory.failReads(adm.unitAddress(2), 1);
             h.memory.failReads(adm.groupAddress(2) + 1040, 1);
         },
         "Read LOGICAL_UNIT @ 0x810015c4 failed.\n", "Read RAID_GROUP @ 0x811e6c30 failed.\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // host.reset undoes the previous case's breakage, so the database is placed again before
        // this case breaks it.
        host.reset();
        placeAdm();
        c.breakIt(host);
        brendl::Record unit = brendl::logicalUnitRecord();
        brendl::Record group = brendl::raidGroupRecord();
        // Both readers go through the database pointer first, so the first two cases print the
        // same line for each.
        EXPECT_FALSE(brendl::get_logical_unit(2, unit));
        EXPECT_EQ(host.output, c.unit);
        // Cleared between the two calls so each reader's message is checked on its own.
        host.clearLogs();
        EXPECT_FALSE(brendl::lg_read_raid_group(2, group));
        EXPECT_EQ(host.output, c.group);
    }
}

TEST_F(ReadersTest, CachedTablePointersServeTheDriverViewsReaders) {
    adm.fru(33).set(L.fru.deadsInProgress, 4);
    adm.group(8).set(L.group.numLuns, 6);
    adm.unit(40).set(L.unit.groupId, 8);
    placeAdm();
    // reload runs after placeAdm so the cached table pointers come from the placed database. The
    // raid_read_adm_* readers use those cached pointers.
    reload();
    brendl::Record fru = brendl::fruRecord(), group = brendl::raidGroupRecord(), unit = brendl::logicalUnitRecord();
    ASSERT_TRUE(brendl::raid_read_adm_fru(33, fru));
    ASSERT_TRUE(brendl::raid_read_adm_rg(8, group));
    ASSERT_TRUE(brendl::raid_read_adm_lu(40, unit));
    EXPECT_EQ(fru.word(L.fru.deadsInProgress), 4u);
    EXPECT_EQ(group.word(L.group.numLuns), 6u);
    EXPECT_EQ(unit.word(L.unit.groupId), 8u);
    // The unit record keeps the address it was read from, which is the unit's slot in the table.
    EXPECT_EQ(unit.address(), adm.unitAddress(40));
}

}  // namespace
}  // namespace records_test
