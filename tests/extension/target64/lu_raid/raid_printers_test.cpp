// The request printers of the 64-bit target over the module of the drivers' request records: the
// queue walker's kind dispatch, counts, failures, walk bound and break; the IOTS, SIOTS, FRUTS and
// LUN_TS printers at levels 0, 1 and 20; the nesting limit of a record that holds itself; an
// RGDB's queues and a unit's LUN queues; the group a FRUTS belongs to.
#include "framework/load_init.h"
#include "framework/walk.h"
#include "target64/lu_raid/lun_stats64.h"
#include "target64/lu_raid/raid_requests64.h"
#include "request_target.h"

#include <gtest/gtest.h>

#include <string>

namespace raid_printers_test {
namespace {

// One element of each kind, mode 0: the printer of its kind, its fixed line, or the message with
// the flags masked by 0xFE800000; bits below the kind mask do not change the kind.
TEST_F(RequestPrinters, KindDispatch)
{
    // The record kind decides which builder fills the element and which expected text the printer
    // must match; Common elements carry only flags and expect a fixed line or message.
    enum Record { Iots, Siots, Fruts, Lunts, Common };
    struct Case {
        const char* what;
        std::uint32_t flags;
        Record record;
        std::string want;  // for the fixed lines and messages
    };
    const Case cases[] = {
        {"IOTS", 0x80000000, Iots, ""},
        {"SIOTS", 0x40000000, Siots, ""},
        {"FRUTS", 0x20000000, Fruts, ""},
        {"FED_TS", 0x10000000, Common, "fedts\n"},
        {"CX_TS", 0x08000000, Common, "cxts\n"},
        {"nested SIOTS", 0x04000000, Siots, ""},
        {"nested VRTS", 0x02000000, Common, "nest vrts\n"},
        {"LUN_TS", 0x01000000, Lunts, ""},
        {"IOTS and SIOTS bits", 0xC0000000, Common, "unknown RAID COMMON type 0xc0000000\n"},
        {"LUN_TS with bit 23", 0x01800000, Common, "unknown RAID COMMON type 0x800000\n"},
        {"no kind bit", 0x0003FFFF, Common, "unknown RAID COMMON type 0x0\n"},
    };
    for (const Case& c : cases) {
        // &c - cases is the case's index, so each case gets its own request address and no fields
        // carry over from an earlier case.
        const std::uint64_t a = req(static_cast<int>(&c - cases));
        std::string want = c.want;
        switch (c.record) {
        case Iots:
            iots(a).set("common.flags", c.flags);
            want = iotsText(a, 0);
            break;
        case Siots:
            siots(a, c.flags);
            want = siotsText(a, 0);
            break;
        case Fruts:
            fruts(a);
            want = frutsText(a, 0);
            break;
        case Lunts:
            lunts(a);
            want = luntsText(a, 0);
            break;
        case Common:
            common(a, c.flags);
            break;
        }
        // A count of 1, mode 0 and level 0: exactly one element prints, with no chains followed.
        EXPECT_EQ(printed([&] { t64::raid_print_common_queue(a, 1, 0, 0); }), want) << c.what;
    }
}

// A queue prints at most count elements, ends at a null link, and a failed flags read ends it; a
// failure inside an element's printer ends that element only.
TEST_F(RequestPrinters, QueueCountsLinksAndFailures)
{
    // A chain of three common elements: 0 links to 1, 1 to 2, and 2 ends with a null link.
    common(req(0), 0x10000000, req(1));
    common(req(1), 0x08000000, req(2));
    common(req(2), 0x02000000, 0);
    struct Case {
        std::uint64_t head;
        std::uint32_t count;
        std::string want;
    };
    // A count of 0 or a null head prints nothing. A count of 2 stops after two elements, and an
    // all-ones count runs to the null link. An unmapped head fails its flags read, which ends the
    // walk.
    const Case cases[] = {
        {req(0), 0, ""},
        {0, 5, ""},
        {req(0), 2, "fedts\ncxts\n"},
        {req(0), 0xFFFFFFFF, "fedts\ncxts\nnest vrts\n"},
        {kUnmapped, 3, "Err reading RAID_COMMON field:flags at " + hex(kUnmapped) + "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { t64::raid_print_common_queue(c.head, c.count, 1, 0); }), c.want) << hex(c.head);

    // An IOTS whose IORB cannot be read ends after its IORB label; the walk goes on.
    iots(req(3)).set("common.next_ptr", req(4));
    common(req(4), 0x10000000);
    // Placement of the IORB within RAID_IOTS; failing exactly its bytes makes the IORB's opcode
    // read fail.
    const testkit::Placement iorb = target->module("veridador").place("RAID_IOTS", "iorb");
    host.memory.failReads(req(3) + iorb.offset, iorb.size);
    // Level 2 indents the IOTS lines as iotsText(req(3), 2) does, so its prefix can be cut from
    // that text.
    const std::string text = printed([] { t64::raid_print_common_queue(req(3), 2, 1, 2); });
    const std::string head = iotsText(req(3), 2);
    // The expected text is the IOTS up to and including its "IORB: " label, then the failure
    // naming the IORB's address, then element 4's fixed line.
    EXPECT_EQ(text, head.substr(0, head.find("IORB: ") + 6) + "Err reading IORB field:opcode at " +
                        hex(req(3) + iorb.offset) + "\nfedts\n");
}

// Element 1 links back to element 0. The revisit message ends that walk, and a step limit of 1
// stops after the first element.
TEST_F(RequestPrinters, CyclicQueueStopsWhereItComesBackOrAtTheWalkBound)
{
    common(req(0), 0x10000000, req(1));
    common(req(1), 0x08000000, req(0));
    EXPECT_EQ(printed([] { t64::raid_print_common_queue(req(0), 0xFFFFFFFF, 1, 0); }),
              "fedts\ncxts\nList walk stopped: 0x" + hex(req(0)) + " was already visited.\n");
    brendl::walkStepLimit = 1;
    EXPECT_EQ(printed([] { t64::raid_print_common_queue(req(0), 0xFFFFFFFF, 1, 0); }),
              "fedts\nList walk stopped after 1 elements.\n");
}

// Every field of an IOTS, at level 1 and at level 20 (no indentation), and its IORB flag names
// from bit 0 up.
TEST_F(RequestPrinters, WholeIots)
{
    const std::uint64_t a = req(0);
    // With these cached values, the expected lines show a stamp 640 ticks before the cached count
    // as 10 seconds, and WholeSiots shows 64 ticks as 1 second.
    brendl::cachedTickCount = 0x200000000ull;
    brendl::cachedMaxIncrement = 156250;
    // Group 0x3C6 prints as 0x3c6, the LBA prints all 64 bits, and the state pointer kStates +
    // 0x100 prints as stateName(1).
    iots(a)
        .set("unit", 5).set("group", 0x3C6).set("common.state", kStates + 0x100).set("flags", 0x11).set("error", 0x22)
        .set("outstanding_requests", 3).set("siots_q.count", 0).set("current_lba", 0x123456789ull)
        .set("blocks_remaining", 0x40).set("blocks_transferred", 0x41).set("iorb.opcode", 0x28)
        .set("iorb.lba", 0xFFFFFFFF00ull).set("iorb.blocks", 0x80).set("iorb.buffer", 0xFFFFF80012345678ull)
        .set("iorb.request_id", 0xFFFFF80087654321ull).set("time_stamp.ticks", 0x200000000ull - 640);
    struct Case {
        std::uint32_t level, iorbFlags;
        std::string names;
    };
    // Names are separated by two blanks. A set bit without a name prints UNKNOWN_FLAG; e.g.
    // 0x10403C00 sets bits 10 to 13, 22 and 28, and only bit 22 has a name.
    const Case cases[] = {
        {1, 0, ""},
        {20, 0x80000000, " RAID_BACKFILL "},
        {1, 0x00030201, " IORB_HOST_XFER  IORB_INTERNAL_HOST_XFER  WRITE_IS_NON_BUFFERED_REQ  WRITE_IS_BUFFERED_REQ "},
        {0, 0x10403C00,
         " UNKNOWN_FLAG  UNKNOWN_FLAG  UNKNOWN_FLAG  UNKNOWN_FLAG  RAID_READ_ONLY_BV  UNKNOWN_FLAG "},
    };
    for (const Case& c : cases) {
        target->record("RAID_IOTS", a).set("iorb.flags", c.iorbFlags);
        // p is the level's indentation (none at level 20); q adds six blanks for the continuation
        // lines.
        const std::string p = indent(c.level), q = p + blanks(6);
        // The siots value printed is a + siotsOffset, the address of the IOTS's own SIOTS queue
        // field, not a queued SIOTS.
        EXPECT_EQ(printed([&] { t64::raid_print_iots(a, 1, c.level); }),
                  p + "IOTS: 0x" + hex(a) + " unit:0x5 group:0x3c6 state: " + stateName(1) + " fl:0x11 err:0x22\n" + q +
                      "outst:0x3 siots cnt:0x0 cur lba:0x123456789 rem:0x40 xferred:0x41 siots:0x" +
                      hex(a + siotsOffset) + " \n" + q + "IORB: op:0x28 fl:0x" + hex(c.iorbFlags) + " " + c.names +
                      "\n" + q + "      lba:0xffffffff00 blks:0x80 buffer:0xfffff80012345678 \n" + q +
                      "      req_id:0xfffff80087654321 sender vid: 0x20 name: pipe.sfe minor: 0x40\n" + q +
                      "TIMING:  DeltaSeconds: 10 DeltaTicks: 640\n")
            << c.level << " " << hex(c.iorbFlags);
    }
}

// With a nonzero mode an IOTS walks its SIOTS queue one level deeper, at most its count.
TEST_F(RequestPrinters, IotsWithItsSiots)
{
    // The queue counts one SIOTS, although req(1) links on to req(2), so only req(1) prints.
    iots(req(0)).set("siots_q.count", 1).set("siots_q.head", req(1));
    siots(req(1)).set("common.next_ptr", req(2));
    siots(req(2));
    EXPECT_EQ(printed([] { t64::raid_print_iots(req(0), 1, 0); }),
              iotsText(req(0), 0, withSiots(1)) + siotsText(req(1), 1));
    // Mode 0 prints the IOTS alone.
    EXPECT_EQ(printed([] { t64::raid_print_iots(req(0), 0, 0); }), iotsText(req(0), 0, withSiots(1)));
}

// Every field of a SIOTS at level 1 and 20, its waiting notes, its state history and its VRTS.
TEST_F(RequestPrinters, WholeSiots)
{
    // a is the SIOTS under test, and vrts is the record its vrts_ptr names.
    const std::uint64_t a = req(0), vrts = req(1);
    brendl::cachedTickCount = 0x200000000ull;
    brendl::cachedMaxIncrement = 156250;
    // prevState entries lie at this stride; it is checked below against the type's size.
    const std::uint32_t stride = stateSize;
    siots(a, 0x04000011)
        .set("common.state", kStates + 0x200).set("start_lba", 0x1000).set("xfer_count", 0x10).set("wait_count", 1)
        .set("algorithm", 2).set("error", 3).set("parity_start", 0xABCDEF012ull).set("parity_count", 4)
        .set("parity_pos", 5).set("start_pos", 6).set("dead_pos", 7).set("dead_pos_2", 8).set("data_disks", 9)
        .set("drive_operations", 10).set("buf_id", 0xFFFFF80099000000ull).set("fedts.status", 0x11)
        .set("fedts.fed_code", 0x12).set("fedts.flags", 0x1FF).set("misc_ts.status", 0x13)
        .set("misc_ts.req_status", 0x14).set("continue_bitmask", 0x15).set("needs_continue_bitmask", 0x16)
        .set("time_stamp.ticks", 0x200000000ull - 64).set("state_index", 1).set("prevState[0].state", kStates)
        .set("prevState[5].state", kStates + 0x500).set("vrts_ptr", vrts);
    ASSERT_EQ(stride, target->module("veridador").typeSize("RAID_COMMON_STATE"));
    // A nonzero CRC bitmap appears on the VRTS line; with 0, the line shows only the address (see
    // SiotsChains).
    target->record("RAID_VR_TS", vrts).set("u_crc_bitmap", 1);
    const std::string cm = "This siots is waiting for the CM to send a shutdown or continue ioctl to this raid group.";
    const std::string log = "This siots is waiting for the rebuild log thread.";
    struct Case {
        std::uint32_t level, flags;
        std::vector<std::string> notes;
    };
    // Flag 0x2000 adds the CM note and 0x100000 the rebuild-log note, CM first when both are set;
    // 0x1 adds neither.
    const Case cases[] = {
        {1, 0x102000, {cm, log}},
        {20, 0x100000, {log}},
        {1, 0x2000, {cm}},
        {0, 0x1, {}},
    };
    for (const Case& c : cases) {
        target->record("RAID_SUB_IOTS", a).set("flags", c.flags);
        // b indents the SIOTS continuation lines seven blanks past the level's indentation.
        const std::string p = indent(c.level), b = p + blanks(7);
        std::string notes;
        for (const std::string& n : c.notes)
            notes += "\n" + b + n;
        // fedts.flags 0x1FF prints as 0xff. retried shows YES for the common flags 0x04000011,
        // whose bit 0x10 is set, as in Fruts.
        EXPECT_EQ(printed([&] { t64::raid_print_siots(a, 1, c.level); }),
                  p + "SIOTS: 0x" + hex(a) + " state:" + stateName(2) + "  lba:0x1000 blks:0x10 fl:0x" + hex(c.flags) +
                      " wt:0x1 alg:0x2 err:0x3" + notes + "\n" + b +
                      "pa_st:0xabcdef012 pa_ct:0x4 ppos:0x5 spos:0x6 dpos:0x7 dpos1:0x8 dsks:0x9 dops:0xa "
                      "buf_id:0xfffff80099000000 retried:YES\n" + b +
                      "fedts: status:0x11 fed_code:0x12 flags:0xff cxts: status:0x13 req_status:0x14\n" + b +
                      "continue_bitmask: 0x15  needs_continue_bitmask:0x16       TIMING:  DeltaSeconds: 1 "
                      "DeltaTicks: 64\n" + b + "History: [0]:" + stateName(0) + " [1]:" + stateName(5) + " \n" + p +
                      "  VRTS: 0x" + hex(vrts) + "  u_crc_bitmap: 0x1 \n")
            << c.level << " " << hex(c.flags);
    }
}

// Mode 0 prints no chains; a nonzero mode prints each chain that is there, in order, under its
// header one level deeper, then the VRTS line or the closing line end.
TEST_F(RequestPrinters, SiotsChains)
{
    // A read chain of one FRUTS, a write chain of two linked FRUTS, and one nested SIOTS in the
    // queue.
    siots(req(0))
        .set("read_fruts_ptr", req(1)).set("write_fruts_ptr", req(2)).set("nsiots_q.head", req(4))
        .set("nsiots_q.count", 1);
    fruts(req(1));
    fruts(req(2)).set("common.next_ptr", req(3));
    fruts(req(3));
    siots(req(4), brendl::kKindNestedSiots);
    // Mode 0 follows none of the chains.
    EXPECT_EQ(printed([] { t64::raid_print_siots(req(0), 0, 1); }), siotsText(req(0), 1));
    const std::string chains = indent(2) + "read fruts chain\n" + frutsText(req(1), 2) + indent(2) +
                               "write fruts chain\n" + frutsText(req(2), 2) + frutsText(req(3), 2) + indent(2) +
                               "NESTED\n" + siotsText(req(4), 2);
    // Mode 1 prints each chain's heading at level 2, followed by its records.
    EXPECT_EQ(printed([] { t64::raid_print_siots(req(0), 1, 1); }), siotsText(req(0), 1, withChains(chains)));
    // A VRTS with a zero bitmap: the tail line shows only its address.
    target->record("RAID_SUB_IOTS", req(0)).set("vrts_ptr", req(5));
    target->record("RAID_VR_TS", req(5));
    EXPECT_EQ(printed([] { t64::raid_print_siots(req(0), 0, 1); }),
              siotsText(req(0), 1, withTail(indent(1) + "  VRTS: 0x" + hex(req(5)) + " \n")));
}

// A SIOTS nested in itself, and an IOTS whose SIOTS queue holds the IOTS, print 32 levels and
// then the nesting limit's line.
TEST_F(RequestPrinters, RecordHoldingItselfStopsAtTheNestingLimit)
{
    // The checks count how many record headers printed before the limit line.
    const std::uint32_t limit = brendl::kNestingLimit;
    // The nested queue's head is the SIOTS itself, so each level prints it again, one level
    // deeper.
    siots(req(0)).set("nsiots_q.head", req(0));
    std::string text = printed([] { t64::raid_print_siots(req(0), 1, 0); });
    EXPECT_EQ(occurrences(text, "SIOTS: 0x" + hex(req(0)) + " "), limit);
    EXPECT_EQ(occurrences(text, "Nesting limit reached\n"), 1u);
    // After the limit message, each of the unwinding levels ends with one newline.
    EXPECT_TRUE(text.ends_with("NESTED\nNesting limit reached\n" + std::string(limit, '\n'))) << text;

    // An IOTS whose SIOTS queue holds itself: mode 2 follows the queue down to the limit.
    iots(req(1)).set("siots_q.count", 1).set("siots_q.head", req(1));
    text = printed([] { t64::raid_print_iots(req(1), 2, 0); });
    EXPECT_EQ(occurrences(text, "IOTS: 0x" + hex(req(1)) + " "), limit);
    // The innermost IOTS stops after its TIMING label.
    EXPECT_TRUE(text.ends_with("      TIMING: \nNesting limit reached\n")) << text;
}

TEST_F(RequestPrinters, RgdbQueues)
{
    const std::uint64_t g = kRgdbs;
    common(req(0), 0x10000000, req(1));
    common(req(1), 0x08000000);
    common(req(2), 0x02000000);
    rgdb(3, g).set("unit_type", 2);
    // Both queue counts are 0, so nothing prints, not even the header.
    EXPECT_EQ(printed([&] { t64::raid_print_rgdb_queues(g, 1); }), "") << "both queues empty";
    // An active queue of two: the header names the minor, type and type name, then come the queue
    // line, its elements, and a closing blank line.
    target->record("RAID_GROUP_DB", g)
        .set("active_q.head", req(0)).set("active_q.tail", req(1)).set("active_q.count", 2);
    EXPECT_EQ(printed([&] { t64::raid_print_rgdb_queues(g, 1); }),
              "RAID GROUP DB 0x" + hex(g) + " minor: 0x3 type: 0x2 - RG_RAID5\nActive q: head:0x" +
                  hex(req(0), true) + " tail:0x" + hex(req(1), true) + " count:0x2\nfedts\ncxts\n\n");
    // An active count of 0 hides the active queue, even though its head still points at req(0);
    // type 6 has no name and prints UNKNOWN.
    target->record("RAID_GROUP_DB", g)
        .set("unit_type", 6).set("active_q.count", 0).set("wait_q.head", req(2)).set("wait_q.tail", req(2))
        .set("wait_q.count", 1);
    EXPECT_EQ(printed([&] { t64::raid_print_rgdb_queues(g, 1); }),
              "RAID GROUP DB 0x" + hex(g) + " minor: 0x3 type: 0x6 - UNKNOWN\nWait q: head:0x" + hex(req(2), true) +
                  " tail:0x" + hex(req(2), true) + " count:0x1\nnest vrts\n\n");
    // An unmapped RGDB fails at the active queue's head and prints nothing else.
    EXPECT_EQ(printed([] { t64::raid_print_rgdb_queues(kUnmapped, 1); }),
              "Err reading RAID_IOTS_QUEUE field:head at " +
                  hex(kUnmapped + target->module("veridador").place("RAID_GROUP_DB", "active_q").offset) + "\n");
}

// A break in an inner walk ends every walk of the command: the IOTS's SIOTS queue, the active
// queue after it and the wait queue.
TEST_F(RequestPrinters, BreakMidWalkEndsTheCommand)
{
    // The active queue holds two IOTS; the first has one queued SIOTS, where the break falls.
    const std::uint64_t g = kRgdbs;
    iots(req(0)).set("siots_q.count", 1).set("siots_q.head", req(1)).set("common.next_ptr", req(2));
    siots(req(1));
    iots(req(2));
    iots(req(3));
    rgdb(1, g)
        .set("active_q.head", req(0)).set("active_q.count", 2).set("wait_q.head", req(3)).set("wait_q.tail", req(3))
        .set("wait_q.count", 1);
    // The break is armed just before the command runs, inside the captured output.
    const std::string text = printed([&] {
        host.breakAfterPolls(1);
        t64::raid_print_rgdb_queues(g, 1);
    });
    // After the break, the IOTS shows its SIOTS-count header but no SIOTS, and the active queue's
    // second IOTS is skipped. The wait queue prints only its line and the closing blank line.
    EXPECT_EQ(text, "RAID GROUP DB 0x" + hex(g) + " minor: 0x1 type: 0x0 - RG_LU\nActive q: head:0x" + hex(req(0), true) +
                        " tail:0x0 count:0x2\n" + iotsText(req(0), 0, withSiots(1)) + "Wait q: head:0x" +
                        hex(req(3), true) + " tail:0x" + hex(req(3), true) + " count:0x1\n\n");
    // The abort is still requested after the command returns.
    EXPECT_TRUE(brendl::abortRequested());
}

// The BM_MEMORY_VECTOR at req(1) is what sg_id names; its memory_ptr appears on the sg line.
TEST_F(RequestPrinters, Fruts)
{
    const std::uint64_t a = req(0), vector = req(1);
    target->record("BM_MEMORY_VECTOR", vector).set("memory_ptr", 0xFFFFF8002C000000ull);
    fruts(a)
        .set("common.state", kStates + 0x300).set("position", 0xFF).set("lba", 0x123456789ull).set("blocks", 0x80)
        .set("opcode", 0x28).set("xfer_count", 0x100000005ull).set("dh_code", 0x200000007ull).set("flags", 0x12)
        .set("iorb_flags", 0x34).set("sg_id", vector);
    struct Case {
        const char* what;
        std::uint32_t common, status, mode, level;
        std::string end;  // after the sg line
    };
    // retried follows bit 0x10 of the common flags. The outstanding note needs status 0xFFFFFFFF
    // and mode 1; in mode 2 it does not appear.
    const Case cases[] = {
        {"answered", 0x20000001, 0, 2, 1, ""},
        {"not started", 0x20000010, 0xFFFFFFFF, 2, 1, ""},
        {"outstanding, terse", 0x20000001, 0xFFFFFFFF, 1, 1, "         This fruts is still outstanding.\n"},
        {"outstanding at level 20", 0x20000011, 0xFFFFFFFF, 1, 20, "       This fruts is still outstanding.\n"},
    };
    for (const Case& c : cases) {
        target->record("RAID_FRU_TS", a).set("common.flags", c.common).set("status", c.status);
        // Only the low 32 bits of xfer_count and dh_code print. The note line carries seven blanks
        // after the level's indentation: nine in all at level 1, seven at level 20.
        const std::string p = indent(c.level);
        EXPECT_EQ(printed([&] { t64::raid_print_fruts(a, c.mode, c.level); }),
                  p + "FRUTS: 0x" + hex(a) + " state:" + stateName(3) +
                      "  pos:0xff lba:0x123456789 blks:0x80 op:0x28 xfer_count:0x5 dh_code:0x7\n" + p +
                      "       fl:0x12iorb_flags:0x34 st:0x" + hex(c.status) + " retried: " +
                      (c.common & 0x10 ? "YES" : "NO") + " sgid: 0x" + hex(vector) +
                      " type:0x0 memory:0xfffff8002c000000\n" + c.end)
            << c.what;
    }
}

// The group of a FRUTS is its IOTS's: one parent up from a SIOTS, two from a nested SIOTS; any
// other parent has none.
TEST_F(RequestPrinters, FrutsGroup)
{
    // Two IOTS with groups 7 and 9 head the parent chains below.
    iots(req(0)).set("group", 7);
    iots(req(1)).set("group", 9);
    siots(req(2)).set("common.parent_ptr", req(0));
    siots(req(3)).set("common.parent_ptr", req(1));
    siots(req(4), brendl::kKindNestedSiots).set("common.parent_ptr", req(3));
    // req(5) has no parent, and req(6) is a FRUTS; neither leads to a group.
    siots(req(5)).set("common.parent_ptr", 0);
    fruts(req(6));
    struct Case {
        const char* what;
        std::uint64_t parent, iots;
        std::uint32_t group;
    };
    const Case cases[] = {
        {"SIOTS", req(2), req(0), 7},
        {"nested SIOTS", req(4), req(1), 9},
        {"SIOTS without IOTS", req(5), 0, t64::kNoGroup},
        {"a FRUTS as parent", req(6), 0, t64::kNoGroup},
    };
    for (const Case& c : cases) {
        target->record("RAID_FRU_TS", req(7)).set("common.flags", brendl::kKindFruts).set("common.parent_ptr", c.parent);
        // Starting values unlike any expected result, so the checks show that both calls wrote
        // their outputs.
        std::uint64_t owner = 0x5A5A;
        std::uint32_t group = 0x5A5A;
        EXPECT_EQ(printed([&] {
                      t64::raid_siots_parent_iots(c.parent, &owner);
                      t64::raid_fruts_group(req(7), &group);
                  }),
                  "")
            << c.what;
        EXPECT_EQ(owner, c.iots) << c.what;
        EXPECT_EQ(group, c.group) << c.what;
    }
    std::uint32_t group = 0;
    // An unreadable FRUTS reports the failed parent read and still sets kNoGroup.
    EXPECT_EQ(printed([&] { t64::raid_fruts_group(kUnmapped, &group); }),
              "Err reading RAID_COMMON field:parent_ptr at " + hex(kUnmapped) + "\n");
    EXPECT_EQ(group, t64::kNoGroup);
}

// A LUN_TS at level 1 (continuation lines and history after nine blanks), its flag names (bits 0
// to 6 only) and its one-byte status; modes 1 and 2 without the waiting bit do not follow it.
TEST_F(RequestPrinters, Lunts)
{
    // The state log's one set slot prints as history entry [0] with stateName(6).
    const std::uint64_t a = req(0);
    lunts(a)
        .set("unit", 12).set("common.state", kStates + 0x400).set("iorb.opcode", 0x2A).set("iorb.flags", 0x10)
        .set("iorb.lba", 0x123456789ull).set("iorb.blocks", 0x40).set("iorb.buffer", 0xFFFFF80012340000ull)
        .set("iorb.request_id", 0xFFFFF80056780000ull).set("msg_status", 0xFF).set("buf_id", 0xFFFFF8009A000000ull)
        .set("state_log.index", 0).set("state_log.log[3].state", kStates + 0x600);
    struct Case {
        std::uint32_t flags, mode;
        std::string names;
    };
    // 0x80 names nothing, since bit 7 has no name; 0x7F names bits 0 to 6; 0xFFFFFFFE names bits 1
    // to 6 and nothing above.
    const Case cases[] = {
        {0x80, 2, ""},
        {0x7F, 1,
         " LUN_WAIT_BIND_DRIVER  LUN_TS_ABORTED  LUN_TS_HELD  LUN_TS_STATUS_SENT  LUN_WAITING_FOR_BM  LUN_WAITING_BUSY "
         " LUN_MAX_LUNTS_FLAG "},
        {0xFFFFFFFE, 2,
         " LUN_TS_ABORTED  LUN_TS_HELD  LUN_TS_STATUS_SENT  LUN_WAITING_FOR_BM  LUN_WAITING_BUSY  LUN_MAX_LUNTS_FLAG "},
    };
    for (const Case& c : cases) {
        target->record("LUN_TS", a).set("flags", c.flags);
        EXPECT_EQ(printed([&] { t64::raid_print_lunts(a, c.mode, 1); }),
                  "  LUNTS: 0x" + hex(a) + " unit: 12 (0xc) state:" + stateName(4) + "\n" + blanks(9) +
                      "IORB: op:0x2a fl:0x10 lba:0x123456789 blks:0x40 buffer:0xfffff80012340000 "
                      "req_id:0xfffff80056780000 \n" + blanks(9) + "flags: 0x" + hex(c.flags) + " " + c.names + "\n" +
                      blanks(9) + "error: 0xff buf_id: 0xfffff8009a000000\n" + blanks(9) + "History: [0]:" +
                      stateName(6) + " \n\n")
            << hex(c.flags);
    }
    // An unmapped LUN_TS fails at its unit field and prints nothing else.
    EXPECT_EQ(printed([] { t64::raid_print_lunts(kUnmapped, 1, 1); }),
              "Err reading LUN_TS field:unit at " + hex(kUnmapped) + "\n");
}

// Accounting mode prints nothing: the request counts for its unit and the totals, by its sender.
TEST_F(RequestPrinters, LuntsInAccountingMode)
{
    lunts(req(0)).set("unit", 7).set("flags", 1);
    // Accounting combined with traversal prints nothing and only counts.
    EXPECT_EQ(printed([] { t64::raid_print_lunts(req(0), t64::kModeAccounting | t64::kModeTraverse, 1); }), "");
    // Counters are indexed by class plus kAcctClasses * (1 + unit); index 0 holds the totals of
    // the first class.
    EXPECT_EQ(t64::raid_acct_count(0), 1u) << "the totals of the SFE class";
    EXPECT_EQ(t64::raid_acct_count(t64::kAcctClasses * (1 + 7)), 1u) << "unit 7's SFE counter";
    // The report's text is captured by printed and not checked.
    printed([] { t64::raid_lun_stats_report(); });
}

// A unit's queues: nothing when both are empty; the header, each non-empty queue's line and its
// requests at level 1; in accounting mode only the requests, counted.
TEST_F(RequestPrinters, LundbQueues)
{
    // The LUN DB of unit 5, with group, writes outstanding and state set for the header line.
    const std::uint64_t db = lundbAt(5);
    lundb(5).set("group", 2).set("writes_outstanding", 3).set("state", 1);
    // With both queues empty, nothing prints.
    EXPECT_EQ(printed([&] { t64::raid_print_lundb_queues(db, 2); }), "");
    lunts(req(0)).set("unit", 5).set("common.next_ptr", req(1));
    lunts(req(1)).set("unit", 5);
    lunts(req(2)).set("unit", 5);
    target->record("LUN_DB", db)
        .set("active.head", req(0)).set("active.tail", req(1)).set("active.count", 2)
        .set("waiting_for_dirty.head", req(2)).set("waiting_for_dirty.tail", req(2)).set("waiting_for_dirty.count", 1);
    EXPECT_EQ(printed([&] { t64::raid_print_lundb_queues(db, 1); }),
              "LUN DB 0x" + hex(db) + " unit: 0x5 group: 0x2 writes_outstanding: 0x3 state: 0x1\nActive queue: head:0x" +
                  hex(req(0), true) + " tail:0x" + hex(req(1), true) + " count:0x2\n" + luntsText(req(0), 1, 5) +
                  luntsText(req(1), 1, 5) + "Waiting for dirty queue: head:0x" + hex(req(2), true) + " tail:0x" +
                  hex(req(2), true) + " count:0x1\n" + luntsText(req(2), 1, 5) + "\n");
    // Accounting mode prints nothing, and unit 5's counter shows 3, one for each request in the
    // two queues.
    EXPECT_EQ(printed([&] { t64::raid_print_lundb_queues(db, t64::kModeAccounting); }), "");
    EXPECT_EQ(t64::raid_acct_count(t64::kAcctClasses * (1 + 5)), 3u);
    printed([] { t64::raid_lun_stats_report(); });
    // The active queue's count is the first field read, so an unmapped LUN DB fails there.
    EXPECT_EQ(printed([] { t64::raid_print_lundb_queues(kUnmapped, 1); }),
              "Err reading RAID_COMMON_QUEUE field:count at " +
                  hex(kUnmapped + target->module("veridador").place("LUN_DB", "active").offset) + "\n");
}

}  // namespace
}  // namespace raid_printers_test
