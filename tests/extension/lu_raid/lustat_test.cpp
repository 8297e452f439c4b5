// !lustat: options, listing by RAID group and in unit order, and the cells of a unit's line.
#include "framework/abort.h"
#include "framework/walk.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace lustat_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// Unit types as the expected lines print them: kRaid5 as RAID-5, kMirror as RAID-1 and kDisk as
// Ind-Disk.
constexpr std::uint32_t kRaid5 = 0x1000, kMirror = 0x10000, kDisk = 0x2000;
// Attribute bits, printed as G, S and F in the LUN Attr. cell; adding bit 0x1 to the attributes
// moves the default owner from SP-A to SP-B, as units 9 and 5 show.
constexpr std::uint32_t kGeneral = 0x100000, kSpOnly = 0x200000, kDravelOnly = 0x400000;

// Header of the plain listing; every expected output starts with it, and StateCells cuts it off by
// its length to reach the unit's line.
const std::string kHeader =
    "Logical Unit Summary: \n\n"
    "       RAID   LUN    Dflt.     Unit                                         \n"
    " LUN   Group  Attr.  Owner     Type    Capacity   Cache  State    FRUs       \n"
    " ----  -----  -----  ------   -------  --------   -----  -----  -------------\n";
// Header printed with -c, which adds a Count column numbering the units "1.", "2." and so on.
const std::string kCountedHeader =
    "Logical Unit Summary: \n\n"
    "            RAID   LUN    Dflt.     Unit                                         \n"
    "Count LUN   Group  Attr.  Owner     Type    Capacity   Cache  State    FRUs       \n"
    "----- ----  -----  -----  ------   -------  --------   -----  -----  -------------\n";
// The whole output for any switch lustat rejects; nothing else is printed with it.
const std::string kUsage = "lustat: Invalid switch.\nlustat [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n";

// Builds units in a fresh ADM_DATA image and keeps each RAID group's unit chain consistent, so a
// test states only what differs from a bound, enabled unit.
class LustatTest : public LuRaidTest {
protected:
    // Unit n of group g (appended to the group's chain), bound on drives in state 4.
    RecordImage unit(std::uint32_t n, std::uint32_t g, std::uint32_t type, std::uint64_t capacity,
                     std::initializer_list<std::uint32_t> drives, std::uint32_t state = 5,
                     std::uint32_t attributes = kGeneral) {
        // Capacity is in 512-byte blocks, 2048 per megabyte as CapacityCells uses; the fields set
        // below then override state, attributes and group.
        testkit::bindUnit(adm, n, type, capacity, drives);
        RecordImage u = adm.unit(n);
        u.set(L.unit.state, state).set(L.unit.luAttributes, attributes).set(L.unit.groupId, g);
        // The group's first unit sets state flag 0x2 and becomes the lunList head; each later unit
        // is linked from the previous last unit's rgNextLun, so the chain follows call order. For
        // example, unit(3, 2, ...) then unit(9, 2, ...) gives group 2 the chain 3 -> 9 with
        // numLuns 2.
        RecordImage r = adm.group(g);
        auto last = lasts.find(g);
        if (last == lasts.end())
            r.set(L.group.stateFlags, 0x2).set(L.group.lunList, n);
        else
            adm.unit(last->second).set(L.unit.rgNextLun, n);
        r.set(L.group.numLuns, ++counts[g]);
        lasts[g] = n;
        // Every drive of the unit gets state 4 and one unit; tests wanting another drive state set
        // it after this call, since a later unit() naming the same drive would overwrite it.
        for (std::uint32_t d : drives)
            adm.fru(d).set(L.fru.state, 4).set(L.fru.numLuns, 1);
        return u;
    }
    // Resets the image and the chain bookkeeping; the table-driven tests call it per case so each
    // case starts with only its own unit and no chain left from the previous one.
    void fresh() {
        adm = testkit::AdmDataImage(kAdm);
        counts.clear();
        lasts.clear();
    }
    // counts holds each group's unit count and lasts its last unit number; they match adm only
    // until fresh() or a direct edit of the chain.
    std::map<std::uint32_t, std::uint32_t> counts, lasts;

    // Places ADM_DATA and the drive maps on every call, so changes made to adm or logToPhy after
    // an earlier run show up in the next one.
    std::string lustat(const std::string& args = "") {
        placeAdm();
        return testkit::run("lustat", args);
    }
};

// With no unit bound the no-units message wins even over an invalid switch; with a unit bound, the
// same kind of switch prints kUsage.
TEST_F(LustatTest, NoBoundUnit) {
    EXPECT_EQ(lustat("-x"), "lustat: There are no currently bound units\n");
}

TEST_F(LustatTest, UnitsByRaidGroup) {
    unit(3, 2, kRaid5, 2097152, {10, 11, 12, 13, 14});
    // Unit 9, owned by SP-B and in state 3, prints RDY with no star, while unit 4, broken and
    // owned by SP-A, prints BRK*; the cache flags and dirty word replace the --- cache cell.
    unit(9, 2, kMirror, 2095104, {20, 21}, 3, kGeneral | 0x1).set(L.unit.cacheFlags, 0x13).set(L.unit.cacheDirtyWord, 1);
    unit(4, 6, kDisk, 4096, {30}, 2, kSpOnly);
    EXPECT_EQ(lustat(), kHeader +
                            "   3     2      G     SP-A     RAID-5      1.0 GB  ---     ENA    10 11 12 13 14\n"
                            "   9     2      G     SP-B     RAID-1     1023 MB  RDL   RDY   20 21\n"
                            "   4     6      S     SP-A    Ind-Disk       2 MB  ---   BRK*   30\n");
    // A repeated -c is accepted, -rg 2 drops group 6, and the count runs from 1.
    EXPECT_EQ(lustat("-c -c -rg 2"), kCountedHeader +
                                         "   1.    3     2      G     SP-A     RAID-5      1.0 GB  ---     ENA    10 11 12 13 14\n"
                                         "   2.    9     2      G     SP-B     RAID-1     1023 MB  RDL   RDY   20 21\n");
}

TEST_F(LustatTest, SwitchesThatAreNotOursEndTheCommand) {
    unit(3, 2, kRaid5, 2048, {10, 11, 12});
    // In turn: a word without a dash, an upper-case switch, group numbers the command refuses (one
    // beyond 32 bits), an unknown switch after a valid one, and an SP letter other than a or b.
    for (const char* args : {"c", "-C", "-rg 487", "-rg 99999999999", "-mb -x", "-sp c"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(lustat(args), kUsage);
    }
}

// One capacity case: the unit's size in megabytes, the switches, and the exact capacity cell with
// its padding.
struct CapacityCase {
    std::uint64_t megabytes;
    const char* args;
    std::string cell;
};

TEST_F(LustatTest, CapacityCells) {
    const CapacityCase cases[] = {
        {1023, "", "    1023 MB  "},        {1024, "", "     1.0 GB  "},        {1536, "", "     1.5 GB  "},
        {1048575, "", "  1024.0 GB  "},    {1048576, "", "     1.0 TB  "},    {2028576, "", "     1.10 TB  "},
        {1024, "-mb", "    1024 MB  "},     {1048576, "-mb", "  1024.0 GB  "}, {1023, "-gb", "    1023 MB  "},
        {1048576, "-gb", "  1024.0 GB  "},  {1024, "-tb", "     0.0 TB  "},    {1023, "-tb", "    1023 MB  "},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.megabytes) + " " + c.args);
        fresh();
        // No drives, so the line ends after the state cell; the cache cell is --- and the state
        // ENA comes from the default state 5.
        unit(3, 2, kDisk, c.megabytes * 2048, {});
        EXPECT_EQ(lustat(c.args), kHeader + "   3     2      G     SP-A    Ind-Disk" + c.cell + "---     ENA   \n");
    }
}

// One state case: unit state, unit flags, the group's state and status flags, the owner bit,
// capacity and the group's logical expansion checkpoint, and the expected state cell.
struct StateCase {
    const char* name;
    std::uint32_t state, flags, groupFlags, groupStatus, owner;
    std::uint64_t capacity, logicalCheckpoint;
    std::string cell;
};

// By the cases, the owner bit removes the star from BRK, 0x40000 in the unit flags turns the state
// into an EXP: form, and group state flags 0x6 or 0xA override the unit's own state. Progress is
// the checkpoint over capacity, 50 of 200 giving 25%, and capacity 0 gives 0% rather than a
// division. States 10 and 21 both print Unknown.
TEST_F(LustatTest, StateCells) {
    const StateCase cases[] = {
        {"binding", 1, 0, 0x2, 0, 0, 2048, 0, "BIN:00% "},
        {"bind queued", 1, 0x4000, 0x2, 0, 0, 2048, 0, "BIN:Q'D "},
        {"broken, local", 2, 0, 0x2, 0, 0, 2048, 0, "BRK*  "},
        {"broken, peer's", 2, 0, 0x2, 0, 1, 2048, 0, "BRK  "},
        {"ready", 3, 0, 0x2, 0, 0, 2048, 0, "RDY*  "},
        {"assigning", 4, 0, 0x2, 0, 0, 2048, 0, " ->ENA  "},
        {"degraded", 6, 0, 0x2, 0, 0, 2048, 0, "  DEG   "},
        {"shutdown, fail", 7, 0, 0x2, 0, 0, 2048, 0, "SHDWFL "},
        {"peer bind", 12, 0, 0x2, 0, 0, 2048, 0, " ->BIND:PEER  "},
        {"peer unbind", 20, 0, 0x2, 0, 0, 2048, 0, " ->UNB:PEER  "},
        {"internal assign", 10, 0, 0x2, 0, 0, 2048, 0, "Unknown"},
        {"out of range", 21, 0, 0x2, 0, 0, 2048, 0, "Unknown"},
        {"expanding", 5, 0x40000, 0x2, 0, 0, 200, 50, "EXP:25% *  "},
        {"expanding, no capacity", 6, 0x40000, 0x2, 0, 0, 0, 50, "EXP: 0% *  "},
        {"expansion halted", 5, 0x40000, 0x2, 0x1, 0, 2048, 0, "EXP:HALTED*  "},
        {"expanding, peer's", 14, 0x40000, 0x2, 0, 0, 2048, 0, "EXP:RDY*  "},
        {"expanding, broken", 2, 0x40000, 0x2, 0, 1, 2048, 0, "EXP:BRK  "},
        {"expanding, ready", 3, 0x40000, 0x2, 0x1, 0, 2048, 0, "EXP:RDY*  "},
        {"group expanding it", 5, 0, 0x6, 0, 0, 2048, 0, "EXP:HALTED"},
        {"group defragmenting it", 3, 0, 0xA, 0, 0, 2048, 0, "EXP:HLTRDY"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        unit(3, 2, kDisk, c.capacity, {}, c.state, kGeneral | c.owner).set(L.unit.flags, c.flags);
        // Replaces the 0x2 that unit() set, so each case chooses the group's state flags itself.
        adm.group(2).set(L.group.stateFlags, c.groupFlags).set(L.group.statusFlags, c.groupStatus);
        // expLun names unit 3 as the group's expanding unit, and the logical checkpoint is what
        // the EXP percentage counts.
        adm.group(2).set(L.group.expLun, 3).set(L.group.logicalExpChkpt, c.logicalCheckpoint);
        std::string out = lustat();
        std::string line = out.substr(kHeader.size());
        // The first "---   " on the line is the cache cell, so what follows it is the state cell
        // and the newline.
        std::size_t cell = line.find("---   ");
        ASSERT_NE(cell, std::string::npos) << out;
        EXPECT_EQ(line.substr(cell + 6), c.cell + "\n");
    }
}

TEST_F(LustatTest, DriveCells) {
    // Six data disks: an extent of 1000 blocks on each.
    unit(3, 2, kRaid5, 6000, {10, 11, 12, 13, 14, 15, 16}).set(L.unit.sectorsPerElement, 128);
    adm.fru(10).set(L.fru.rebuildCmElement, 0x1000);
    // Drive 10 rebuilds with checkpoint 500 of its 1000-block extent: REB:50%.
    adm.unit(3).element(L.unit.fruInfo, 0).set(L.fruInfo.checkpoint, 500);
    // Flag 0x800 prints REB:DB for drive 11; states 1, 0 and 2 print OFF, DEAD and PUP, and state
    // 0 with pdState 2 prints PROB instead of DEAD.
    adm.fru(11).set(L.fru.fruFlags, 0x800);
    adm.fru(12).set(L.fru.state, 1);
    adm.fru(13).set(L.fru.state, 0);
    adm.fru(14).set(L.fru.state, 0).set(L.fru.pdState, 2);
    adm.fru(15).set(L.fru.state, 2);
    // drive 16 spared by drive 40, whose rebuild runs: equalize, done to the end
    adm.fru(16).set(L.fru.hotFru, 40).set(L.fru.hotFruType, 1);
    adm.fru(40).set(L.fru.rebuildCmElement, 0x2000);
    // Checkpoint 5000 lies past the 1000-block extent and prints 100%.
    adm.unit(3).element(L.unit.fruInfo, 6).set(L.fruInfo.checkpoint, 5000);
    // Unit flag 0x20000000 adds the background zeroing percent at the end of the drive list.
    adm.unit(3).set(L.unit.flags, 0x20000000).set(L.unit.bgZeroPercent, 40);
    // 6000 blocks is 2.9 MB, and the cell truncates it to 2 MB.
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A     RAID-5        2 MB  ---     ENA   "
                                  " 10(REB:50%) 11(REB:DB) 12(OFF) 13(DEAD) 14(PROB) 15(PUP)"
                                  " 16(SWAP ERROR: hot_fru=40)(EQZ:100%)(BZR:40%)\n");
}

TEST_F(LustatTest, ProgressOfAnExpandingUnitAndOfAProactiveCopy) {
    // Before the expansion: three data disks of 2000 blocks from block 100.
    RecordImage u = unit(3, 2, kRaid5, 6000, {10, 11});
    u.set(L.unit.flags, 0x40000).set(L.unit.preExpNumFrus, 4).set(L.unit.preExpAddrOffset, 100);
    adm.fru(10).set(L.fru.rebuildCmElement, 1);
    // Four drives before the expansion, so three data disks of 6000 / 3 = 2000 blocks from block
    // 100: drive 10 is at (1100 - 100) / 2000 = 50%.
    u.element(L.unit.fruInfo, 0).set(L.fruInfo.checkpoint, 1100);
    adm.fru(11).set(L.fru.hotFru, 41).set(L.fru.hotFruType, 2);
    adm.fru(41).set(L.fru.rebuildCmElement, 1);
    // Drive 41 copies for drive 11 (hotFruType 2, PC): (600 - 100) / 2000 = 25%.
    u.element(L.unit.fruInfo, 1).set(L.fruInfo.checkpoint, 600);
    // With 0x40000 and no logical checkpoint the state cell is EXP: 0%.
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A     RAID-5        2 MB  ---   EXP: 0% *  "
                                  " 10(REB:50%) 11(SWAP ERROR: hot_fru=41)(PC:25%)\n");
    // Once the logical checkpoint is set, a checkpoint below the physical one counts in the unit's own
    // geometry: one data disk of 6000 blocks from block 0.
    adm.group(2).set(L.group.logicalExpChkpt, 1).set(L.group.physicalExpChkpt, 5000);
    std::string out = lustat();
    // Checkpoints 1100 and 600 lie below physicalExpChkpt 5000, so they count against 6000 blocks
    // from 0: 1100/6000 is 18% and 600/6000 is 10%.
    EXPECT_NE(out.find(" 10(REB:18%) 11(SWAP ERROR: hot_fru=41)(PC:10%)\n"), std::string::npos) << out;
}

// With group state flags 0x6 and expLun naming unit 3, the state cell is EXP:HLTRDY and every
// progress figure prints as *, for rebuild, equalize and proactive copy alike.
TEST_F(LustatTest, ProgressHeldByTheGroupsExpansion) {
    unit(3, 2, kRaid5, 6000, {10, 11, 12}, 8);
    adm.group(2).set(L.group.stateFlags, 0x6).set(L.group.expLun, 3);
    adm.fru(10).set(L.fru.rebuildCmElement, 1);
    // Drive 11's spare has no hotFruType set and shows as an equalize, EQZ, as type 1 does in
    // DriveCells.
    adm.fru(11).set(L.fru.hotFru, 41);
    adm.fru(41).set(L.fru.rebuildCmElement, 1);
    adm.fru(12).set(L.fru.hotFru, 42).set(L.fru.hotFruType, 2);
    adm.fru(42).set(L.fru.rebuildCmElement, 1);
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A     RAID-5        2 MB  ---   EXP:HLTRDY"
                                  " 10(REB:*) 11(SWAP ERROR: hot_fru=41)(EQZ:*) 12(SWAP ERROR: hot_fru=42)(PC:*)\n");
}

// A single RAID-5 drive leaves no data disk; the rebuild prints 0% instead of dividing by a zero
// extent.
TEST_F(LustatTest, ProgressWithoutADataDiskIsZero) {
    unit(3, 2, kRaid5, 6000, {10});
    adm.fru(10).set(L.fru.rebuildCmElement, 1);
    adm.unit(3).element(L.unit.fruInfo, 0).set(L.fruInfo.checkpoint, 5000);
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A     RAID-5        2 MB  ---     ENA    10(REB:0%)\n");
}

TEST_F(LustatTest, SwappedDrives) {
    unit(3, 2, kMirror, 2048, {30, 32});
    unit(4, 2, kDisk, 2048, {34}, 5, kSpOnly);
    logToPhy[30] = 31;
    // logToPhy[30] and hotFru agree on 31, printing S:31; drive 32's hotFru 33 has no match in
    // logToPhy, printing SWAP ERROR.
    adm.fru(30).set(L.fru.hotFru, 31);
    adm.fru(32).set(L.fru.hotFru, 33);
    logToPhy[34] = 35;
    // Drive 34 maps to 35, and OFF comes from drive 35's state, not the state 4 set on drive 34.
    adm.fru(35).set(L.fru.state, 1);
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A     RAID-1        1 MB  ---     ENA    30(S:31) 32(SWAP ERROR: hot_fru=33)\n"
                                  "   4     2      S     SP-A    Ind-Disk       1 MB  ---     ENA    34(OFF)\n");
    // Once logToPhy also differs from the drive itself, the physical drive joins the error text.
    logToPhy[32] = 36;
    std::string out = lustat();
    EXPECT_NE(out.find(" 32(SWAP ERROR: hot_fru=33, phy_fru=36)\n"), std::string::npos) << out;
}

TEST_F(LustatTest, UnitOrderAndOwners) {
    unit(3, 2, kDisk, 2048, {}, 5, kGeneral);
    unit(5, 2, kDisk, 2048, {}, 3, kSpOnly | 0x1);
    unit(7, 4, kDisk, 2048, {}, 12, kDravelOnly | 0x1);
    unit(8, 4, kDisk, 2048, {}, 12, kDravelOnly);
    const std::string u3 = "   3     2      G     SP-A    Ind-Disk       1 MB  ---     ENA   \n";
    const std::string u5 = "   5     2      S     SP-B    Ind-Disk       1 MB  ---   RDY  \n";
    const std::string u7 = "   7     4      F     SP-B    Ind-Disk       1 MB  ---    ->BIND:PEER  \n";
    const std::string u8 = "   8     4      F     SP-A    Ind-Disk       1 MB  ---    ->BIND:PEER  \n";
    // -rg 0 lists every unit; -sp alone splits SP-A's units from SP-B's by a blank line and -sp a
    // or b keeps one owner, with the F units dropped. -s and -f select units by their S or F
    // attribute, and both together give the union.
    EXPECT_EQ(lustat("-rg 0"), kHeader + u3 + u5 + u7 + u8);
    EXPECT_EQ(lustat("-rg 0 -sp"), kHeader + u3 + "\n" + u5);
    EXPECT_EQ(lustat("-sp b -rg 0"), kHeader + u5);
    EXPECT_EQ(lustat("-sp a -rg 0"), kHeader + u3);
    EXPECT_EQ(lustat("-sp a"), kHeader + u3 + u5 + u7 + u8);
    EXPECT_EQ(lustat("-rg 4"), kHeader + u7 + u8);
    EXPECT_EQ(lustat("-s -rg 0"), kHeader + u5);
    EXPECT_EQ(lustat("-f"), kHeader + u7 + u8);
    EXPECT_EQ(lustat("-f -s"), kHeader + u5 + u7 + u8);
    // Setting brendl::sim_odd_flag_copy adds the star to unit 5, owned by SP-B in state 3; unit
    // 3's line is unchanged.
    brendl::sim_odd_flag_copy = 1;
    EXPECT_EQ(lustat("-rg 2"),
              kHeader + "   3     2      G     SP-A    Ind-Disk       1 MB  ---     ENA   \n" +
                  "   5     2      S     SP-B    Ind-Disk       1 MB  ---   RDY*  \n");
}

TEST_F(LustatTest, GroupsAndChainsThatDoNotAddUp) {
    unit(3, 2, kDisk, 2048, {});
    // Group 2 claims four units but its chain runs 3 -> 5, and unit 5 was never bound, so the walk
    // reports it and then the short count.
    adm.group(2).set(L.group.numLuns, 4);
    adm.unit(3).set(L.unit.rgNextLun, 5);
    // Group 5's head 3000 is out of range; group 9 has units but no 0x2 state flag and is reported
    // with its flags and first unit, then a blank line.
    adm.group(5).set(L.group.stateFlags, 0x2).set(L.group.lunList, 3000).set(L.group.numLuns, 1);
    adm.group(9).set(L.group.numLuns, 2).set(L.group.lunList, 5);
    adm.group(11).set(L.group.stateFlags, 0x2).set(L.group.lunList, 6).set(L.group.numLuns, 2);
    // Unit 6 has only attributes set; it is reported, then the end marker 0xFFFFFFFF cuts group
    // 11's list short of num_luns 2.
    adm.unit(6).set(L.unit.luAttributes, kGeneral).set(L.unit.rgNextLun, 0xFFFFFFFF);
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A    Ind-Disk       1 MB  ---     ENA   \n"
                                  "ERROR: LUN 5. in RG list but not bound or binding!\n"
                                  "ERROR: End of LUN list reached (INVALID_UNIT) in RG 2. before num_luns (4.)\n"
                                  "ERROR: Illegal LU # (3000.) in RG 5.\n"
                                  "***RG 9:  Inconsistent State!  State Flags=0x0,  num_luns=2., first_lun=5.\n\n"
                                  "ERROR: LUN 6. in RG list but not bound or binding!\n"
                                  "ERROR: End of LUN list reached (INVALID_UNIT) in RG 11. before num_luns (2.)\n");
}

// A group's unit chain that comes back to a unit (by number) stops there, once.
// A chain that comes back to a unit ends its group only: the later groups still print.
TEST_F(LustatTest, ACyclicChainEndsItsGroupAndTheNextGroupsPrint) {
    unit(3, 2, kDisk, 2048, {});
    // numLuns 0xFFFFFFFF keeps the count from ending the walk, so only unit 3's link to itself
    // stops it.
    adm.group(2).set(L.group.numLuns, 0xFFFFFFFF);
    adm.unit(3).set(L.unit.rgNextLun, 3);
    unit(4, 7, kDisk, 2048, {});
    const std::string u3 = "   3     2      G     SP-A    Ind-Disk       1 MB  ---     ENA   \n";
    const std::string u4 = "   4     7      G     SP-A    Ind-Disk       1 MB  ---     ENA   \n";
    EXPECT_EQ(lustat(), kHeader + u3 + "List walk stopped: unit 3 was already visited.\n" + u4);
}

TEST_F(LustatTest, ABreakDuringAGroupsChainEndsTheListing) {
    unit(3, 2, kDisk, 2048, {});
    unit(4, 2, kDisk, 2048, {});
    unit(5, 9, kDisk, 2048, {});
    // The copies poll before each piece but the last; the chain walk polls before each unit.
    auto polls = [](std::uint32_t size) { return (size - 1) / 1024; };
    // polls(480 * 4) is (1920 - 1) / 1024 = 1 for a drive map's 1920 bytes; adding the ADM_DATA
    // copy's polls and the poll before unit 3, the break lands on the poll before unit 4.
    host.breakAfterPolls(polls(480 * 4) + polls(L.adm.size) + 1);
    EXPECT_EQ(lustat(), kHeader + "   3     2      G     SP-A    Ind-Disk       1 MB  ---     ENA   \n");
    // Group 9 never prints, and the break leaves brendl::stickyAbort at 1.
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(LustatTest, NumbersOutsideTheTablesPrintDefinedText) {
    // groupId 9999 prints in the group column though the unit sits in group 2's chain; numFrus 40
    // exceeds what the line lists, which stops at 16 entries.
    unit(3, 2, kRaid5, 2048, {10, 11}).set(L.unit.groupId, 9999).set(L.unit.numFrus, 40);
    // Entry 2 names drive 5000, outside the drive tables, printed bare; the unset entries 3 to 15
    // print as drive 0, DEAD.
    adm.unit(3).element(L.unit.fruInfo, 2).set(L.fruInfo.drive, 5000);
    // The out-of-range hotFru adds no swap text, and the partition indexes 99 and 200 change
    // nothing in the line.
    adm.fru(10).set(L.fru.fruFlags, 0x800).set(L.fru.hotFru, 0x7FFFFFFF);
    adm.fru(10).element(L.fru.partitions, 0).set(L.partition.lunFruInfoIndex, 99);
    adm.fru(11).set(L.fru.rebuildCmElement, 1);
    adm.unit(3).set(L.unit.partitionIndex, 200);
    // Drive 11 maps to physical drive 5000, and its rebuild prints 0%.
    logToPhy[11] = 5000;
    std::string out = lustat();
    std::string zeros;
    for (int p = 3; p < 16; ++p)
        zeros += " 0(DEAD)";
    EXPECT_EQ(out, kHeader + "   3   9999      G     SP-A     RAID-5        1 MB  ---     ENA   "
                             " 10(REB:DB) 11(REB:0%) 5000" + zeros + "\n");
}

TEST_F(LustatTest, LoadFailuresAndABreak) {
    unit(3, 2, kDisk, 2048, {});
    placeAdm();
    // A symbol that resolves to 0 ends the command with the GetExpression message.
    host.resolve("VERIDADOR!log_to_phy_fru", 0);
    EXPECT_EQ(testkit::run("lustat"), "GetExpression(VERIDADOR!log_to_phy_fru) failed.\n");
    placeAdm();
    // One failed byte near the end of the 1920-byte map fails the whole read, reported at the
    // map's base address.
    host.memory.failReads(kLogToPhy + 1900, 1);
    EXPECT_EQ(testkit::run("lustat"), "Read VERIDADOR!log_to_phy_fru @ 0x80002000 failed.\n");
    host.reset();
    placeAdm();
    // Likewise a failed byte deep inside ADM_DATA is reported at the handle's base address.
    host.memory.failReads(kAdm + 5001759, 1);
    EXPECT_EQ(testkit::run("lustat"), "Read ADM_DATA_HANDLE @ 0x81000000 failed.\n");
    host.reset();
    placeAdm();
    // A break during the loads prints nothing and still sets stickyAbort.
    host.breakAfterPolls(100);
    EXPECT_EQ(testkit::run("lustat", "", false), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
}  // namespace lustat_test
