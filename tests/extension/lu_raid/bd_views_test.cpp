// The bind-driver views over two open units: a BD_TS chain of four levels with locks, the pending
// queues holding both units' BD_TS, the zero map and its chunk lookups, the unit views and the
// ioctl log; bounds, breaks and read failures.
#include "disk_service_records.h"
#include "framework/flavour_sets.h"
#include "framework/walk.h"
#include "lu_raid_fixture.h"
#include "printf_text.h"
#include "raid_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace bd_views_test {
namespace {

using testkit::RecordImage;

// Bind-driver databases for units 3 and 7; placeUnits places them through placeBddb.
constexpr std::uint32_t kBddb3 = 0xA1000000;
constexpr std::uint32_t kBddb7 = 0xA2000000;
constexpr std::uint32_t kA = 0xA3000000;  // unit 3's chain: A, B, C, D
constexpr std::uint32_t kB = 0xA3001000;
constexpr std::uint32_t kC = 0xA3002000;
constexpr std::uint32_t kD = 0xA3003000;
constexpr std::uint32_t kE = 0xA4000000;  // unit 7's BD_TS
// Lock records that A points to. Their four values come out as start, midend, midstart and end.
constexpr std::uint32_t kLock = 0xA3100000;
constexpr std::uint32_t kZmLock = 0xA3100100;
// The zero-map table holds one page pointer per entry. bd_zero_map 3 5 therefore reads 0xA5000000
// + 5 * 4 = 0xA5000014.
constexpr std::uint32_t kZmTable = 0xA5000000;
constexpr std::uint32_t kPages[2] = {0xA5001000, 0xA5002000};
// Sector arrays of the two pages. Page 0's sectors lie at kSectors[0] + sectorSize * s for s from
// 0 to 7.
constexpr std::uint32_t kSectors[2] = {0xA5100000, 0xA5200000};
// State functions are named 0x100 apart, so each history slot's printed name shows which slot it
// came from.
constexpr std::uint32_t kStates = 0x80900000;
// Device 5 is named DEV5. B's sender vid 5 picks up that name in chainA.
constexpr std::uint32_t kDeviceEntry = 0x80a00000;

// Two open units over the raid fixture: unit 3 owns the chain A→B→C→D, and unit 7 owns E.
class BindDriverTest : public luraidtest::LuRaidTest {
public:
    const brendl::BindDriverLayouts& B = testkit::diskServiceLayouts().bind;
    const brendl::RaidCommonLayout& C = testkit::raidDriverLayouts().common;
    // Kept as members so a test can change a field and call placeUnits again.
    RecordImage bddb3 = testkit::bddbImage();
    RecordImage bddb7 = testkit::bddbImage();
    RecordImage sector00 = testkit::zmSectorImage();

    void SetUp() override {
        luraidtest::LuRaidTest::SetUp();
        testkit::placeRaidDriver(host);
        testkit::placeDevice(host, 5, kDeviceEntry, "DEV5", 0x21);
        testkit::placeBindDriver(host);
        host.symbolAt(kStates, "VERIDADOR!bd_state_write");
        host.symbolAt(kStates + 0x100, "VERIDADOR!hist_one");
        host.symbolAt(kStates + 0x200, "VERIDADOR!hist_two");
        host.symbolAt(kStates + 0x300, "VERIDADOR!hist_three");
        host.symbolAt(kStates + 0x400, "VERIDADOR!hist_four");
        const auto& D = B.db;
        // chunkSize 128 and dataDrives 4 make one chunk 512 logical blocks. totalChunks 40000 and
        // uninitChunks 10000 print as 0x9c40 and 0x2710, and give 75 percent zeroed.
        bddb3.set(D.unit, 3).set(D.group, 2).set(D.flags, 0x2).set(D.chunkSize, 128).set(D.dataDrives, 4);
        bddb3.set(D.totalChunks, 40000).set(D.uninitChunks, 10000).set(D.userDataChunk, 5);
        // zeroMapChunk 10 is the last chunk bd_zero_map shows, so chunks 0..10 give eleven marks.
        bddb3.set(D.zeroCheckpointChunk, 100).set(D.zeroMapLba, 0x5000).set(D.zeroMapChunk, 10);
        bddb3.set(D.zeroMapTable, kZmTable).set(D.zeroMapTableSize, 2);
        bddb7.set(D.unit, 7).set(D.group, 5);
        // Unit 7's active queue holds only E.
        bddb7.part(D.activeQueue).set(B.gb.head, kE).set(B.gb.tail, kE).set(B.gb.count, 1);
        placeUnits();
        placeChain();
        // Page 0: chunks 0 and 2 and 8..15 set in sector 0, chunk 4064 in sector 1; page 1 all clear,
        // with unit 7's BD_TS waiting on it.
        host.memory.put32(kZmTable, kPages[0]);
        // Two entries, so zeroMapTableSize 2 matches the pages actually placed.
        host.memory.put32(kZmTable + 4, kPages[1]);
        testkit::zmPageImage(kSectors[0]).place(host.memory, kPages[0]);
        RecordImage page1 = testkit::zmPageImage(kSectors[1]);
        // Page 1's callback queue holds E. That is why bd_ios 3 shows "ZM Page[1] q" with unit 7's
        // BD_TS.
        page1.set(B.zeroMap.callbackHead, kE).set(B.zeroMap.callbackTail, kE).set(B.zeroMap.callbackCount, 1);
        page1.place(host.memory, kPages[1]);
        // Byte 0 = 0x05 sets chunks 0 and 2. Byte 1 = 0xFF sets chunks 8..15. Together they give
        // "+-+----- ++++++++".
        sector00.element(B.zeroMap.bitmap, 0).set(brendl::u8(0), 0x05);
        sector00.element(B.zeroMap.bitmap, 1).set(brendl::u8(0), 0xFF);
        sector00.place(host.memory, kSectors[0]);
        RecordImage sector01 = testkit::zmSectorImage();
        sector01.element(B.zeroMap.bitmap, 0).set(brendl::u8(0), 0x01);
        // Bit 0 of the second sector is chunk 4064, so each sector covers 4064 chunks.
        // bd_chunk_state 3 4064 reports it at LBA 0x5000 + 1, bit 0.
        sector01.place(host.memory, kSectors[0] + B.zeroMap.sectorSize);
        for (std::uint32_t s = 2; s < 8; ++s)
            testkit::zmSectorImage().place(host.memory, kSectors[0] + B.zeroMap.sectorSize * s);
        testkit::zmSectorImage().place(host.memory, kSectors[1]);
    }

    // Rewrites both BDDB images. Later edits to bddb3 or bddb7 reach target memory only through
    // this call.
    void placeUnits() {
        testkit::placeBddb(host, 3, kBddb3, bddb3);
        testkit::placeBddb(host, 7, kBddb7, bddb7);
    }

    void placeChain() {
        const auto& T = B.bdts;
        RecordImage a = testkit::bdtsImage(3);
        // A's next is E, so a queue walk from A reaches unit 7's BD_TS next. Flags 0x80003 print
        // an unknown bit, WAIT_LOCK and IN_USE, highest bit first.
        a.set(C.next, kE).set(C.state, kStates).set(T.algorithm, 4).set(T.group, 2).set(T.subBdts, kB);
        a.set(T.startLba, 0x100000010ull).set(T.currentLba, 0x20).set(T.count, 8).set(T.remaining, 4);
        a.set(T.transferred, 4).set(T.flags, 0x80003).set(T.lock, kLock).set(T.zmLock, kZmLock);
        a.set(T.iorbOpcode, 2).set(T.iorbFlags, 1).set(T.iorbLba, 0x100000010ull).set(T.iorbBlocks, 8);
        // historyIndex 2, with entry 2 left empty. The history prints entries 1, 0 and 3, then
        // stops at entry 2.
        a.set(T.iorbBuffer, 0x5000).set(T.iorbRequestId, 0x77).set(T.historyIndex, 2);
        a.element(T.history, 0).set(brendl::u32(0), kStates + 0x100);
        a.element(T.history, 1).set(brendl::u32(0), kStates + 0x200);
        a.element(T.history, 3).set(brendl::u32(0), kStates + 0x400);
        a.place(host.memory, kA);
        testkit::lockRequestImage(0x100, 0x140, 0x120, 0x200).place(host.memory, kLock);
        testkit::lockRequestImage(1, 2, 3, 4).place(host.memory, kZmLock);
        // B's parent A is what -root climbs to. Its historyIndex 9 lies past the four entries;
        // entry 1 is empty, so only entries 3 and 2 print.
        RecordImage b = testkit::bdtsImage(3, true);
        b.set(C.parent, kA).set(T.algorithm, 6).set(T.subBdts, kC).set(T.iorbSender, 5).set(T.historyIndex, 9);
        b.element(T.history, 3).set(brendl::u32(0), kStates + 0x400);
        b.element(T.history, 2).set(brendl::u32(0), kStates + 0x300);
        b.element(T.history, 0).set(brendl::u32(0), kStates + 0x100);
        b.place(host.memory, kB);
        RecordImage c = testkit::bdtsImage(3, true);
        // C's flags are cleared, which brings the "does not appear to be a BDTS" warning and stops
        // a climb from C.
        c.set(C.flags, 0).set(C.parent, kB).set(T.subBdts, kD);
        c.place(host.memory, kC);
        // D is placed but lies one level below the three that are printed, so it never shows in
        // chainA.
        testkit::bdtsImage(3, true).place(host.memory, kD);
        RecordImage e = testkit::bdtsImage(7);
        // Algorithm 30 lies past the named algorithms and prints INVALID.
        e.set(T.algorithm, 30);
        e.place(host.memory, kE);
    }

    // The full three-level tree printed from A, used wherever a walk reaches A.
    static std::string chainA() {
        return " BDTS:0xa3000000 algorithm:WRITE state:VERIDADOR!bd_state_write\n"
               "      unit:0x3 group:0x2 err:0x0 sub-bdts:0xa3001000\n"
               "      start_lba:0x10 cur_lba:0x20 count:0x8 rem:0x4 xferred:0x4\n"
               "      flags:0x80003\n"
               "            Unknown BDTS flag\n"
               "            BD_TS_FLAG_WAIT_LOCK\n"
               "            BD_TS_FLAG_BDDB_BDTS_IN_USE\n"
               "      LOCK:0xa3100000 start:0x100 midend:0x140 midstart:0x120 end:0x200 \n"
               "      ZM LOCK:0xa3100100 start:0x1 midend:0x2 midstart:0x3 end:0x4 \n"
               "      IORB: op:0x2 fl:0x1 lba:0x100000010 blks:0x8 buffer:0x5000\n"
               "            req_id:0x77 sender vid:0x0\n"
               "      TIMING: \n"
               "      History: state[0]:VERIDADOR!hist_two state[1]:VERIDADOR!hist_one \n"
               "               state[2]:VERIDADOR!hist_four \n"
               // An index beyond the four entries starts at entry 4; the empty entry 2 ends the list.
               "  sub-BDTS:0xa3001000 algorithm:BG ZERO state:\n"
               "           unit:0x3 group:0x0 err:0x0 sub-bdts:0xa3002000\n"
               "           start_lba:0x0 cur_lba:0x0 count:0x0 rem:0x0 xferred:0x0\n"
               "           flags:0x0\n"
               "           IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0\n"
               "                 req_id:0x0 sender vid:0x5 name:DEV5\n"
               "           TIMING: \n"
               "           History: state[0]:VERIDADOR!hist_four state[1]:VERIDADOR!hist_three \n"
               "Warning: specified structure 0xa3002000 does not appear to be a BDTS.\n"
               "   sub-sub-BDTS:0xa3002000 algorithm:NEW ZOD state:\n"
               "                unit:0x3 group:0x0 err:0x0 sub-bdts:0xa3003000\n"
               "                start_lba:0x0 cur_lba:0x0 count:0x0 rem:0x0 xferred:0x0\n"
               "                flags:0x0\n"
               "                IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0\n"
               "                      req_id:0x0 sender vid:0x0\n"
               "                TIMING: \n"
               "                History: \n";
    }

    // E prints as a single level, since its sub-bdts is 0.
    static std::string chainE() {
        return " BDTS:0xa4000000 algorithm:INVALID state:\n"
               "      unit:0x7 group:0x0 err:0x0 sub-bdts:0x0\n"
               "      start_lba:0x0 cur_lba:0x0 count:0x0 rem:0x0 xferred:0x0\n"
               "      flags:0x0\n"
               "      IORB: op:0x0 fl:0x0 lba:0x0 blks:0x0 buffer:0x0\n"
               "            req_id:0x0 sender vid:0x0\n"
               "      TIMING: \n"
               "      History: \n";
    }

    static std::string bdInfoHeader() {
        return "                             Percent   Zeroing\n"
               "| Unit |       State       | Zeroed  | Rate (Phys)|\n"
               "---------------------------------------------------\n";
    }

    // Every command in this fixture runs through the same testkit::run as the other fixtures.
    std::string run(const char* command, const char* args = "") { return testkit::run(command, args); }
};

TEST_F(BindDriverTest, ChainShowsThreeLevels) {
    EXPECT_EQ(run("bd_bdts", "0xa3000000"), chainA());
    // -root climbs from B to its parent A, so the output matches the plain view of A.
    EXPECT_EQ(run("bd_bdts", "-root 0xa3001000"), chainA());
    // C's kind bits are clear: the climb stops there.
    EXPECT_EQ(run("bd_bdts", "-root 0xa3002000").substr(0, 70),
              "Warning: specified structure 0xa3002000 does not appear to be a BDTS.\n");
    EXPECT_EQ(run("bd_bdts"), "Address of BDTS must be specified.\n");
    EXPECT_EQ(run("bd_bdts", "0"), "Invalid BDTS address provided.\n");
}

// The address given to -root that cannot be read ends the command with its failure line, also for
// address 0; a parent that cannot be read ends only the climb.
TEST_F(BindDriverTest, RootOfAnAddressThatCannotBeRead) {
    // With no address, -root reads RAID_COMMON at 0 and stops there.
    EXPECT_EQ(run("bd_bdts", "-root"), "Read RAID_COMMON @ 0x00000000 failed.\n");
    EXPECT_EQ(run("bd_bdts", "-root 0"), "Read RAID_COMMON @ 0x00000000 failed.\n");
    EXPECT_EQ(run("bd_bdts", "-root 0xa3001000"), chainA());
    EXPECT_EQ(run("bd_bdts", "-root 0xa6000000"), "Read RAID_COMMON @ 0xa6000000 failed.\n");
    // B's parent A cannot be read: the climb ends at A, whose chain then cannot be read.
    host.memory.failReads(kA, 4);
    EXPECT_EQ(run("bd_bdts", "-root 0xa3001000"), "Read RAID_COMMON @ 0xa3000000 failed.\n"
                                                   "Read BD_TS @ 0xa3000000 failed.\n");
}

TEST_F(BindDriverTest, UnitRequestsFromTheActiveAndPendingQueuesAndTheZeroMap) {
    // This pending queue belongs to the global block and holds A and E. Each unit's view prints
    // only its own BD_TS from it: unit 3 shows A and unit 7 shows E.
    testkit::setBindQueue(host, B.gb.pendingUserBuffer, kA, kE, 2);
    EXPECT_EQ(run("bd_ios", "3"), "\nBIND DRIVER DB A1000000 unit: 0x3 group: 0x2\n"
                                  "Pending user buffer q: head:0xa3000000 tail:0xa4000000 count:0x2\n" +
                                      chainA() + "ZM Page[1] q: head:0xa4000000 tail:0xa4000000 count:0x1\n" +
                                      chainE());
    EXPECT_EQ(run("bd_ios", "7"), "\nBIND DRIVER DB A2000000 unit: 0x7 group: 0x5\n"
                                  "Active q: head:0xa4000000 tail:0xa4000000 count:0x1\n" +
                                      chainE() +
                                      "Pending user buffer q: head:0xa3000000 tail:0xa4000000 count:0x2\n" +
                                      chainE());
    EXPECT_EQ(run("bd_ios", "4"), "The unit 0x4 has not been opened.\n");
    // 2086 (0x826) is past the unit table. bd_info * runs units 0..2085.
    EXPECT_EQ(run("bd_ios", "2086"), "The unit 0x826 has not been opened.\n");
    // All units: both, in unit order.
    std::string all = run("bd_ios");
    EXPECT_EQ(all.find("\nBIND DRIVER DB A1000000"), 0u);
    EXPECT_NE(all.find("\nBIND DRIVER DB A2000000"), std::string::npos);
}

TEST_F(BindDriverTest, UnitWithEmptyQueuesPrintsNothing) {
    bddb3.set(B.db.zeroMapTable, 0);
    placeUnits();
    // With no zero map and empty queues, unit 3 prints nothing, not even its header.
    EXPECT_EQ(run("bd_ios", "3"), "");
}

TEST_F(BindDriverTest, UnexpectedElementAndCyclicQueue) {
    RecordImage odd = testkit::bdtsImage(3);
    odd.set(C.flags, 0x80000000).set(C.next, kA);
    odd.place(host.memory, 0xA3800000);
    // A leads to E; E back to the odd element: a cycle the count does not end.
    RecordImage e = testkit::bdtsImage(7);
    e.set(C.next, 0xA3800000).set(B.bdts.algorithm, 30).place(host.memory, kE);
    // The count of 1000 (0x3e8) does not limit the walk. Only the revisit of the odd element ends
    // it.
    testkit::setBindQueue(host, B.gb.pendingZeroFill, 0xA3800000, kE, 1000);
    bddb3.set(B.db.zeroMapTable, 0);
    placeUnits();
    // The odd element is reported before the unit's header, which waits for a BD_TS of the unit; the
    // walk stops where it comes back to it.
    EXPECT_EQ(run("bd_ios", "3"), "Unexpected RAID COMMON type 0x80000000\n"
                                  "\nBIND DRIVER DB A1000000 unit: 0x3 group: 0x2\n"
                                  "Pending zero fill q: head:0xa3800000 tail:0xa4000000 count:0x3e8\n" +
                                      chainA() + "List walk stopped: 0xA3800000 was already visited.\n");
}

TEST_F(BindDriverTest, FreedQueuesFromTheirTails) {
    RecordImage freed(B.gb.freedQueueSize);
    // Freed queues are walked from the tail through previous pointers. Tail A comes first and then
    // E, even though the head names E.
    freed.set(B.gb.head, kE).set(B.gb.tail, kA).set(B.gb.count, 2);
    freed.place(host.memory, testkit::kBindDriverGb + B.gb.freedQueue);
    // A's previous pointer leads to E.
    host.memory.put32(kA + C.previous.offset, kE);
    EXPECT_EQ(run("bd_freed_bdts"), chainA() + chainE());
    // -lbax is accepted as the lba filter. Only A's start lba matches.
    EXPECT_EQ(run("bd_freed_bdts", "-lbax 0x100000010"), "Only printing requests for lba 0x100000010\n" + chainA());
    // E's request id is 0 and A's is 0x77, so only E passes.
    EXPECT_EQ(run("bd_freed_bdts", "-rid 0"), "Only printing requests with request ID 0x0\n" + chainE());
    const char* invalid = ".  Supported arguments are:\n   -lba <LBA>\n   -rid <Request ID>\n";
    EXPECT_EQ(run("bd_freed_bdts", "-foo 1"), std::string("Invalid argument --foo 1") + invalid);
    EXPECT_EQ(run("bd_freed_bdts", "-lba"), std::string("Invalid argument --lba ") + invalid);
    // The freed sub queue holds B alone, and its chain prints from B as a first level.
    testkit::setBindQueue(host, B.gb.freedSubQueue, kB, kB, 1);
    // Each chain starts at its own first level.
    std::string sub = run("bd_freed_sub_bdts");
    EXPECT_EQ(sub.substr(0, sub.find('\n') + 1), " BDTS:0xa3001000 algorithm:BG ZERO state:\n");
}

// Every element's IORB is read, with a filter or without: after a sound element, one whose IORB
// cannot be read ends the walk.
TEST_F(BindDriverTest, AnIorbThatCannotBeReadEndsAFreedWalk) {
    constexpr std::uint32_t kF = 0xA6000000;
    RecordImage f = testkit::bdtsImage(7);
    f.set(B.bdts.iorbRequestId, 0x99);
    f.place(host.memory, kF);
    // Only F's request-id word fails, but the failure line names the IORB's base address.
    host.memory.failReads(kF + B.bdts.iorbRequestId.offset, 4);
    // A's previous pointer leads to F, F's to E.
    host.memory.put32(kA + C.previous.offset, kF);
    host.memory.put32(kF + C.previous.offset, kE);
    RecordImage freed(B.gb.freedQueueSize);
    freed.set(B.gb.head, kE).set(B.gb.tail, kA).set(B.gb.count, 3);
    freed.place(host.memory, testkit::kBindDriverGb + B.gb.freedQueue);
    // 64 bytes hold the failure line with room to spare: the fixed text plus eight hex digits.
    char failed[64];
    std::snprintf(failed, sizeof failed, "Read IORB @ 0x%08x failed.\n", kF + B.bdts.iorb);
    EXPECT_EQ(run("bd_freed_bdts"), chainA() + failed);
    // The filter does not skip reading F's IORB, so A prints and F's failed read still ends the
    // walk.
    EXPECT_EQ(run("bd_freed_bdts", "-rid 0x77"), "Only printing requests with request ID 0x77\n" + chainA() + failed);
    testkit::setBindQueue(host, B.gb.freedSubQueue, kE, kA, 3);
    EXPECT_EQ(run("bd_freed_sub_bdts"), chainA() + failed);
}

// A BIND_DRIVER_GB address read as 0 is read at 0 + its offsets like any other; where those reads
// fail their lines print and each view goes on as after any failed read there. A GB pointer that
// cannot be read keeps its own line.
TEST_F(BindDriverTest, AGlobalBlockAtZeroIsReadAtItsOffsets) {
    const std::string infoHeader = bdInfoHeader();
    // 40000 total and 10000 uninitialized chunks give (40000 − 10000) / 40000 = 75 percent.
    const std::string unit3Info = "     3        ZOD               75        N/A\n";
    EXPECT_EQ(run("bd_info", "3"), infoHeader + unit3Info);
    host.memory.put32(testkit::kBindDriverGbPointer, 0);
    // Unit 3's entry lies at 0 + 3 * 4 = 0x0c in the block at 0.
    const std::string entry3 = "Read BIND_DRIVER_DB* @ 0x0000000c failed.\n";
    const std::string notOpened = "The unit 0x3 has not been opened.\n";
    const struct {
        const char* command;
        const char* args;
        std::string expected;
    } cases[] = {
        {"bd_bddb", "3", entry3},
        {"bd_stats", "3", entry3},
        {"bd_info", "3", infoHeader + entry3},
        {"bd_ioctl_log", "3", entry3 + "No ioctl log for unit 3\n"},
        {"bd_ios", "3", entry3 + notOpened},
        {"bd_zero_map", "3 0", entry3 + notOpened},
        {"bd_lba", "3 1024", entry3 + notOpened},
        {"bd_physical_lba", "3 0x400", entry3 + notOpened},
        {"bd_chunk_state", "3 1", entry3 + notOpened},
        // Units past the table are still not read.
        {"bd_ios", "2086", "The unit 0x826 has not been opened.\n"},
        {"bd_freed_bdts", "", "Read RAID_COMMON @ 0x0000209c failed.\n"},
        {"bd_freed_bdts", "-rid 0x77", "Only printing requests with request ID 0x77\n"
                                       "Read RAID_COMMON @ 0x0000209c failed.\n"},
        {"bd_freed_sub_bdts", "", "Read RAID_COMMON @ 0x0027a0b0 failed.\n"},
    };
    // Each command prints the entry failure, then goes on as if the unit were not open. bd_info
    // prints its header first.
    for (const auto& c : cases)
        EXPECT_EQ(run(c.command, c.args), c.expected) << c.command << " " << c.args;

    // Every unit's entry is read: a line for each that fails, the loop going on to unit 3, whose
    // entry at 0 + 12 holds its BDDB.
    host.memory.put32(0x0C, kBddb3);
    std::string all = infoHeader;
    // Only address 0x0c is mapped, so each of the other 2085 entries prints its own failure at 4 *
    // unit.
    for (std::uint32_t unit = 0; unit < 2086; ++unit)
        all += unit == 3 ? unit3Info : testkit::printfText("Read BIND_DRIVER_DB* @ 0x%08x failed.\n", 4 * unit);
    EXPECT_EQ(run("bd_info", "*"), all);

    // Unit 3 open under a GB at 0: each pending queue is read at 0 + its offset; one that fails
    // skips that queue, one that reads shows its requests, and the zero map's queues follow.
    RecordImage userBuffer(B.gb.queueSize);
    // The queue is placed at 0 + its offset. The other pending queues still fail, and the zero
    // map's queue still follows unit 3's requests.
    userBuffer.set(B.gb.head, kA).set(B.gb.tail, kA).set(B.gb.count, 1).place(host.memory, B.gb.pendingUserBuffer);
    EXPECT_EQ(run("bd_ios", "3"), "Read RAID_COMMON_QUEUE @ 0x0027a0bc failed.\n"
                                  "Read RAID_COMMON_QUEUE @ 0x0033e908 failed.\n"
                                  "\nBIND DRIVER DB A1000000 unit: 0x3 group: 0x2\n"
                                  "Pending user buffer q: head:0xa3000000 tail:0xa3000000 count:0x1\n" +
                                      chainA() +
                                      "Read RAID_COMMON @ 0x003180d4 failed.\n"
                                      "ZM Page[1] q: head:0xa4000000 tail:0xa4000000 count:0x1\n" +
                                      chainE());

    // Entries that read as 0 are units that are not open: nothing to tell.
    host.memory.map(0, 4 * 2086);
    host.memory.put32(0x0C, 0);
    EXPECT_EQ(run("bd_bddb", "3"), "");
    EXPECT_EQ(run("bd_ioctl_log", "3"), "No ioctl log for unit 3\n");

    host.memory.failReads(testkit::kBindDriverGbPointer, 4);
    // An unreadable GB pointer prints its own line. bd_ioctl_log still adds its no-log line, while
    // the other two commands stop at it.
    const std::string gbFailed = "Read BIND_DRIVER_GB* @ 0x93000100 failed.\n";
    EXPECT_EQ(run("bd_ioctl_log", "3"), gbFailed + "No ioctl log for unit 3\n");
    EXPECT_EQ(run("bd_bddb", "3"), gbFailed);
    EXPECT_EQ(run("bd_freed_bdts"), gbFailed);
}

TEST_F(BindDriverTest, BreakDuringAQueueWalk) {
    testkit::setBindQueue(host, B.gb.pendingUserBuffer, kA, kE, 2);
    bddb3.set(B.db.zeroMapTable, 0);
    placeUnits();
    // A break at the first poll ends the walk before any BD_TS of the unit. The unit's header is
    // therefore never printed.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("bd_ios", "3"), "");
}

TEST_F(BindDriverTest, UnitRecord) {
    const auto& D = B.db;
    // Flags 0x802 print an unknown bit and ZEROING_ON_DEMAND. The 64-bit zero-map lba prints in
    // full.
    bddb3.set(D.flags, 0x802).set(D.zeroMapLba, 0x100000000ull).set(D.userDataLba, 0x2000).set(D.userDataChunk, 9);
    bddb3.set(D.zeroCheckpointLba, 0x3000).set(D.zeroCheckpointChunk, 0x64);
    placeUnits();
    const std::string unit3 = "BIND DRIVER DB 0xa1000000 unit: 0x3 group: 0x2\n"
                              "    chunksize:0x80 chunks:0x9c40 uninit chunks:0x2710\n"
                              "    flags:0x802\n"
                              "          Unknown BDDB flag\n"
                              "          BD_DB_FLAG_ZEROING_ON_DEMAND\n"
                              "    zero map: lba:0x100000000, chunk:0xa, size:0x2\n"
                              "    user data: lba:0x2000, chunk:0x9\n"
                              "    zero chkpt: lba:0x3000, chunk:0x64\n";
    EXPECT_EQ(run("bd_bddb", "3"), unit3);
    EXPECT_EQ(run("bd_bddb", "4"), "");
    // Unit 5000 lies past the table and prints nothing, like the unopened unit 4.
    EXPECT_EQ(run("bd_bddb", "5000"), "");
    std::string all = run("bd_bddb");
    EXPECT_EQ(all.substr(0, unit3.size()), unit3);
    EXPECT_NE(all.find("BIND DRIVER DB 0xa2000000 unit: 0x7 group: 0x5\n"), std::string::npos);
}

TEST_F(BindDriverTest, Statistics) {
    // Counter i holds 100 + i. The printed lines start at 101, so the counter holding 100 does not
    // appear among them.
    for (std::uint32_t i = 0; i < B.logs.counters.count; ++i)
        bddb3.part(B.db.stats).element(B.logs.counters, i).set(brendl::u32(0), 100 + i);
    placeUnits();
    EXPECT_EQ(run("bd_stats", "3"), "BIND DRIVER Stats (unit: 0x3)\n"
                                    "  bd_wait_lock         101\n"
                                    "  max_active           102\n"
                                    "  avg_active           103\n"
                                    "  max_wait             104\n"
                                    "  avg_wait             105\n"
                                    "  failed bdts          106\n"
                                    "  aborted bdts         107\n"
                                    "  busies               108\n"
                                    "  fed busy             109\n"
                                    "  user data moves      110\n");
    EXPECT_EQ(run("bd_stats", "4"), "");
}

// Flag 0x02 is ZOD, 0x04 is background zeroing and 0x40 is completing. Percent is (total − uninit)
// / total; for example, (200 − 50) / 200 gives 75, and a total of 0 gives 0. The rate prints only
// with 0x04, and 0x04 alone prints no line.
TEST_F(BindDriverTest, ZeroingProgress) {
    const std::string header = bdInfoHeader();
    const auto& D = B.db;
    const struct {
        std::uint32_t flags, total, uninit;
        std::string line;
    } cases[] = {
        {0x42, 200, 50, "     3  Completing ZOD          75        N/A\n"},
        {0x06, 200, 50, "     3        ZOD + BZ          75        300 KB/s\n"},
        {0x46, 200, 0, "     3  Completing ZOD + BZ    100        300 KB/s\n"},
        {0x02, 0, 0, "     3        ZOD                0        N/A\n"},
        {0x04, 200, 50, ""},
    };
    for (const auto& c : cases) {
        bddb3.set(D.flags, c.flags).set(D.totalChunks, c.total).set(D.uninitChunks, c.uninit).set(D.bzRate, 300);
        placeUnits();
        EXPECT_EQ(run("bd_info", "3"), header + c.line) << std::hex << c.flags;
    }
    // With no argument the command asks for a unit or '*'. It does not default to all units.
    EXPECT_EQ(run("bd_info"), "Please specify a unit number or '*' for all units.\n");
    bddb3.set(D.flags, 0x46).set(D.uninitChunks, 0);
    placeUnits();
    EXPECT_EQ(run("bd_info", "*"), header + "     3  Completing ZOD + BZ    100        300 KB/s\n");
}

TEST_F(BindDriverTest, IoctlLogNewestFirst) {
    const auto& G = B.logs;
    RecordImage log = bddb3.part(B.db.ioctlLog);
    // Sets one log slot's code, lba, sender and extra fields.
    auto record = [&](std::uint32_t slot, std::uint32_t code, std::uint64_t lba, std::uint32_t vid, std::uint32_t extra) {
        log.element(G.records, slot).set(G.code, code).set(G.lba, lba).set(G.sender, vid).set(G.extra, extra);
    };
    // Slot 23 is the last slot. Slots 2..22 stay empty and print no rows.
    record(23, 49, 0x100000002ull, 4, 9);
    record(0, 0x1000001, 0x10, 1, 2);
    record(1, 0x2000004, 0, 0, 0);
    const std::string dashes = "----------------------------------------------------------------\n";
    const std::string top = dashes + "|  #   |                  IOCTL or MSG type                    |\n"
                                     "       |       LBA          | Sender VID |    Xtra             |\n" +
                            dashes;
    const std::string newest = "| 0x17 | BD_START_ZEROING_ON_DEMAND                            |\n"
                               "         0x0000000100000002 | 0x00000004 | 0x00000009          |\n";
    // 0x2000004 names the transition update with "(UData moved)". 0x1000001 has no name and prints
    // UNKNOWN IOCTL with its code.
    const std::string rest = "| 0x01 | To CM:BD_CM_ZERO_MAP_TRANSITION_UPDATE (UData moved)  |\n"
                             "         0x0000000000000000 | 0x00000000 | 0x00000000          |\n"
                             "| 0x00 | UNKNOWN IOCTL                              0x01000001 |\n"
                             "         0x0000000000000010 | 0x00000001 | 0x00000002          |\n";
    // Index 0 wraps to slot 23 as the newest. 9999 lies past the log and prints the same order.
    for (std::uint32_t index : {0u, 9999u}) {
        log.set(G.index, index);
        placeUnits();
        EXPECT_EQ(run("bd_ioctl_log", "3"), top + newest + rest) << index;
    }
    // Index 2 starts at slot 1 and runs back through slot 0 before wrapping to slot 23.
    log.set(G.index, 2);
    placeUnits();
    EXPECT_EQ(run("bd_ioctl_log", "3"), top + rest + newest);
    EXPECT_EQ(run("bd_ioctl_log", "4"), "No ioctl log for unit 4\n");
    EXPECT_EQ(run("bd_ioctl_log"), "\n Unit number must be specified:\n   !bd_ioctl_log <unit>\n");
    EXPECT_EQ(run("bd_event_log"), "\n Unit number must be specified:\n   !bd_event_log <unit>\n");
    // Unit 3 has an event log command but nothing to print for it here.
    EXPECT_EQ(run("bd_event_log", "3"), "");
}

TEST_F(BindDriverTest, ChunkLocations) {
    // In bd_lba 3 0x100000005 below, chunk 0x100000005 / 512 = 0x800000. That is sector 0x800000 /
    // 4064 = 2064, giving LBA 0x5000 + 0x810, bit 0x200 and page index 2064 / 8 = 0x102.
    const struct {
        const char* args;
        std::string expected;
    } cases[] = {
        {"3 4064", "Unit 0x3, chunk 0xfe0:\nState stored at LBA 0x5001, bit 0x0:\n\nInitialized.\n"},
        {"3 32512", "Unit 0x3, chunk 0x7f00:\nState stored at LBA 0x5008, bit 0x0:\n\nUninitialized.\n"},
        {"3 50",
         "Unit 0x3, chunk 0x32:\nState stored at LBA 0x5000, bit 0x32:\n\nChunk is below the zero checkpoint: "
         "Uninitialized.\n"},
        {"3 0xffffffff",
         "Unit 0x3, chunk 0xffffffff:\nState stored at LBA 0x200004ff7, bit 0xffffffff:\n\n"
         "Chunk is greater than the total chunks in the unit (0x9c40).\n"
         "Calculated page index (0xffffffff) is out of range for the unit.\n"},
        {"3", "Please specify a unit and a chunk index.\n"},
        {"4 1", "The unit 0x4 has not been opened.\n"},
    };
    // 32512 is 8 * 4064, the first chunk of page 1, whose sectors are all clear. Chunk 50 lies
    // below checkpoint 100 but its clear bit still reads Uninitialized.
    for (const auto& c : cases)
        EXPECT_EQ(run("bd_chunk_state", c.args), c.expected) << c.args;
}

TEST_F(BindDriverTest, ChunkStateOfUnitsThatAreNotZeroing) {
    // 0x42 is ZOD plus completing.
    bddb3.set(B.db.flags, 0x42);
    placeUnits();
    EXPECT_EQ(run("bd_chunk_state", "3 5"),
              "Unit 0x3, chunk 0x5:\nState stored at LBA 0x5000, bit 0x5:\n\nUnit is completing ZOD, chunk is "
              "uninitialized.\n");
    EXPECT_EQ(run("bd_chunk_state", "3 6"),
              "Unit 0x3, chunk 0x6:\nState stored at LBA 0x5000, bit 0x6:\n\nUnit is completing ZOD, chunk is "
              "initialized.\n");
    // Without the ZOD flag every chunk counts as initialized, whatever its bit holds.
    bddb3.set(B.db.flags, 0);
    placeUnits();
    EXPECT_EQ(run("bd_chunk_state", "3 5"),
              "Unit 0x3, chunk 0x5:\nState stored at LBA 0x5000, bit 0x5:\n\nUnit is not ZOD, all chunks are "
              "initialized.\n");
}

TEST_F(BindDriverTest, LogicalAndPhysicalLbas) {
    // LBA 1024 / (128 * 4) gives chunk 2. Bit 2 is set and the chunk is below the checkpoint, so
    // it is Initialized.
    EXPECT_EQ(run("bd_lba", "3 1024"),
              "Unit 0x3, LBA 0x400, Chunk 0x2:\nState stored at LBA 0x5000, bit 0x2:\n\n"
              "Chunk is below the zero checkpoint: Initialized.\n");
    EXPECT_EQ(run("bd_lba", "3 0x100000005"),
              "Unit 0x3, LBA 0x100000005, Chunk 0x800000:\nState stored at LBA 0x5810, bit 0x200:\n\n"
              "Chunk is greater than the total chunks in the unit (0x9c40).\n"
              "Calculated page index (0x102) is out of range for the unit.\n");
    // Unit 7's flags are 0, so no address needs a lookup.
    EXPECT_EQ(run("bd_lba", "7 1024"), "Unit 0x7 is not ZOD, all addresses are initialized\n");
    EXPECT_EQ(run("bd_lba", "3"), "Please specify a unit and an LBA.\n");
    // adm, L and placeAdm belong to the raid fixture. The offset is subtracted before the chunk is
    // found.
    adm.unit(3).set(L.unit.addressOffset, 0x100000000ull);
    placeAdm();
    // 0x100000400 − 0x100000000 = 0x400. Divided by chunkSize 128 alone, that is chunk 8, which is
    // set in byte 1.
    EXPECT_EQ(run("bd_physical_lba", "3 0x100000400"),
              "Unit 0x3, Physical LBA 0x400, Chunk 0x8:\nState stored at LBA 0x5000, bit 0x8:\n\n"
              "Chunk is below the zero checkpoint: Initialized.\n");
    EXPECT_EQ(run("bd_physical_lba", "3 0x400"),
              "The address offset 0x100000000 is greater than the Physical LBA 0x400\n");
    EXPECT_EQ(run("bd_physical_lba", "3"), "Please specify a unit and a Physical LBA.\n");
    // A unit without a chunk size.
    bddb3.set(B.db.chunkSize, 0);
    placeUnits();
    // With a chunk size of 0 the unit is reported as not ZOD.
    EXPECT_EQ(run("bd_physical_lba", "3 0x100000400"), "Unit 0x3 is not ZOD, all addresses are initialized\n");
}

TEST_F(BindDriverTest, ZeroMapUpToItsLastChunk) {
    // Chunks 0..10 print eight marks, a blank, then three: bits 0 and 2 set, then 8..10 set.
    EXPECT_EQ(run("bd_zero_map", "3"), "Page 0, Sector 0:\n0x0000: +-+----- +++\n");
    bddb3.set(B.db.zeroMapChunk, 70);
    placeUnits();
    // With last chunk 70 there are 71 marks. Eight groups of eight fill the 0x0000 line, and the
    // seven left start at 0x0040.
    EXPECT_EQ(run("bd_zero_map", "3 0"),
              "Page 0, Sector 0:\n0x0000: +-+----- ++++++++ -------- -------- -------- -------- -------- --------\n"
              "0x0040: -------\n");
    EXPECT_EQ(run("bd_zero_map", "3 5"), "Read BD_ZM_PAGE * @ 0xa5000014 failed.\n");
    EXPECT_EQ(run("bd_zero_map", "4 0"), "The unit 0x4 has not been opened.\n");
    EXPECT_EQ(run("bd_zero_map"), "Please specify a unit and page number.\n");
}

TEST_F(BindDriverTest, ZeroMapPageOutOfSyncAndBreak) {
    RecordImage page = testkit::zmPageImage(kSectors[0]);
    // Page flag 1 marks the page out of sync. The map is then shown from RAM with a "(?)" before
    // the marks.
    page.set(B.zeroMap.pageFlags, 1).place(host.memory, kPages[0]);
    bddb3.set(B.db.zeroMapChunk, 2);
    placeUnits();
    EXPECT_EQ(run("bd_zero_map", "3 0"), "\nPage 0 is OUT OF SYNC,  Displaying RAM contents.\n\nPage 0, Sector 0:\n"
                                         "0x0000: (?) +-+\n");
    host.breakAfterPolls(0);
    // The break comes before the first sector, so only the out-of-sync banner prints.
    EXPECT_EQ(run("bd_zero_map", "3 0"), "\nPage 0 is OUT OF SYNC,  Displaying RAM contents.\n\n");
}

TEST_F(BindDriverTest, HelpRecords) {
    const struct {
        const char* command;
        const char* record;
    } records[] = {
        {"bd_ios", "!bd_ios\n   Display information for ALL in use BDTS structures in the Bind Driver.\n!bd_ios "
                   "<unit>\n   Display information for in use BDTS structures for one Bind Driver unit.\n"},
        {"bd_info", "!bd_info <unit>\n   Display Bind Driver info for the specified unit.\n   To display info on all "
                    "units, use '!bd_info *'\n"},
        {"bd_physical_lba", "!bd_physical_lba <unit> <Physical LBA>\n   Displays the chunk and state for the "
                            "specified Physical LBA.\n   The Physical LBA must include the address offset.\n"},
    };
    // Each record must match under every target32 flavour, followed by one more newline.
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        for (const auto& r : records) {
            // The older drivers' record names !bd_physical_lba by its short name.
            if (brendl::inFlavours(brendl::kOlderSourceLevel) && std::string(r.command) == "bd_physical_lba")
                continue;
            EXPECT_EQ(testkit::run("help", r.command), std::string(r.record) + "\n") << r.command;
        }
    });
}

}  // namespace
}  // namespace bd_views_test
