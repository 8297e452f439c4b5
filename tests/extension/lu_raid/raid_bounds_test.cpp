// What the RAID-group driver views do with damaged or hostile target data: indexes beyond their
// rings and tables, lists that loop, structures that hold themselves, breaks and failed reads.
#include "framework/abort.h"
#include "framework/walk.h"
#include "lu_raid/raid_requests.h"
#include "raid_fixture.h"

#include <string>

namespace raid_bounds_test {
namespace {

using namespace raidtest;
using brendl::u32;

// Feeds damaged records into the fixture's simulated target memory and checks what the RAID views
// print. The damage covers indexes past a table or ring, lists that loop, records that point at
// themselves, a user break and reads that fail. Each test builds RecordImage records and places
// them at the fixed addresses below. It then runs a command through run(), or calls a print
// function inside printed(), and compares the text. SetUp places an IOTS queue at kIotsQ, which
// the RGDBs here point at so that their busies line can print.
constexpr std::uint64_t kRgdb = 0x91000000, kIotsQ = 0x91100000;
constexpr std::uint64_t kA = 0xA0000000, kB = 0xA0010000, kQueue = 0xA0100000;

class RaidBoundsTest : public RaidTest {
protected:
    // The base SetUp runs first; after it, the IOTS queue image goes at kIotsQ, the address these
    // tests store in each RGDB's iotsQueue field.
    void SetUp() override {
        RaidTest::SetUp();
        testkit::iotsQueueImage().place(host.memory, kIotsQ);
    }
    // Clears the logs before calling fn, so the returned text holds only what fn printed, not what
    // earlier steps of the test printed.
    std::string printed(const std::function<void()>& fn) {
        host.clearLogs();
        fn();
        return host.output;
    }
    // The search resumes one character after each match, so overlapping matches are counted: "aa"
    // in "aaa" counts 2.
    static std::size_t occurrences(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// Unit 5000 is past the per-unit accounting table. Its one queued request, from the device named
// "pipe.sfe", still adds 1 to the SFE total. The unit table gets no row and the group table stays
// empty.
TEST_F(RaidBoundsTest, AUnitBeyondTheAccountingTableIsCountedInTheTotalsOnly) {
    RecordImage lunts = testkit::lunTsImage();
    lunts.set(R.lunTs.unit, 5000);
    testkit::iorbOf(lunts, true).set(R.iorb.senderVid, 1);
    lunts.place(host.memory, kA);
    // Vid 1 is the IORB's sender, and its device name "pipe.sfe" is what puts the request in the
    // SFE column.
    testkit::placeDevice(host, 1, 0x93000000, "pipe.sfe", 0);
    RecordImage ldb = testkit::lunDbImage();
    ldb.set(R.lunDb.unit, 9).set(R.lunDb.active.head, kA).set(R.lunDb.active.count, 1);
    testkit::placeLunDb(host, 9, 0x92000000, ldb);
    const std::string rule = "|------|----------|----------|----------|----------|----------\n";
    EXPECT_EQ(run("raid_lun_stats", "9"),
              "Totals across all units.\n"
              "|      | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule +
                  "|      | 00000001 | 00000000 | 00000000 | 00000000 | 00000000 \n"
                  "\n"
                  "| unit | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule +
                  "\n"
                  "|group | SFE      | Cache    | Rebuild  | Verify   | Other   \n" + rule);
}

// The LUN_TS history prints backwards from the slot before historyIndex, wrapping round four
// slots. With index 2 the order is slot 1, 0, 3, 2, which gives s1 s0 s3 s2. With index 0 it
// starts at slot 3. Index 99 is past the ring and prints as index 0 does.
TEST_F(RaidBoundsTest, HistoryIndexesBeyondTheirRings) {
    // Each state address gets a symbol so that history entries print as names; s5 is used only by
    // the SIOTS part below.
    host.symbolAt(0x80200000, "VERIDADOR!s0");
    host.symbolAt(0x80200100, "VERIDADOR!s1");
    host.symbolAt(0x80200200, "VERIDADOR!s2");
    host.symbolAt(0x80200300, "VERIDADOR!s3");
    host.symbolAt(0x80200500, "VERIDADOR!s5");
    RecordImage lunts = testkit::lunTsImage();
    lunts.set(R.lunTs.unit, 3).set(R.lunTs.flags, 0x81);
    // Slot k holds 0x80200000 + 0x100*k, the address whose symbol is VERIDADOR!sk.
    for (std::uint32_t k = 0; k < 4; ++k)
        lunts.element(R.lunTs.history, k).set(u32(0), 0x80200000 + 0x100 * k);
    const struct {
        std::uint32_t index;
        const char* history;
    } cases[] = {
        {0, "       history: state[0]:VERIDADOR!s3   state[1]:VERIDADOR!s2   \n"
            "                state[2]:VERIDADOR!s1   state[3]:VERIDADOR!s0   \n"},
        {99, "       history: state[0]:VERIDADOR!s3   state[1]:VERIDADOR!s2   \n"
             "                state[2]:VERIDADOR!s1   state[3]:VERIDADOR!s0   \n"},
        {2, "       history: state[0]:VERIDADOR!s1   state[1]:VERIDADOR!s0   \n"
            "                state[2]:VERIDADOR!s3   state[3]:VERIDADOR!s2   \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        lunts.set(R.lunTs.historyIndex, c.index);
        lunts.place(host.memory, kA);
        EXPECT_EQ(printed([] { brendl::raid_print_lunts(kA, 1); }),
                  "   LUNTS: 0xa0000000 unit: 3 (0x3) state:\n"
                  "       IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0 req_id:0x0 \n"
                  "       flags: 0x81  LUN_WAIT_BIND_DRIVER \n"
                  "       error: 0x0 buf_id: 0x0\n" +
                      std::string(c.history));
    }
    // An empty slot ends the history.
    lunts.element(R.lunTs.history, 1).set(u32(0), 0);
    // Index 99 again starts at slot 3: s3 and s2 print, then the now-empty slot 1 ends the list
    // before s0.
    lunts.set(R.lunTs.historyIndex, 99);
    lunts.place(host.memory, kA);
    std::string text = printed([] { brendl::raid_print_lunts(kA, 1); });
    const std::string shortHistory = "       history: state[0]:VERIDADOR!s3   state[1]:VERIDADOR!s2   \n";
    // Only the tail is compared, since the header lines are the same as in the loop above.
    EXPECT_EQ(text.substr(text.size() - shortHistory.size()), shortHistory);

    // SIOTS history uses slots 0, 3 and 5. In the expected text the bracket number counts steps
    // back from the newest slot, and empty slots are skipped without ending the list. With index 0
    // or 99: slot 5 is step 0 (s5), slot 3 is step 2 (s3) and slot 0 is step 5 (s0).
    RecordImage siots = testkit::siotsImage();
    siots.element(R.siots.history, 5).set(u32(0), 0x80200500);
    siots.element(R.siots.history, 0).set(u32(0), 0x80200000);
    siots.element(R.siots.history, 3).set(u32(0), 0x80200300);
    for (std::uint32_t index : {0u, 99u}) {
        SCOPED_TRACE(index);
        siots.set(R.siots.historyIndex, index);
        siots.place(host.memory, kB);
        text = printed([] { brendl::raid_print_siots(kB, 0); });
        EXPECT_NE(text.find("\n         [0]-VERIDADOR!s5 [2]-VERIDADOR!s3 [5]-VERIDADOR!s0 \n"), std::string::npos)
            << text;
    }
    // Entry 3 starts a second line when its slot is in use.
    siots.set(R.siots.historyIndex, 3);
    siots.place(host.memory, kB);
    EXPECT_NE(printed([] { brendl::raid_print_siots(kB, 0); })
                  .find("\n         [2]-VERIDADOR!s0 \n         [3]-VERIDADOR!s5 [5]-VERIDADOR!s3 \n"),
              std::string::npos);
}

// A mirror at position 20 in a six-disk group has no disk number to show. Its member line lacks
// the disk:[..] field that kGroup3 prints for mirrors whose position is in the set.
TEST_F(RaidBoundsTest, AMemberBeyondTheDiskSetPrintsItsShortLine) {
    RecordImage mirror = testkit::rgdbImage();
    // Position 20 is past the six-disk set given to group 3 just below.
    mirror.set(R.rgdb.minor, 490).set(R.rgdb.group, 3).set(R.rgdb.unitType, 4).set(R.rgdb.position, 20);
    mirror.set(R.rgdb.iotsQueue, kIotsQ);
    testkit::rgdbMember(mirror, 0).set(R.rgdb.memberVid, 0x30).set(R.rgdb.memberSwapped, 2);
    testkit::placeRgdb(host, 490, kRgdb, mirror);
    adm.group(3).set(L.group.numDisks, 6);
    // The adm change reaches target memory only through placeDatabase, so it follows each edit of
    // adm.group(3).
    placeDatabase();
    std::string text = run("raid_mirror_rgdb", "490");
    EXPECT_NE(text.find("\n   fru[0] vid:0x30 swapped:0x2\n    mirror db: rd_io:0x0 wr_io:0x0 index:0x0\n"),
              std::string::npos)
        << text;
    // A group that claims 40 disks shows the 16 of its disk set.
    RecordImage group = testkit::rgdbImage();
    group.set(R.rgdb.minor, 3).set(R.rgdb.group, 3).set(R.rgdb.iotsQueue, kIotsQ);
    testkit::placeRgdb(host, 3, kRgdb + 0x1000, group);
    // The total line shows the stored 40, but the map stops at position 15. Position 16 must not
    // appear.
    adm.group(3).set(L.group.numDisks, 40);
    placeDatabase();
    text = run("raid_rgdb", "3");
    EXPECT_NE(text.find("  total disks:     40\n"), std::string::npos);
    EXPECT_NE(text.find("     15 |\n            --------|"), std::string::npos);
    EXPECT_EQ(text.find("     16 |"), std::string::npos);
    // A group number beyond the group table selects no group: no disk map, short member lines.
    group.set(R.rgdb.group, 487);
    testkit::rgdbMember(group, 0).set(R.rgdb.memberVid, 0x31);
    testkit::placeRgdb(host, 3, kRgdb + 0x1000, group);
    text = run("raid_rgdb", "3");
    EXPECT_EQ(text.find("total disks"), std::string::npos);
    EXPECT_NE(text.find("\n   fru[0] vid:0x31 swapped:0x0\n"), std::string::npos);
}

// A ring of two IOTS under a count of three, or the most a count can be: each IOTS once, then the
// walk stops where it comes back.
TEST_F(RaidBoundsTest, ACyclicFreeIotsListStopsWhereItComesBack) {
    // a's previous is kB and b's previous is kA, a two-element ring. The queue's tail is kA, so
    // the walk prints a as 0), b as 1), and then meets a again.
    RecordImage a = testkit::iotsImage();
    a.set(R.common.previous, kB);
    a.place(host.memory, kA);
    RecordImage b = testkit::iotsImage();
    b.set(R.common.previous, kA);
    b.place(host.memory, kB);
    RecordImage queue = testkit::resourceQueueImage();
    queue.set(R.resourceQueue.tail, kA).set(R.resourceQueue.count, 3);
    queue.place(host.memory, kQueue);
    testkit::setGbPointer(host, R.gbPointers.freeIotsQueue, kQueue);
    // The stop message writes the address in upper-case hex, unlike the record lines.
    const std::string stop = "List walk stopped: 0xA0000000 was already visited.\n";
    // The count is either above the ring's length or the largest 32-bit value; either way the
    // visited check, not the count, ends the walk.
    for (std::uint32_t count : {3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        queue.set(R.resourceQueue.count, count);
        queue.place(host.memory, kQueue);
        std::string text = run("raid_free_iots");
        // rfind with position 0 returns 0 only when the text starts with the given line.
        EXPECT_EQ(text.rfind("0)  IOTS: 0xa0000000 ", 0), 0u);
        EXPECT_NE(text.find("1)  IOTS: 0xa0010000 "), std::string::npos);
        EXPECT_EQ(text.find("2) "), std::string::npos);
        ASSERT_GE(text.size(), stop.size());
        EXPECT_EQ(text.substr(text.size() - stop.size()), stop);
    }
}

// A SIOTS whose nested chain points to itself prints once per nesting level up to kNestingLimit,
// then one limit message.
TEST_F(RaidBoundsTest, AStructureHoldingItselfStopsAtTheNestingLimit) {
    RecordImage siots = testkit::siotsImage(true);
    siots.set(R.siots.nestedChain, kA);
    siots.place(host.memory, kA);
    std::string text = run("raid_siots", "-t 0xa0000000");
    EXPECT_EQ(occurrences(text, "  SIOTS: 0xa0000000 "), static_cast<std::size_t>(brendl::kNestingLimit));
    EXPECT_EQ(occurrences(text, "    NESTED\n    Nesting limit reached\n"), 1u);

    // An IOTS whose SIOTS queue holds the IOTS itself.
    RecordImage iots = testkit::iotsImage();
    // The SIOTS queue's head, at offset 0, is the IOTS's own address kB, and its count, at offset
    // 8, is 1. The IOTS therefore nests inside itself.
    iots.set(u32(R.iots.siotsQueue), kB).set(u32(R.iots.siotsQueue + 8), 1);
    iots.place(host.memory, kB);
    text = run("raid_iots", "0xa0010000");
    EXPECT_EQ(occurrences(text, " IOTS: 0xa0010000 "), static_cast<std::size_t>(brendl::kNestingLimit));
    EXPECT_EQ(occurrences(text, " Nesting limit reached\n"), 1u);
}

// The second argument bounds the walk. With 5, both records print and the walk ends at fed, whose
// next is 0; with 1 only the first prints; with 0 nothing prints. Flags 0x30000000 is no known
// kind, and 0x10000000 prints as fedts.
TEST_F(RaidBoundsTest, QueueKindsAndCounts) {
    RecordImage odd(R.common.size);
    odd.set(R.common.flags, 0x30000000).set(R.common.next, kB);
    odd.place(host.memory, kA);
    RecordImage fed(R.common.size);
    fed.set(R.common.flags, 0x10000000);
    fed.place(host.memory, kB);
    EXPECT_EQ(printed([] { brendl::raid_print_common_queue(kA, 5, 1); }),
              "unknown RAID COMMON type 0x30000000\nfedts\n");
    EXPECT_EQ(printed([] { brendl::raid_print_common_queue(kA, 1, 1); }), "unknown RAID COMMON type 0x30000000\n");
    EXPECT_EQ(printed([] { brendl::raid_print_common_queue(kA, 0, 1); }), "");
    // An RGDB type beyond the type table.
    RecordImage rgdb = testkit::rgdbImage();
    // Unit type 9 is past the type table and prints as UNKNOWN; the wait queue holds the fedts
    // record at kB.
    rgdb.set(R.rgdb.minor, 7).set(R.rgdb.unitType, 9).set(R.rgdb.wait.head, kB).set(R.rgdb.wait.count, 1);
    testkit::placeRgdb(host, 7, kRgdb, rgdb);
    EXPECT_EQ(run("raid_ios", "7"), "RAID GROUP DB 0x91000000 minor: 0x7 type: 0x9 - UNKNOWN\n"
                                    "Wait q: head:0xa0010000 tail:0x0 count:0x1\nfedts\n\n");
    // Minors 8 and 9000 have no RGDB placed; the message gives the minor in hex, so 9000 shows as
    // 0x2328.
    EXPECT_EQ(run("raid_ios", "8"), "No instance for this group minor: 0x8\n");
    EXPECT_EQ(run("raid_ios", "9000"), "No instance for this group minor: 0x2328\n");
}

// Four reserved entries at kA + 0x100*k are chained in order with request ids 0 to 3; the last
// entry's next is 0.
TEST_F(RaidBoundsTest, ABreakStopsAWalkAndTheCommand) {
    for (std::uint32_t k = 0; k < 4; ++k) {
        RecordImage entry = testkit::reservedResourceImage();
        entry.set(R.reserved.next, k < 3 ? kA + 0x100 * (k + 1) : 0).set(R.reserved.requestId, k);
        entry.place(host.memory, kA + 0x100 * k);
    }
    RecordImage queue = testkit::resourceQueueImage();
    queue.set(R.resourceQueue.reservedList, kA);
    queue.place(host.memory, testkit::kLunGb + R.lunGb.availableQueue);
    const std::string head = "lungb_sp_pp 90000100\nlungb_sp_p 90100000\noffset 2098\navail_lunts_pp 90102098\n"
                             " head:0x0 tail:0x0 count:0x0\n reserved_list 0xa0000000\n";
    const std::string entry0 = "  0)  next_ptr: 0xa0000100 originating_vid: 0x0 requesting_vid: 0x0 \n"
                               "      request_id:0x0 resource_ptr:0x0\n";
    const std::string entry1 = "  1)  next_ptr: 0xa0000200 originating_vid: 0x0 requesting_vid: 0x0 \n"
                               "      request_id:0x1 resource_ptr:0x0\n";
    // With a break after two polls only entries 0 and 1 print, and stickyAbort is left at 1 after
    // the command returns.
    host.breakAfterPolls(2);
    EXPECT_EQ(run("raid_lun_reserved_lunts"), head + entry0 + entry1);
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A list that loops back ends at the walk bound.
    RecordImage last = testkit::reservedResourceImage();
    // The last entry now points back to kA; walkStepLimit of 2 ends the walk before the loop
    // matters and prints the stop line.
    last.set(R.reserved.next, kA).set(R.reserved.requestId, 3);
    last.place(host.memory, kA + 0x300);
    brendl::walkStepLimit = 2;
    EXPECT_EQ(run("raid_lun_reserved_lunts"), head + entry0 + entry1 + "List walk stopped after 2 elements.\n");
}

// After a failed "LUN_GB *" read the pointer counts as 0 and the queue at that place is not read;
// after a failed queue read the queue's lines show 0. Neither walks the reserved list.
TEST_F(RaidBoundsTest, TheReservedLuntsLinesFollowAFailedRead) {
    RecordImage entry = testkit::reservedResourceImage();
    entry.set(R.reserved.requestId, 7);
    entry.place(host.memory, kA);
    RecordImage queue = testkit::resourceQueueImage();
    queue.set(R.resourceQueue.head, 1).set(R.resourceQueue.tail, 2).set(R.resourceQueue.count, 3);
    queue.set(R.resourceQueue.reservedList, kA);
    // The queue sits inside LUN_GB at the availableQueue offset; the header lines give the
    // pointer, the base, the offset 2098 and their sum.
    queue.place(host.memory, testkit::kLunGb + R.lunGb.availableQueue);
    const std::string sound = "lungb_sp_pp 90000100\nlungb_sp_p 90100000\noffset 2098\navail_lunts_pp 90102098\n"
                              " head:0x1 tail:0x2 count:0x3\n reserved_list 0xa0000000\n"
                              "  0)  next_ptr: 0x0 originating_vid: 0x0 requesting_vid: 0x0 \n"
                              "      request_id:0x7 resource_ptr:0x0\n";
    EXPECT_EQ(run("raid_lun_reserved_lunts"), sound);
    // Failing the first four bytes of the queue makes the whole queue read fail. All its fields,
    // reserved_list included, show 0, so no entry is walked.
    host.memory.failReads(testkit::kLunGb + R.lunGb.availableQueue, 4);
    const std::string zeroQueue = " head:0x0 tail:0x0 count:0x0\n reserved_list 0x0\n";
    EXPECT_EQ(run("raid_lun_reserved_lunts"), "lungb_sp_pp 90000100\nlungb_sp_p 90100000\noffset 2098\n"
                                              "avail_lunts_pp 90102098\n"
                                              "Read RAID_RESOURCE_QUEUE @ 0x90102098 failed.\n" + zeroQueue);
    // With the LUN_GB pointer unreadable the base counts as 0, so avail_lunts_pp is just the
    // offset, 2098. clearLogs empties the read log so the loop below sees only this run's reads.
    host.memory.failReads(testkit::kLunGbPointer, 4);
    host.clearLogs();
    EXPECT_EQ(run("raid_lun_reserved_lunts"), "lungb_sp_pp 90000100\nRead LUN_GB * @ 0x90000100 failed.\n"
                                              "lungb_sp_p 0\noffset 2098\navail_lunts_pp 2098\n" + zeroQueue);
    // The queue at the offset-only address must never be read.
    for (const auto& r : host.reads)
        EXPECT_NE(r.address, 0x2098u);
}

// A sender whose device cannot be read still has its line, with 0 and an empty name.
TEST_F(RaidBoundsTest, TheSenderLineFollowsAFailedDeviceRead) {
    // Vid 0x60 has no device placed; the device read at 0 fails, yet the sender line prints with
    // an empty name and minor 0.
    RecordImage iots = testkit::iotsImage();
    testkit::iorbOf(iots, false).set(R.iorb.senderVid, 0x60).set(R.iorb.requestId, 0x42);
    iots.place(host.memory, kA);
    std::string text = run("raid_iots", "0xa0000000");
    EXPECT_NE(text.find("             req_id:0x42 Read DEVICE @ 0x00000000 failed.\n"
                        "sender vid: 0x60 name:  minor: 0x0\n"
                        "       TIMING: \n"),
              std::string::npos)
        << text;
}

TEST_F(RaidBoundsTest, FailedReadsNameTheirRecords) {
    RecordImage queue = testkit::resourceQueueImage();
    // The queue's tail points at kA, where nothing is placed, so the first MIRROR_IOTS read fails.
    queue.set(R.resourceQueue.tail, kA).set(R.resourceQueue.count, 1);
    queue.place(host.memory, kQueue);
    testkit::setGbPointer(host, R.gbPointers.freeMirrorIotsQueue, kQueue);
    EXPECT_EQ(run("raid_free_mirror_iots"), "Read MIRROR_IOTS @ 0xa0000000 failed.\n");
    // No free-IOTS queue pointer is set in this test, so the queue is read at 0 and fails.
    EXPECT_EQ(run("raid_free_iots"), "Read IOTS_QUEUE @ 0x00000000 failed.\n");
    EXPECT_EQ(run("raid_iots", "0xa0000000"), "starting\nRead RAID IOTS @ 0xa0000000 failed.\n");
    EXPECT_EQ(run("raid_siots", "0xa0000000"), "0xa 0x1\nInput SIOTS is 0xa0000000\n"
                                               "Read RAID SIOTS @ 0xa0000000 failed.\n");
    // A SIOTS of another kind.
    RecordImage other(R.siots.size);
    // A record with the FRUTS kind flag, given to raid_siots, prints only the unknown-type line.
    other.set(R.common.flags, brendl::kKindFruts);
    other.place(host.memory, kA);
    EXPECT_EQ(run("raid_siots", "0xa0000000"), "0xa 0x1\nInput SIOTS is 0xa0000000\n"
                                               "Unknown common type 0x20000000\n");
    EXPECT_EQ(printed([] { brendl::raid_print_common_queue(kB, 3, 1); }), "Read RAID_COMMON @ 0xa0010000 failed.\n");
    EXPECT_EQ(printed([] { brendl::raid_print_vrts(kB, 1); }), "    VRTS: 0xa0010000 Read RAID_VR_TS @ 0xa0010000 failed.\n");
    // A null VRTS prints (NULL) with no line end.
    EXPECT_EQ(printed([] { brendl::raid_print_vrts(0, 1); }), "    VRTS: 0x0 (NULL) ");
    // An unreadable vector still has its line, with a memory pointer of 0.
    RecordImage vector = testkit::bmVectorImage();
    vector.set(R.bm.vectorMemory, 0x94005000);
    vector.place(host.memory, kA + 0x8000);
    EXPECT_EQ(printed([] { brendl::raid_print_bm_vector_id(kA + 0x8000); }),
              "id: 0xa0008000 type:0x0 memory:0x94005000\n");
    EXPECT_EQ(printed([] { brendl::raid_print_bm_vector_id(kB); }),
              "Read BM_MEMORY_VECTOR @ 0xa0010000 failed.\nid: 0xa0010000 type:0x0 memory:0x0\n");
    // An RGDB whose IOTS queue record cannot be read prints no busies line.
    RecordImage rgdb = testkit::rgdbImage();
    // The RGDB's iotsQueue points at kB, where nothing is placed, so only the failure line prints
    // and no iots_q line follows.
    rgdb.set(R.rgdb.minor, 2).set(R.rgdb.group, 2).set(R.rgdb.iotsQueue, kB);
    testkit::placeRgdb(host, 2, kRgdb, rgdb);
    placeDatabase();
    std::string text = run("raid_rgdb", "2");
    EXPECT_NE(text.find("Read RAID_IOTS_Q @ 0xa0010000 failed.\n\n"), std::string::npos);
    EXPECT_EQ(text.find("iots_q"), std::string::npos);
}

// Both group 3 and its mirror 490 carry attribute 2. Printing group 3 walks the mirrors once, and
// the mirror's own attribute does not start a second walk, so the mirror appears once.
TEST_F(RaidBoundsTest, AMirrorCarryingTheStripedMirrorAttributeDoesNotWalkTheMirrorsAgain) {
    RecordImage top = testkit::rgdbImage();
    top.set(R.rgdb.minor, 3).set(R.rgdb.group, 3).set(R.rgdb.attributes, 2).set(R.rgdb.iotsQueue, kIotsQ);
    testkit::placeRgdb(host, 3, kRgdb, top);
    RecordImage mirror = testkit::rgdbImage();
    mirror.set(R.rgdb.minor, 490).set(R.rgdb.group, 3).set(R.rgdb.attributes, 2).set(R.rgdb.iotsQueue, kIotsQ);
    testkit::placeRgdb(host, 490, kRgdb + 0x1000, mirror);
    placeDatabase();
    std::string text = run("raid_rgdb", "3");
    EXPECT_EQ(occurrences(text, "RAID GROUP DB 0x91001000\n"), 1u);
    // Printed on its own, the mirror shows the group's mirrors, itself among them.
    text = run("raid_mirror_rgdb", "490");
    // Printed on its own, mirror 490 appears first as itself and then again among its group's
    // mirrors.
    EXPECT_EQ(occurrences(text, "RAID GROUP DB 0x91001000\n"), 2u);
}

}  // namespace
}  // namespace raid_bounds_test
