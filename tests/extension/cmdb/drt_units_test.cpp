// The unit-table section of the configuration dump: a unit's 46 glut lines, the filters and -A, the
// RAID groups it records for the group section (also when it prints nothing), units beyond the
// selection table, and each read failure.
#include "cmdb/drt_units.h"
#include "drt_tables_fixture.h"
#include "framework/abort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace cmdbtest {
namespace {

using brendl::drt_dump_glut;
using brendl::drt_selection;
using brendl::u32;
using brendl::u64;

class DrtUnitsTest : public DrtTablesTest {
public:
    // The unit fields that R.unit does not provide (assign_word, L2_stage, the WWN bytes,
    // bind_offset and the geometry fields) are set through this layout.
    const brendl::DrtUnitLayout& D = L.drtUnit;

    // A unit of type in group, on the drives of its first positions.
    void unit(std::uint32_t n, std::uint32_t type, std::int32_t group, std::initializer_list<std::uint32_t> drives) {
        testkit::bindUnit(adm, n, type, 0, drives);
        // The group is written after bindUnit, so it is the value the case chooses. A negative
        // group is stored as its unsigned bit pattern.
        adm.unit(n).set(R.unit.groupId, static_cast<std::uint32_t>(group));
    }
    // A value of -1 for lu, rg or fru turns that filter off. With print set to 0 the walk still
    // reads each unit and records its group in drt_selection but prints nothing.
    std::string dump(std::int32_t lu, std::int32_t rg, std::int32_t fru, std::int32_t all, std::int32_t print = 1) {
        return printed([&] { drt_dump_glut(lu, rg, fru, all, print); });
    }
};

// Unit 7 with every printed field set.
void fillUnit7(testkit::AdmDataImage& adm, const brendl::LuRaidLayouts& R, const brendl::DrtUnitLayout& D) {
    const brendl::LogicalUnitLayout& U = R.unit;
    brendl::RecordImage u = adm.unit(7);
    u.set(U.state, 5).set(U.unitType, 0x1000).set(U.dirtyWord, 0xd1).set(U.status, 3);
    // rebuild_time is stored as 0xFFFFFFFE and must print as signed -2.
    u.set(U.capacity, 0x123456789aULL).set(U.rebuildTime, static_cast<std::uint32_t>(-2));
    u.set(U.addressOffset, 0x100000000ULL).set(U.requestCount, 77).set(U.numFrus, 2);
    // Positions 0 and 1 hold drives 4 and 5. Position 15 holds 0xFFFFFFFF, which prints as -1. All
    // 16 positions print although num_frus is 2.
    const std::uint32_t drives[2] = {4, 5};
    for (std::uint32_t i = 0; i < 2; ++i)
        u.element(U.fruInfo, i).set(R.fruInfo.drive, drives[i]);
    u.element(U.fruInfo, 15).set(R.fruInfo.drive, 0xFFFFFFFF);
    // flags 0x400 prints as 1024 and 0xFFFFFFFF as -1. The checkpoints print as signed 64-bit
    // decimals: -2 and 8589934592 (0x200000000).
    u.element(U.fruInfo, 0).set(R.fruInfo.flags, 0x400).set(R.fruInfo.checkpoint, static_cast<std::uint64_t>(-2));
    u.element(U.fruInfo, 1).set(R.fruInfo.flags, 0xFFFFFFFF).set(R.fruInfo.checkpoint, 0x200000000ULL);
    u.set(U.timestamp, 0xfffe).set(U.sectorsPerElement, 128).set(U.cmElement, 0x80001000);
    // total_element_count must print 4294967296 (0x100000000), so the full 64 bits are read.
    // dirty_io_count 0xFFFFFFFF prints -1.
    u.set(U.dirtyIoCount, 0xFFFFFFFF).set(U.totalElementCount, 0x100000000ULL).set(U.chkptVerifyTime, 0x55);
    u.set(U.chkptVerifyCheckpoint, 0xabcdef0123ULL).set(D.assignWord, 0x10001).set(U.revNum, 0x2a);
    u.set(U.flags, 0x40000).set(U.elementsPerParityStripe, 8).set(U.sessionId, 0xfeed).set(U.diskIoCount, 12);
    u.set(U.vpSniffTime, 0).set(U.groupId, 3).set(U.partitionIndex, 1).set(U.rgNextLun, 0xFFFFFFFF);
    // pre_exp_addr_offset of all ones prints as 0xffffffffffffffff, full width in hex.
    u.set(D.l2Stage, 2).set(U.preExpNumFrus, 0).set(U.preExpAddrOffset, ~0ULL).set(U.expTimestamp, 0x10);
    const std::uint8_t port[8] = {0x50, 0x06, 0x01, 0x60, 0x00, 0x0a, 0xbc, 0xff};
    const std::uint8_t node[8] = {0x0a, 0x0b, 0x0c, 0x0d, 0x01, 0x02, 0x03, 0x04};
    // The eight bytes print in memory order as one hex number, keeping leading zeros: the node
    // bytes 0a 0b ... 04 give 0x0a0b0c0d01020304.
    u.bytes(D.wwnPort.offset, port, sizeof port).bytes(D.wwnNode.offset, node, sizeof node);
    u.text(U.name, "DB_LOG");
    u.set(D.bindOffset, 0x80).set(D.alignedSector, 0x3f).set(D.externalCapacity, 0x200000000ULL);
    u.set(D.nhead, 255).set(D.nsec, 63).set(D.ncyl, 1024).set(U.bgZeroThrottleRate, 5);
    u.set(U.bgZeroCheckpoint, 0).set(U.bdTransitionLba, 0x123456789abcdefULL).set(U.bdTransitionData, 7);
}

// There are 46 lines in a fixed order. Some fields print in hex, some in signed decimal, and
// state, unit_type, status and assign_word are followed by decoded names.
const char* const kUnit7 =
    "glut[7].state: 0x5 LU_ENABLED\n"
    "glut[7].unit_type: 0x1000 LU_RAID5_DISK_ARRAY\n"
    "glut[7].dirty_word: 0xd1\n"
    "glut[7].status: 0x3 LU_BOUND_BY_EVEN_CONTROLLER LU_BOUND_BY_ODD_CONTROLLER\n"
    "glut[7].capacity: 0x123456789a\n"
    "glut[7].rebuild_time: -2\n"
    "glut[7].address_offset: 0x100000000\n"
    "glut[7].request_count: 77\n"
    "glut[7].fru[]: 4 5 0 0 0 0 0 0 0 0 0 0 0 0 0 -1\n"
    "glut[7].num_frus: 2\n"
    "glut[7].timestamp: 0xfffe\n"
    "glut[7].sectors_per_element: 128\n"
    "glut[7].cm_element: 0x80001000\n"
    "glut[7].dirty_io_count: -1\n"
    "glut[7].total_element_count: 4294967296\n"
    "glut[7].chkpt_verify_time: 0x55\n"
    "glut[7].chkpt_verify_checkpoint: 0xabcdef0123\n"
    "glut[7].assign_word: 0x10001 LU_DEFAULT_ASSIGN_ODD_SP LU_AUTO_ASSIGN_DISABLE LU_AUTO_TRESPASS_DISABLE\n"
    "glut[7].rev_num: 0x2a\n"
    "glut[7].flags[]: 1024 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "glut[7].checkpoint[]: -2 8589934592 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "glut[7].flags: 0x40000\n"
    "glut[7].elements_per_parity_stripe: 8\n"
    "glut[7].lun_SessionID: 0xfeed\n"
    "glut[7].disk_io_count: 12\n"
    "glut[7].vp_sniff_time: 0x0\n"
    "glut[7].group_id: 3\n"
    "glut[7].partition_index: 1\n"
    "glut[7].rg_next_lun: -1\n"
    "glut[7].L2_stage: 0x2\n"
    "glut[7].pre_exp_num_frus: 0\n"
    "glut[7].pre_exp_addr_offset: 0xffffffffffffffff\n"
    "glut[7].exp_timestamp: 0x10\n"
    "glut[7].lu_wwn.nPort.bytes[]: 0x50060160000abcff\n"
    "glut[7].lu_wwn.node.bytes[]: 0x0a0b0c0d01020304\n"
    "glut[7].lu_name: DB_LOG\n"
    "glut[7].bind_offset: 0x80\n"
    "glut[7].aligned_sector: 0x3f\n"
    "glut[7].external_capacity: 0x200000000\n"
    "glut[7].nhead: 255\n"
    "glut[7].nsec: 63\n"
    "glut[7].ncyl: 1024\n"
    "glut[7].bg_zero_throttle_rate: 5\n"
    "glut[7].bg_zero_checkpoint: 0x0\n"
    "glut[7].bd_transition_lba: 0x123456789abcdef\n"
    "glut[7].bd_transition_data: 0x7\n";

TEST_F(DrtUnitsTest, AUnitPrintsItsFortySixLines) {
    fillUnit7(adm, R, D);
    placeAdm();
    // With the lu filter set to 7, exactly the unit's block prints.
    EXPECT_EQ(dump(7, -1, -1, 0), kUnit7);
    // The walk prints the same block for it, and nothing for the empty units around it.
    EXPECT_EQ(dump(-1, -1, -1, 0), kUnit7);
}

// A 64-character name has no terminator inside its field. The value 0x41414141 placed in
// bind_offset right after it would show up in the name line if printing ran past the field.
TEST_F(DrtUnitsTest, ANameFillingItsFieldPrintsSixtyFourCharacters) {
    std::string name(64, 'n');
    brendl::RecordImage u = adm.unit(9);
    u.set(R.unit.unitType, 0x2000).text(R.unit.name, name);
    u.set(D.bindOffset, 0x41414141);  // the bytes behind the name
    placeAdm();
    std::string text = dump(9, -1, -1, 0);
    // The name line ends after 64 characters, and bind_offset follows on its own line.
    EXPECT_NE(text.find("glut[9].lu_name: " + name + "\nglut[9].bind_offset: 0x41414141\n"), std::string::npos);
}

// shown holds the unit numbers that printed a state line.
struct FilterCase {
    const char* what;
    std::int32_t lu, rg, fru, all;
    std::set<std::int32_t> shown;
};

TEST_F(DrtUnitsTest, FiltersAndShowAllChooseTheUnits) {
    unit(1, 0x1000, 3, {4, 5});
    unit(2, 0, 3, {});                // empty, in group 3
    unit(3, 0x2000, 2, {8});
    // Drive 17 at position 15 lies beyond num_frus but still matches a drive filter, so the filter
    // checks every position.
    adm.unit(3).element(R.unit.fruInfo, 15).set(R.fruInfo.drive, 17);  // beyond num_frus
    placeAdm();
    // The group and drive filters must both match. An lu filter prints its unit even when it is
    // empty and even when -g and -f exclude it.
    const FilterCase cases[] = {
        {"no filter", -1, -1, -1, 0, {1, 3}},
        {"group", -1, 3, -1, 0, {1}},
        {"group with -A", -1, 3, -1, 1, {1, 2}},
        {"drive at a position beyond num_frus", -1, -1, 17, 0, {3}},
        {"group and drive", -1, 3, 17, 0, {}},
        {"other group and drive", -1, 2, 17, 0, {3}},
        {"-l shows an empty unit whatever -g and -f say", 2, 5, 9, 0, {2}},
        {"negative filters are off", -1, -7, -2, 0, {1, 3}},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(printedEntries(dump(c.lu, c.rg, c.fru, c.all), "glut", "state"), c.shown) << c.what;
}

TEST_F(DrtUnitsTest, EveryUnitReadRecordsItsGroupPrintingOrNot) {
    unit(1, 0x1000, 3, {4, 5});
    unit(2051, 0x1000, 9, {6});
    placeAdm();
    // Nothing prints, yet every unit read has its group recorded.
    EXPECT_EQ(dump(-1, -1, -1, 0, 0), "");
    EXPECT_EQ(drt_selection.luRaidGroup[1], 3);
    EXPECT_EQ(drt_selection.luRaidGroup[2051], 9);
    // Unit 0 is empty but was read. Its group_id is 0, so its entry is 0 and not the reset value
    // -1.
    EXPECT_EQ(drt_selection.luRaidGroup[0], 0);  // read: its group_id is 0
    EXPECT_EQ(brendl::drt_recorded_raid_group(2051), 9);

    // -l records its own unit alone.
    brendl::drt_reset_selection();
    // With the lu filter set, only unit 5 is read. Its empty record prints despite rg 2, and it
    // records group 0, while unit 1 keeps the reset value -1.
    EXPECT_EQ(dump(5, 2, -1, 0, 1).substr(0, 16), "glut[5].state: 0");
    EXPECT_EQ(drt_selection.luRaidGroup[5], 0);
    EXPECT_EQ(drt_selection.luRaidGroup[1], -1);
}

// The selection table ends before 2052. Unit 2052 and unit 3000 are reached only through the lu
// filter.
TEST_F(DrtUnitsTest, UnitsBeyondTheSelectionTableArePrintedButNeverRecorded) {
    adm.unit(2052).set(R.unit.unitType, 0x1000).set(R.unit.groupId, 4);
    placeAdm();
    brendl::DrtSelection before;
    // The byte copy proves that printing these units changes no entry of drt_selection.
    std::memcpy(&before, &drt_selection, sizeof before);
    for (std::int32_t n : {2052, 3000}) {
        std::string text = dump(n, -1, -1, 0);
        EXPECT_EQ(printedEntries(text, "glut", "state"), std::set<std::int32_t>{n});
        EXPECT_EQ(std::memcmp(&before, &drt_selection, sizeof before), 0) << n;
        EXPECT_EQ(brendl::drt_recorded_raid_group(n), -1);
    }
    EXPECT_NE(dump(2052, -1, -1, 0).find("glut[2052].group_id: 4\n"), std::string::npos);
}

TEST_F(DrtUnitsTest, ABreakDoesNotStopTheUnits) {
    unit(1, 0x1000, 3, {4});
    placeAdm();
    // The unit section prints despite a pending break and never polls for one.
    brendl::stickyAbort = 1;
    EXPECT_EQ(printedEntries(dump(-1, -1, -1, 0), "glut", "state"), std::set<std::int32_t>{1});
    EXPECT_EQ(host.polls, 0u);
}

TEST_F(DrtUnitsTest, ReadFailuresEndTheUnitOrTheSection) {
    unit(4, 0x1000, 3, {1});
    unit(6, 0x1000, 5, {2});
    placeAdm();
    // Failing one byte of unit 5's record is enough to make its whole read fail.
    host.memory.failReads(adm.unitAddress(5), 1);
    char line[80];
    // The expected line gives the failing unit's address as eight hex digits.
    std::snprintf(line, sizeof line, "Read LOGICAL_UNIT @ 0x%08x failed.\n", static_cast<unsigned>(adm.unitAddress(5)));
    // Printed also when the section does not print, and the walk goes on.
    EXPECT_EQ(dump(-1, -1, -1, 0, 0), line);
    // The failed unit keeps -1, and unit 6 after it is still recorded, so the walk continues past
    // the failure.
    EXPECT_EQ(drt_selection.luRaidGroup[5], -1);
    EXPECT_EQ(drt_selection.luRaidGroup[6], 5);

    host.memory.failReads(kAdm + 168, 4);
    // glut_p, at kAdm + 168 (0x900000a8), is reread for every unit. The walk over units 0 to 2051
    // therefore prints the failure 2052 times, while an lu filter prints it once.
    EXPECT_EQ(dump(-1, -1, -1, 0), repeated("Read glut_p @ 0x900000a8 failed.\n", 2052));
    EXPECT_EQ(dump(3, -1, -1, 0), "Read glut_p @ 0x900000a8 failed.\n");

    host.memory.failReads(kAdmPointer, 4);
    // The ADM pointer is read once before the walk, so its failure is the only line.
    EXPECT_EQ(dump(-1, -1, -1, 0), "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    // A lookup failure is reported even when the section is not printing.
    EXPECT_EQ(dump(3, -1, -1, 0, 0), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

// Each flavour's unit size, state offset and table pointer place the unit; the group section reads
// the group the unit section recorded.
TEST_F(DrtUnitsTest, UnitsAndGroupsLieWhereEachFlavourKeepsThem) {
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        // Memory is rebuilt for each flavour so that no image from a previous flavour remains.
        host.memory.clear();
        host.memory.put32(kAdmPointer, kAdm);
        testkit::AdmDataImage image(kAdm);
        // The layouts are fetched inside the callback, so offsets and sizes are those of the
        // flavour in force.
        const brendl::LuRaidLayouts& F = testkit::luRaidLayouts();
        image.unit(40).set(F.unit.unitType, 0x2000).set(F.unit.groupId, 6).set(F.unit.state, 5);
        image.group(6).set(F.group.stateFlags, 2).set(F.group.numLuns, 1);
        image.place(host.memory);
        // Without this reset, groups recorded under an earlier flavour would carry into this one.
        brendl::drt_reset_selection();
        std::string units = dump(-1, 6, -1, 0);
        EXPECT_EQ(units.substr(0, 30), "glut[40].state: 0x5 LU_ENABLED") << p.name;
        EXPECT_EQ(printedEntries(units, "glut", "group_id"), std::set<std::int32_t>{40}) << p.name;
        // The lu filter of 40 finds group 6 only through what the unit walk above recorded for
        // unit 40.
        std::string groups = printed([] { brendl::drt_dump_raid_groups(40, -1, -1, 0); });
        EXPECT_NE(groups.find("raid_group[6].num_luns: 1\n"), std::string::npos) << p.name;
        EXPECT_EQ(printedEntries(groups, "raid_group", "state_flags"), std::set<std::int32_t>{6}) << p.name;
    });
}

}  // namespace
}  // namespace cmdbtest
