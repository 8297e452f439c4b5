// The frame of the raid_* views: readers, finders, the delta-time printer and the name printers.
#include "framework/adm_tables32.h"
#include "framework/target.h"
#include "lu_raid/raid_frame.h"
#include "raid_fixture.h"

#include <string>

namespace raid_frame_test {
namespace {

using namespace raidtest;

class RaidFrameTest : public RaidTest {
protected:
    // Clears the host's logs before running fn, so the returned output holds only what fn printed.
    std::string printed(const std::function<void()>& fn) {
        host.clearLogs();
        fn();
        return host.output;
    }
};

// Each case re-caches the tick count and increment before printing, since print_delta_time reads
// the cached values that ticks() refreshes. A delta prints only for a stamp strictly below the
// count: equal, zero and later stamps print nothing. Example: 1064 - 1000 = 64 ticks, and 64 ×
// 156250 = 10,000,000 shows as 1 second, while 1 × 9999999 stays under that and shows 0 seconds.
// The last case shows the full 64-bit stamp is compared: its low word 0 is below the count's
// 0xFFFFFFFF, yet nothing prints.
TEST_F(RaidFrameTest, DeltaTimeOnlyForAStampBelowTheTickCount) {
    const struct {
        const char* what;
        std::uint64_t now, increment, stamp;
        const char* expected;
    } cases[] = {
        {"stamp equal", 1000, 156250, 1000, ""},
        {"stamp one below", 1000, 156250, 999, " DeltaSeconds: 0 DeltaTicks: 1"},
        {"stamp one below, largest increment under a second", 1000, 9999999, 999, " DeltaSeconds: 0 DeltaTicks: 1"},
        {"stamp 0", 1000, 156250, 0, ""},
        {"64 ticks of 15.625 ms", 1064, 156250, 1000, " DeltaSeconds: 1 DeltaTicks: 64"},
        {"high word above", 0x100000000ull, 156250, 0x200000000ull, ""},
        {"high word above, low word below", 0x1FFFFFFFFull, 156250, 0x200000000ull, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ticks(c.now, c.increment);
        EXPECT_EQ(printed([&] { brendl::print_delta_time(c.stamp); }), c.expected);
    }
}

// Reads go in pieces of at most 1024 bytes, with a poll before each piece except the last. For
// example, 1025 bytes read as 1024 then 1 with one poll, and a size of 0 reads nothing yet still
// returns true.
TEST_F(RaidFrameTest, BlockReadPollsBeforeEveryPieceButTheLast) {
    // The mapped 4096 bytes cover every case's size, so every piece read succeeds and only the
    // split is under test.
    host.memory.map(0x70000000, 4096);
    std::uint8_t buffer[2048];
    const struct {
        std::int32_t size;
        unsigned polls;
        std::vector<std::uint32_t> pieces;
    } cases[] = {{1024, 0, {1024}}, {1025, 1, {1024, 1}}, {2048, 1, {1024, 1024}}, {0, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        host.clearLogs();
        // Polls are reset per case so each expectation counts only that case's polls.
        host.polls = 0;
        EXPECT_TRUE(brendl::raid_read_block(0x70000000, "SECTOR", buffer, c.size));
        EXPECT_EQ(host.polls, c.polls);
        std::vector<std::uint32_t> pieces;
        for (const auto& r : host.reads)
            pieces.push_back(r.size);
        EXPECT_EQ(pieces, c.pieces);
    }
}

// A finder's end is exclusive and may reach its table's size: 0x2237 for RGDBs and 0x826 for LUNs.
// Ends of 8760 (0x2238) and 2087 (0x827) print the error, as does a start above the end. An equal
// start and end is not an error; it prints the empty range as start to start - 1.
TEST_F(RaidFrameTest, FindersRefuseARangeOutsideTheirTable) {
    const struct {
        const char* what;
        std::function<void()> call;
        const char* expected;
    } cases[] = {
        {"rgdbs past the table", [] { brendl::raid_find_rgdbs(0, 8760); },
         "raid_find_rgdbs error: end:0x2238 start:0x0 max:0x2237,\n"},
        {"iots start above end", [] { brendl::raid_find_iots(5, 4); },
         "raid_find_iots error: end:0x4 start:0x5 max:0x2237,\n"},
        {"lundb past the table", [] { brendl::raid_find_lundb(0, 2087); },
         "raid_find_lundb error: end:0x827 start:0x0 max:0x826,\n"},
        {"lunts start above end", [] { brendl::raid_find_lunts(3, 2, 0); },
         "raid_find_lunts error: end:0x2 start:0x3 max:0x826,\n"},
        {"lundb empty range", [] { brendl::raid_find_lundb(5, 5); }, "showing LUNs 0x5 to 0x4\n"},
        {"rgdbs empty range", [] { brendl::raid_find_rgdbs(7, 7); }, "showing minors 0x7 to 0x6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printed(c.call), c.expected);
        // Every refused or empty range returns before any target read.
        EXPECT_TRUE(host.reads.empty());
    }
    host.clearLogs();
    // The disk finder also refuses an end of 9000 (0x2328), returning 0 after its error line.
    EXPECT_EQ(brendl::raid_find_rgdbs_disk(0, 9000, 1), 0u);
    EXPECT_EQ(host.output, "raid_find_rgdbs_disk error: end:0x2328 start:0x0 max:0x2237,\n");
}

// The RGDB table holds minors 0 to 8758 and the LUN table units 0 to 2085, matching the finders'
// exclusive ends. An index at or past the end, including 0xFFFFFFFF, returns 0 with no read and no
// message.
TEST_F(RaidFrameTest, AMinorOrUnitOutsideItsTableFindsNoInstanceWithoutReading) {
    brendl::Record rgdb = brendl::rgdbRecord();
    brendl::Record ldb = brendl::lunDbRecord();
    host.clearLogs();
    EXPECT_EQ(brendl::raid_read_rgdb(rgdb, 8759), 0u);
    EXPECT_EQ(brendl::raid_read_rgdb(rgdb, 0xFFFFFFFF), 0u);
    EXPECT_EQ(brendl::raid_read_lundb(ldb, 2086), 0u);
    EXPECT_TRUE(host.reads.empty());
    EXPECT_EQ(host.output, "");
    // The last minor of the table is read.
    testkit::placeRgdb(host, 8758, 0x91000000, testkit::rgdbImage());
    EXPECT_EQ(brendl::raid_read_rgdb(rgdb, 8758), 0x91000000u);
}

// Each RGDB read follows three steps: the driver globals, the table slot at kRgdbTable + 3 × 4 =
// +12, then the record. A LUN_DB read follows the LUN_GB pointer, the slot at kLunGb + 4 × 4 =
// +16, then the record. A failure at any step returns 0 and names that step.
TEST_F(RaidFrameTest, AFailedReadNamesItsRecordAndLeavesNoInstance) {
    testkit::placeRgdb(host, 3, 0x91000000, testkit::rgdbImage());
    testkit::placeLunDb(host, 4, 0x92000000, testkit::lunDbImage());
    brendl::Record rgdb = brendl::rgdbRecord();
    brendl::Record ldb = brendl::lunDbRecord();
    const struct {
        const char* what;
        std::uint64_t failing;
        std::function<std::uint32_t()> read;
        const char* expected;
    } cases[] = {
        {"driver globals", testkit::kRgDebugPointers, [&] { return brendl::raid_read_rgdb(rgdb, 3); },
         "Read RAID_GROUP_GB_PTRS @ 0x90000000 failed.\n"},
        {"RGDB slot", testkit::kRgdbTable + 12, [&] { return brendl::raid_read_rgdb(rgdb, 3); },
         "Read RAID_GROUP_DB* @ 0x9001000c failed.\n"},
        {"RGDB", 0x91000400, [&] { return brendl::raid_read_rgdb(rgdb, 3); },
         "Read RAID_GROUP_DB @ 0x91000000 failed.\n"},
        {"LUN_GB pointer", testkit::kLunGbPointer, [&] { return brendl::raid_read_lundb(ldb, 4); },
         "Read LUN_GB * @ 0x90000100 failed.\n"},
        {"LUN_DB slot", testkit::kLunGb + 16, [&] { return brendl::raid_read_lundb(ldb, 4); },
         "Read LUN_DB* @ 0x90100010 failed.\n"},
        {"LUN_DB", 0x92000000, [&] { return brendl::raid_read_lundb(ldb, 4); }, "Read LUN_DB @ 0x92000000 failed.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Memory is rebuilt per case, so a failing range set by an earlier case cannot affect a
        // later one.
        host.memory = testkit::SparseMemory();
        testkit::placeRaidDriver(host);
        testkit::placeRgdb(host, 3, 0x91000000, testkit::rgdbImage());
        testkit::placeLunDb(host, 4, 0x92000000, testkit::lunDbImage());
        // Failing 0x91000400, inside the RGDB, fails the whole record read, and the message names
        // the record's start at 0x91000000.
        host.memory.failReads(c.failing, 4);
        host.clearLogs();
        EXPECT_EQ(c.read(), 0u);
        EXPECT_EQ(host.output, c.expected);
    }
}

// A buffer of 9 bytes keeps 8 name characters plus the terminator.
TEST_F(RaidFrameTest, DeviceLineAndNameCutToTheCallersBuffer) {
    testkit::placeDevice(host, 7, 0x93000000, "pipe.rebuild_proc", 0x2057);
    EXPECT_EQ(printed([] { brendl::raid_print_device(7); }), "   vid: 0x7 name: pipe.rebuild_proc minor: 0x2057\n");
    char name[9];
    brendl::format_device_name(7, name, sizeof name);
    EXPECT_STREQ(name, "pipe.reb");
    // A name that fills its 40 bytes without a terminator is cut there.
    testkit::placeDevice(host, 8, 0x93000100, std::string(40, 'd') + "tail", 1);
    char whole[64];
    // Even with room for 64 bytes, the copy stops at the 40-byte name field, so the trailing
    // "tail" never appears.
    brendl::format_device_name(8, whole, sizeof whole);
    EXPECT_EQ(std::string(whole), std::string(40, 'd'));
}

// With 0x80000003, bit 1's name prints before bit 0's, and bit 31 adds no name to the output.
TEST_F(RaidFrameTest, NamePrinters) {
    // Entry i names bit i, highest bit first.
    EXPECT_EQ(printed([] { brendl::raid_print_flag_names(0x80000003, brendl::raid::rgdb_flag_names()); }),
              "fl:(RG_DRIVER_WAITING_SHUTDOWN_CONTINUE)fl:(RG_DRIVER_GROUP_SHUTDOWN)\n");
    // No set bits print only the closing newline.
    EXPECT_EQ(printed([] { brendl::raid_print_flag_names(0, brendl::raid::rgdb_flag_names()); }), "\n");
    EXPECT_EQ(printed([] { brendl::raid_print_bit_names(0xF, 8, brendl::raid::vr_flag_names()); }),
              " VR_UNEXPECTED_CRC  VR_COH  VR_TS  VR_WS ");
    // Bit 4 adds nothing to the output, and a count of 0 below prints nothing at all.
    EXPECT_EQ(printed([] { brendl::raid_print_bit_names(0x1F, 8, brendl::raid::vr_flag_names()); }),
              " VR_UNEXPECTED_CRC  VR_COH  VR_TS  VR_WS ");
    EXPECT_EQ(printed([] { brendl::raid_print_bit_names(0xF, 0, brendl::raid::vr_flag_names()); }), "");
    EXPECT_STREQ(brendl::raid_name_at(2, brendl::raid::rgdb_flag_names(), 1), "RG_DRIVER_WAITING_SHUTDOWN_CONTINUE");
    EXPECT_STREQ(brendl::raid_name_at(0, brendl::raid::rgdb_flag_names(), 1), "RG_DRIVER_GROUP_SHUTDOWN");
    char name[16];
    const struct {
        std::uint32_t disk;
        const char* name;
    } disks[] = {{131, "1_0_11"}, {0, "0_0_0"}, {479, "3_7_14"}};
    for (const auto& d : disks) {
        brendl::raid_disk_name(d.disk, name, sizeof name);
        EXPECT_STREQ(name, d.name);
    }
}

// A device that cannot be read still has its line, with 0 and an empty name; after a failed slot
// read the DEVICE is not read.
TEST_F(RaidFrameTest, AnUnreadableDeviceShowsItsLineWithZero) {
    // Before failing, each case first prints the full line, which shows the device was placed.
    // After a failure the line still prints, with minor 0 and an empty name.
    constexpr std::uint64_t kDevice = 0x93000000;
    const struct {
        const char* what;
        std::uint64_t failing;
        const char* expected;
    } cases[] = {
        {"DEVICE", kDevice, "Read DEVICE @ 0x93000000 failed.\n   vid: 0x7 name:  minor: 0x0\n"},
        {"DEVICE*", testkit::kDeviceTable + 7 * 4,
         "Read DEVICE* @ 0x9020001c failed.\n   vid: 0x7 name:  minor: 0x0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh memory per case clears the failing range set by the previous case.
        host.memory = testkit::SparseMemory();
        testkit::placeRaidDriver(host);
        testkit::placeDevice(host, 7, kDevice, "pipe.rebuild_proc", 0x2057);
        EXPECT_EQ(printed([] { brendl::raid_print_device(7); }), "   vid: 0x7 name: pipe.rebuild_proc minor: 0x2057\n");
        host.memory.failReads(c.failing, 4);
        EXPECT_EQ(printed([] { brendl::raid_print_device(7); }), c.expected);
        ASSERT_FALSE(host.reads.empty());
        // The failing read is the last one, so a failed slot read is not followed by a DEVICE
        // read.
        EXPECT_EQ(host.reads.back().address, c.failing);
    }
    // A slot of 0 names no device.
    EXPECT_EQ(printed([] { brendl::raid_print_device(9); }),
              "Read DEVICE @ 0x00000000 failed.\n   vid: 0x9 name:  minor: 0x0\n");
}

// The words are read in the order RAID_GROUP, LOGICAL_UNIT, FRU: those before the failure take
// their new values, the failing one and those after it keep what they held.
TEST_F(RaidFrameTest, RenewingTheTableAddressesKeepsThoseNotReadWhenAStepFails) {
    // Caches the table addresses, so the values kept after a failed renewal can be compared with
    // those from load.
    placeDatabase();
    const std::uint32_t unitTable = brendl::cachedLogicalUnitTable, fruTable = brendl::cachedFruTable;
    // A nonzero FRU address means keeping it cannot be confused with a reset to 0.
    ASSERT_NE(fruTable, 0u);
    const brendl::AdmTableOffsets& at = *brendl::target32().admTables;
    // New words differ from those cached at load, so each later expectation shows whether its word
    // was renewed or kept.
    host.memory.put32(luraidtest::kAdm + at.raidGroupTable, 0x8A000000);
    host.memory.put32(luraidtest::kAdm + at.logicalUnitTable, 0x8B000000);
    host.memory.put32(luraidtest::kAdm + at.fruTable, 0x8C000000);
    // Only the LOGICAL_UNIT word fails, yet the FRU word after it is kept too: renewal stops at
    // the first failure.
    host.memory.failReads(luraidtest::kAdm + at.logicalUnitTable, 4);
    host.clearLogs();
    brendl::cacheAdmTablePointers();
    EXPECT_EQ(host.output, "Read LOGICAL_UNIT* @ 0x810000a8 failed.\n");
    EXPECT_EQ(brendl::cachedRaidGroupTable, 0x8A000000u);
    EXPECT_EQ(brendl::cachedLogicalUnitTable, unitTable);
    EXPECT_EQ(brendl::cachedFruTable, fruTable);
}

}  // namespace
}  // namespace raid_frame_test
