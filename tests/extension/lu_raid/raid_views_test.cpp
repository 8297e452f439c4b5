// The smaller cases of the request, VRTS, RGDB and LUN views.
#include "lu_raid/raid_requests.h"
#include "raid_fixture.h"

#include <string>

namespace raid_views_test {
namespace {

using namespace raidtest;
using brendl::u16;

// kA holds whichever record a test builds (VRTS, IOTS, or the queued request), and kIotsQ the
// empty IOTS queue the RGDB cases point at.
constexpr std::uint64_t kA = 0xA0000000, kIotsQ = 0x91100000;

class RaidViewsTest : public RaidTest {
protected:
    // Clears the logs, runs fn and returns only the output fn produced, for printers called
    // directly rather than through run.
    std::string printed(const std::function<void()>& fn) {
        host.clearLogs();
        fn();
        return host.output;
    }
};

TEST_F(RaidViewsTest, VrtsItemsFourToALine) {
    // The head is 21 characters wide, and a wrapped line is indented by the same 21 spaces.
    const std::string head = "    VRTS: 0xa0000000 ";
    // Zero fields are left out: with everything zero only the head and a newline print, low-array
    // indexes 3 and 5, left zero in the third case, show no item, and after four items the line
    // wraps.
    const struct {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> low;  // field, value
        std::uint32_t wide;
        std::string expected;
    } cases[] = {
        {"all zero", {}, 0, head + "\n"},
        {"only the 32-bit field", {}, 7, head + " c_poc_coh_bitmap: 0x7\n\n"},
        {"five 16-bit fields", {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {6, 5}}, 0,
         head + " u_crc_bitmap: 0x1  c_crc_bitmap: 0x2  u_coh_bitmap: 0x3  u_ts_bitmap: 0x4 \n                     "
                "u_ws_bitmap: 0x5 \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordImage vrts = testkit::vrtsImage();
        for (const auto& [field, value] : c.low)
            vrts.element(R.vrts.low, field).set(u16(0), value);
        vrts.set(R.vrts.wide, c.wide);
        vrts.place(host.memory, kA);
        EXPECT_EQ(printed([] { brendl::raid_print_vrts(kA, 1); }), c.expected);
    }
}

TEST_F(RaidViewsTest, SiotsArgumentForms) {
    EXPECT_EQ(run("raid_siots", "-t"), "0x2 0x0\nRead RAID SIOTS @ 0x00000000 failed.\n");
    // An IOTS whose SIOTS queue is empty prints no SIOTS.
    RecordImage iots = testkit::iotsImage();
    iots.set(brendl::u32(R.iots.siotsQueue), 0xA0001000);
    iots.place(host.memory, kA);
    std::string text = run("raid_iots", "0xa0000000");
    // rfind from position 0 can only match at the start, so this checks that the output begins
    // with the IOTS line.
    EXPECT_EQ(text.rfind("starting\n IOTS: 0xa0000000 ", 0), 0u);
    EXPECT_EQ(text.find("SIOTS: "), std::string::npos);
    // host.reads records every read, so no read may touch the address stored in siotsQueue while
    // the empty queue is handled.
    for (const auto& read : host.reads)
        EXPECT_NE(read.address, 0xA0001000u);
}

TEST_F(RaidViewsTest, DiskMinorsOnlyWithTheAllSwitch) {
    RecordImage rgdb = testkit::rgdbImage();
    // Minor 8758 is 0x2236 and unit type 5 prints as RG_DISK; the active queue holds one entry at
    // kA.
    rgdb.set(R.rgdb.minor, 8758).set(R.rgdb.unitType, 5).set(R.rgdb.active.head, kA).set(R.rgdb.active.count, 1);
    testkit::placeRgdb(host, 8758, 0x91000000, rgdb);
    RecordImage cx(R.common.size);
    // The record at the queue head carries the kKindCxTs flag, which prints as the cxts line.
    cx.set(R.common.flags, brendl::kKindCxTs);
    cx.place(host.memory, kA);
    const std::string queue = "RAID GROUP DB 0x91000000 minor: 0x2236 type: 0x5 - RG_DISK\n"
                              "Active q: head:0xa0000000 tail:0x0 count:0x1\ncxts\n\n";
    // With -a the range reaches 0x2236, so the disk RGDB is shown.
    EXPECT_EQ(run("raid_ios", "-a"), "showing minors 0x0 to 0x2236\n" + queue);
    // Without -a the range stops at 0x2056, below minor 0x2236, so only the notice and the range
    // line print.
    EXPECT_EQ(run("raid_ios"), "By default we only display the top level and mirror RGDBs\n"
                               "If you want to see the disk RGDBs then use the -a argument\n"
                               "showing minors 0x0 to 0x2056\n");
    // raid_iots walks every minor without any switch, so it shows the disk RGDB too.
    EXPECT_EQ(run("raid_iots"), "starting\nShowing all in-use iots in the system. Minors 0..0x2237 (0..8759)\n"
                                "showing minors 0x0 to 0x2236\n" + queue);
}

// Damaged pointer slots that name an RGDB an earlier minor led to: the range finders show it once
// and name each later minor that points back to it.
TEST_F(RaidViewsTest, AnRgdbOfAnEarlierMinorIsNotShownAgain) {
    RecordImage rgdb = testkit::rgdbImage();
    rgdb.set(R.rgdb.minor, 8757).set(R.rgdb.unitType, 5).set(R.rgdb.active.head, kA).set(R.rgdb.active.count, 1);
    testkit::placeRgdb(host, 8757, 0x91000000, rgdb);
    // Table slots are 4-byte pointers, so this makes minor 8758 (0x2236) name the RGDB already
    // placed for 8757 (0x2235).
    host.memory.put32(testkit::kRgdbTable + 8758 * 4, 0x91000000);
    RecordImage cx(R.common.size);
    cx.set(R.common.flags, brendl::kKindCxTs);
    cx.place(host.memory, kA);
    const std::string again = "Minor 0x2236: RAID GROUP DB 0x91000000 was already visited.\n";
    const struct {
        const char* command;
        const char* args;
        std::string head;
    } cases[] = {
        {"raid_ios", "-a", "RAID GROUP DB 0x91000000 minor: 0x2235 type: 0x5 - RG_DISK\n"},
        {"raid_iots", "", "RAID GROUP DB 0x91000000 minor: 0x2235 type: 0x5 - RG_DISK\n"},
        {"raid_disk_rgdb", "", "RAID GROUP DB 0x91000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string shown = run(c.command, c.args);
        ASSERT_NE(shown.find(c.head), std::string::npos);
        // A second search starting past the first match must fail, so the head appears only once.
        EXPECT_EQ(shown.find(c.head, shown.find(c.head) + 1), std::string::npos) << "shown once";
        EXPECT_NE(shown.find(again), std::string::npos);
        // 0x2236 is the last minor walked, so its visited line closes each output.
        EXPECT_EQ(shown.find(again), shown.size() - again.size()) << "the last minor's line ends the walk";
    }
}

TEST_F(RaidViewsTest, RaidThreeAndTypeNames) {
    const struct {
        std::uint32_t type, attributes;
        const char* shown;
    } cases[] = {
        {2, 0x4, " type: 0x2 - RAID 3 group: 0x2 (2)\n"},
        {2, 0, " type: 0x2 - RG_RAID5 group: 0x2 (2)\n"},
        {3, 0, " type: 0x3 - RG_RAID6 group: 0x2 (2)\n"},
        {6, 0, " type: 0x6 - UNKNOWN group: 0x2 (2)\n"},
    };
    // Placed once; every case's RGDB points its iotsQueue at this empty queue.
    testkit::iotsQueueImage().place(host.memory, kIotsQ);
    // Unit type 2 names RAID 3 when attribute 0x4 is set and RG_RAID5 otherwise; type 6 has no
    // name and prints UNKNOWN.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordImage rgdb = testkit::rgdbImage();
        rgdb.set(R.rgdb.minor, 2).set(R.rgdb.group, 2).set(R.rgdb.unitType, c.type).set(R.rgdb.attributes, c.attributes);
        rgdb.set(R.rgdb.iotsQueue, kIotsQ);
        // Each case rewrites the RGDB for minor 2 at the same address.
        testkit::placeRgdb(host, 2, 0x91000000, rgdb);
        EXPECT_NE(run("raid_rgdb", "2").find(std::string("  minor: 0x2") + c.shown), std::string::npos);
    }
}

TEST_F(RaidViewsTest, LunDbViewAndEmptyQueues) {
    RecordImage ldb = testkit::lunDbImage();
    // State 6 has no name and prints Unknown State; flags 0x13 print the two names shown.
    ldb.set(R.lunDb.vid, 5).set(R.lunDb.unit, 9).set(R.lunDb.group, 2).set(R.lunDb.state, 6).set(R.lunDb.flags, 0x13);
    ldb.set(R.lunDb.writesOutstanding, 4).set(R.lunDb.stopFlags, 1).set(R.lunDb.stopInfo, 2).set(R.lunDb.stopCount, 3);
    ldb.set(R.lunDb.freezeCount, 4).set(R.lunDb.cleanDirtyVid, 5);
    testkit::placeLunDb(host, 9, 0x92000000, ldb);
    // The device placed with vid 5 supplies the name lun9 and minor 9 on the vid line.
    testkit::placeDevice(host, 5, 0x93000000, "lun9", 9);
    EXPECT_EQ(run("raid_ldb", "9"), "LUN DB 0x92000000\n"
                                    "  unit: 0x9 group:0x2\n"
                                    "  writes_outstanding: 0x4 state: 0x6 Unknown State \n"
                                    "  flags: 0x13  RAID_DIRTY  RAID_IS_EXPANDING \n"
                                    "  stop_flags: 0x1  stop_info_ptr: 0x2  stop_count: 0x3  freeze_count: 0x4"
                                    "  clean_dirty_vid: 0x5   vid: 0x5 name: lun9 minor: 0x9\n"
                                    "  Active queue: head:0x0 tail:0x0 count:0x0\n"
                                    "  Waiting for dirty queue: head:0x0 tail:0x0 count:0x0\n"
                                    "\n");
    // A LUN without an instance (10, shown as 0xa) gets only this line.
    EXPECT_EQ(run("raid_ldb", "10"), "No Lun Driver instance for this lun: 0xa\n");
    // LUN 9's queues are empty, so its I/O listing prints nothing.
    EXPECT_EQ(run("raid_lun_ios", "9"), "");
    EXPECT_EQ(run("raid_lun_stats"), "showing LUNs 0x0 to 0x825\nNo accounting gathered\n");
}

}  // namespace
}  // namespace raid_views_test
