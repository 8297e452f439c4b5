// The request commands of the 64-bit-target flavour over a module of the RAID-group, LUN and bind
// drivers' records: !raid_ios, !raid_iots and !raid_siots in each option form (which minors are
// walked, terse or traversing, the texts before the walk), the free IOTS lists with their filters,
// !raid_lun_ios, !raid_ldb, !raid_lun_reserved_lunts (a cyclic list, a break), !raid_lun_stats
// with its accounting mode, and the buffer manager's freed lists with their filters.
#include "regex_text.h"
#include "request_target.h"

#include "framework/load_init.h"
#include "framework/walk.h"
#include "target64/lu_raid/lun_stats64.h"
#include "target64/lu_raid/raid_walks64.h"

#include <algorithm>

namespace {

// The table holds one 8-byte pointer per minor. SetUp maps 17399 slots, matching the "0..17399"
// range the commands print.
constexpr std::uint64_t kTable = 0xFFFFF80040000000ull;  // the driver's table of RGDB pointers
// Group 3's mirror minor is 967 + 3 and its disk minor is 16439 + 3. By the ranges printed below,
// top-level minors end at 0x3c6 (966), mirror minors at 0x4036 (16438) and all minors at 0x43f6
// (17398).
constexpr std::uint32_t kGroup = 3, kMirror = 967 + 3, kDisk = 16439 + 3;
// This is printed only when a walk follows a request below its FRUTS to position 2 of group 3's
// RGDB, whose device id is 0xffffffff. Its presence tells the traversing mode from the terse one.
const std::string kTraversed = "group: 3 type: 1 swapped: 0 dh_vid: 0xffffffff";

// The records of a request that the traversing mode follows below its FRUTS: IOTS i of group 3
// with SIOTS s, whose read chain holds FRUTS f at position 2, still outstanding; position 2 of
// group 3's RGDB has no device.
struct Request {
    // The addresses of the three linked records of one request, from top to bottom.
    std::uint64_t iots, siots, fruts;
};

class RaidCommands : public LunRecords {
protected:
    // The driver's pointer to the RGDB table is aimed at kTable, and the table is mapped so any
    // minor's slot can be read. Slots are filled only by rgdb().
    void SetUp() override
    {
        LunRecords::SetUp();
        target->global("VERIDADOR!rg_debug_ptrs", "RAID_GROUP_GB_PTRS").set("open_rgdb_ptr", kTable);
        host.memory.map(kTable, 17399 * 8);
        device(0, 0, "");
        host.clearLogs();
    }
    void TearDown() override
    {
        // Restores the walk budget that the cyclic-list tests lower. It is a global, so a lowered
        // value would cut later walks short.
        brendl::walkStepLimit = 100000;
        LunRecords::TearDown();
    }

    std::string run(const char* command, const std::string& args, bool checkVersion = true)
    {
        host.clearLogs();
        testkit::run(command, args, checkVersion);
        return host.output;
    }

    // Taking the minor modulo 64 puts each minor used here on its own page: 3, 970 and 16442 give
    // pages 3, 10 and 58.
    static std::uint64_t rgdbAt(std::uint32_t minor) { return kRecords + 0x400000 + 0x1000 * std::uint64_t(minor % 64); }
    // The minor's RGDB with its active queue holding iots (count 1).
    testkit::RecordBuilder rgdb(std::uint32_t minor, std::uint64_t iots)
    {
        // The slot kTable + 8 * minor must point at the record for the commands to find the minor
        // at all.
        const std::uint64_t at = rgdbAt(minor);
        host.memory.put64(kTable + 8 * minor, at);
        testkit::RecordBuilder r = target->record("RAID_GROUP_DB", at);
        r.set("signature", 0xFFFFFFFF).set("minor", minor).set("group", minor).set("unit_type", 1)
            .set("active_q.head", iots).set("active_q.tail", iots).set("active_q.count", iots ? 1 : 0);
        return r;
    }
    testkit::RecordBuilder iots(std::uint64_t at, std::uint32_t unit, std::uint32_t group)
    {
        testkit::RecordBuilder r = target->record("RAID_IOTS", at);
        // The common flags carry the record's type. Throughout this file an IOTS gets 0x80000000,
        // a SIOTS 0x40000000, a nested SIOTS 0x04000000 and a FRUTS 0x2000000x; !raid_siots names
        // an IOTS by this value as an unknown type.
        r.set("common.flags", 0x80000000).set("unit", unit).set("group", group);
        return r;
    }
    Request request(std::uint64_t base)
    {
        // The SIOTS and FRUTS sit 0x2000 and 0x4000 above the IOTS. They are linked downwards
        // through siots_q and read_fruts_ptr, and upwards through parent_ptr, so a walk can start
        // at either end.
        const Request q{base, base + 0x2000, base + 0x4000};
        iots(q.iots, 1, kGroup).set("siots_q.count", 1).set("siots_q.head", q.siots);
        target->record("RAID_SUB_IOTS", q.siots)
            .set("common.flags", 0x40000000).set("common.parent_ptr", q.iots).set("read_fruts_ptr", q.fruts);
        target->record("RAID_FRU_TS", q.fruts)
            .set("common.flags", 0x20000001).set("common.parent_ptr", q.siots).set("position", 2)
            .set("status", 0xFFFFFFFF);
        return q;
    }
    // Group 3 with the request, its mirror and a disk of it with a plain IOTS each.
    Request minors()
    {
        // Only group 3 carries the full request. Its fru_db[2] device id of 0xFFFFFFFF is what the
        // traversal prints in kTraversed. The mirror and disk minors each hold a plain IOTS.
        const Request q = request(kRecords);
        rgdb(kGroup, q.iots).set("fru_db[2].dh_vid", 0xFFFFFFFF);
        iots(kRecords + 0x10000, 2, kMirror);
        rgdb(kMirror, kRecords + 0x10000);
        iots(kRecords + 0x20000, 3, kDisk);
        rgdb(kDisk, kRecords + 0x20000);
        return q;
    }
    static std::string header(std::uint32_t minor) { return "RAID GROUP DB 0x" + hex(rgdbAt(minor)) + " minor: 0x" + hex(minor); }
};

// True when part occurs anywhere in text.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The option forms of !raid_ios: the texts before the walk, the minors walked (group, mirror and
// disk minor of group 3, each with a request queued) and whether the walk follows a request below
// its FRUTS.
TEST_F(RaidCommands, RaidIosOptionForms)
{
    // The default walks only top-level minors and traverses. -t adds the mirror minors and makes
    // the walk terse, while -a walks every minor. -g names one minor and overrides the level, so
    // 0x3ca reaches the mirror. -g 0xffffffff acts as if no minor were named. A minor with no RGDB
    // prints the "No instance" line.
    minors();
    const std::string topOnly = "By default we only display the top level RGDBs\nIf you want to see the mirror RGDBs then "
                                "use the -t argument\nIf you want to see the disk and mirror RGDBs then use the -a "
                                "argument\nshowing minors 0x0 to 0x3c6\n";
    const std::string withMirrors = "By default we only display the top level and mirror RGDBs\nIf you want to see the "
                                    "disk RGDBs then use the -a argument\nshowing minors 0x0 to 0x4036\n";
    const std::string all = "showing minors 0x0 to 0x43f6\n";
    struct Case {
        const char* args;
        std::string start;
        bool group, mirror, disk, traversed;
    };
    const Case cases[] = {
        {"", topOnly, true, false, false, true},
        {"-t", withMirrors, true, true, false, false},
        {"-a", all, true, true, true, true},
        {"-t -a", all, true, true, true, false},
        {"-a -t", all, true, true, true, false},
        {"-g 3", header(kGroup), true, false, false, true},
        {"-g 5 -t", "No instance for this group minor: 0x5\n", false, false, false, false},
        {"-g 3 -t", header(kGroup), true, false, false, false},
        {"-t -g 0x3ca", header(kMirror), false, true, false, false},
        {"-g 0xffffffff", topOnly, true, false, false, true},
        // A value that begins with "-" is no value: the switch lacks one.
        {"-g -1", "!raid_ios: Unknown argument\n", false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string text = run("raid_ios", c.args);
        // Each case checks the text printed before the walk, then which of the three RGDB headers
        // appear and whether the request was traversed.
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.args;
        EXPECT_EQ(has(text, header(kGroup)), c.group) << c.args;
        EXPECT_EQ(has(text, header(kMirror)), c.mirror) << c.args;
        EXPECT_EQ(has(text, header(kDisk)), c.disk) << c.args;
        EXPECT_EQ(has(text, kTraversed), c.traversed) << c.args << "\n" << text;
    }
}

// A break during the walk over the minors ends it; the flag stays set for the rest of the command.
TEST_F(RaidCommands, BreakMidWalkEndsTheMinors)
{
    // The break comes before any RGDB is printed. Only the range line remains, and the abort flag
    // is still set after the command returns.
    minors();
    host.breakAfterPolls(2);
    EXPECT_EQ(run("raid_ios", "-a"), "showing minors 0x0 to 0x43f6\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// A switch the option string does not hold, or -g without a value: the one line, before the abort
// flag is cleared or the tick values are read again.
TEST_F(RaidCommands, RaidIosBadSwitch)
{
    // The presets prove a bad switch is rejected before the command touches the abort flag or
    // reads the tick values again.
    minors();
    for (const char* args : {"-x", "-g", "-t -x -a"}) {
        brendl::stickyAbort = 1;
        brendl::cachedTickCount = 0x1234;
        EXPECT_EQ(run("raid_ios", args, false), "!raid_ios: Unknown argument\n") << args;
        EXPECT_EQ(brendl::stickyAbort, 1u) << args;
        EXPECT_EQ(brendl::cachedTickCount, 0x1234u) << args;
    }
    // The abort flag is global, so it is cleared for the tests that follow.
    brendl::stickyAbort = 0;
}

TEST_F(RaidCommands, RaidIots)
{
    // With no argument every minor is walked and every in-use IOTS shown tersely. Given an IOTS
    // address, the command prints that IOTS and traverses down to its FRUTS.
    const Request q = minors();
    std::string text = run("raid_iots", "");
    const std::string start = "starting\nShowing all in-use iots in the system. Minors 0..0x43f7 (0..17399)\n"
                              "showing minors 0x0 to 0x43f6\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_TRUE(has(text, header(kGroup)) && has(text, header(kMirror)) && has(text, header(kDisk))) << text;
    EXPECT_FALSE(has(text, kTraversed)) << "every in-use IOTS, tersely";
    text = run("raid_iots", "0x" + hex(q.iots));
    EXPECT_EQ(text.rfind("starting\nIOTS: 0x" + hex(q.iots) + " unit:0x1 group:0x3 ", 0), 0u) << text;
    EXPECT_TRUE(has(text, kTraversed)) << text;
}

// !raid_siots from a SIOTS, a nested SIOTS and its -t form (only two characters compared), and
// on a record that is no SIOTS.
TEST_F(RaidCommands, RaidSiotsForms)
{
    // The nested SIOTS carries the nested type and points at q.siots, so the command climbs
    // through the nest parent to the IOTS. Only the first two characters of a switch count, so
    // "-tX" acts as -t. With no address, -t prints a null siots_p and traverses nothing. With no
    // argument at all, every in-use IOTS is walked with traversal.
    const Request q = minors();
    const std::uint64_t nested = kRecords + 0x30000;
    target->record("RAID_SUB_IOTS", nested).set("common.flags", 0x04000000).set("common.parent_ptr", q.siots);
    struct Case {
        std::string args, start;
        bool traversed;
    };
    const Case cases[] = {
        {"0x" + hex(q.siots),
         "Input SIOTS is 0x" + hex(q.siots) + "\nIOTS is 0x" + hex(q.iots) + "\nIOTS: 0x" + hex(q.iots) + " ", true},
        {"0x" + hex(nested),
         "Input SIOTS is 0x" + hex(nested) + "\nSIOTS nest parent is 0x" + hex(q.siots) + "\nIOTS is 0x" + hex(q.iots) +
             "\nIOTS: 0x" + hex(q.iots) + " ",
         true},
        {"-t 0x" + hex(q.siots), "0x15 0x0 siots_p: 0x" + hex(q.siots) + "\nSIOTS: 0x" + hex(q.siots) + " ", true},
        {"-tX 0x1234", "0xa 0x0 siots_p: 0x1234\n", false},
        {"-t", "0x2 0x0 siots_p: 0x0\n", false},
        {"", "Showing all in-use iots in the system. Minors 0..0x43f7 (0..17399)\nshowing minors 0x0 to 0x43f6\n", true},
    };
    for (const Case& c : cases) {
        const std::string text = run("raid_siots", c.args);
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.args;
        EXPECT_EQ(has(text, kTraversed), c.traversed) << c.args << "\n" << text;
    }
    // Given an IOTS, the command prints the unknown type and ends there; the text closes with
    // "ALL" and no newline.
    EXPECT_EQ(run("raid_siots", "0x" + hex(q.iots)),
              "Input SIOTS is 0x" + hex(q.iots) + "\nUnknown common type 0x80000000\nALL");
}

// A range past the table, or one whose start lies above its end, walks nothing.
TEST_F(RaidCommands, FinderRanges)
{
    // Capture-free lambdas convert to plain function pointers, so each case can hold its finder.
    // The end is exclusive and may equal the table's maximum (0x43f7 minors, 0x1026 LUNs), but not
    // exceed it. 17400 fails, while start 4 and end 4 is accepted and prints "0x4 to 0x3", the end
    // less one.
    struct Case {
        void (*walk)(std::uint32_t, std::uint32_t);
        std::uint32_t start, end;
        std::string want;
    };
    const Case cases[] = {
        {[](std::uint32_t s, std::uint32_t e) { t64::raid_find_iots(s, e, 1); }, 0, 17400,
         "raid_find_iots error: end:0x43f8 start:0x0 max:0x43f7,\n"},
        {[](std::uint32_t s, std::uint32_t e) { t64::raid_find_iots(s, e, 1); }, 5, 4,
         "raid_find_iots error: end:0x4 start:0x5 max:0x43f7,\n"},
        {[](std::uint32_t s, std::uint32_t e) { t64::raid_find_iots(s, e, 1); }, 4, 4, "showing minors 0x4 to 0x3\n"},
        {[](std::uint32_t s, std::uint32_t e) { t64::raid_find_lunts(s, e, 1); }, 0, 4135,
         "raid_find_lunts error: end:0x1027 start:0x0 max:0x1026,\n"},
        {[](std::uint32_t s, std::uint32_t e) { t64::raid_find_lundb(s, e); }, 2, 1,
         "raid_find_lundb error: end:0x1 start:0x2 max:0x1026,\n"},
        {[](std::uint32_t s, std::uint32_t e) { t64::raid_find_lundb(s, e); }, 4133, 4134, "showing LUNs 0x1025 to 0x1025\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { c.walk(c.start, c.end); }), c.want) << c.start << " " << c.end;
}

// The tick values are read again from the shared page of a target with 64-bit pointers; one that
// cannot be read stays 0.
TEST_F(RaidCommands, RefreshTickInfo)
{
    // The presets are non-zero, so the test shows both values are rewritten. The count comes from
    // the 64-bit word placed at the shared-page address, and the increment becomes 0.
    brendl::cachedTickCount = 5;
    brendl::cachedMaxIncrement = 7;
    host.memory.put64(0xFFFFF78000000320ull, 0x123456789ull);
    t64::refresh_tick_info();
    EXPECT_EQ(brendl::cachedTickCount, 0x123456789ull);
    EXPECT_EQ(brendl::cachedMaxIncrement, 0u) << "no increment symbol in this module";
}

// The free IOTS lists: three IOTS from the tail (unit 1 group 3 holding lba 0x100-0x10f with a
// SIOTS, unit 2 group 4 at 0x200, and an IOTS of 0 blocks at lba 0 of unit 1 group 3).
class FreeLists : public RaidCommands {
protected:
    // The three IOTS form a list through prev_ptr, a to b to c. iots_q starts at a and
    // mirror_iots_q at b, so the mirror list holds only b and c. The request built at a gives the
    // first IOTS a SIOTS to show.
    void SetUp() override
    {
        RaidCommands::SetUp();
        host.memory.put64(target->symbol("VERIDADOR!raid_group_gb_ptr"), target->symbol("VERIDADOR!raid_group_gb"));
        const Request q = request(a);
        iots(a, 1, 3).set("iorb.lba", 0x100).set("iorb.blocks", 0x10).set("common.prev_ptr", b);
        iots(b, 2, 4).set("iorb.lba", 0x200).set("iorb.blocks", 0x10).set("common.prev_ptr", c);
        iots(c, 1, 3);
        gb().set("iots_q.tail", a).set("mirror_iots_q.tail", b);
        siots = q.siots;
        host.clearLogs();
    }
    testkit::RecordBuilder gb() { return target->global("VERIDADOR!raid_group_gb", "RAID_GROUP_GB"); }
    // The field's offset comes from the module's own layout of RAID_GROUP_GB, the same layout the
    // command prints.
    std::uint32_t offset(const char* field) const
    {
        return target->module("veridador").place("RAID_GROUP_GB", field).offset;
    }
    // The command's expected head: the global block's address, then the tail, twice, with the
    // queue field's offset between.
    std::string start(std::uint64_t tail, const char* field) const
    {
        return "    raid group gb " + hex(target->symbol("VERIDADOR!raid_group_gb")) + "\n     Tail Iots " + hex(tail) +
               " offset: " + std::to_string(offset(field)) + " \n    Tail Iots " + hex(tail) + " \n";
    }
    // "n) <address>" of each IOTS listed.
    std::vector<std::string> listed(const std::string& text) const
    {
        std::vector<std::string> items;
        for (const testkit::RegexMatch& m : testkit::Regex(R"((\d+)\) IOTS: 0x([0-9a-f]+) )").all(text))
            items.push_back(m[1] + ") " + m[2]);
        return items;
    }
    std::string item(int n, std::uint64_t at) const { return std::to_string(n) + ") " + hex(at); }

    const std::uint64_t a = kRecords + 0x100000, b = kRecords + 0x110000, c = kRecords + 0x120000;
    std::uint64_t siots = 0;
};

// A leading number makes the list show each IOTS's SIOTS. After such a number, "-g 3" is not read
// as a filter, and all three IOTS are listed. The lba filter matches lba <= x < lba + blocks:
// 0x10f hits a, while 0x110 hits nothing. Lba 0 matches nothing either, since c has no blocks. The
// filter line prints the value in upper-case hex. With an unknown switch, the group filter still
// applies but its line is not printed. Filter lines always come in the order lba, group, unit.
TEST_F(FreeLists, Filters)
{
    struct Case {
        const char* args;
        std::string filterLines;
        std::vector<std::string> items;
        bool siotsShown;
    };
    const Case cases[] = {
        {"1", "", {item(0, a), item(1, b), item(2, c)}, true},
        {"", "", {item(0, a), item(1, b), item(2, c)}, false},
        {"-l 0x105", "Filter on lba: 0x105\n", {item(0, a)}, false},
        {"-l 0x10f", "Filter on lba: 0x10F\n", {item(0, a)}, false},
        {"-l 0x110", "Filter on lba: 0x110\n", {}, false},
        {"-l 0", "Filter on lba: 0x0\n", {}, false},
        {"2 -g 3", "", {item(0, a), item(1, b), item(2, c)}, true},
        {"-g 3 -x", "Unknown switch: '-x' (0170)\n", {item(0, a), item(2, c)}, false},
        {"-u 2", "Filter on unit: 2\n", {item(1, b)}, false},
        {"-g 3 -u 1 -l 0x100", "Filter on lba: 0x100\nFilter on group: 3\nFilter on unit: 1\n", {item(0, a)}, false},
    };
    for (const Case& k : cases) {
        const std::string text = run("raid_free_iots", k.args);
        const std::string head = start(a, "iots_q") + k.filterLines;
        EXPECT_EQ(text.substr(0, head.size()), head) << k.args;
        EXPECT_EQ(listed(text), k.items) << k.args;
        EXPECT_EQ(has(text, "SIOTS: 0x" + hex(siots)), k.siotsShown) << k.args;
    }
}

// The mirror list starts at b, so c is numbered 1 even though b (unit 2) is hidden by the filter.
// With an empty list, only the head and any filter lines remain.
TEST_F(FreeLists, MirrorListAndEmptyList)
{
    std::string text = run("raid_free_mirror_iots", "-u 1");
    EXPECT_EQ(text.substr(0, start(b, "mirror_iots_q").size() + 18), start(b, "mirror_iots_q") + "Filter on unit: 1\n");
    EXPECT_EQ(listed(text), std::vector<std::string>{item(1, c)});
    gb().set("iots_q.tail", 0);
    EXPECT_EQ(run("raid_free_iots", "-g 3"), start(0, "iots_q") + "Filter on group: 3\n");
    EXPECT_EQ(run("raid_free_iots", ""), start(0, "iots_q"));
}

// A list whose links come back on themselves stops where it comes back, or at the walk budget; the
// command then clears the abort flag it may have set.
TEST_F(FreeLists, CyclicListStopsWithTheWalkMessage)
{
    // Pointing c back at a closes the list. Unit 9 matches nothing, so only the stop message
    // follows the head. With a budget of 2, the walk ends by count before it reaches a again.
    iots(c, 1, 3).set("common.prev_ptr", a);
    EXPECT_EQ(run("raid_free_iots", "-u 9"),
              start(a, "iots_q") + "Filter on unit: 9\nList walk stopped: 0x" + hex(a) + " was already visited.\n");
    brendl::walkStepLimit = 2;
    EXPECT_EQ(run("raid_free_iots", "-u 9"), start(a, "iots_q") + "Filter on unit: 9\nList walk stopped after 2 elements.\n");
}

TEST_F(FreeLists, BreakMidWalkEndsTheList)
{
    // The break after the first poll leaves only a listed. Unlike !raid_ios, these commands reset
    // the abort flag when they finish.
    host.breakAfterPolls(1);
    const std::string text = run("raid_free_iots", "-u 1");
    EXPECT_EQ(listed(text), std::vector<std::string>{item(0, a)});
    EXPECT_EQ(brendl::stickyAbort, 0u) << "the free-list commands clear the flag when the walk has ended";
}

// Unit 5's LUN_DB with one request waiting for the bind driver, which holds its BD_TS on the
// unit's active queue; unit 6's LUN_DB with nothing queued.
class LunCommands : public RaidCommands {
protected:
    // Unit 5's LUN_TS is on its active queue with sender id 1. The bind driver's BDDB for unit 5
    // holds a BD_TS whose request_id is that LUN_TS, which is how the walk finds the bind driver's
    // part of the request. Unit 6 has a LUN_DB with nothing queued.
    void SetUp() override
    {
        RaidCommands::SetUp();
        device(1, 0x10, "pipe.sfe");
        lundb(5).set("group", kGroup).set("active.head", lunts).set("active.tail", lunts).set("active.count", 1);
        lundb(6);
        target->record("LUN_TS", lunts)
            .set("common.flags", 0x01000000).set("unit", 5).set("flags", 1).set("iorb.sender_id", 1);
        host.memory.put64(target->symbol("VERIDADOR!bind_driver_gb_ptr"), target->symbol("VERIDADOR!bind_driver_gb"));
        target->global("VERIDADOR!bind_driver_gb", "BIND_DRIVER_GB").set("open_bddb_ptr[5]", bddb);
        target->record("BIND_DRIVER_DB", bddb).set("group", kGroup).set("active_bdts_q.head", bdts)
            .set("active_bdts_q.count", 1);
        target->record("BD_TS", bdts).set("common.flags", 0x200000).set("iorb.request_id", lunts);
        host.clearLogs();
    }
    const std::uint64_t lunts = kRecords + 0x200000, bddb = kRecords + 0x210000, bdts = kRecords + 0x220000;
};

TEST_F(LunCommands, RaidLunIosForms)
{
    // -l picks one unit, and -l 0xffffffff or no -l walks every LUN. -t in either position stops
    // the walk from following the LUN_TS to the BD_TS. A unit with no LUN_DB prints the "No Lun
    // Driver" line, and an idle unit prints nothing.
    const std::string unit5 = "LUN DB 0x" + hex(lundbAt(5)) + " unit: 0x5 group: 0x3";
    const std::string found = "bdts found on active queue\n";
    struct Case {
        const char* args;
        std::string start;
        bool unitShown, followed;
    };
    const Case cases[] = {
        {"-l 5", unit5, true, true},
        {"-t -l 5", unit5, true, false},
        {"-l 5 -t", unit5, true, false},
        {"-l 6", "", false, false},
        {"-l 9", "No Lun Driver instance for this lun: 0x9\n", false, false},
        {"", "showing LUNs 0x0 to 0x1025\n" + unit5, true, true},
        {"-l 0xffffffff", "showing LUNs 0x0 to 0x1025\n" + unit5, true, true},
        {"-t", "showing LUNs 0x0 to 0x1025\n" + unit5, true, false},
    };
    for (const Case& c : cases) {
        const std::string text = run("raid_lun_ios", c.args);
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.args;
        EXPECT_EQ(has(text, unit5), c.unitShown) << c.args;
        EXPECT_EQ(has(text, found), c.followed) << c.args << "\n" << text;
    }
    EXPECT_EQ(run("raid_lun_ios", "-l 6"), "") << "a unit with both queues empty prints nothing";
    brendl::stickyAbort = 1;
    // Both LUN commands reject a bad or value-less switch with the !raid_ios text, leaving the
    // abort flag as it was.
    EXPECT_EQ(run("raid_lun_ios", "-t -x", false), "!raid_ios: Unknown argument\n");
    EXPECT_EQ(run("raid_lun_ios", "-l", false), "!raid_ios: Unknown argument\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    brendl::stickyAbort = 0;
}

TEST_F(LunCommands, RaidLdb)
{
    const std::string unit5 = "LUN DB 0x" + hex(lundbAt(5)) + "\n  unit: 0x5 group:0x3\n";
    // The header line is followed by the unit and group of the record.
    EXPECT_EQ(run("raid_ldb", "5").substr(0, unit5.size()), unit5);
    // A "0n" prefix reads the rest in decimal, so "0n9" names unit 9, which has no LUN_DB.
    EXPECT_EQ(run("raid_ldb", "0n9"), "No Lun Driver instance for this lun: 0x9\n");
    EXPECT_EQ(run("raid_ldb", "   "), "No Lun Driver instance for this lun: 0x0\n") << "blanks read unit 0";
    const std::string all = run("raid_ldb", "");
    // 27 is the length of the "showing LUNs 0x0 to 0x1025\n" line that precedes the first block.
    EXPECT_EQ(all.substr(0, 27 + unit5.size()), "showing LUNs 0x0 to 0x1025\n" + unit5);
    EXPECT_TRUE(has(all, "LUN DB 0x" + hex(lundbAt(6)) + "\n  unit: 0x6 ")) << all;
}

// Accounting mode prints no LUN_DB header nor queue line, and counts each queued request for its
// unit and the totals by the class of its sender.
TEST_F(LunCommands, AccountingModeCounts)
{
    // The indices used fit rows of five counters by sender class. Row 0 holds the totals, unit u's
    // row starts at 5 + 5 * u, and group g's row starts at 20675 + 5 * g, which is 5 + 5 * (4134 +
    // g). Unit 5's SFE counter is therefore 30. The discard call frees the counts so none reach
    // later tests.
    EXPECT_EQ(printed([&] { t64::raid_print_lundb_queues(lundbAt(5), t64::kModeAccounting); }), "");
    EXPECT_EQ(t64::raid_acct_count(0), 1u) << "the totals' SFE counter";
    EXPECT_EQ(t64::raid_acct_count(5 + 5 * 5), 1u) << "unit 5's SFE counter";
    EXPECT_EQ(t64::raid_acct_count(20675 + 5 * kGroup), 0u) << "no group row";
    t64::raid_acct_discard();
}

// No case gathers accounting, whether for one unit or all of them. Each run must leave every count
// at zero.
TEST_F(LunCommands, RaidLunStats)
{
    struct Case {
        const char* args;
        std::string want;
    };
    const Case cases[] = {
        {"5", "No accounting gathered\n"},
        {"", "showing LUNs 0x0 to 0x1025\nNo accounting gathered\n"},
        {"9", "No Lun Driver instance for this lun: 0x9\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("raid_lun_stats", c.args), c.want) << c.args;
        EXPECT_EQ(t64::raid_acct_count(0), 0u) << "no counts outlive the command: " << c.args;
    }
}

// The reserved LUN_TS list of the LUN driver's global block.
class ReservedList : public LunCommands {
protected:
    // e0 links to e1, and e1 ends the list. Entry e0's request id is wider than 32 bits: only its
    // low 32 bits appear in the expected lines, while the resource pointer is shown in full.
    void SetUp() override
    {
        LunCommands::SetUp();
        lunGb().set("available_lunts.head", 0xFFFFF80050000000ull).set("available_lunts.tail", 0xFFFFF80050000100ull)
            .set("available_lunts.count", 7).set("available_lunts.reserved_list", e0);
        entry(e0, e1, 1, 2, 0x1FFFFF803ull, 0xFFFFF80060000000ull);
        entry(e1, 0, 3, 4, 0x20, 0);
        host.clearLogs();
    }
    testkit::RecordBuilder lunGb() { return target->global("VERIDADOR!lun_gb", "LUN_GB"); }
    void entry(std::uint64_t at, std::uint64_t next, std::uint32_t from, std::uint32_t by, std::uint64_t request,
               std::uint64_t resource)
    {
        target->record("RAID_RESERVED_RESOURCE", at)
            .set("next_ptr", next).set("originating_vid", from).set("requesting_vid", by).set("request_id", request)
            .set("resource_ptr", resource);
    }
    // The expected head of the command's output. It shows the global pointer, the field's offset
    // and the address it gives, the queue's head, tail and count, and the reserved list's start.
    std::string start(std::uint64_t reserved) const
    {
        const std::uint64_t gb = target->symbol("VERIDADOR!lun_gb");
        const std::uint32_t offset = target->module("veridador").place("LUN_GB", "available_lunts").offset;
        return "lungb_sp_pp " + hex(target->symbol("VERIDADOR!lungb_ptr")) + "\noffset " + hex(offset) +
               "\navail_lunts_pp " + hex(gb + offset) +
               "\n head:0xfffff80050000000 tail:0xfffff80050000100 count:0x7\n reserved_list 0x" + hex(reserved) + "\n";
    }
    // The entry number is printed right-aligned in three columns.
    std::string line(int n, std::uint64_t next, std::uint32_t from, std::uint32_t by, const char* request,
                     const char* resource) const
    {
        char number[8];
        std::snprintf(number, sizeof number, "%3d", n);
        return std::string(number) + ")  next_ptr: 0x" + hex(next) + " originating_vid: 0x" + hex(from) +
               " requesting_vid: 0x" + hex(by) + " \n      request_id:0x" + request + " resource_ptr:0x" + resource + "\n";
    }
    const std::uint64_t e0 = kRecords + 0x300000, e1 = kRecords + 0x300100;
};

// The argument is ignored. With no reserved list, only the head is printed.
TEST_F(ReservedList, EntriesInOrder)
{
    EXPECT_EQ(run("raid_lun_reserved_lunts", "anything"),
              start(e0) + line(0, e1, 1, 2, "fffff803", "fffff80060000000") + line(1, 0, 3, 4, "20", "0"));
    lunGb().set("available_lunts.reserved_list", 0);
    EXPECT_EQ(run("raid_lun_reserved_lunts", ""), start(0));
}

// With e1 pointing back at e0, both entries print before the stop message. With a budget of 1,
// only e0 prints before the count stops the walk.
TEST_F(ReservedList, CyclicListStopsWithTheWalkMessage)
{
    entry(e1, e0, 3, 4, 0x20, 0);
    EXPECT_EQ(run("raid_lun_reserved_lunts", ""), start(e0) + line(0, e1, 1, 2, "fffff803", "fffff80060000000") +
                                                      line(1, e0, 3, 4, "20", "0") + "List walk stopped: 0x" + hex(e0) +
                                                      " was already visited.\n");
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("raid_lun_reserved_lunts", ""),
              start(e0) + line(0, e1, 1, 2, "fffff803", "fffff80060000000") + "List walk stopped after 1 elements.\n");
}

// The break stops the walk after the first entry. The abort request is still pending when the
// command returns.
TEST_F(ReservedList, BreakMidWalkEndsTheCommand)
{
    host.breakAfterPolls(1);
    EXPECT_EQ(run("raid_lun_reserved_lunts", ""), start(e0) + line(0, e1, 1, 2, "fffff803", "fffff80060000000"));
    EXPECT_TRUE(brendl::abortRequested());
}

// The first entry is printed. Reading the next one fails at its first field, next_ptr, and the
// command ends with that error.
TEST_F(ReservedList, UnreadableEntryEndsTheCommand)
{
    entry(e0, kUnmapped, 1, 2, 0x1FFFFF803ull, 0xFFFFF80060000000ull);
    EXPECT_EQ(run("raid_lun_reserved_lunts", ""), start(e0) + line(0, kUnmapped, 1, 2, "fffff803", "fffff80060000000") +
                                                      "Err reading RAID_RESERVED_RESOURCE field:next_ptr at " +
                                                      hex(kUnmapped) + "\n");
}

// The buffer manager's groups behind the eleven globals at bm_groups[i]; vectors, FRUTS and SIOTS
// placed by the cases.
class FreedLists : public RaidCommands {
protected:
    // Each of the eleven buffer-manager globals points at its own slot of the bm_groups array.
    // This lets the commands tell a vector's kind by its group address.
    void SetUp() override
    {
        RaidCommands::SetUp();
        const char* globals[] = {"BM_FRUTS_ID", "BM_SUBIOTS_ID", "BM_SG_1_ID", "BM_SG_9_ID", "BM_SG_33_ID",
                                 "BM_SG_129_ID", "bm_16kb_group_ptr", "bm_data_16kb_group_ptr", "bm_small_group_ptr",
                                 "bm_sector_group_ptr", "BM_VCTS_ID"};
        for (int i = 0; i < 11; ++i)
            host.memory.put64(target->symbol(std::string("VERIDADOR!") + globals[i]), group(i));
        host.clearLogs();
    }
    // The groups are laid out contiguously, one BM_MEMORY_GROUP apart.
    std::uint64_t group(int i) const
    {
        return target->symbol("VERIDADOR!bm_groups") + i * target->module("veridador").typeSize("BM_MEMORY_GROUP");
    }
    // The cache listing covers groups 2 through 10 only: the four SG sizes, one CTL and four DAT
    // groups.
    std::string cacheLines() const
    {
        return "1: 0x" + hex(group(2)) + "\n9: 0x" + hex(group(3)) + "\n33: 0x" + hex(group(4)) + "\n129: 0x" +
               hex(group(5)) + "\nCTL: 0x" + hex(group(6)) + "\nDAT: 0x" + hex(group(7)) + "\nDAT: 0x" + hex(group(8)) +
               "\nDAT: 0x" + hex(group(9)) + "\nDAT: 0x" + hex(group(10)) + "\n";
    }
    // Vector at with its group, memory and next vector.
    void vector(std::uint64_t at, std::uint64_t group, std::uint64_t memory, std::uint64_t next)
    {
        target->record("BM_MEMORY_VECTOR", at).set("group_ptr", group).set("memory_ptr", memory).set("next", next);
    }
    // A FRUTS (or, without position, a SIOTS) at at of an IOTS of unit and group.
    void fruts(std::uint64_t at, std::uint32_t unit, std::uint32_t group)
    {
        iots(at + 0x2000, unit, group);
        target->record("RAID_SUB_IOTS", at + 0x1000).set("common.flags", 0x40000000).set("common.parent_ptr", at + 0x2000);
        target->record("RAID_FRU_TS", at).set("common.flags", 0x20000000).set("common.parent_ptr", at + 0x1000);
    }
    static std::vector<std::string> frutsListed(const std::string& text)
    {
        std::vector<std::string> items;
        for (const testkit::RegexMatch& m : testkit::Regex(R"((FRUTS|SIOTS): 0x([0-9a-f]+) )").all(text))
            items.push_back(m[2]);
        return items;
    }
};

// Three freed FRUTS: of unit 1 group 4, of unit 2 group 0, of unit 3 group 5. One argument filters
// by unit with group 0; the pair 0xFFFF, 0xFFFF alone switches the filter off.
TEST_F(FreedLists, FreedFrutsFilters)
{
    // The freed FRUTS are reached through a chain of three vectors in group 0's free list. A FRUTS
    // is shown when its IOTS's unit equals the first value or its group equals the second, which
    // is 0 when only one value is given. So "1" shows unit 1 and the group-0 FRUTS, and "3" shows
    // that one and unit 3. 0xffff matches no unit, so "0xffff 5" shows only group 5.
    const std::uint64_t m[3] = {kRecords, kRecords + 0x10000, kRecords + 0x20000};
    const std::uint64_t v[3] = {kRecords + 0x80000, kRecords + 0x80100, kRecords + 0x80200};
    fruts(m[0], 1, 4);
    fruts(m[1], 2, 0);
    fruts(m[2], 3, 5);
    for (int i = 0; i < 3; ++i)
        vector(v[i], group(0), m[i], i < 2 ? v[i + 1] : 0);
    target->record("BM_MEMORY_GROUP", group(0)).set("free_list_ptr", v[0]);
    struct Case {
        const char* args;
        std::vector<std::uint64_t> shown;
    };
    const Case cases[] = {
        {"", {m[0], m[1], m[2]}},
        {"1", {m[0], m[1]}},
        {"3", {m[1], m[2]}},
        {"0xffff 5", {m[2]}},
        {"0xffff 0xffff", {m[0], m[1], m[2]}},
        {"7 7", {}},
    };
    for (const Case& c : cases) {
        const std::string text = run("raid_print_freed_fruts", c.args);
        std::vector<std::string> want;
        for (std::uint64_t at : c.shown)
            want.push_back(hex(at));
        // Each command prints the cache listing before it walks a free list.
        EXPECT_EQ(text.substr(0, cacheLines().size()), cacheLines()) << "each command reads the groups: " << c.args;
        EXPECT_EQ(frutsListed(text), want) << c.args;
    }
}

TEST_F(FreedLists, FreedSiots)
{
    // The vector's memory is the SIOTS fruts() placed at +0x1000. Its IOTS is unit 1, group 4, so
    // the pair "0xffff 4" still shows it.
    const std::uint64_t s = kRecords + 0x1000, v = kRecords + 0x80000;
    fruts(kRecords, 1, 4);
    vector(v, group(1), s, 0);
    target->record("BM_MEMORY_GROUP", group(1)).set("free_list_ptr", v);
    EXPECT_EQ(frutsListed(run("raid_print_freed_siots", "")), std::vector<std::string>{hex(s)});
    EXPECT_EQ(frutsListed(run("raid_print_freed_siots", "0xffff 4")), std::vector<std::string>{hex(s)});
    // Neither value matches, so only the cache listing remains.
    EXPECT_EQ(run("raid_print_freed_siots", "2 3"), cacheLines()) << "neither the unit nor the group";
    target->record("BM_MEMORY_GROUP", group(1)).set("free_list_ptr", 0);
    // With an empty free list, not even the cache listing is printed.
    EXPECT_EQ(run("raid_print_freed_siots", ""), "") << "an empty free list names no vector";
}

// A SIOTS's freed chain: a FRUTS vector, an SG vector of 9 (8 elements before the terminator)
// judged by its own group, a vector of no group, a 16 KB buffer.
TEST_F(FreedLists, FreedListOfASiots)
{
    // The SG list has nine elements, and element 8 with count 0 ends it, so its length prints as
    // 8. Only the first and last data elements are shown. The terminator's address prints just its
    // low 32 bits. A vector whose group is not one of the eleven prints INVALID, and group(6)
    // prints CTL BUFF.
    const std::uint64_t owner = kRecords + 0x90000, f = kRecords, list = kRecords + 0xA0000;
    const std::uint64_t v[4] = {kRecords + 0x80000, kRecords + 0x80100, kRecords + 0x80200, kRecords + 0x80300};
    fruts(f, 1, 4);
    const std::uint32_t size = target->module("veridador").typeSize("BM_SG_ELEMENT");
    target->record("BM_SG_ELEMENT", list).set("count", 0x1000).set("address", 0xFFFFF80070000000ull);
    target->record("BM_SG_ELEMENT", list + 7 * size).set("count", 0x208).set("address", 0xFFFFF80070007000ull);
    target->record("BM_SG_ELEMENT", list + 8 * size).set("count", 0).set("address", 0xFFFFF80012345678ull);
    vector(v[0], group(0), f, v[1]);
    vector(v[1], group(3), list, v[2]);
    vector(v[2], 0xFFFFF80099000000ull, 0x1111, v[3]);
    vector(v[3], group(6), 0x2222, 0);
    target->record("RAID_SUB_IOTS", owner).set("freed_list", v[0]);
    const std::string text = run("raid_freed_list", "0x" + hex(owner));
    const std::string head = "[pointer]  [BM group ptr]  [memory ptr] [group type]\n" + cacheLines() + "0x" + hex(v[0]) +
                             "   0x" + hex(group(0)) + "   0x" + hex(f) + "     FRU_TS\nFRUTS: 0x" + hex(f) + " ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail = "0x" + hex(v[1]) + "   0x" + hex(group(3)) + "   0x" + hex(list) + "     BM_SG_9_ID\n" +
                             "   SG Length is: 8 first:0x1000,0xfffff80070000000 [" + hex(list + 7 * size) +
                             "][7]last:0x208,0xfffff80070007000 [" + hex(list + 8 * size) +
                             "][8]Terminator:0x0,0x12345678\n0x" + hex(v[2]) + "   0xfffff80099000000   0x1111     INVALID\n0x" +
                             hex(v[3]) + "   0x" + hex(group(6)) + "   0x2222     CTL BUFF\n";
    // The length check guards the substr below, which would throw if text were shorter than tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(FreedLists, BreakMidWalkEndsTheChain)
{
    // All three vectors are DAT buffers. The break after one poll leaves only the first line. The
    // abort flag stays set after this command, unlike after the free-IOTS commands.
    const std::uint64_t owner = kRecords + 0x90000, v[3] = {kRecords + 0x80000, kRecords + 0x80100, kRecords + 0x80200};
    for (int i = 0; i < 3; ++i)
        vector(v[i], group(7), 0x3333, i < 2 ? v[i + 1] : 0);
    target->record("RAID_SUB_IOTS", owner).set("freed_list", v[0]);
    host.breakAfterPolls(1);
    EXPECT_EQ(run("raid_freed_list", "0x" + hex(owner)), "[pointer]  [BM group ptr]  [memory ptr] [group type]\n" +
                                                           cacheLines() + "0x" + hex(v[0]) + "   0x" + hex(group(7)) +
                                                           "   0x3333     DAT BUFF\n");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(FreedLists, FreedListEdges)
{
    const std::uint64_t owner = kRecords + 0x90000, v = kRecords + 0x80000;
    // Without an argument, only the usage line is printed.
    EXPECT_EQ(run("raid_freed_list", ""), "!raid_freed_list <siots pointer>\n");
    target->record("RAID_SUB_IOTS", owner).set("freed_list", 0);
    // A SIOTS with no freed list prints the column header but no cache listing.
    EXPECT_EQ(run("raid_freed_list", "0x" + hex(owner)), "[pointer]  [BM group ptr]  [memory ptr] [group type]\n");
    // An unreadable owner ends the command at its freed_list field.
    EXPECT_EQ(run("raid_freed_list", "0x" + hex(kUnmapped)),
              "Err reading RAID_SUB_IOTS field:freed_list at " + hex(kUnmapped) + "\n");
    // A chain that comes back on itself.
    vector(v, group(6), 0, v);
    target->record("RAID_SUB_IOTS", owner).set("freed_list", v);
    // A vector pointing at itself is printed once; the walk then stops with the already-visited
    // message.
    const std::string line = "0x" + hex(v) + "   0x" + hex(group(6)) + "   0x0     CTL BUFF\n";
    EXPECT_EQ(run("raid_freed_list", "0x" + hex(owner)), "[pointer]  [BM group ptr]  [memory ptr] [group type]\n" +
                                                             cacheLines() + line + "List walk stopped: 0x" + hex(v) +
                                                             " was already visited.\n");
}

}  // namespace
