// The unit records of the older and second-platform flavours: the older drivers' last disk block
// of a unit, the rebuild table's entry size and the second platform's 480 rebuild slots.
#include "lu_raid/adm_image.h"
#include "lu_raid/lu_records.h"
#include "lu_raid_fixture.h"
#include "lu_service_records.h"

#include <string>

namespace older_units_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

class OlderUnitsTest : public LuRaidTest {
protected:
    // Unit 9 of a fresh ADM_DATA image built by the flavour in force.
    struct Unit {
        std::uint32_t type, width, element;
        std::uint64_t capacity, start;
        std::uint32_t preWidth = 0;
        std::uint64_t preStart = 0;
        bool expanding = false;
    };
    std::uint64_t lastLba(const Unit& c) {
        const brendl::LuRaidLayouts& U = testkit::luRaidLayouts();
        testkit::AdmDataImage image(kAdm);
        image.unit(9)
            .set(U.unit.unitType, c.type)
            .set(U.unit.numFrus, c.width)
            .set(U.unit.sectorsPerElement, c.element)
            .set(U.unit.capacity, c.capacity)
            .set(U.unit.addressOffset, c.start)
            .set(U.unit.preExpNumFrus, c.preWidth)
            .set(U.unit.preExpAddrOffset, c.preStart)
            .set(U.unit.flags, c.expanding ? 0x40000 : 0);
        brendl::AdmImage copy(image.record().data(), kAdm);
        host.output.clear();
        return brendl::lu_last_disk_lba(copy, 9);
    }
};

TEST_F(OlderUnitsTest, LastDiskBlockOfTheOlderUnitTypes) {
    struct Case {
        const char* what;
        Unit unit;
        std::uint64_t last;
        const char* printed;
    };
    const Case cases[] = {
        // Four data disks of a Hi-5 array: 8 stripes of 128 blocks.
        {"Hi-5 array of five", {0x200000, 5, 128, 4096, 0}, 1023, ""},
        {"Hi-5 log of three", {0x400000, 3, 16, 100, 0}, 63, ""},
        {"RAID-3 of five", {0x100000, 5, 128, 4097, 0}, 1151, ""},
        {"RAID-10 of four", {0x80000, 4, 64, 256, 10}, 137, ""},
        {"RAID-0 of two", {0x8000, 2, 8, 17, 0}, 15, ""},
        // A mirror keeps its blocks together, whatever its width.
        {"mirror", {0x10000, 7, 128, 500, 1000}, 1499, ""},
        {"hot spare", {0x20000, 1, 0, 64, 64}, 127, ""},
        // An expanding unit is laid out by its width and start before the expansion.
        {"expanding RAID-5", {0x1000, 6, 128, 4096, 0, 5, 2000, true}, 3023, ""},
        // No stripe to divide by.
        {"RAID-0 of no disk", {0x8000, 0, 128, 300, 40}, 339, ""},
        {"RAID-5 without element size", {0x1000, 5, 0, 300, 40}, 339, ""},
        // The older drivers have no RAID-6.
        {"RAID-6", {0x800000, 6, 128, 4096, 100}, 99, "panic(CM_PANIC_BAD_UNIT_TYPE,0x800000)\n"},
        {"no type", {0, 6, 128, 4096, 0}, ~0ull, "panic(CM_PANIC_BAD_UNIT_TYPE,0x0)\n"},
    };
    for (const brendl::Profile* p : {&brendl::flavours::o1, &brendl::flavours::o2}) {
        brendl::useProfile(p);
        for (const Case& c : cases) {
            EXPECT_EQ(lastLba(c.unit), c.last) << c.what << " in " << p->name;
            EXPECT_EQ(host.output, c.printed) << c.what << " in " << p->name;
        }
    }
    brendl::useProfile(nullptr);
}

// The newest driver's RAID-6 stays, and the Hi-5 types are unknown to it.
TEST_F(OlderUnitsTest, TheNewerDriversKeepTheirOwnTypes) {
    for (const brendl::Profile* p : {&brendl::flavours::n1, &brendl::flavours::n2}) {
        brendl::useProfile(p);
        EXPECT_EQ(lastLba({0x800000, 6, 128, 4096, 0}), 1023u) << p->name;
        EXPECT_EQ(lastLba({0x200000, 5, 128, 4096, 0}), 0u) << p->name;
        EXPECT_EQ(host.output, "panic(DBA_INVALID_GLUT)\n") << p->name;
    }
    brendl::useProfile(nullptr);
}

constexpr std::uint64_t kRbTable = 0x90100000, kTe = 0x90110000;

class RebuildSlotsTest : public LuRaidTest {
protected:
    // Slot d's entry at kTe, readable for bytes bytes only.
    void placeEntry(std::uint32_t d, std::uint32_t bytes) {
        const brendl::RebuildLayouts& B = testkit::serviceLayouts().rb;
        host.resolve("VERIDADOR!RB_table_ptr", kRbTable);
        host.memory.map(kRbTable, 1920);
        host.memory.put32(kRbTable + 4 * d, static_cast<std::uint32_t>(kTe));
        testkit::rbTeImage().set(B.realFru, d).set(B.unitType, 0x1000).place(host.memory, kTe);
        host.memory.failReads(kTe + bytes, 16);
    }
};

// The older drivers' RB_TE is 152 bytes long.
TEST_F(RebuildSlotsTest, OlderEntriesEndAt152Bytes) {
    for (const brendl::Profile* p : {&brendl::flavours::o1, &brendl::flavours::o2}) {
        brendl::useProfile(p);
        placeEntry(7, 152);
        std::string shown = testkit::run("rbte", "7");
        EXPECT_EQ(shown.substr(0, 14), "FRU 7 (0x7)\nSt") << p->name;
        EXPECT_NE(shown.find("Unit type 0x1000 (LU_RAID5_DISK_ARRAY)\nReal fru  7\n"), std::string::npos) << p->name;
    }
    brendl::useProfile(nullptr);
    placeEntry(7, 152);
    EXPECT_EQ(testkit::run("rbte", "7"), "Read RB_TE @ 0x90110000 failed.\n\n");
}

// The second platform shows every one of its 480 drive slots.
TEST_F(RebuildSlotsTest, SecondPlatformShowsSlotsUpTo479) {
    for (const brendl::Profile* p : {&brendl::flavours::n2, &brendl::flavours::o2}) {
        brendl::useProfile(p);
        placeEntry(479, 160);
        std::string one = testkit::run("rbte", "479");
        EXPECT_EQ(one.substr(0, 18), "FRU 479 (0x1df)\nSt") << p->name;
        EXPECT_EQ(one.substr(one.size() - 3), "s\n\n") << p->name;
        EXPECT_EQ(testkit::run("rbte", "480"), "") << p->name;
        std::string all = testkit::run("rbte");
        EXPECT_EQ(all, one.substr(0, one.size() - 1) + "---\n") << p->name;
    }
    brendl::useProfile(nullptr);
    EXPECT_EQ(testkit::run("rbte", "479"), "");
    EXPECT_EQ(testkit::run("rbte"), "");
}

}  // namespace
}  // namespace older_units_test
