// The RGDB views of the 64-bit-target flavour over the array-database module: a top-level group
// with its disk map, members and partitions; a striped-mirror group with its mirrors; hot and
// proactive spares with their states, details and equalize checkpoint; the spare listing and the
// disk-set search; and the bounds that keep corrupt counts and positions inside the records.
#include "rgdb_target.h"

#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "framework/load_init.h"
#include "target64/lu_raid/rgdb64.h"
#include "typed_answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace statustest;
namespace t64 = brendl::t64;

// Drive numbers split as 120 per bus and 15 per enclosure. diskName(134) is "1_0_14" and
// diskName(959) is "7_7_14".
std::string diskName(std::uint32_t d)
{
    return std::to_string(d / 120) + "_" + std::to_string(d % 120 / 15) + "_" + std::to_string(d % 15);
}

// Each test builds the status target and the RGDB target over one TypedTarget, so the
// array-database groups, drives and units sit beside the RGDBs.
class RgdbViews : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(
            std::vector<testkit::FixtureModule>{{kModule, kVeridadorBase}}, host.memory);
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kModule});
        target->answerExpressions(host);
        status = std::make_unique<StatusTarget>(*target);
        status->build();
        rg = std::make_unique<RgdbTarget>(*target);
        rg->build();
        // Device vid 0 has an empty name, so an RGDB that sets no vid prints "vid: 0x0 name:
        // minor: 0x0".
        rg->device(0, 0, "");
        // Called once both targets are built, before the logs are cleared.
        brendl::cacheAdmTablePointers();
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "the RGDB views never write the target";
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    // Runs one command and returns only what it printed.
    std::string run(const char* command, const std::string& args)
    {
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }
    template <class F>
    std::string printed(F f)
    {
        host.clearLogs();
        brendl::clearAbort();
        brendl::startCommandWalks();  // as a command starts
        f();
        return host.output;
    }

    // A group of the array database with its disks.
    void group(std::uint32_t g, std::vector<std::uint32_t> disks, std::uint32_t count)
    {
        testkit::RecordBuilder r = status->group(g);
        r.set("num_disks", count);
        for (std::size_t i = 0; i < disks.size(); ++i)
            r.set("disk_set[" + std::to_string(i) + "]", disks[i]);
    }
    void group(std::uint32_t g, std::vector<std::uint32_t> disks) { group(g, disks, std::uint32_t(disks.size())); }

    // Member i of the RGDB's group members (hs: its spare members).
    void member(std::uint32_t minor, std::uint32_t i, std::uint32_t vid, std::uint32_t swapped, bool hs = false)
    {
        const std::string m = hs ? "fru_db.hs_info.fru[" : "fru_db.rg_info[";
        testkit::RecordBuilder r = target->record("RAID_GROUP_DB", rg->address(minor));
        r.set(m + std::to_string(i) + "].dh_vid", vid).set(m + std::to_string(i) + "].swapped", swapped);
        if (i + 1 < 16)
            r.set(m + std::to_string(i + 1) + "].dh_vid", kNone);
        rg->device(vid, 0, "");
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::unique_ptr<StatusTarget> status;
    std::unique_ptr<RgdbTarget> rg;
};

// Group 1: RAID 5 on drives 7, 8 and 9; unit 2 of the group on partition 3 of drive 8, at disk
// position 1, rebuilding; drive 8's partition 0 belongs to unit 0 of group 0.
TEST_F(RgdbViews, TopLevelGroupWithDiskMapMembersAndQueues)
{
    group(1, {7, 8, 9});
    // fru_info[1] belongs to disk position 1, which is drive 8. Flags 0x1 prints as NEEDS_REBUILD
    // on drive 8's partition 3 line.
    status->unit(2).set("group_id", 1).set("fru_info[1].checkpoint", 0x1234).set("fru_info[1].flags", 0x1);
    // Drive 8's partition 0 holds unit 0, of group 0 rather than group 1. The expected text shows
    // only partition 3's unit 2 under fru[1].
    status->fru(8).set("partition_table[0].lun", 0).set("partition_table[3].lun", 2);
    rg->rgdb(1)
        .set("unit_type", 2).set("group", 1).set("vid", 3).set("open_count", 2).set("flags", 0x80000000)
        .set("active_q.head", 0xFFFFF80017000000ull).set("active_q.tail", 0xFFFFF80017000100ull)
        .set("active_q.count", 2);
    rg->resources(1, 4);
    rg->device(3, 1, "raid.rg1");
    member(1, 0, 0x10, 0);
    member(1, 1, 0x11, 1);
    member(1, 2, 0x12, 0);
    // Overwrites the unnamed devices that member placed. Minor 0x4037 + 7 shows as 0x403e.
    rg->device(0x10, 0x4037 + 7, "disk7");
    rg->device(0x11, 0x4037 + 8, "disk8");
    rg->device(0x12, 0x4037 + 9, "disk9");

    const std::string want =
        "  minor: 0x1 type: 0x2 - RG_RAID5 group: 0x1 (1)\n"
        "   vid: 0x3 name: raid.rg1 minor: 0x1\n"
        "  open cnt: 0x2 degraded mask: 0x0 needs_continue_bitmask: 0x0 flags: 0x80000000 "
        "fl:(RG_DRIVER_GROUP_SHUTDOWN)\n"
        "  attribute flags: 0x00000000 \nNot a hot spare with minor 0x1!\n"
        "  total disks:      3\n"
        "  position:       0 |      1 |      2 |\n"
        "            --------|--------|--------|\n"
        "  disks:          7 |      8 |      9 |\n"
        "  names:      0_0_7 |  0_0_8 |  0_0_9 |\n"
        "\n"
        "   fru[0] disk:[7] vid:[0x10] swapped:[0x0]\n"
        "   vid: 0x10 name: disk7 minor: 0x403e\n"
        "   fru[1] disk:[8] vid:[0x11] swapped:[0x1]\n"
        "   vid: 0x11 name: disk8 minor: 0x403f\n"
        "     Part: 3 Lun:   2(0x 2) checkpoint: 0x00001234 Flags: 0x0001 NEEDS_REBUILD \n"
        "   fru[2] disk:[9] vid:[0x12] swapped:[0x0]\n"
        "   vid: 0x12 name: disk9 minor: 0x4040\n"
        "  Active q: head:0xfffff80017000000 tail:0xfffff80017000100 count:0x2\n"
        "  Wait q: head:0x0 tail:0x0 count:0x0\n"
        "iots_q 0x" + addressText(rg->resourceQueue(1)) + " busies:0x4\n"
        "\n";
    EXPECT_EQ(run("raid_rgdb", "1"), want);
}

// Group 2: a striped mirror of four drives; its mirrors 1 and 2 (minors 969 and 1936) are mirror
// entries whose positions take every second drive from their mirror position on.
TEST_F(RgdbViews, StripedMirrorGroupListsItsMirrorsOnce)
{
    group(2, {10, 11, 12, 13});
    rg->rgdb(2).set("unit_type", 1).set("attribute_flags", 0x2).set("group", 2);
    rg->resources(2, 0);
    for (std::uint32_t k = 1; k <= 2; ++k) {
        // minor is 2 + 967 * k: 969 (0x3c9) for k = 1 and 1936 (0x790) for k = 2.
        const std::uint32_t minor = 2 + kMirrorStride * k;
        // The second mirror carries the striped-mirror attribute too: it lists nothing again.
        rg->rgdb(minor).set("unit_type", 4).set("group", 2).set("mirror_pos[0]", k - 1)
            .set("attribute_flags", k == 2 ? 0x2 : 0);
        rg->resources(minor, k);
        member(minor, 0, 0x20 + k, 0);
        member(minor, 1, 0x30 + k, 0);
        // Only member 1 of each mirror gets mirror-db values. lbas[0] of 0x100000010 shows as
        // 0x10, its low 32 bits.
        target->record("RAID_GROUP_DB", rg->address(minor))
            .set("fru_db.rg_info[1].mirror_db.rd_io_count", 5).set("fru_db.rg_info[1].mirror_db.wr_io_count", 6)
            .set("fru_db.rg_info[1].mirror_db.lba_index", 2)
            .set("fru_db.rg_info[1].mirror_db.lbas[0]", 0x100000010ull)
            .set("fru_db.rg_info[1].mirror_db.lbas[4]", 0x50);
    }
    const std::string out = run("raid_rgdb", "2");

    // Attribute 0x2 turns the dashes into alternating p and s, and the disk row pairs drives 10
    // and 12, then 11 and 13.
    const std::string map =
        "  minor: 0x2 type: 0x1 - RG_RAID0 striped mirror group 0x2 (2)\n"
        "   vid: 0x0 name:  minor: 0x0\n"
        "  open cnt: 0x0 degraded mask: 0x0 needs_continue_bitmask: 0x0 flags: 0x00000000 \n"
        "  attribute flags: 0x00000002 \nNot a hot spare with minor 0x2!\n"
        "  total disks:      4\n"
        "  position:       0 |      1 |      2 |      3 |\n"
        "            -----p--|-----s--|-----p--|-----s--|\n"
        "  disks:         10 |     12 |     11 |     13 |\n"
        "  names:     0_0_10 | 0_0_12 | 0_0_11 | 0_0_13 |\n"
        "\n";
    // Offset 0 means the output starts with the group's own block, before any mirror.
    EXPECT_EQ(out.find(map), 0u) << out;
    // Mirror 1 (m = 0) takes drives 10 and 12; mirror 2 (m = 1) drives 11 and 13.
    const std::string mirror1 =
        "  minor: 0x3c9 type: 0x4 - RG_MIRROR group: 0x2 position: 0\n";
    const std::string mirror2 =
        "  minor: 0x790 type: 0x4 - RG_MIRROR group: 0x2 position: 0x1\n";
    ASSERT_NE(out.find(mirror1), std::string::npos) << out;
    ASSERT_NE(out.find(mirror2), std::string::npos) << out;
    const std::string members1 =
        "   fru[0] disk:[10] vid:[0x21] swapped:[0x0]\n"
        "   vid: 0x21 name:  minor: 0x0\n"
        "    mirror db: rd_io:0x0 wr_io:0x0 index:0x0\n"
        "    lbas:0x0 0x0 0x0 0x0 0x0 \n"
        "   fru[1] disk:[12] vid:[0x31] swapped:[0x0]\n"
        "   vid: 0x31 name:  minor: 0x0\n"
        "    mirror db: rd_io:0x5 wr_io:0x6 index:0x2\n"
        "    lbas:0x10 0x0 0x0 0x0 0x50 \n";
    EXPECT_NE(out.find(members1), std::string::npos) << out;
    EXPECT_NE(out.find("   fru[0] disk:[11] vid:[0x22]"), std::string::npos) << out;
    EXPECT_NE(out.find("   fru[1] disk:[13] vid:[0x32]"), std::string::npos) << out;
    // Each mirror once, in order, with no disk map; the group's block ends after them.
    EXPECT_EQ(out.find(mirror1, out.find(mirror1) + 1), std::string::npos);
    EXPECT_EQ(out.find(mirror2, out.find(mirror2) + 1), std::string::npos);
    EXPECT_LT(out.find(mirror1), out.find(mirror2));
    // No disk map follows the first mirror, even though the second also carries attribute 0x2.
    EXPECT_EQ(out.find("total disks", out.find(mirror1)), std::string::npos);
    // The last mirror, minor 1936, has busies 2. Its queue line is followed by three line ends,
    // which close the group.
    EXPECT_NE(out.find("iots_q 0x" + addressText(rg->resourceQueue(2 + 2 * kMirrorStride)) + " busies:0x2\n\n\n"),
              std::string::npos)
        << out;
}

TEST_F(RgdbViews, DiskMapRows)
{
    struct Case {
        const char* what;
        std::uint32_t attributes, count;
        std::vector<std::uint32_t> disks;
        std::string rows;
    };
    // Holds drives 0 to 15 only, while the cases give the group a count of 20.
    std::vector<std::uint32_t> twenty;
    for (std::uint32_t i = 0; i < 16; ++i)
        twenty.push_back(i);
    std::string positions16 = "  position: ", dashes16 = "            ", disks16 = "  disks:    ", names16 = "  names:    ";
    std::string pairs = "  disks:    ", pairNames = "  names:    ", stripes = "            ";
    for (int i = 0; i < 16; ++i) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%7d |", i);
        positions16 += cell;
        disks16 += cell;
        dashes16 += "--------|";
        stripes += i % 2 ? "-----s--|" : "-----p--|";
        std::snprintf(cell, sizeof cell, "%7s |", diskName(i).c_str());
        names16 += std::string(cell);
    }
    // Striped pairs put drives j and 8 + j side by side: 0, 8, 1, 9 ... 7, 15.
    for (int j = 0; j < 8; ++j)
        for (int d : {j, 8 + j}) {
            char cell[16];
            std::snprintf(cell, sizeof cell, "%7d |", d);
            pairs += cell;
            std::snprintf(cell, sizeof cell, "%7s |", diskName(d).c_str());
            pairNames += cell;
        }
    const Case cases[] = {
        {"drive names", 0, 3, {0, 134, 959},
         "  total disks:      3\n"
         "  position:       0 |      1 |      2 |\n"
         "            --------|--------|--------|\n"
         "  disks:          0 |    134 |    959 |\n"
         "  names:      0_0_0 | 1_0_14 | 7_7_14 |\n"},
        {"bus 1 enclosure 0 disk 10", 0, 1, {130},
         "  total disks:      1\n"
         "  position:       0 |\n"
         "            --------|\n"
         "  disks:        130 |\n"
         "  names:     1_0_10 |\n"},
        {"striped mirror of five shows four", 0x2, 5, {1, 2, 3, 4, 5},
         "  total disks:      5\n"
         "  position:       0 |      1 |      2 |      3 |      4 |\n"
         "            -----p--|-----s--|-----p--|-----s--|-----p--|\n"
         "  disks:          1 |      3 |      2 |      4 |\n"
         "  names:      0_0_1 |  0_0_3 |  0_0_2 |  0_0_4 |\n"},
        {"twenty disks show the sixteen of the set", 0, 20, twenty,
         "  total disks:     20\n" + positions16 + "\n" + dashes16 + "\n" + disks16 + "\n" + names16 + "\n"},
        {"twenty striped disks show eight pairs", 0x2, 20, twenty,
         "  total disks:     20\n" + positions16 + "\n" + stripes + "\n" + pairs + "\n" + pairNames + "\n"},
    };
    // Each case rewrites group 5 and RGDB 5. It then compares the rows that follow the hot-spare
    // line, plus the blank line after them.
    for (const Case& c : cases) {
        group(5, c.disks, c.count);
        rg->rgdb(5).set("group", 5).set("attribute_flags", c.attributes);
        const std::string out = run("raid_rgdb", "5");
        const std::string head = "Not a hot spare with minor 0x5!\n";
        const std::size_t at = out.find(head);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << out;
        EXPECT_EQ(out.substr(at + head.size(), c.rows.size() + 1), c.rows + "\n") << c.what << "\n" << out;
    }
}

// Attribute 0x4 turns type 2 into "RAID 3" but leaves type 1 as RG_RAID0. Types 6 and 0xFFFFFFFF
// print UNKNOWN.
TEST_F(RgdbViews, TypeLines)
{
    struct Case {
        std::uint32_t type, attributes;
        const char* line;
    };
    const Case cases[] = {
        {2, 0x4, "  minor: 0x6 type: 0x2 - RAID 3 group:"},
        {2, 0x0, "  minor: 0x6 type: 0x2 - RG_RAID5 group:"},
        {1, 0x4, "  minor: 0x6 type: 0x1 - RG_RAID0 group:"},
        {3, 0x0, "  minor: 0x6 type: 0x3 - RG_RAID6 group:"},
        {6, 0x0, "  minor: 0x6 type: 0x6 - UNKNOWN group:"},
        {0xFFFFFFFF, 0x0, "  minor: 0x6 type: 0xffffffff - UNKNOWN group:"},
    };
    group(6, {1});
    for (const Case& c : cases) {
        rg->rgdb(6).set("unit_type", c.type).set("attribute_flags", c.attributes).set("group", 6);
        // rfind(line, 0) == 0 holds only when the output starts with line.
        EXPECT_EQ(run("raid_rgdb", "6").rfind(c.line, 0), 0u) << c.line;
    }
}

// Each known high bit adds its own "fl:(...)" after the eight-digit flags, in the order 0x80000000
// then 0x40000000. Bit 0 adds nothing.
TEST_F(RgdbViews, FlagNames)
{
    const struct {
        std::uint32_t flags;
        const char* line;
    } cases[] = {
        {0x80000000, " flags: 0x80000000 fl:(RG_DRIVER_GROUP_SHUTDOWN)\n"},
        {0x40000000, " flags: 0x40000000 fl:(RG_DRIVER_WAITING_SHUTDOWN_CONTINUE)\n"},
        {0xC0000001,
         " flags: 0xc0000001 fl:(RG_DRIVER_GROUP_SHUTDOWN)fl:(RG_DRIVER_WAITING_SHUTDOWN_CONTINUE)\n"},
        {0x1, " flags: 0x00000001 \n"},
    };
    group(6, {1});
    for (const auto& c : cases) {
        rg->rgdb(6).set("flags", c.flags).set("group", 6);
        EXPECT_NE(run("raid_rgdb", "6").find(c.line), std::string::npos) << c.line;
    }
}

// Drive 10 is a spare: its entry's group field is the drive. Drive 11 is the one it took the
// place of: its partition 0 holds hot-spare unit 3, which keeps the spare's checkpoint at
// position 2. Group 10 of the database stands for the drive in the member list and disk map.
class SpareViews : public RgdbViews {
protected:
    void SetUp() override
    {
        RgdbViews::SetUp();
        group(10, {10, 11});
        status->fru(10).set("hot_fru", 11);
        // lun_fru_info_index 2 leads from drive 11's partition 0 to unit 3's fru_info[2], where
        // the 0xABC checkpoint is set.
        status->fru(11).set("partition_table[0].lun", 3).set("partition_table[0].lun_fru_info_index", 2);
        status->unit(3).set("unit_type", 0x20000).set("group_id", 40).set("fru_info[2].checkpoint", 0xABC);
    }
    // The spare's RGDB is minor kDiskMinor + 10 = 0x4041. proactive sets attribute 0x20, and mask
    // picks the state line. Checkpoint 0 is 0x100000005, which shows as 0x00000005.
    testkit::RecordBuilder spare(std::uint32_t mask, bool proactive)
    {
        testkit::RecordBuilder r = rg->rgdb(kDiskMinor + 10);
        r.set("unit_type", 5).set("attribute_flags", proactive ? 0x20 : 0).set("group", 10)
            .set("degraded_bitmask", mask).set("degraded_checkpoint[0]", 0x100000005ull)
            .set("degraded_checkpoint[1]", 6).set("fru_db.hs_info.health", 7);
        rg->resources(kDiskMinor + 10, 0);
        return r;
    }
};

TEST_F(SpareViews, HotSpareSwappedInWithDetailsAndEqualizeCheckpoint)
{
    spare(1, false);
    member(kDiskMinor + 10, 0, 0x40, 0, true);
    member(kDiskMinor + 10, 1, 0x41, 1, true);
    const std::string want =
        "Args: a\n"
        "  minor: 0x4041 type: 0x5 - RG_DISK disk: 0xa\n"
        "   vid: 0x0 name:  minor: 0x0\n"
        "  open cnt: 0x0 degraded mask: 0x1 needs_continue_bitmask: 0x0 flags: 0x00000000 \n"
        "  attribute flags: 0x00000000  Hot Spare is: [SWAPPED IN]\n"
        "  The following checkpoints are only used when the hot spare is not swapped.\n"
        "  DEGRADED chk 0: 0x00000005\n"
        "  DEGRADED chk 1: 0x00000006\n"
        "  Health: 7\n"
        "  Minor: 0x4041\n"
        "  Degraded bitmask: 0x1\n"
        "  Attribute flag: 0x0\n"
        "  Fru 10 (0xa) has swapped with fru 11 (0xb)\n"
        "\n"
        "   fru[0] disk:[10] vid:[0x40] swapped:[0x0]\n"
        "   vid: 0x40 name:  minor: 0x0\n"
        "   HS Equalize checkpoint: 0x00000ABC\n"
        "   fru[1] disk:[11] vid:[0x41] swapped:[0x1]\n"
        "   vid: 0x41 name:  minor: 0x0\n"
        "  Active q: head:0x0 tail:0x0 count:0x0\n"
        "  Wait q: head:0x0 tail:0x0 count:0x0\n"
        "iots_q 0x" + addressText(rg->resourceQueue(kDiskMinor + 10)) + " busies:0x0\n"
        "\n";
    // "0n10" is drive 10, echoed in hex as "Args: a". Only member fru[0], drive 10 itself, gets
    // the equalize checkpoint line.
    EXPECT_EQ(run("raid_disk_rgdb", "0n10"), want);
}

TEST_F(SpareViews, StatesOfHotAndProactiveSpares)
{
    const struct {
        bool proactive;
        std::uint32_t mask;
        const char* line;
        bool swapLine;
    } cases[] = {
        {false, 1, " Hot Spare is: [SWAPPED IN]\n", true},
        {false, 2, " Hot Spare is: [NOT SWAPPED]\n", false},
        {false, 3, " Hot Spare is: [SWAPPED IN and DEAD]\n", false},
        {false, 0, " Hot Spare is: [UNKNOWN STATE]\n", false},
        {true, 1, " Proactive Spare is: [SWAPPED IN]\n", true},
        {true, 2, " Proactive Spare is: [NOT SWAPPED]\n", false},
        {true, 3, " Proactive Spare is: [BOTH PC and PS are DEAD]\n", false},
        {true, 4, " Proactive Spare is: [UNKNOWN STATE]\n", false},
    };
    for (const auto& c : cases) {
        // Each case rewrites the same spare RGDB with a new mask and attribute.
        spare(c.mask, c.proactive);
        const std::string out = run("raid_spares", "0n10");
        EXPECT_NE(out.find(std::string("  attribute flags: 0x000000") + (c.proactive ? "20 " : "00 ") + c.line),
                  std::string::npos)
            << c.line << out;
        // Only mask 1 (swapped in) prints the "has swapped with" line, for hot and proactive
        // spares alike.
        EXPECT_EQ(out.find("  Fru 10 (0xa) has swapped with fru 11 (0xb)\n") != std::string::npos, c.swapLine)
            << c.line << out;
        // Only the proactive spare shows the disk map of the group its drive number names.
        EXPECT_EQ(out.find("  total disks:      2\n") != std::string::npos, c.proactive) << c.line << out;
    }
}

TEST_F(SpareViews, EqualizeCheckpointNeedsAHotSpareUnitOnTheSwappedDrive)
{
    spare(1, false);
    member(kDiskMinor + 10, 0, 0x40, 0, true);
    member(kDiskMinor + 10, 1, 0x41, 0, true);
    const std::string line = "   HS Equalize checkpoint: 0x00000ABC\n";
    EXPECT_NE(run("raid_disk_rgdb", "0n10").find(line), std::string::npos);
    // A unit type of 0x1000 on drive 11's partition 0 is not the hot-spare type, so the checkpoint
    // line disappears.
    status->unit(3).set("unit_type", 0x1000);
    EXPECT_EQ(run("raid_disk_rgdb", "0n10").find("HS Equalize"), std::string::npos);
    status->unit(3).set("unit_type", 0x20000);
    // With no swap target recorded on drive 10, the line disappears as well, even though unit 3
    // again has type 0x20000.
    status->fru(10).set("hot_fru", kNone);
    EXPECT_EQ(run("raid_disk_rgdb", "0n10").find("HS Equalize"), std::string::npos);
}

// Spares on drives 10 (hot, swapped in), 12 (proactive, not swapped), 13 (dead, no swap target)
// and 14 (its slot 0 free); drive 7 is a spare too but belongs to top-level group 1.
TEST_F(SpareViews, ListingByMode)
{
    group(1, {6, 7});
    rg->rgdb(1).set("group", 1);
    spare(1, false).set("hot_spare_fru", 11);
    status->fru(10).set("partition_table[0].lun", 3);
    const struct {
        std::uint32_t drive, mask, hotSpare;
    } spares[] = {{12, 2, 3}, {13, 3, kNone}, {14, 2, 3}, {7, 2, 3}};
    for (const auto& s : spares) {
        rg->rgdb(kDiskMinor + s.drive).set("unit_type", 5).set("group", s.drive).set("degraded_bitmask", s.mask)
            .set("hot_spare_fru", s.hotSpare);
        rg->resources(kDiskMinor + s.drive, 0);
        group(s.drive, {s.drive});
        // Drive 14's partition 0 holds no unit, which is its free slot.
        if (s.drive != 14)
            status->fru(s.drive).set("partition_table[0].lun", 3);
    }
    const struct {
        const char* args;
        std::vector<std::uint32_t> listed;
    } cases[] = {{"", {10, 12, 13}}, {"-s", {10, 12}}, {"-p", {12}}};
    for (const auto& c : cases) {
        const std::string out = run("raid_spares", c.args);
        // 0x4037 is kDiskMinor and 0x43f6 is kDiskMinor + 959, the minor of the last drive.
        EXPECT_EQ(out.rfind("showing minors 0x4037 to 0x43f6\n", 0), 0u) << out;
        for (std::uint32_t drive : {7u, 10u, 12u, 13u, 14u}) {
            char line[48];
            std::snprintf(line, sizeof line, "  minor: 0x%x type:", kDiskMinor + drive);
            const bool listed = std::find(c.listed.begin(), c.listed.end(), drive) != c.listed.end();
            EXPECT_EQ(out.find(line) != std::string::npos, listed) << "'" << c.args << "' drive " << drive;
        }
    }
    EXPECT_EQ(run("raid_spares", "-x"), "INVALID ARGUMENTS -x\n");
}

TEST_F(RgdbViews, SpareListingWithoutSparesShowsOnlyItsRange)
{
    EXPECT_EQ(run("raid_spares", ""), "showing minors 0x4037 to 0x43f6\n");
}

TEST_F(RgdbViews, DiskSetSearch)
{
    group(1, {6, 7}, 2);
    group(3, {}, 0);
    group(4, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 20);
    rg->rgdb(1).set("group", 1);
    rg->rgdb(3).set("group", 3);
    rg->rgdb(4).set("group", 4);
    struct Case {
        std::uint32_t start, end, drive;
        std::uint64_t found;
        std::string text;
    };
    // End 17400 (0x43f8) past the max of 0x43f7, and start 6 past end 5, both print an error and
    // return 0. A start equal to the end searches nothing and prints nothing.
    const Case cases[] = {
        {0, 17400, 7, 0, "raid_find_rgdbs_disk error: end:0x43f8 start:0x0 max:0x43f7,\n"},
        {6, 5, 7, 0, "raid_find_rgdbs_disk error: end:0x5 start:0x6 max:0x43f7,\n"},
        {5, 5, 7, 0, ""},
        {0, 967, 7, rg->address(1), ""},
        {2, 967, 7, 0, ""},           // group 3 has no disks; group 4 has no drive 7
        {0, 967, 16, rg->address(4), ""},
        {0, 967, 20, 0, ""},          // past the sixteen entries of the set
    };
    for (const Case& c : cases) {
        // Starts at 1, so a returned 0 shows as a change.
        std::uint64_t found = 1;
        EXPECT_EQ(printed([&] { found = t64::raid_find_rgdbs_disk(c.start, c.end, c.drive); }), c.text)
            << c.start << " " << c.end;
        EXPECT_EQ(found, c.found) << c.start << " " << c.end << " " << c.drive;
    }
    // A group that cannot be read ends the search with all bits set.
    rg->rgdb(2).set("group", 900);
    std::uint64_t found = 0;
    const std::string out = printed([&] { found = t64::raid_find_rgdbs_disk(2, 3, 7); });
    EXPECT_EQ(found, ~0ull);
    EXPECT_EQ(out, "Err reading RAID_GROUP field:num_disks at " + addressText(kGroups + 900ull * status->groupSize) + "\n");
}

TEST_F(RgdbViews, MinorLookups)
{
    rg->rgdb(0);
    rg->rgdb(kMirrorStride);
    rg->rgdb(kDiskMinor + 959);
    std::uint64_t value = 77;
    EXPECT_EQ(t64::raid_read_rgdb(&value, 1), 0u);
    EXPECT_EQ(value, 77u) << "a minor without an RGDB leaves the caller's value";
    EXPECT_EQ(t64::raid_read_rgdb(&value, kMirrorStride), rg->address(kMirrorStride));
    EXPECT_EQ(value, rg->address(kMirrorStride));
    // 17398 is kDiskMinor + 959, the highest minor that is looked up and found.
    EXPECT_EQ(t64::raid_read_rgdb(&value, 17398), rg->address(17398));
    // Past the minor space, even where the table would have an entry.
    target->record("DRIVER_POINTER", kRgdbTable + 8ull * 17399).set("value", rg->address(0));
    value = 5;
    EXPECT_EQ(t64::raid_read_rgdb(&value, 17399), 0u);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(t64::raid_read_rgdb(&value, 0xFFFFFFFF), 0u);
}

TEST_F(RgdbViews, RangeWalksAndTheirErrors)
{
    // Minor 966 (0x3c6) ends the top-level range and 967 starts the mirror range, so raid_rgdb
    // shows 966 but not 967.
    rg->rgdb(0).set("group", 0);
    rg->rgdb(966).set("group", 966);
    rg->rgdb(967).set("group", 0);
    const std::string all = run("raid_rgdb", "");
    EXPECT_EQ(all.rfind("showing minors 0x0 to 0x3c6\n  minor: 0x0 type:", 0), 0u) << all;
    EXPECT_NE(all.find("  minor: 0x3c6 type:"), std::string::npos);
    EXPECT_EQ(all.find("  minor: 0x3c7 type:"), std::string::npos);
    const std::string mirrors = run("raid_mirror_rgdb", "");
    EXPECT_EQ(mirrors.rfind("showing minors 0x3c7 to 0x4036\n  minor: 0x3c7 type:", 0), 0u) << mirrors;
    // No disk RGDB was entered, so only the range line is printed.
    EXPECT_EQ(run("raid_disk_rgdb", ""), "showing minors 0x4037 to 0x43f6\n");
    EXPECT_EQ(printed([] { t64::raid_find_rgdbs(5, 17400); }),
              "raid_find_rgdbs error: end:0x43f8 start:0x5 max:0x43f7,\n");
    EXPECT_EQ(printed([] { t64::raid_find_rgdbs(6, 5); }), "raid_find_rgdbs error: end:0x5 start:0x6 max:0x43f7,\n");
    // A drive number past the disks names no minor.
    rg->rgdb(55);  // where 16439 + 0xFFFFC000 would wrap to
    // 960 is one past drive 959, so only the echoed argument is printed.
    EXPECT_EQ(run("raid_disk_rgdb", "0n960"), "Args: 3c0\n");
    EXPECT_EQ(run("raid_disk_rgdb", "0xFFFFC000"), "Args: ffffc000\n");
}

TEST_F(RgdbViews, BreakStopsTheMinorWalk)
{
    for (std::uint32_t minor = 0; minor < 4; ++minor)
        rg->rgdb(minor).set("group", minor);
    // The walk stops after minor 0 once the break is seen, so minors 1 to 3 never print.
    host.breakAfterPolls(1);
    const std::string out = run("raid_rgdb", "");
    EXPECT_NE(out.find("  minor: 0x0 type:"), std::string::npos) << out;
    EXPECT_EQ(out.find("  minor: 0x1 type:"), std::string::npos) << out;
    EXPECT_EQ(out.find("  minor: 0x3 type:"), std::string::npos) << out;
}

TEST_F(RgdbViews, MemberListBounds)
{
    group(8, {7, 8, 9, 10}, 4);
    // Sixteen members and a seventeenth: the list stops after position 15.
    rg->rgdb(8).set("group", 8);
    rg->resources(8, 0);
    // Member 15 ends the list without a kNone after it.
    for (std::uint32_t i = 0; i < 16; ++i)
        member(8, i, 0x50 + i, 0);
    // With this entry set too, the expected text still shows no fru[16] line.
    target->record("RAID_GROUP_DB", rg->address(8)).set("fru_db.hs_info.fru[0].dh_vid", 0x99);
    std::string out = run("raid_rgdb", "8");
    // The set holds four disks, so position 15 shows disk 0.
    EXPECT_NE(out.find("   fru[15] disk:[0] vid:[0x5f] swapped:[0x0]\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("fru[16]"), std::string::npos) << out;
    EXPECT_NE(out.find("   fru[3] disk:[10] vid:[0x53]"), std::string::npos) << out;
    // Positions past the four disks of the set read no drive past the 16 entries either.
    EXPECT_NE(out.find("   fru[4] disk:[0] vid:[0x54]"), std::string::npos) << out;

    // A mirror of group 8 whose mirror position is past the disk set shows short member lines.
    const std::uint32_t minor = 8 + kMirrorStride;
    // mirror_pos 0x10 is 16, past the sixteen entries of group 8's disk set.
    rg->rgdb(minor).set("unit_type", 4).set("group", 8).set("mirror_pos[0]", 0x10);
    rg->resources(minor, 0);
    member(minor, 0, 0x60, 1);
    out = run("raid_mirror_rgdb", "0n" + std::to_string(minor));
    EXPECT_NE(out.find("   fru[0] vid:0x60 swapped:0x1\n    mirror db: rd_io:0x0 wr_io:0x0 index:0x0\n"),
              std::string::npos)
        << out;
    // A member list whose first position ends it prints nothing between the map and the queues.
    rg->rgdb(9).set("group", 8);
    rg->resources(9, 0);
    out = run("raid_rgdb", "9");
    EXPECT_NE(out.find("\n\n  Active q:"), std::string::npos) << out;
}

TEST_F(RgdbViews, FailedReads)
{
    // No resource queue: the failure replaces the queue line and the closing line end.
    group(1, {7});
    // resources is not called, so iots_queue_p stays 0 and the read fails "at 0".
    rg->rgdb(1).set("group", 1);
    const std::string out = run("raid_rgdb", "1");
    const std::string tail = "  Wait q: head:0x0 tail:0x0 count:0x0\n"
                             "Err reading RAID_RESOURCE_QUEUE field:busy_count at 0\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    // A group that cannot be read ends the disk map and the member list where they stand.
    rg->rgdb(2).set("group", 900);
    rg->resources(2, 0);
    const std::string failure = "Err reading RAID_GROUP field:num_disks at " +
                                addressText(kGroups + 900ull * status->groupSize) + "\n";
    const std::string map = run("raid_rgdb", "2");
    // The same failure prints twice: once where the disk map stops and once where the member list
    // stops, with a line end between them.
    EXPECT_NE(map.find("Not a hot spare with minor 0x2!\n" + failure + "\n" + failure + "  Active q:"),
              std::string::npos)
        << map;
}

}  // namespace
