// !newglut and !rgroup of the 64-bit-target flavour over the array-database module: a whole unit
// and a whole group block, the disk-position, zeroing and name edge cases, the bogus counts, the
// listings that skip empty entries, and the attribute names of this flavour.
#include "status_target.h"

#include "extension_kit.h"
#include "target64/lu_raid/glut_names64.h"
#include "target64/lu_raid/status64.h"
#include "typed_answers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace statustest;
using brendl::t64::kRaidGroups64;
using brendl::t64::kUnits64;

// Every test gets a fresh typed target over the host's memory, typed reads answered for the
// module, and the status fixture already built. Commands run through run(), so their output can be
// compared whole.
class GlutViews : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        // A record that cannot be read cannot be opened either.
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        // The target answers the host's expression lookups for the module's symbols and types,
        // which the commands use to place fields.
        target->answerExpressions(host);
        status = std::make_unique<StatusTarget>(*target);
        status->build();
        // Clears what setup left in the host's logs, so each test sees only what its own commands
        // produce.
        host.clearLogs();
    }
    void TearDown() override
    {
        // Checked after every test: neither view may write to the target, whatever it printed.
        EXPECT_TRUE(host.writes.empty()) << "the unit and group views never write the target";
        // The answers hold onto the module name given in SetUp, so they are dropped before the
        // base fixture tears the host down.
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    // Clearing first makes the returned text exactly one command's output. That is what lets the
    // tests compare with EXPECT_EQ.
    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    static std::string hex16(std::uint64_t address)
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(address));
        return text;
    }
    // The product is formed in 64 bits, so a high index such as unit 4133 times the unit size
    // cannot wrap in 32 bits.
    std::uint64_t unitAddress(std::uint32_t n) const { return kUnits + std::uint64_t(n) * status->unitSize; }
    std::uint64_t groupAddress(std::uint32_t g) const { return kGroups + std::uint64_t(g) * status->groupSize; }

    // Unit 2: a RAID-5 unit of two positions with every printed field set.
    void buildUnit2()
    {
        // Values are chosen so each printed line can be told apart. Some fields show only their
        // low 32 bits: the checkpoint 0x1000000abc appears as 0x00000abc and bg_zero_checkpoint
        // 0x700000042 as 0x42. The transition LBA and address offset show all 64 bits, and two
        // counts print in decimal (0x100000004 as 4294967300). The drive lines fit bus n/120,
        // enclosure (n%120)/15, disk n%15; for example, 959 gives bus 7, enclosure 7, disk 14.
        testkit::RecordBuilder u = status->unit(2);
        u.set("unit_type", 0x1000).set("state", 5).set("lu_attributes", 0x800001).set("dirty_word", 0x12)
            .set("status", 0x2).set("capacity", 0x123456789ull).set("address_offset", 0x200000000ull)
            .set("pre_exp_addr_offset", 0x3000).set("rebuild_time", 0x3c).set("request_count", 7)
            .set("pre_exp_num_frus", 3).set("num_frus", 2)
            .set("fru_info[0].fru", 130).set("fru_info[0].flags", 0x1)
            .set("fru_info[0].checkpoint", 0x1000000abcull)
            .set("fru_info[1].fru", 959)
            .set("partition_index", 4).set("timestamp", 0xbeef).set("exp_timestamp", 0x55)
            .set("sectors_per_element", 128).set("cm_element", 0x9).set("dirty_io_count", 6)
            .set("total_element_count", 0x100000000ull).set("chkpt_verify_time", 0x77)
            .set("chkpt_verify_checkpoint", 0x500000000ull)
            .set("unit_cache_params.priority_lru_length", 11)
            .set("unit_cache_params.prefetch_segment_length", 0x21)
            .set("unit_cache_params.prefetch_total_length", 0x22)
            .set("unit_cache_params.prefetch_max_length", 0x23)
            .set("unit_cache_params.prefetch_disable_length", 0x24)
            .set("unit_cache_params.cache_config_flags", 0)
            .set("unit_cache_params.read_retention_priority", 0x3)
            .set("unit_cache_params.idle_threshold", 0x4)
            .set("unit_cache_params.idle_delay", 0x5)
            .set("unit_cache_params.write_aside", 0x800)
            .set("unit_cache_params.cache_dirty_word", 0x66)
            .set("unit_cache_params.idle_count", 0x25)
            .set("unit_cache_params.read_be_request_size", 0x80)
            .set("rev_num", 0x2a).set("flags", 0x1).set("lun_SessionID", 9)
            .set("elements_per_parity_stripe", 0x100000004ull).set("disk_io_count", 8).set("vp_sniff_time", 0xa)
            .set("rg_next_lun", 0xFFFFFFFF).set("group_id", 1)
            .set("bg_zero_throttle_rate", 2).set("bg_zero_percent", 254)
            .set("bg_zero_checkpoint", 0x700000042ull).set("bd_transition_lba", 0x900000001ull)
            .set("bd_transition_data", 0xd);
        // The sixteen WWN bytes 0x60..0x6f print run together as one 32-digit hex number.
        for (int i = 0; i < 16; ++i)
            u.set("lu_wwn[" + std::to_string(i) + "]", 0x60 + i);
        // The braces are not printed as themselves; the expected name shows them as dots
        // ("Data.LU.").
        u.text("lu_name", "Data{LU}");
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::unique_ptr<StatusTarget> status;
};

// An exact comparison: every field, its order, its label spacing and the trailing blank line must
// match.
TEST_F(GlutViews, NewglutPrintsTheWholeUnitBlock)
{
    buildUnit2();
    const std::string want =
        "Logical Unit 2 (glut 0x" + hex16(unitAddress(2)) + "):\n"
        "    State:                   0x5\n"
        "        LU_ENABLED\n"
        "    Attributes:              0x800001\n"
        "        LU_USER\n"
        "        LU_DEFAULT_ASSIGN_ODD_SP\n"
        "    Unit Type:               0x1000 (LU_RAID5_DISK_ARRAY)\n"
        "    Dirty Word:              0x12\n"
        "    Status:                  0x00000002\n"
        "        LU_BOUND_BY_ODD_CONTROLLER\n"
        "    Capacity:                0x123456789\n"
        "    Address Offset:          0x200000000\n"
        "    Pre Exp Address Offset:  0x3000\n"
        "    Rebuild Time:            0x3c\n"
        "    Request Count:           7\n"
        "    Pre Exp Num FRUs:        3\n"
        "    FRUs (2): \n"
        "        0130 (0x0082) Bus 0x01, Encl. 0x00, Disk 0x0a\n"
        "            Checkpoint: 0x00000abc\n"
        "            Flags:      0x00000001\n"
        "                NEEDS_REBUILD\n"
        "        0959 (0x03bf) Bus 0x07, Encl. 0x07, Disk 0x0e\n"
        "            Checkpoint: 0x00000000\n"
        "            Flags:      0x00000000\n"
        "    Partition Index:         4\n"
        "    Timestamp:               0xbeef\n"
        "    Exp Timestamp:           0x55\n"
        "    Sectors/Element:         128\n"
        "    CM Request Element:      0x9\n"
        "    Dirty I/O Count:         6\n"
        "    Total Element Count:     4294967296\n"
        "    Priority LRU Length:     11\n"
        "    Checkpoint:\n"
        "        Verify Time:         0x77\n"
        "        Verify Chkpt:        0x500000000\n"
        "    Pre-Fetch:\n"
        "        Segment Length:      0x21\n"
        "        Total Length:        0x22\n"
        "        Maximum Length:      0x23\n"
        "        Disable Length:      0x24\n"
        "        Idle Count:          0x25\n"
        "    Revision Number:         0x2a\n"
        "    Flags:                   0x00000001\n"
        "        BV_NONE\n"
        "    Session ID               9\n"
        "    Elements/Parity Stripe:  4294967300\n"
        "    Disk I/O Count:          8\n"
        "    Cache:\n"
        "        Config Flags:        0x00000000\n"
        "        Read BE Req Size:    0x80\n"
        "        Idle Threshold:      0x4\n"
        "        Idle Delay:          0x5\n"
        "        Write Aside:         0x800\n"
        "        Dirty Word:          0x66\n"
        "    Read Retention Priority: 0x3\n"
        "    VP Sniff Time:           0xa\n"
        "    BV Needed:               0x1 (BV_NONE)\n"
        "    Raid Group:\n"
        "        Group ID:            0x1\n"
        "        Next LU:             0xffffffff\n"
        "    World-wide Name:         0x606162636465666768696a6b6c6d6e6f\n"
        "    Background Zero:\n"
        "        Throttle Rate:       2\n"
        "        Percent Zeroed:      254\n"
        "        Checkpoint:          0x42\n"
        "        Transition LBA:      0x900000001\n"
        "        Transition Data:     0xd\n"
        "\n"
        "    User-defined Name:       Data.LU.\n"
        "\n";
    EXPECT_EQ(run("newglut", "2"), want);
}

// The lines that differ with one field of unit 2.
TEST_F(GlutViews, UnitEdgeCases)
{
    // Each case changes one field of the full unit 2 and looks for the one line it should produce.
    // The 0x2 attribute case also takes in the next label, which proves only the "Unknown
    // attribute bit" line follows. Percent 255 is shown as 100, while 254 is shown as it stands.
    const struct {
        const char* path;
        std::uint64_t value;
        std::string line;
    } cases[] = {
        {"bg_zero_percent", 255, "        Percent Zeroed:      100\n"},
        {"bg_zero_percent", 254, "        Percent Zeroed:      254\n"},
        {"unit_type", 0x40000, "    Unit Type:               0x40000 (Unknown LU type)\n"},
        {"unit_type", 0x800000, "    Unit Type:               0x800000 (LU_RAID6_DISK_ARRAY)\n"},
        {"lu_attributes", 0x2, "    Attributes:              0x2\n        Unknown attribute bit\n    Unit Type"},
        {"timestamp", 0xffff, "    Timestamp:               0xffff\n"},
    };
    // Unit 2 is rebuilt each time, so the field changed by the previous case does not carry over.
    for (const auto& c : cases) {
        buildUnit2();
        status->unit(2).set(c.path, c.value);
        const std::string out = run("newglut", "2");
        EXPECT_NE(out.find(c.line), std::string::npos) << c.path << "\n" << out;
    }
}

TEST_F(GlutViews, UserDefinedNames)
{
    // Each name is padded with zeros to the field's 64 bytes before it is written. An empty name
    // still shows one dot, for its first (zero) byte. '{' (0x7B) and the control byte 0x1F become
    // dots, while 'z' and the blank are kept. A name with no zero byte shows all 64 characters and
    // no more.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string shown;
    } cases[] = {
        {{}, "."},                                        // empty: the first byte alone
        {{'a', 0x7B, 0x7A, 0x1F, 0x20, 'Z'}, "a.z. Z"},   // '{' and a control byte as dots
        {std::vector<std::uint8_t>(64, 'x'), std::string(64, 'x')},  // no zero byte: 64 at most
    };
    for (const auto& c : cases) {
        buildUnit2();
        std::vector<std::uint8_t> name = c.bytes;
        name.resize(64, 0);
        status->unit(2).bytes("lu_name", name);
        const std::string out = run("newglut", "2");
        EXPECT_NE(out.find("    User-defined Name:       " + c.shown + "\n\n"), std::string::npos) << out;
        // However the name ends, the block still ends in a blank line.
        EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    }
}

// A count of 17 is over the limit of 16. The view prints the warning line and still lists sixteen
// positions; the sixteenth is set to drive 15 so its line can be found. The last find checks that
// the list ends with that entry's flags, directly followed by Partition Index.
TEST_F(GlutViews, SeventeenPositionsAreBogusAndSixteenAreListed)
{
    buildUnit2();
    status->unit(2).set("num_frus", 17).set("fru_info[15].fru", 15);
    const std::string out = run("newglut", "2");
    EXPECT_NE(out.find("    FRUs (17): \n*** BOGUS 17 > max 16\n"), std::string::npos) << out;
    EXPECT_NE(out.find("        0015 (0x000f) Bus 0x00, Encl. 0x01, Disk 0x00\n"), std::string::npos) << out;
    EXPECT_NE(out.find("            Flags:      0x00000000\n    Partition Index:"), std::string::npos) << out;
}

// The whole unit is unreadable. The view stops at its first field, unit_type, and prints only the
// error naming that field and the unit's address.
TEST_F(GlutViews, AFailedTableReadEndsTheUnit)
{
    host.memory.failReads(unitAddress(2), status->unitSize);
    EXPECT_EQ(run("newglut", "2"), "Err reading LOGICAL_UNIT field:unit_type at " + hex16(unitAddress(2)) + "\n");
}

// The whole unit table is mapped so every unit can be read. The listing shows only units with a
// type: 0 and 1 from the fixture, 2 from buildUnit2, and 4133 set here.
TEST_F(GlutViews, ListingSkipsUnitsOfNoType)
{
    host.memory.map(kUnits, std::uint64_t(kUnits64) * status->unitSize);
    buildUnit2();
    status->unit(4133).set("unit_type", 0x2000);
    const std::string out = run("newglut", "");
    std::vector<std::string> heads;
    // "Logical Unit " is 13 characters, so the next blank from at+13 ends the unit number. Each
    // head is therefore cut to "Logical Unit N".
    for (std::size_t at = out.find("Logical Unit "); at != std::string::npos; at = out.find("Logical Unit ", at + 1))
        heads.push_back(out.substr(at, out.find(' ', at + 13) - at));
    EXPECT_EQ(heads, (std::vector<std::string>{"Logical Unit 0", "Logical Unit 1", "Logical Unit 2",
                                               "Logical Unit 4133"}));
    // Named, an empty unit prints its block all the same.
    EXPECT_EQ(run("newglut", "3").rfind("Logical Unit 3 (glut 0x" + hex16(unitAddress(3)) + "):\n", 0), 0u);
}

// With a break after the first poll, the listing ends after unit 0's block.
TEST_F(GlutViews, ABreakEndsTheListing)
{
    host.memory.map(kUnits, std::uint64_t(kUnits64) * status->unitSize);
    host.breakAfterPolls(1);
    const std::string out = run("newglut", "");
    EXPECT_EQ(out.rfind("Logical Unit 0 ", 0), 0u) << out;
    EXPECT_EQ(out.find("Logical Unit 1 "), std::string::npos) << out;
}

// Group 1: a mirror of drives 130 and 959, the first with a hot spare.
void buildGroup1(StatusTarget& s)
{
    // Flags 0x6 and attributes 0x21 each set two named bits. The first disk has a hot spare of
    // type 1, while hot_fru_info[1] of 0xFFFFFFFF leaves the second disk's line without a spare.
    s.group(1)
        .set("state_flags", 0x6).set("rg_attributes", 0x21).set("num_disks", 2)
        .set("disk_set[0]", 130).set("disk_set[1]", 959)
        .set("hot_fru_info[0].fru", 134).set("hot_fru_info[0].type", 1)
        .set("hot_fru_info[1].fru", 0xFFFFFFFF)
        .set("num_luns", 1).set("lun_list[0]", 2).set("rev_num", 3).set("vp_lun", 2).set("vp_flags", 0)
        .set("status_flags", 0).set("unit_type", 0x10000).set("exp_lun", 0xFFFFFFFF).set("exp_timestamp", 0x10)
        .set("address_offset", 0x100000000ull).set("logical_exp_chkpt", 0x200000000ull)
        .set("physical_exp_chkpt", 0x300000000ull);
}

TEST_F(GlutViews, RgroupPrintsTheWholeGroupBlock)
{
    buildGroup1(*status);
    // An exact comparison of the whole group block. The group's unit type 0x10000 is shown by name
    // before its value.
    const std::string want = "RAID GROUP 1 (0x" + hex16(groupAddress(1)) + "):\n"
                             "    State Flags:          0x00000006\n"
                             "        RG_EXPANDING\n"
                             "        RG_VALID\n"
                             "    Attributes:           0x00000021\n"
                             "        RG_PRIVATE\n"
                             "        RG_SYSTEM\n"
                             "    Disks (2 FRUs):\n"
                             "        130 (0x82)   hot_fru: 134 (0x86)  FRU_HOT_SPARING\n"
                             "        959 (0x3bf)\n"
                             "    Number of LUs:        1\n"
                             "    First LU:             2 (0x2)\n"
                             "    Revision Number:      0x3\n"
                             "    VP LU:                2 (0x2)\n"
                             "    VP Flags:             0x00000000\n"
                             "    Status Flags:         0x00000000\n"
                             "    unit type:            LU_DISK_MIRROR (0x10000)\n"
                             "    exp LU:               -1 (0xffffffff)\n"
                             "    exp timestamp:        0x10\n"
                             "    address offset:       0x100000000\n"
                             "    logical exp chkpt:    0x200000000\n"
                             "    physical exp chkpt:   0x300000000\n"
                             "\n";
    EXPECT_EQ(run("rgroup", "1"), want);
}

// Twenty disks is over the limit of 16. The view warns and lists the first sixteen. Every hot
// spare is set to 0xFFFFFFFF, so each member line is just the drive in decimal and hex, and
// "Number of LUs" must follow the sixteenth at once.
TEST_F(GlutViews, TwentyMembersAreBogusAndSixteenAreListed)
{
    buildGroup1(*status);
    status->group(1).set("num_disks", 20);
    for (int k = 0; k < 16; ++k)
        status->group(1).set("disk_set[" + std::to_string(k) + "]", 100 + k).set(
            "hot_fru_info[" + std::to_string(k) + "].fru", 0xFFFFFFFF);
    const std::string out = run("rgroup", "1");
    std::string members;
    for (int k = 0; k < 16; ++k)
    {
        char line[40];
        std::snprintf(line, sizeof line, "        %d (0x%x)\n", 100 + k, 100 + k);
        members += line;
    }
    EXPECT_NE(out.find("    Disks (20 FRUs):\n*** BOGUS 20 > max 16\n" + members + "    Number of LUs:"), std::string::npos)
        << out;
}

// The listing skips groups whose state flags are zero: group 2 is mapped but never set. Naming a
// group, as with 5 below, prints its block even with zero flags.
TEST_F(GlutViews, ListingSkipsGroupsWithoutStateFlags)
{
    host.memory.map(kGroups, std::uint64_t(kRaidGroups64) * status->groupSize);
    buildGroup1(*status);
    const std::string out = run("rgroup", "");
    EXPECT_NE(out.find("RAID GROUP 0 ("), std::string::npos);
    EXPECT_NE(out.find("RAID GROUP 1 ("), std::string::npos);
    EXPECT_EQ(out.find("RAID GROUP 2 ("), std::string::npos) << out;
    const std::string named = run("rgroup", "5");
    EXPECT_EQ(named.rfind("RAID GROUP 5 (0x" + hex16(groupAddress(5)) + "):\n    State Flags:          0x00000000\n"
                          "    Attributes:", 0), 0u) << named;
}

// A group is read as one block, so an unreadable group gives one error line for the whole record
// rather than naming a field.
TEST_F(GlutViews, AGroupThatCannotBeReadSaysSo)
{
    host.memory.failReads(groupAddress(1), status->groupSize);
    EXPECT_EQ(run("rgroup", "1"), "Error reading the RAID_GROUP at " + hex16(groupAddress(1)) + "\n");
}

// Single attribute bits map to their names for this flavour. A bit with no name, such as 0x2 for a
// unit or 0x80 for a group, gives "Unknown attribute bit".
TEST(GlutNames64, AttributeNames)
{
    using brendl::t64::lu_attribute_name;
    using brendl::t64::rg_attribute_name64;
    EXPECT_STREQ(lu_attribute_name(0x4000000), "LU_PRIVATE");
    EXPECT_STREQ(lu_attribute_name(0x40000), "LU_AUTO_TRESPASS_LOCK_BIT");
    EXPECT_STREQ(lu_attribute_name(0x2), "Unknown attribute bit");
    EXPECT_STREQ(rg_attribute_name64(0x40), "RG_FSSD");
    EXPECT_STREQ(rg_attribute_name64(0x80), "Unknown attribute bit");
}

}  // namespace
