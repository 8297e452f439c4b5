// !lda: a unit's block translated to its disk position, drive and block.
#include "lu_raid_fixture.h"

#include <string>

namespace lda_test {
namespace {

using namespace luraidtest;

// Fixture for !lda. Every case rebuilds units 7 and 2085 and places the database image before
// running.
class LdaTest : public LuRaidTest {
protected:
    // Unit n on drives 20, 21, ... of width w.
    void unit(std::uint32_t n, std::uint32_t type, std::uint32_t w, std::uint32_t element, std::uint64_t offset) {
        testkit::RecordImage u = adm.unit(n);
        u.set(L.unit.unitType, type).set(L.unit.numFrus, w).set(L.unit.sectorsPerElement, element);
        u.set(L.unit.addressOffset, offset);
        // All positions get drives, not just the first w, so a printed "position/drive" pair such
        // as 4/24 always means drive 20 plus the position.
        for (std::uint32_t p = 0; p < L.unit.fruInfo.count; ++p)
            u.element(L.unit.fruInfo, p).set(L.fruInfo.drive, 20 + p);
    }
    // Places the database image first so the case's unit records are in memory when the command
    // runs.
    std::string lda(const std::string& args) {
        placeAdm();
        return testkit::run("lda", args);
    }
};

// One layout: unit type, width, element size and address offset, the command's arguments, and the
// expected text (empty when the layout is refused).
struct LdaCase {
    const char* name;
    std::uint32_t type, width, element;
    std::uint64_t offset;
    const char* args;
    std::string text;
};

TEST_F(LdaTest, TranslationOfEachLayout) {
    // RAID-5 worked example: 4 data disks of 128 blocks give 512 per stripe. LDA 1000 / 512 gives
    // full 1 and drv-off 488; 488 mod 128 = 104 = 0x68. Blk = 1*128 + 104 = 0xE8. RAID-0: 3 disks
    // of 16 give 48 per stripe; 100 is full 2 remainder 4, at position 0, so Blk = 2*16 + 4 =
    // 0x24. RAID-1/0: 2 data disks of 128 give 256; 300 is full 1 remainder 44, so Blk = 0x1000 +
    // 128 + 44 = 0x10AC, and the secondary is position 0 + 2.
    const LdaCase cases[] = {
        {"RAID-5 worked example", 0x1000, 5, 128, 0, "0x3e8 7",
         "LDA-D: full 1 off 0x68 sect/stripe 512 stripe/par 1 drv-off 488\n"
         "R-5 UNIT 7 LDA 0x3E8 Data 4/24 Blk 0xE8 Parity 1/21\n"},
        {"RAID-5, parity every four stripes", 0x1000, 5, 32, 0, "0x228 7",
         "LDA-D: full 4 off 0x8 sect/stripe 128 stripe/par 4 drv-off 40\n"
         "R-5 UNIT 7 LDA 0x228 Data 2/22 Blk 0x88 Parity 1/21\n"},
        {"RAID-5, 48-block elements", 0x1000, 3, 48, 0x10, "0x64 7",
         "LDA-D: full 1 off 0x4 sect/stripe 96 stripe/par 3 drv-off 4\n"
         "R-5 UNIT 7 LDA 0x64 Data 1/21 Blk 0x44 Parity 0/20\n"},
        {"single disk", 0x2000, 1, 128, 0x100, "0x64 7", "Id UNIT 7 LDA 0x64 Fru 20 Blk 0x164\n"},
        {"RAID-0", 0x8000, 3, 16, 0, "0x64 7", "R-0 UNIT 7 LDA 0x64 Data 0/20 Blk 0x24\n"},
        {"mirror", 0x10000, 2, 128, 0x100, "0x64 7", "R-1 UNIT 7 LDA 0x64 Data-prim 0/20 second 1/21 Blk 0x164\n"},
        {"RAID-1/0", 0x80000, 4, 128, 0x1000, "0x12c 7",
         "LDA-D: full 1 off 0x2C sect/stripe 256 drv-off 44\n"
         "R-1/0 UNIT 7 LDA 0x12C Data-prim 0/20 second 2/22 Blk 0x10AC\n"},
        {"RAID-3", 0x100000, 5, 128, 0x40, "0xa 7",
         "LDA-D: full 2 off 0x0 sect/stripe 4 drv-off 2\n"
         "R-3 UNIT 7 LDA 0xA Data 2/22 Blk 0x42 Parity 4/24\n"},
        {"hot spare", 0x20000, 1, 128, 0, "0x64 7", ""},
        {"RAID-6", 0x800000, 6, 128, 0, "0x64 7", ""},
        {"free entry", 0, 0, 0, 0, "0x64 7", ""},
        {"width above the positions", 0x8000, 17, 128, 0, "0x64 7", ""},
        // Only the layouts that divide by the element size need one.
        {"RAID-5 without element size", 0x1000, 5, 0, 0, "0x64 7", ""},
        {"RAID-0 without element size", 0x8000, 3, 0, 0, "0x64 7", ""},
        {"RAID-1/0 without element size", 0x80000, 4, 0, 0, "0x64 7", ""},
        {"single disk without element size", 0x2000, 1, 0, 0x100, "0x64 7", "Id UNIT 7 LDA 0x64 Fru 20 Blk 0x164\n"},
        {"mirror without element size", 0x10000, 2, 0, 0x100, "0x64 7",
         "R-1 UNIT 7 LDA 0x64 Data-prim 0/20 second 1/21 Blk 0x164\n"},
        {"RAID-3 without element size", 0x100000, 5, 0, 0x40, "0xa 7",
         "LDA-D: full 2 off 0x0 sect/stripe 4 drv-off 2\n"
         "R-3 UNIT 7 LDA 0xA Data 2/22 Blk 0x42 Parity 4/24\n"},
        {"no data disk", 0x100000, 1, 128, 0, "0x64 7", ""},
        {"a stripe size that wraps to 0", 0x1000, 3, 0x80000000, 0, "0x64 7", ""},
        {"last unit", 0x2000, 1, 128, 0, "1 0n2085", "Id UNIT 2085 LDA 0x1 Fru 20 Blk 0x1\n"},
    };
    for (const LdaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image for each case, so no field from an earlier layout lingers.
        adm = testkit::AdmDataImage(kAdm);
        unit(7, c.type, c.width, c.element, c.offset);
        // Unit 2085 is written too, so the "last unit" case (decimal 0n2085) finds a unit.
        unit(2085, c.type, c.width, c.element, c.offset);
        EXPECT_EQ(lda(c.args), c.text);
    }
}

TEST_F(LdaTest, AUnitNumberBeyondTheTableIsRefusedAfterItsRead) {
    // Unit 2086 is refused with its number in decimal.
    EXPECT_EQ(lda("1 0n2086"), "Illegal LUN id 2086\n");
    // Unit 2100 is read before the range check, so a failed read of its record at 2100 * 646 bytes
    // into the table is reported instead of the illegal id.
    host.memory.failReads(adm.unitAddress(0) + 2100 * 646, 1);
    EXPECT_EQ(testkit::run("lda", "1 0n2100"), "Read LOGICAL_UNIT @ 0x8114c3f0 failed.\n");
}

TEST_F(LdaTest, LookupFailures) {
    placeAdm();
    // The unit table pointer fails before any unit is read.
    host.memory.failReads(kAdm + 168, 4);
    EXPECT_EQ(testkit::run("lda", "1 2"), "Read LOGICAL_UNIT* @ 0x810000a8 failed.\n");
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(testkit::run("lda", "1 2"), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

}  // namespace
}  // namespace lda_test
