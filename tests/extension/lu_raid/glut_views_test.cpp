// !newglut and !rgroup: unit and RAID-group records field by field.
#include "framework/abort.h"
#include "lu_raid/status_shared.h"
#include "lu_raid_fixture.h"
#include "printf_text.h"

#include <string>

namespace glut_views_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// Expected text of one FRU position whose drive, checkpoint and flags are all zero.
const std::string kZeroPosition =
    "        0000 (0x0000) Bus 0x00, Encl. 0x00, Disk 0x00\n"
    "            Checkpoint: 0x00000000\n"
    "            Flags:      0x00000000\n";

// Expected !newglut text for unit 5 as SetUp builds it. numFrus is 20, so the BOGUS warning
// appears and 16 positions follow: the configured position 0, then 15 zero positions.
std::string unit5() {
    std::string text =
        "Logical Unit 5 (glut 0x81001d56):\n"
        "    State:                   0x5\n"
        "        LU_ENABLED\n"
        "    Unit Type:               0x1000 (LU_RAID5_DISK_ARRAY)\n"
        "    Dirty Word:              0x11\n"
        "    Status:                  0x00000003\n"
        "        LU_BOUND_BY_ODD_CONTROLLER\n"
        "        LU_BOUND_BY_EVEN_CONTROLLER\n"
        "    Capacity:                0x123456789\n"
        "    Address Offset:          0x100\n"
        "    Pre Exp Address Offset:  0x0\n"
        "    Rebuild Time:            0x7\n"
        "    Request Count:           8\n"
        "    Pre Exp Num FRUs:        0\n"
        "    FRUs (20): \n"
        "*** BOGUS 20 > max 16\n"
        "        0137 (0x0089) Bus 0x01, Encl. 0x01, Disk 0x02\n"
        "            Checkpoint: 0x00000042\n"
        "            Flags:      0x00000081\n"
        "                FRU_ZEROING\n"
        "                NEEDS_REBUILD\n";
    // Positions 1 to 15 complete the 16 printed slots after position 0.
    for (int p = 1; p < 16; ++p)
        text += kZeroPosition;
    // The stored zeroing percentage of 255 shows as 100. The name bytes "ab{c" show as "ab.c". The
    // WWN bytes 0xAB at index 0 and 0x01 at index 15 print in order as one 32-digit hex number.
    return text +
           "    Partition Index:         3\n"
           "    Timestamp:               0xbeef\n"
           "    Exp Timestamp:           0x0\n"
           "    Sectors/Element:         128\n"
           "    CM Request Element:      0x0\n"
           "    Dirty I/O Count:         0\n"
           "    Total Element Count:     1000\n"
           "    Priority LRU Length:     0\n"
           "    Checkpoint:\n"
           "        Verify Time:         0x0\n"
           "        Verify Chkpt:        0x0\n"
           "    Pre-Fetch:\n"
           "        Segment Length:      0x0\n"
           "        Total Length:        0x0\n"
           "        Maximum Length:      0x0\n"
           "        Disable Length:      0x0\n"
           "        Idle Count:          0x0\n"
           "    Revision Number:         0x2\n"
           "    Flags:                   0x00040001\n"
           "        LU_EXPANDING\n"
           "        BV_NONE\n"
           "    Session ID               0\n"
           "    Elements/Parity Stripe:  0\n"
           "    Disk I/O Count:          0\n"
           "    Cache:\n"
           "        Config Flags:        0x00000003\n"
           "            LU_WRITE_CACHE_ENABLED\n"
           "            LU_READ_CACHE_ENABLED\n"
           "        Read BE Req Size:    0x0\n"
           "        Idle Threshold:      0x0\n"
           "        Idle Delay:          0x0\n"
           "        Write Aside:         0x0\n"
           "        Dirty Word:          0x0\n"
           "    Read Retention Priority: 0x0\n"
           "    VP Sniff Time:           0x0\n"
           "    BV Needed:               0x40001 (BV_NONE)\n"
           "    Raid Group:\n"
           "        Group ID:            0x9\n"
           "        Next LU:             0xffffffff\n"
           "    World-wide Name:         0xab000000000000000000000000000001\n"
           "    Background Zero:\n"
           "        Throttle Rate:       0\n"
           "        Percent Zeroed:      100\n"
           "        Checkpoint:          0x0\n"
           "        Transition LBA:      0x0\n"
           "        Transition Data:     0x0\n"
           "\n"
           "    User-defined Name:       ab.c\n"
           "\n";
}

// Expected !rgroup text for group 3. The hot FRU entry at index 1 is shown beside disk 11, the
// disk at the same index, and its type 2 prints as FRU_PROACTIVE_SPARING.
const std::string kGroup3 =
    "RAID GROUP 3 (0x811e704a):\n"
    "    State Flags:          0x00000002\n"
    "        RG_VALID\n"
    "    RG Attribute:        0x00000005\n"
    "        RG_SATA\n"
    "        RG_SYSTEM\n"
    "    Disks (2 FRUs):\n"
    "        10 (0xa)\n"
    "        11 (0xb)   hot_fru: 40 (0x28)  FRU_PROACTIVE_SPARING\n"
    "    Number of LUs:        1\n"
    "    First LU:             5 (0x5)\n"
    "    Revision Number:      0x0\n"
    "    VP LU:                0 (0x0)\n"
    "    VP Flags:             0x00000000\n"
    "    Status Flags:         0x00000001\n"
    "        RG_EXPANSION_HALTED\n"
    "    unit type:            LU_RAID5_DISK_ARRAY (0x1000)\n"
    "    exp LU:               0 (0x0)\n"
    "    exp timestamp:        0x0\n"
    "    address offset:       0x0\n"
    "    logical exp chkpt:    0x123456789a\n"
    "    physical exp chkpt:   0x0\n"
    "\n";

class GlutViewsTest : public LuRaidTest {
protected:
    // Builds unit 5 and RAID group 3 in the database image, then places it. Every test in this
    // fixture starts from these two records.
    void SetUp() override {
        LuRaidTest::SetUp();
        RecordImage u = adm.unit(5);
        u.set(L.unit.state, 5).set(L.unit.unitType, 0x1000).set(L.unit.dirtyWord, 0x11).set(L.unit.status, 3);
        u.set(L.unit.capacity, 0x123456789ull).set(L.unit.addressOffset, 0x100).set(L.unit.rebuildTime, 7);
        u.set(L.unit.requestCount, 8).set(L.unit.numFrus, 20).set(L.unit.partitionIndex, 3);
        u.set(L.unit.timestamp, 0xbeef).set(L.unit.sectorsPerElement, 128).set(L.unit.totalElementCount, 1000);
        u.set(L.unit.revNum, 2).set(L.unit.flags, 0x40001).set(L.unit.cacheFlags, 3).set(L.unit.groupId, 9);
        // Out-of-range percentage; the view prints 100 for it.
        u.set(L.unit.bgZeroPercent, 255);
        u.element(L.unit.wwn, 0).set(brendl::u8(0), 0xAB);
        u.element(L.unit.wwn, 15).set(brendl::u8(0), 0x01);
        u.text(L.unit.name, "ab{c");
        RecordImage p = u.element(L.unit.fruInfo, 0);
        // The checkpoint has bit 32 set, but only its low 32 bits appear in the output
        // (0x00000042).
        p.set(L.fruInfo.drive, 137).set(L.fruInfo.checkpoint, 0x100000042ull).set(L.fruInfo.flags, 0x81);

        RecordImage r = adm.group(3);
        r.set(L.group.stateFlags, 2).set(L.group.rgAttributes, 5).set(L.group.numDisks, 2);
        r.element(L.group.diskSet, 0).set(brendl::u32(0), 10);
        r.element(L.group.diskSet, 1).set(brendl::u32(0), 11);
        // Only position 1 gets a hot FRU, so disk 10 prints without one.
        r.element(L.group.hotFruInfo, 1).set(L.hotFruInfo.drive, 40).set(L.hotFruInfo.type, 2);
        r.set(L.group.numLuns, 1).set(L.group.lunList, 5).set(L.group.statusFlags, 1);
        r.set(L.group.unitType, 0x1000).set(L.group.logicalExpChkpt, 0x123456789Aull);
        placeAdm();
    }
};

// With no argument, only bound unit 5 is printed. Unit 6's glut address is 0x81001fdc - 0x81001d56
// = 0x286 = 646 bytes past unit 5's, one unit record further.
TEST_F(GlutViewsTest, EveryBoundUnitOrTheOneAsked) {
    EXPECT_EQ(testkit::run("newglut"), unit5());
    EXPECT_EQ(testkit::run("newglut", "5"), unit5());
    // Only the text up to the end of the LU_UNBOUND line is compared.
    std::string free = testkit::run("newglut", "6");
    EXPECT_EQ(free.substr(0, free.find('\n', free.find("LU_UNBOUND"))),
              "Logical Unit 6 (glut 0x81001fdc):\n    State:                   0x0\n        LU_UNBOUND");
    // The run leaves the database address it resolved in admDataAddress.
    EXPECT_EQ(brendl::admDataAddress, kAdm);
}

// A name that fills all 64 bytes prints in full. In the second name, 0x7f shows as '.', while '~'
// and the space are printed as they are.
TEST_F(GlutViewsTest, NamesOfSixtyFourPrintableBytes) {
    adm.unit(5).text(L.unit.name, std::string(64, 'z'));
    adm.unit(6).set(L.unit.unitType, 0x2000).text(L.unit.name, "\x7f" "A~ ");
    placeAdm();
    std::string out = testkit::run("newglut", "5");
    EXPECT_NE(out.find("    User-defined Name:       " + std::string(64, 'z') + "\n\n"), std::string::npos);
    out = testkit::run("newglut", "6");
    EXPECT_NE(out.find("    User-defined Name:       .A. \n\n"), std::string::npos);
}

// With no argument, only group 3, the one flagged RG_VALID, is printed.
TEST_F(GlutViewsTest, EveryGroupInUseOrTheOneAsked) {
    EXPECT_EQ(testkit::run("rgroup"), kGroup3);
    EXPECT_EQ(testkit::run("rgroup", "3"), kGroup3);
    // A disk count of 17 exceeds 16, so the warning is printed and the walk stops at 16 disks. The
    // unset positions print as "0 (0x0)".
    adm.group(3).set(L.group.numDisks, 17);
    placeAdm();
    std::string out = testkit::run("rgroup", "3");
    EXPECT_NE(out.find("    Disks (17 FRUs):\n*** BOGUS 17 > max 16\n        10 (0xa)\n"), std::string::npos);
    EXPECT_NE(out.find("        0 (0x0)\n    Number of LUs:"), std::string::npos);
    // Group 4's address is 0x811e7464 - 0x811e704a = 0x41a = 1050 bytes past group 3's. The first
    // 27 characters are exactly its header line.
    EXPECT_EQ(testkit::run("rgroup", "4").substr(0, 27), "RAID GROUP 4 (0x811e7464):\n");
}

TEST_F(GlutViewsTest, FailuresEndTheRecord) {
    // kAdm + 168 holds the unit table pointer; its failure ends !newglut before any unit text.
    host.memory.failReads(kAdm + 168, 4);
    EXPECT_EQ(testkit::run("newglut", "5"), "Read LOGICAL_UNIT* @ 0x810000a8 failed.\n");
    // A byte inside group 3 fails, and the message gives the group's base address rather than the
    // failing byte.
    host.memory.failReads(adm.groupAddress(3) + 1030, 1);
    EXPECT_EQ(testkit::run("rgroup", "3"), "Read RAID_GROUP @ 0x811e704a failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(testkit::run("rgroup", "2"), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

// A table pointer in ADM_DATA that cannot be read: the unit and group printers name it as their
// flavour does, at the flavour's offset; !lda, another reader of the unit table, keeps
// "LOGICAL_UNIT*" everywhere. Each failure follows a sound record.
TEST_F(GlutViewsTest, AFailedTablePointerReadIsNamedAsTheFlavourNamesIt) {
    namespace flavours = brendl::flavours;
    // Table addresses kept apart from the fixture's own database; each flavour places its records
    // relative to them.
    constexpr std::uint32_t kUnitTable = 0x91000000, kGroupTable = 0x92000000;
    const std::uint32_t adm = static_cast<std::uint32_t>(kAdm);
    const struct {
        const brendl::Profile* profile;
        const char *unit, *group;
    } cases[] = {
        {&flavours::n1, "LOGICAL_UNIT*", "RAID_GROUP"},
        {&flavours::o1, "LOGICAL_UNIT*", "RAID_GROUP"},
        {&flavours::n2, "FRU", "RAID_GROUP"},
        {&flavours::o2, "FRU", "FRU"},
    };
    for (const auto& c : cases) {
        const brendl::Profile& p = *c.profile;
        SCOPED_TRACE(p.name);
        const brendl::AdmTableOffsets& T = *p.target32.admTables;
        const brendl::LuRaidLayouts& F = *p.target32.luRaid;
        // Fresh memory for each flavour, so no record or failure mark from the previous flavour
        // remains.
        host.memory = testkit::SparseMemory();
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, adm);
        host.memory.map(adm, 0x1000);
        host.memory.put32(adm + T.logicalUnitTable, kUnitTable);
        host.memory.put32(adm + T.raidGroupTable, kGroupTable);
        // Unit 5 and group 3 sit at index times record size, using this flavour's sizes.
        const std::uint32_t unit = kUnitTable + 5 * F.unit.size, group = kGroupTable + 3 * F.group.size;
        RecordImage(F.unit.size).set(F.unit.state, 5).set(F.unit.unitType, 0x1000).place(host.memory, unit);
        RecordImage(F.group.size).set(F.group.stateFlags, 2).set(F.group.numLuns, 1).place(host.memory, group);
        const std::string soundUnit = testkit::runUnder(p, "newglut", "5");
        // rfind(x, 0) == 0 checks that the output starts with x.
        EXPECT_EQ(soundUnit.rfind(testkit::printfText("Logical Unit 5 (glut 0x%x):\n    State:                   0x5\n", unit), 0),
                  0u)
            << soundUnit;
        const std::string soundGroup = testkit::runUnder(p, "rgroup", "3");
        EXPECT_EQ(soundGroup.rfind(testkit::printfText("RAID GROUP 3 (0x%x):\n    State Flags:          0x00000002\n", group), 0),
                  0u)
            << soundGroup;
        // Both table pointers fail together; each view reports only the pointer it reads.
        host.memory.failReads(adm + T.logicalUnitTable, 4);
        host.memory.failReads(adm + T.raidGroupTable, 4);
        EXPECT_EQ(testkit::runUnder(p, "newglut", "5"),
                  testkit::printfText("Read %s @ 0x%08x failed.\n", c.unit, adm + T.logicalUnitTable));
        EXPECT_EQ(testkit::runUnder(p, "rgroup", "3"),
                  testkit::printfText("Read %s @ 0x%08x failed.\n", c.group, adm + T.raidGroupTable));
        // !lda reads the same unit table pointer but names it LOGICAL_UNIT* in every flavour.
        EXPECT_EQ(testkit::runUnder(p, "lda", "1 5"),
                  testkit::printfText("Read LOGICAL_UNIT* @ 0x%08x failed.\n", adm + T.logicalUnitTable));
    }
}

TEST_F(GlutViewsTest, ABreakEndsTheWalk) {
    // A break after two polls ends !newglut with no output and sets stickyAbort to 1. !rgroup is
    // given six polls before its break.
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("newglut", "", false), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    host.breakAfterPolls(6);
    EXPECT_EQ(testkit::run("rgroup", "", false), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

}  // namespace
}  // namespace glut_views_test
