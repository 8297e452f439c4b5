// !vpstat and !vpsniff: capacities, the listings by storage processor and RAID group, the verify
// kinds and their progress, the sniff rates, and the bound-units test.
#include "lu_raid/vp_views.h"
#include "lu_raid_fixture.h"
#include "lu_service_records.h"
#include "msfmt/msfmt.h"

#include <map>
#include <string>

namespace vp_views_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// Unit-type words passed to bindUnit. The listings print 0x2000 as Ind-Disk and 0x800000 as
// RAID-6. kGeneral is an attribute value.
constexpr std::uint32_t kRaid5 = 0x1000, kDisk = 0x2000, kHotSpare = 0x20000, kRaid6 = 0x800000;
constexpr std::uint32_t kGeneral = 0x100000;
// The addresses where place() resolves the verify database and the sniff-rate word and puts their
// contents.
constexpr std::uint64_t kVpDb = 0x90300000, kRate = 0x90310000, kVpTe = 0x90320000, kVrTe = 0x90330000;

const std::string kHeader =
    "Summary of Verifies: \n\n"
    "       RAID           Sniffing              Verify     Percent   Sniff  BV   Total\n"
    " LUN   Group Type     State      Capacity    Type      Complete  Rate   Time Passes \n"
    " ----  ----- -----    --------   --------  --------    --------  -----  ---- ----- \n";

// One line as the verify view documents its cells.
std::string line(std::uint32_t n, std::uint32_t g, const char* type, const char* sniffing, const char* capacity,
                 const char* verify, const char* progress, std::uint32_t rate, std::uint32_t hours = 0,
                 std::uint32_t passes = 0) {
    // Builds one row: an empty progress leaves the Percent Complete cell blank, and hours and
    // passes default to 0 for units with no verify.
    return msfmt::formatString("%4d   %3d  %s %9s   ", n, g, type, sniffing) + capacity +
           msfmt::formatString("%7s   ", verify) + msfmt::formatString("   %3s   ", progress) +
           msfmt::formatString("   %3d", rate) + msfmt::formatString("    %3d", hours) +
           msfmt::formatString(" %3d\n", passes);
}

class VpTest : public LuRaidTest {
protected:
    const brendl::VerifyLayouts& V = testkit::serviceLayouts().vp;
    // The verify database image. Its per-unit elements point to the verify and sniff records
    // placed separately.
    RecordImage db{V.dbSize};
    // The sniff-rate word. Left at this value, the listings show each unit's own sniff time of 30
    // in the Sniff Rate column.
    std::uint32_t rate = 0xFFFFFFFF;
    // Per group, the number of units added and the last unit, so unit() can extend the group's
    // chain and keep numLuns in step.
    std::map<std::uint32_t, std::uint32_t> counts, lasts;

    // Unit n of group g, at the end of the group's chain.
    RecordImage unit(std::uint32_t n, std::uint32_t g, std::uint32_t type, std::uint64_t capacity,
                     std::uint32_t attributes = 0, std::uint32_t state = 5) {
        // Each unit is bound to one drive chosen from its number modulo 480.
        testkit::bindUnit(adm, n, type, capacity, {n % 480});
        RecordImage u = adm.unit(n);
        u.set(L.unit.state, state).set(L.unit.luAttributes, attributes).set(L.unit.groupId, g);
        u.set(L.unit.vpSniffTime, 30);
        RecordImage r = adm.group(g);
        auto last = lasts.find(g);
        // The group's first unit becomes its lunList head and sets flag 0x2. Each later unit is
        // linked from the previous last unit through rgNextLun.
        if (last == lasts.end())
            r.set(L.group.stateFlags, 0x2).set(L.group.lunList, n);
        else
            adm.unit(last->second).set(L.unit.rgNextLun, n);
        r.set(L.group.numLuns, ++counts[g]);
        lasts[g] = n;
        return u;
    }
    void place() {
        // The database and the verify symbols are placed again on each call, so changes to adm, db
        // or rate between runs take effect.
        placeAdm();
        host.resolve("VERIDADOR!vp_db", kVpDb);
        host.resolve("VERIDADOR!vp_perf_sniff_verify_rate", kRate);
        db.place(host.memory, kVpDb);
        host.memory.put32(kRate, rate);
    }
    // Places everything and then runs; the later testkit::run calls in a test reuse this placement
    // unchanged.
    std::string vpstat(const std::string& args = "") {
        place();
        return testkit::run("vpstat", args);
    }
};

TEST_F(VpTest, NoBoundUnits) {
    EXPECT_EQ(vpstat(), "vpstat: There are no currently bound units\n");
    EXPECT_EQ(testkit::run("vpsniff"), "vpsniff: There are no currently bound units\n");
}

TEST_F(VpTest, Capacities) {
    // Capacities are in 512-byte blocks: 1024000 blocks are 500 MB. 3000000 blocks are 1464 MB
    // after truncation, shown as 1.4 GB by default and as 1464 MB with -mb.
    unit(1, 0, kDisk, 1024000);
    unit(2, 0, kDisk, 1048576);
    unit(3, 0, kDisk, 2097152);
    unit(4, 0, kDisk, 3000000);
    EXPECT_EQ(vpstat(), kHeader + line(1, 0, "Ind-Disk", "Enabled", "  500 MB  ", " ------", "", 30) +
                            line(2, 0, "Ind-Disk", "Enabled", "  512 MB  ", " ------", "", 30) +
                            line(3, 0, "Ind-Disk", "Enabled", "  1.0 GB  ", " ------", "", 30) +
                            line(4, 0, "Ind-Disk", "Enabled", "  1.4 GB  ", " ------", "", 30));
    EXPECT_EQ(testkit::run("vpstat", "-mb"), kHeader + line(1, 0, "Ind-Disk", "Enabled", "  500 MB  ", " ------", "", 30) +
                                                 line(2, 0, "Ind-Disk", "Enabled", "  512 MB  ", " ------", "", 30) +
                                                 line(3, 0, "Ind-Disk", "Enabled", " 1024 MB  ", " ------", "", 30) +
                                                 line(4, 0, "Ind-Disk", "Enabled", " 1464 MB  ", " ------", "", 30));
}

TEST_F(VpTest, ByStorageProcessor) {
    unit(1, 0, kDisk, 4096);
    // Attribute 0x1 puts unit 2 under SP B. State 12 leaves unit 3 out of both SP listings, though
    // the full listing still shows it.
    unit(2, 0, kDisk, 4096, 0x1);
    unit(3, 0, kDisk, 4096, 0, 12);
    std::string a = line(1, 0, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30);
    std::string b = line(2, 0, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30);
    std::string peer = line(3, 0, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30);
    EXPECT_EQ(vpstat("-sp a"), kHeader + a);
    EXPECT_EQ(testkit::run("vpstat", "-sp b"), kHeader + b);
    // With no letter, -sp lists SP A's units, a blank line, then SP B's.
    EXPECT_EQ(testkit::run("vpstat", "-sp"), kHeader + a + "\n" + b);
    EXPECT_EQ(testkit::run("vpstat"), kHeader + a + b + peer);
    // -c adds a Count column and numbers each row.
    EXPECT_EQ(testkit::run("vpstat", "-c -sp a"),
              "Summary of Verifies: \n\n     Count"
              "       RAID           Sniffing              Verify     Percent   Sniff  BV   Total\n"
              " LUN   Group Type     State      Capacity    Type      Complete  Rate   Time Passes \n"
              " ----  ----- -----    --------   --------  --------    --------  -----  ---- ----- \n"
              "   1. " + a);
}

TEST_F(VpTest, ByRaidGroup) {
    unit(1, 5, kDisk, 4096);
    unit(2, 5, kDisk, 4096);
    unit(3, 6, kDisk, 4096);
    std::string one = line(1, 5, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30);
    std::string two = line(2, 5, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30);
    EXPECT_EQ(vpstat("-rg 5"), kHeader + one + two);
    // Raising numLuns past the chain's end reports the shortfall and moves on to group 6. Group 9
    // has a count but no flags or first unit, so it is reported as inconsistent.
    adm.group(5).set(L.group.numLuns, 3);
    adm.group(9).set(L.group.numLuns, 1);
    EXPECT_EQ(vpstat("-rg"), kHeader + one + two +
                                 "ERROR: End of LUN list reached (INVALID_UNIT) in RG 5. before num_luns (3.)\n" +
                                 line(3, 6, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30) +
                                 "***RG 9:  Inconsistent State!  State Flags=0x0,  num_luns=1., first_lun=-1.\n\n");
    // An out-of-range group number gets the same invalid-switch usage text as an unknown switch.
    EXPECT_EQ(testkit::run("vpstat", "-rg 487"),
              "vpstat: Invalid switch.\nvpstat [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n");
    EXPECT_EQ(testkit::run("vpstat", "-x"), "vpstat: Invalid switch.\nvpstat [-mb] [-sp [a|b]] [-rg [GROUP]] [-c]\n");
}

// A group whose chain comes back to a unit ends there, named by its number; the next group prints.
TEST_F(VpTest, ACyclicGroupChainEndsThatGroupOnly) {
    unit(1, 5, kDisk, 4096);
    unit(2, 5, kDisk, 4096);
    unit(3, 6, kDisk, 4096);
    // Unit 2 links back to unit 1. numLuns is raised to 1000 so that only the visited-unit check
    // can stop the walk.
    adm.unit(2).set(L.unit.rgNextLun, 1);
    adm.group(5).set(L.group.numLuns, 1000);
    EXPECT_EQ(vpstat("-rg"), kHeader + line(1, 5, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30) +
                                 line(2, 5, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30) +
                                 "List walk stopped: unit 1 was already visited.\n" +
                                 line(3, 6, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 30));
}

// A RAID-6 unit in a background verify and in a peer verify, with its progress, rate, time and passes.
TEST_F(VpTest, VerifyKinds) {
    RecordImage u = unit(4, 2, kRaid6, 2097152);
    // Rebinding unit 4 across four drives replaces the single-drive binding that unit() gave it.
    testkit::bindUnit(adm, 4, kRaid6, 2097152, {10, 11, 12, 13});
    u.set(L.unit.sectorsPerElement, 128).set(L.unit.addressOffset, 0x10000).set(L.unit.flags, 0x2 | 0x1000);
    u.set(L.unit.chkptVerifyCheckpoint, 0x10000 + 524288).set(L.unit.chkptVerifyTime, 7200);
    db.element(V.vpTe, 4).set(brendl::u32(0), kVpTe);
    db.element(V.vrTe, 4).set(brendl::u32(0), kVrTe);
    RecordImage vr(V.vrTeSize);
    // The word at byte 148 of the verify record holds the pass count, which prints as 4.
    vr.set(brendl::u32(148), 4).place(host.memory, kVrTe);
    // The group's vpFlags select the verify kind printed: 0x1 BV, 0xC peer:bv, 0x2 sniff, 0x4
    // none.
    adm.group(2).set(L.group.vpLun, 4).set(L.group.vpFlags, 0x1);
    EXPECT_EQ(vpstat(), kHeader + line(4, 2, " RAID-6 ", "Enabled", "  1.0 GB  ", "BV", "50%", 30, 2, 4));
    adm.group(2).set(L.group.vpFlags, 0xC);
    EXPECT_EQ(vpstat(), kHeader + line(4, 2, " RAID-6 ", "Enabled", "  1.0 GB  ", "peer:bv", "50%", 30, 2, 4));
    adm.group(2).set(L.group.vpFlags, 0x2);
    u.set(L.unit.chkptVerifyCheckpoint, 0x10000);
    rate = 7;
    // This sniff-control bit makes every unit's Sniffing State read Disabled.
    adm.record().set(V.admSniffControl, 0x8);
    EXPECT_EQ(vpstat(), kHeader + line(4, 2, " RAID-6 ", "Disabled", "  1.0 GB  ", "sniff", "0%", 7, 2, 4));
    adm.group(2).set(L.group.vpFlags, 0x4);
    EXPECT_EQ(vpstat(), kHeader + line(4, 2, " RAID-6 ", "Disabled", "  1.0 GB  ", " ------", "", 7, 2, 4));
}

TEST_F(VpTest, SniffRates) {
    unit(1, 0, kHotSpare, 4096);
    unit(2, 1, kRaid5, 4096, kGeneral);
    unit(3, 2, kDisk, 4096).set(L.unit.vpSniffTime, 44);
    unit(4, 3, kDisk, 4096);
    // A unit whose group number names no group has no verify and is not sniffed.
    unit(5, 4, kDisk, 4096).set(L.unit.groupId, 600);
    for (std::uint32_t n = 1; n <= 5; ++n) {
        db.element(V.vpTe, n).set(brendl::u32(0), kVpTe + 0x1000 * n);
        RecordImage te(V.vpTeSize);
        // Only the low 32 bits of the request size are shown: 0x800 × n gives 2048, 4096 and 6144
        // blocks.
        te.set(V.sniffRequestSize, 0x1'0000'0000 + 0x800 * n).place(host.memory, kVpTe + 0x1000 * n);
    }
    // Groups 0–2 are in sniff verify (0x2), so units 1–3 are listed by vpsniff. Group 3's BV flag
    // (0x1) keeps unit 4 out.
    for (std::uint32_t g = 0; g < 3; ++g)
        adm.group(g).set(L.group.vpLun, g + 1).set(L.group.vpFlags, 0x2);
    adm.group(3).set(L.group.vpLun, 4).set(L.group.vpFlags, 0x1);
    rate = 99;
    place();
    EXPECT_EQ(testkit::run("vpsniff"),
              "Summary of Sniff Verify Information: \n\n"
              "       Request     Sniff\n"
              " LUN   Size(blks)  Rate\n"
              " ----  ----------  ------- \n"
              "    1      2048    254\n"
              "    2      4096     10\n"
              "    3      6144     44\n");
    std::string listing = testkit::run("vpstat");
    EXPECT_NE(listing.find(line(5, 600, "Ind-Disk", "Enabled", "    2 MB  ", " ------", "", 99)), std::string::npos)
        << listing;
}

TEST_F(VpTest, Percent) {
    // The result truncates (1 of 3 is 33). A zero denominator gives 0: with a zero numerator
    // silently, otherwise after printing "Divide by zero error".
    EXPECT_EQ(brendl::percent64(1, 3), 33u);
    EXPECT_EQ(brendl::percent64(0, 0), 0u);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(brendl::percent64(5, 0), 0u);
    EXPECT_EQ(host.output, "Divide by zero error");
}

}  // namespace
}  // namespace vp_views_test
