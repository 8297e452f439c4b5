// The unit and group printers, the deads count and the verify line of the second-platform and
// older flavours: 642-byte units without the read back-end request size, the flag and cache-flag
// names of those drivers, group views without attributes, four buses of deads and no read-only
// background verify.
#include "enclosure_records.h"
#include "framework/flavour_sets.h"
#include "lu_raid_fixture.h"
#include "lu_service_records.h"
#include "variant_fixture.h"

#include <string>

namespace second_platform_units_test {
namespace {

using luraidtest::LuRaidTest;
using testkit::RecordImage;
using brendl::u32;

// A mixin over any flavour fixture: unitAndGroup fills the fixture's unit and group images through
// the flavour's layouts L, so the same field names land at that flavour's offsets, and then places
// them in host memory before a test runs its command.
template <class Fixture>
class UnitViewsTest : public Fixture {
protected:
    // Unit 5 of group 3 on drives 479 and 0: flags 0x1002, cache configuration 0xE0.
    void unitAndGroup() {
        // Members of the dependent base are only reached through this->; L holds the offsets of
        // the profile chosen when the fixture was built.
        const brendl::LuRaidLayouts& L = this->L;
        RecordImage u = this->adm.unit(5);
        // State 5 prints as LU_ENABLED. Flags 0x1002 print as "Unknown flag" plus BV_BACKGROUND on
        // the second platform, and as BV_READ_ONLY plus BV_BACKGROUND on n1.
        u.set(L.unit.state, 5).set(L.unit.unitType, 0x1000).set(L.unit.numFrus, 2).set(L.unit.flags, 0x1002);
        u.set(L.unit.cacheFlags, 0xE0).set(L.unit.groupId, 3);
        u.element(L.unit.fruInfo, 0).set(L.fruInfo.drive, 479);
        // The group lists unit 5 and drive 479 back, so the group printer and the unit printer see
        // the same pair.
        RecordImage r = this->adm.group(3);
        r.set(L.group.stateFlags, 2).set(L.group.rgAttributes, 5).set(L.group.numDisks, 1).set(L.group.numLuns, 1);
        r.set(L.group.lunList, 5);
        // u32(0) is the offset inside the disk-set element, so the drive number fills the
        // element's first word; numDisks 1 is what prints as "Disks (1 FRUs)".
        r.element(L.group.diskSet, 0).set(u32(0), 479);
        // This comes after every set, so the placed records carry all the fields written above.
        this->placeAdm();
    }
};

// Under selects P before LuRaidTest's members are built and again after its SetUp, so records and
// commands both follow flavour P.
template <const brendl::Profile* P>
using On = varianttest::Under<LuRaidTest, P>;
using N2 = On<&brendl::flavours::n2>;
using O2 = On<&brendl::flavours::o2>;
using O1 = On<&brendl::flavours::o1>;
using N1 = On<&brendl::flavours::n1>;

using SecondPlatform = ::testing::Types<N2, O2>;
// Runs each test once under n2 and once under o2.
template <class F>
class SecondPlatformUnitTest : public UnitViewsTest<F> {};
TYPED_TEST_SUITE(SecondPlatformUnitTest, SecondPlatform);

// Bit 0x1000 has no name in these drivers, so it prints as the generic unknown line beside
// BV_BACKGROUND.
const std::string kFlags =
    "    Flags:                   0x00001002\n"
    "        Unknown flag\n"
    "        BV_BACKGROUND\n";
// 0xE0 sets the 0x80, 0x40 and 0x20 bits; n1 names all three, but these flavours name none of
// them, so the three lines are identical.
const std::string kCache =
    "        Config Flags:        0x000000e0\n"
    "            Unknown Cache Config flag\n"
    "            Unknown Cache Config flag\n"
    "            Unknown Cache Config flag\n"
    "        Idle Threshold:      0x0\n";

// Unit 5 prints the second-platform flag and cache names, and the read back-end request size line
// is left out.
TYPED_TEST(SecondPlatformUnitTest, UnitPrinterWithoutTheReadBackEndRequestSize) {
    this->unitAndGroup();
    // run executes the extension command with its argument and returns everything it printed.
    std::string shown = testkit::run("newglut", "5");
    // rfind with start 0 tests whether the output begins with this header.
    EXPECT_EQ(shown.rfind("Logical Unit 5 (glut ", 0), 0u) << shown;
    EXPECT_NE(shown.find("    State:                   0x5\n        LU_ENABLED\n"), std::string::npos);
    // Drive 479 is printed in decimal and in hex (0x01df), followed by its bus, enclosure and disk
    // position.
    EXPECT_NE(shown.find("        0479 (0x01df) Bus 0x03, Encl. 0x07, Disk 0x0e\n"), std::string::npos);
    EXPECT_NE(shown.find(kFlags), std::string::npos);
    EXPECT_NE(shown.find(kCache), std::string::npos);
    // The BV Needed line repeats the whole flags word and names it by lu_bv_needed_name, which
    // gives BV_BACKGROUND for 0x1002 in these flavours.
    EXPECT_NE(shown.find("    BV Needed:               0x1002 (BV_BACKGROUND)\n"), std::string::npos);
    EXPECT_EQ(shown.find("Read BE Req Size"), std::string::npos);
    // The unit table is the flavour's: unit 5 lies 5 x 642 bytes into it.
    char glut[64];
    // The header shows the unit's address in the flavour's table; it is cast to 32 bits to match
    // %x.
    std::snprintf(glut, sizeof glut, "(glut 0x%x)", static_cast<std::uint32_t>(this->adm.unitAddress(5)));
    EXPECT_NE(shown.find(glut), std::string::npos);
    // Consecutive units are 642 bytes apart; that is the stride of these flavours' unit record.
    EXPECT_EQ(this->adm.unitAddress(5) - this->adm.unitAddress(4), 642u);
}

// The newest driver's record still shows the request size and the read-only verify.
TEST(UnitPrinterOfTheNewestDriver, KeepsItsOwnLines) {
    // A hand-built n1 fixture inside a plain test. Constructing it selects n1 through
    // ChosenProfile, and TestBody is overridden only to make the class concrete.
    struct Newest : UnitViewsTest<N1> {
        void TestBody() override {}
        std::string shown() {
            // The framework does not run this object, so SetUp is called by hand; Under::SetUp
            // selects n1 again after the base setup.
            SetUp();
            unitAndGroup();
            return testkit::run("newglut", "5");
        }
    } newest;
    std::string shown = newest.shown();
    // n1 names bit 0x1000 BV_READ_ONLY, where the second platform prints "Unknown flag".
    EXPECT_NE(shown.find("    Flags:                   0x00001002\n        BV_READ_ONLY\n        BV_BACKGROUND\n"),
              std::string::npos);
    // n1 names each of the three cache bits and adds the request size line.
    EXPECT_NE(shown.find("            LU_ELEMENT_CUTOFF\n            LU_READ_ENTIRE_PAGE\n            "
                         "LU_ALWAYS_PREFETCH\n        Read BE Req Size:    0x0\n"),
              std::string::npos);
    // The framework never tears this object down, so the profile chosen at its construction is
    // cleared here. Otherwise it would stay active for later tests.
    brendl::useProfile(nullptr);
}

using Older = ::testing::Types<O1, O2>;
// Runs under o1 and o2.
template <class F>
class OlderGroupTest : public UnitViewsTest<F> {};
TYPED_TEST_SUITE(OlderGroupTest, Older);

TYPED_TEST(OlderGroupTest, GroupPrinterWithoutAttributes) {
    this->unitAndGroup();
    // rgroup 3 prints group 3 as unitAndGroup left it.
    std::string shown = testkit::run("rgroup", "3");
    EXPECT_EQ(shown.rfind("RAID GROUP 3 (0x", 0), 0u);
    // State flags 2 decode to RG_VALID, and the disk list follows directly, with no attribute line
    // between them.
    EXPECT_NE(shown.find("    State Flags:          0x00000002\n        RG_VALID\n    Disks (1 FRUs):\n"),
              std::string::npos)
        << shown;
    // unitAndGroup set rgAttributes to 5, yet these flavours print no attribute line at all.
    EXPECT_EQ(shown.find("RG Attribute"), std::string::npos);
}

// The same attribute value under n2 and o2. The line must appear exactly when the active flavour
// is not at the older source level.
TYPED_TEST(SecondPlatformUnitTest, GroupAttributesByTheSourceLevel) {
    this->unitAndGroup();
    std::string shown = testkit::run("rgroup", "3");
    // inFlavours checks the active profile against the older source-level set.
    bool older = brendl::inFlavours(brendl::kOlderSourceLevel);
    // Attribute 5 decodes to two names, RG_SATA and RG_SYSTEM.
    EXPECT_EQ(shown.find("    RG Attribute:        0x00000005\n        RG_SATA\n        RG_SYSTEM\n") !=
                  std::string::npos,
              !older);
}

// cmdeadscnt prints this header before the bus list, and the group header after it.
const std::string kBusHeader = "CM Deads Count: \n\nBus based deads Count:[Bus--md_deads_outstanding] \n";
const std::string kGroupHeader = "Group Based Deads Count[Group:::fru--fru_deads_in_progress] \n";

TYPED_TEST(SecondPlatformUnitTest, DeadsOfFourBuses) {
    const brendl::EnclosureLayouts& E = testkit::enclosureLayouts();
    // run writes one record per bus from the deads list, so the test stops at once if the layout
    // has a different bus count.
    ASSERT_EQ(E.buses, 4u);
    // Record b starts b times this size into the block; for example, bus 3 starts at 3 * bus.
    const std::uint32_t bus = E.environLocal.size;
    // Each call places the fixture's records again and writes a fresh block of bus records. The
    // deads list fills buses 0, 1, … in order, and the command's output is returned.
    auto run = [&](std::initializer_list<std::uint32_t> deads) {
        // Records are placed on every call, so the group 4 and FRU 479 edits made later in the
        // test reach memory before the third run.
        this->placeAll();
        RecordImage buses(E.buses * bus);
        std::uint32_t b = 0;
        // b++ hands each count to the next bus. Buses past the end of the list keep their initial
        // bytes; with {0, 5} only bus 1 prints.
        for (std::uint32_t d : deads)
            buses.part(bus * b++).set(E.environLocal.mdDeadsOutstanding, d);
        buses.place(this->host.memory, luraidtest::kEnvironLocal);
        return testkit::run("cmdeadscnt");
    };
    // Buses with a zero count are left out, and every printed entry ends in ", ". Here only bus 3
    // prints, as "3--2, ".
    EXPECT_EQ(run({0, 0, 0, 2}), kBusHeader + "3--2, \n\n" + kGroupHeader + "\n");
    EXPECT_EQ(run({1, 2, 3, 4}), kBusHeader + "0--1, 1--2, 2--3, 3--4, \n\n" + kGroupHeader + "\n");
    // The deads of a member drive, from the flavour's drive entry.
    const brendl::LuRaidLayouts& L = this->L;
    this->adm.group(4).set(L.group.stateFlags, 2).set(L.group.numDisks, 1);
    this->adm.group(4).element(L.group.diskSet, 0).set(u32(0), 479);
    // The group section prints group:::fru--count, so group 4 with member 479 holding 6 deads
    // shows "4:::479--6, ".
    this->adm.fru(479).set(L.fru.deadsInProgress, 6);
    EXPECT_EQ(run({0, 5}), kBusHeader + "1--5, \n\n" + kGroupHeader + "4:::479--6, \n\n");
    // The four records are read as one block from bus 0's address.
    this->host.memory.failReads(luraidtest::kEnvironLocal + 3 * bus + 8, 4);
    char failed[80];
    // The failure replaces all output, headers included.
    std::snprintf(failed, sizeof failed, "Read VERIDADOR!cm_environ_local @ 0x%08x failed.\n",
                  static_cast<std::uint32_t>(luraidtest::kEnvironLocal));
    // No run() here: memory still holds the last block, and only the failed read changes.
    EXPECT_EQ(testkit::run("cmdeadscnt"), failed);
}

// A unit under background verify shows "BV", the read-only flag notwithstanding.
TYPED_TEST(SecondPlatformUnitTest, VerifyTypeWithoutReadOnly) {
    const brendl::LuRaidLayouts& L = this->L;
    const brendl::VerifyLayouts& V = testkit::serviceLayouts().vp;
    testkit::bindUnit(this->adm, 4, 0x1000, 2097152, {10, 11, 12, 13});
    RecordImage u = this->adm.unit(4);
    // 0x1000 is BV_READ_ONLY only in n1. These flavours ignore it, so the verify type shows no
    // "(RO)".
    u.set(L.unit.state, 5).set(L.unit.groupId, 2).set(L.unit.flags, 0x2 | 0x1000).set(L.unit.sectorsPerElement, 128);
    this->adm.group(2).set(L.group.stateFlags, 2).set(L.group.lunList, 4).set(L.group.numLuns, 1);
    // vpLun points group 2's verify at unit 4, which ties the vpstat row to that unit.
    this->adm.group(2).set(L.group.vpLun, 4).set(L.group.vpFlags, 0x1);
    this->placeAdm();
    // An empty verify database of the flavour's size, placed at the address resolved for vp_db.
    RecordImage db(V.dbSize);
    // vpstat looks up both symbols. Resolving them to mapped addresses lets it read the database
    // and the rate word.
    this->host.resolve("VERIDADOR!vp_db", 0x90300000);
    this->host.resolve("VERIDADOR!vp_perf_sniff_verify_rate", 0x90310000);
    db.place(this->host.memory, 0x90300000);
    this->host.memory.put32(0x90310000, 0);
    std::string shown = testkit::run("vpstat");
    EXPECT_NE(shown.find("     BV   "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("(RO)"), std::string::npos) << shown;
}

// The older drivers' verify line knows no RAID-6: such a unit's type reads "BAD TYPE", and its
// peer verify is a sniff.
TYPED_TEST(OlderGroupTest, VerifyLineWithoutRaidSix) {
    const brendl::LuRaidLayouts& L = this->L;
    const brendl::VerifyLayouts& V = testkit::serviceLayouts().vp;
    // Unit type 0x800000 is LU_RAID6_DISK_ARRAY in n1 and n2, but has no name in o1 and o2 (see
    // the names table). The verify line therefore shows BAD TYPE.
    testkit::bindUnit(this->adm, 4, 0x800000, 2097152, {10, 11, 12, 13});
    RecordImage u = this->adm.unit(4);
    u.set(L.unit.state, 5).set(L.unit.groupId, 2).set(L.unit.flags, 0x2);
    this->adm.group(2).set(L.group.stateFlags, 2).set(L.group.lunList, 4).set(L.group.numLuns, 1);
    // With vpFlags 0xC the peer column reads "peer:sn" in these flavours.
    this->adm.group(2).set(L.group.vpLun, 4).set(L.group.vpFlags, 0xC);
    this->placeAdm();
    this->host.resolve("VERIDADOR!vp_db", 0x90300000);
    this->host.resolve("VERIDADOR!vp_perf_sniff_verify_rate", 0x90310000);
    // The image is only needed long enough to copy it into host memory, so a temporary suffices.
    RecordImage(V.dbSize).place(this->host.memory, 0x90300000);
    this->host.memory.put32(0x90310000, 0);
    std::string shown = testkit::run("vpstat");
    // The row shows unit 4 and group 2, then the type column.
    EXPECT_NE(shown.find("   4     2  BAD TYPE "), std::string::npos) << shown;
    EXPECT_NE(shown.find("peer:sn"), std::string::npos) << shown;
}

}  // namespace
}  // namespace second_platform_units_test
