// The request drill-down of the 64-bit target over the module of the drivers' request records: the
// IOTS of a minor that carry a request, newest first, bounded and broken off; what lies below an
// outstanding FRUTS (no device, the disk's request blocks, a hot spare, a mirror, a mirror below
// itself); the bind driver's BD_TS of a LUN request and the IOTS below it; a LUN_TS followed down
// to the bind driver or to its unit's RAID group.
#include "framework/walk.h"
#include "target64/lu_raid/raid_requests64.h"
#include "target64/lu_raid/rgdb64.h"
#include "request_target.h"

#include <gtest/gtest.h>

#include <string>

namespace raid_drilldown_test {
namespace {

constexpr std::uint64_t kBddbs = 0xFFFFF80060000000ull;   // BIND_DRIVER_DBs, 0x1000 apart
constexpr std::uint64_t kBdts = 0xFFFFF80061000000ull;    // BD_TS records, 0x1000 apart
constexpr std::uint64_t kBlocks = 0xFFFFF80062000000ull;  // DDRBs, 0x1000 apart
constexpr std::uint32_t kGroup = 4;
constexpr std::uint32_t kPosition = 2;

// An IOTS of group 4 (I), its SIOTS (S) and an outstanding FRUTS (F) of position 2 below it;
// the group's RGDB; devices for the position.
class Drilldown : public RequestPrinters {
protected:
    static constexpr std::uint64_t I = kRequests, S = kRequests + 0x1000, F = kRequests + 0x2000;

    void SetUp() override
    {
        RequestPrinters::SetUp();
        iots(I).set("group", kGroup);
        siots(S).set("common.parent_ptr", I);
        fruts(F).set("common.flags", brendl::kKindFruts | t64::kRaidReqStarted).set("common.parent_ptr", S)
            .set("position", kPosition).set("status", t64::kFrutsOutstanding);
        rgdb(kGroup, kRgdbs).set("unit_type", 2);
        host.memory.put64(target->symbol("VERIDADOR!bind_driver_gb_ptr"), target->symbol("VERIDADOR!bind_driver_gb"));
        host.clearLogs();
    }

    void position(std::uint32_t vid, std::uint32_t swapped = 0)
    {
        const std::string at = "fru_db[" + std::to_string(kPosition) + "]";
        target->record("RAID_GROUP_DB", kRgdbs).set(at + ".dh_vid", vid).set(at + ".swapped", swapped);
    }
    // What the FRUTS prints at level 1 up to its open "outstanding" line.
    static std::string outstandingF()
    {
        return "  FRUTS: 0x" + hex(F) + " state:  pos:0x2 lba:0x0 blks:0x0 op:0x0 xfer_count:0x0 dh_code:0x0\n" +
               blanks(9) + "fl:0x0iorb_flags:0x0 st:0xffffffff retried: NO sgid: 0x0 \n" + blanks(9) +
               "This fruts is still outstanding.";
    }
    testkit::RecordBuilder bddb(std::uint32_t unit, std::uint64_t at)
    {
        target->global("VERIDADOR!bind_driver_gb", "BIND_DRIVER_GB")
            .set("open_bddb_ptr[" + std::to_string(unit) + "]", at);
        testkit::RecordBuilder r = target->record("BIND_DRIVER_DB", at);
        r.set("signature", 0xFFFFFFFF).set("unit", unit);
        return r;
    }
    testkit::RecordBuilder bdts(std::uint64_t at, std::uint64_t request)
    {
        testkit::RecordBuilder r = target->record("BD_TS", at);
        r.set("common.flags", 0x400000).set("iorb.request_id", request);
        return r;
    }
    testkit::RecordBuilder group() { return target->record("RAID_GROUP_DB", kRgdbs); }
};

// Every IOTS of the minor's active queue carrying the request, from the tail towards the head.
TEST_F(Drilldown, IotsForRequest)
{
    constexpr std::uint64_t kRequest = 0xFFFFF800ABC00000ull;
    const std::uint64_t a = req(10), b = req(11), c = req(12);
    iots(a).set("iorb.request_id", kRequest);
    iots(b).set("iorb.request_id", kRequest + 1).set("common.prev_ptr", a);
    iots(c).set("iorb.request_id", kRequest).set("common.prev_ptr", b);
    EXPECT_EQ(printed([] { t64::raid_print_iots_for_request(kGroup, 0xFFFFF800ABC00000ull, 3); }), "")
        << "an empty active queue";
    group().set("active_q.tail", c).set("active_q.head", a).set("active_q.count", 3);
    IotsView carried;
    carried.requestId = kRequest;
    EXPECT_EQ(printed([] { t64::raid_print_iots_for_request(kGroup, 0xFFFFF800ABC00000ull, 3); }),
              iotsText(c, 3, carried) + iotsText(a, 3, carried));
    EXPECT_EQ(printed([] { t64::raid_print_iots_for_request(kGroup + 1, 0xFFFFF800ABC00000ull, 3); }), "")
        << "a minor without RGDB";
    EXPECT_EQ(printed([] { t64::raid_print_iots_for_request(t64::kMinors64, 0xFFFFF800ABC00000ull, 3); }), "");

    // A queue whose links turn back on themselves stops where it comes back, or at the walk bound.
    target->record("RAID_IOTS", a).set("common.prev_ptr", c);
    EXPECT_EQ(printed([] { t64::raid_print_iots_for_request(kGroup, 0xFFFFF800ABC00000ull, 0); }),
              iotsText(c, 0, carried) + iotsText(a, 0, carried) + "List walk stopped: 0x" + hex(c) +
                  " was already visited.\n");
    brendl::walkStepLimit = 1;
    EXPECT_EQ(printed([] { t64::raid_print_iots_for_request(kGroup, 0xFFFFF800ABC00000ull, 0); }),
              iotsText(c, 0, carried) + "List walk stopped after 1 elements.\n");
}

// The abort flag is not cleared by the walk: a break ends it and every later walk of the command.
TEST_F(Drilldown, BreakEndsEveryLaterWalk)
{
    const std::uint64_t a = req(10), b = req(11);
    iots(a).set("iorb.request_id", F);
    iots(b).set("iorb.request_id", F).set("common.prev_ptr", a);
    group().set("active_q.tail", b);
    IotsView carried;
    carried.requestId = F;
    const std::string text = printed([&] {
        host.breakAfterPolls(1);
        t64::raid_print_iots_for_request(kGroup, F, 0);
        t64::raid_print_iots_for_request(kGroup, F, 0);
    });
    EXPECT_EQ(text, iotsText(b, 0, carried));
    EXPECT_TRUE(brendl::abortRequested());
}

// Below an outstanding FRUTS in traverse mode, by its position in its group: the line that ends
// the open line, then what lies there.
TEST_F(Drilldown, NextLevelOfAFruts)
{
    device(0x30, 1, "disk1");
    device(0x31, t64::kDiskMinorBase64 + 3, "hs3");
    device(0x32, kGroup + t64::kGroupMinors64, "mirror4");
    // The hot spare's and the mirror's minors each hold one IOTS carrying the FRUTS.
    const std::uint64_t spareIots = req(10), mirrorIots = req(11);
    iots(spareIots).set("iorb.request_id", F);
    iots(mirrorIots).set("iorb.request_id", F);
    rgdb(t64::kDiskMinorBase64 + 3, kRgdbs + 0x1000).set("active_q.tail", spareIots);
    rgdb(kGroup + t64::kGroupMinors64, kRgdbs + 0x2000).set("active_q.tail", mirrorIots);
    IotsView carried;
    carried.requestId = F;
    const std::string p = indent(2);
    struct Case {
        const char* what;
        std::uint32_t vid, swapped, attributes;
        std::string want;
    };
    const Case cases[] = {
        {"no device", t64::kNoDevice, 0, 0, p + "group: 4 type: 2 swapped: 0 dh_vid: 0xffffffff\n"},
        {"a disk without request blocks", 0x30, 0, 0,
         p + "\n" + p + "Next level is the DH: vid: 0x30 name: disk1 minor: 0x1\n"},
        {"a hot spare", 0x31, 1, 0,
         p + "\n" + p + "Next level is a hot spare: vid: 0x31 name: hs3 minor: 0x403a\n" + iotsText(spareIots, 2, carried)},
        {"a swapped position of a striped mirror", 0x31, 1, t64::kStripedMirrorAttribute,
         p + "\n" + p + "Next level is a hot spare: vid: 0x31 name: hs3 minor: 0x403a\n" + iotsText(spareIots, 2, carried)},
        {"a mirror", 0x32, 0, t64::kStripedMirrorAttribute,
         p + "\n" + p + "Next level is a mirror: vid: 0x32 name: mirror4 minor: 0x3cb\n" + iotsText(mirrorIots, 2, carried)},
        {"a device that cannot be read", 0x3F, 0, 0, "Err reading DEVICE field:minor at 0\n"},
    };
    for (const Case& c : cases) {
        position(c.vid, c.swapped);
        group().set("attribute_flags", c.attributes);
        EXPECT_EQ(printed([] { t64::raid_print_fruts(F, t64::kModeTraverse, 1); }), outstandingF() + c.want) << c.what;
    }
    // A FRUTS whose group cannot be found ends its line.
    target->record("RAID_SUB_IOTS", S).set("common.parent_ptr", 0);
    EXPECT_EQ(printed([] { t64::raid_print_fruts(F, t64::kModeTraverse, 1); }), outstandingF() + "\n");
}

// A disk's request blocks: the one carrying the FRUTS follows the DH line; blocks that carry other
// requests leave the DH line alone on its line.
TEST_F(Drilldown, DiskRequestBlocks)
{
    device(0x30, 1, "disk1");
    position(0x30);
    const std::uint64_t entry = target->symbol("VERIDADOR!dd_dev_info") + target->module("veridador").typeSize("DD_DEV_INFO");
    target->record("DDRB", kBlocks).set("fru_num", 1).set("next", kBlocks + 0x1000).set("iorb.request_id", S);
    target->record("DDRB", kBlocks + 0x1000).set("fru_num", 1).set("next", kBlocks).set("iorb.request_id", F);
    target->record("DD_DEV_INFO", entry).set("running_q", kBlocks).set("running_count", 2);
    const std::string head = outstandingF() + indent(2) + "\n" + indent(2) +
                             "Next level is the DH: vid: 0x30 name: disk1 minor: 0x1\n" + indent(2) + "DDRB: 0x" +
                             hex(kBlocks + 0x1000) + " Fru: 0x1 iorb Opcode 0x0 Next 0x" + hex(kBlocks) + "\n";
    const std::string text = printed([] { t64::raid_print_fruts(F, t64::kModeTraverse, 1); });
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(occurrences(text, "DDRB: "), 1u);
    EXPECT_TRUE(text.ends_with("SCB TIMING: \n")) << text;

    target->record("DDRB", kBlocks + 0x1000).set("iorb.request_id", S);
    EXPECT_EQ(printed([] { t64::raid_print_fruts(F, t64::kModeTraverse, 1); }),
              outstandingF() + indent(2) + "\n" + indent(2) + "Next level is the DH: vid: 0x30 name: disk1 minor: 0x1\n");
}

// A mirror whose IOTS holds the very FRUTS that led to it: each round one level deeper, until the
// nesting limit.
TEST_F(Drilldown, MirrorBelowItselfStopsAtTheNestingLimit)
{
    device(0x32, kGroup + t64::kGroupMinors64, "mirror4");
    position(0x32);
    group().set("attribute_flags", t64::kStripedMirrorAttribute);
    const std::uint64_t mirrorIots = req(10), mirrorSiots = req(11);
    iots(mirrorIots).set("iorb.request_id", F).set("siots_q.count", 1).set("siots_q.head", mirrorSiots);
    siots(mirrorSiots).set("read_fruts_ptr", F);
    rgdb(kGroup + t64::kGroupMinors64, kRgdbs + 0x2000).set("active_q.tail", mirrorIots);
    const std::string text = printed([] { t64::raid_print_fruts(F, t64::kModeTraverse, 1); });
    EXPECT_EQ(occurrences(text, "Nesting limit reached\n"), 1u);
    // Levels 2, 5, ..., 29 hold the mirror's IOTS; the one at 32 is refused.
    EXPECT_EQ(occurrences(text, "IOTS: 0x" + hex(mirrorIots) + " "), 10u);
    EXPECT_EQ(occurrences(text, "Next level is a mirror: "), 11u);
    // The limit's line, then the closing line ends of the ten SIOTS the rounds went through.
    EXPECT_TRUE(text.ends_with("Next level is a mirror: vid: 0x32 name: mirror4 minor: 0x3cb\nNesting limit reached\n" +
                               std::string(10, '\n')))
        << text;
}

// The bind driver's BD_TS carrying a LUN request: its queue line, the BD_TS and the IOTS of the
// unit's group that carry the BD_TS one level deeper.
TEST_F(Drilldown, BdtsForRequest)
{
    constexpr std::uint64_t kLunts = 0xFFFFF800DEF00000ull;
    const std::uint64_t db = kBddbs, bd = kBdts, carrier = req(10);
    EXPECT_EQ(printed([] { EXPECT_EQ(t64::bd_print_bdts_for_request(3, 0xFFFFF800DEF00000ull, 2), 0u); }), "")
        << "a unit without BIND_DRIVER_DB";
    bddb(3, db).set("group", kGroup).set("active_bdts_q.head", bd).set("active_bdts_q.count", 1);
    bdts(bd, kLunts + 8);
    EXPECT_EQ(printed([] { EXPECT_EQ(t64::bd_print_bdts_for_request(3, 0xFFFFF800DEF00000ull, 2), 0u); }), "")
        << "a request no queue holds";

    target->record("BD_TS", bd).set("iorb.request_id", kLunts);
    iots(carrier).set("iorb.request_id", bd);
    group().set("active_q.tail", carrier);
    IotsView carried;
    carried.requestId = bd;
    std::string text = printed([] { EXPECT_EQ(t64::bd_print_bdts_for_request(3, 0xFFFFF800DEF00000ull, 2), 1u); });
    const std::string head = indent(2) + "bdts found on active queue\n" + indent(2) + "BDTS:0x" + hex(bd) + " ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(text.ends_with("History: \n" + iotsText(carrier, 3, carried))) << text;

    // Without the unit's group no IOTS is searched below the BD_TS.
    const testkit::Placement g = target->module("veridador").place("BIND_DRIVER_DB", "group");
    host.memory.failReads(db + g.offset, g.size);
    text = printed([] { EXPECT_EQ(t64::bd_print_bdts_for_request(3, 0xFFFFF800DEF00000ull, 2), 1u); });
    const std::string failed =
        indent(2) + "bdts found on active queue\nErr reading BIND_DRIVER_DB field:group at " + hex(db) + "\n";
    EXPECT_EQ(text.substr(0, failed.size()), failed);
    EXPECT_EQ(text.find("IOTS: "), std::string::npos) << text;
}

// A LUN_TS waiting for the bind driver, in traverse mode: the BD_TS when the bind driver holds
// one, else the IOTS of its unit's group that carry the LUN_TS itself.
TEST_F(Drilldown, LuntsFollowedDown)
{
    const std::uint64_t l = req(10), carrier = req(11), bd = kBdts;
    lunts(l).set("unit", 3).set("flags", t64::kLunWaitBindDriver);
    lundb(3).set("group", kGroup);
    iots(carrier).set("iorb.request_id", l);
    group().set("active_q.tail", carrier);
    IotsView carried;
    carried.requestId = l;
    const std::string lunLines = indent(1) + "LUNTS: 0x" + hex(l) + " unit: 3 (0x3) state:\n" + blanks(9) +
                                 "IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0 req_id:0x0 \n" + blanks(9) +
                                 "flags: 0x1  LUN_WAIT_BIND_DRIVER \n" + blanks(9) + "error: 0x0 buf_id: 0x0\n" +
                                 blanks(9) + "History: \n";
    EXPECT_EQ(printed([&] { t64::raid_print_lunts(l, t64::kModeTraverse, 1); }),
              lunLines + iotsText(carrier, 2, carried) + "\n");

    // The unit's group cannot be read: the failure ends the request's printer, without its closing
    // empty line.
    const testkit::Placement g = target->module("veridador").place("LUN_DB", "group");
    host.memory.failReads(lundbAt(3) + g.offset, g.size);
    EXPECT_EQ(printed([&] { t64::raid_print_lunts(l, t64::kModeTraverse, 1); }),
              lunLines + "Err reading LUN_DB field:group at " + hex(lundbAt(3)) + "\n");

    // Held by the bind driver: the BD_TS at level 2 and the IOTS carrying it at level 3, not the
    // IOTS carrying the LUN_TS.
    bddb(3, kBddbs).set("group", kGroup).set("active_bdts_q.head", bd).set("active_bdts_q.count", 1);
    bdts(bd, l);
    const std::string text = printed([&] { t64::raid_print_lunts(l, t64::kModeTraverse, 1); });
    EXPECT_EQ(text.substr(0, lunLines.size()), lunLines);
    const std::string found = indent(2) + "bdts found on active queue\n";
    EXPECT_EQ(text.substr(lunLines.size(), found.size()), found);
    EXPECT_EQ(text.find("IOTS: "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("History: \n\n")) << text;
}

}  // namespace
}  // namespace raid_drilldown_test
