// !rbte, !rbreq, !xddata and !xdts at the edges of their tables and fields.
#include "framework/walk.h"
#include "lu_raid_fixture.h"
#include "lu_service_records.h"

#include <string>

namespace rb_xd_views_test {
namespace {

using namespace luraidtest;
using testkit::RecordImage;

// Separate regions for the rebuild table, three entries and the request; kRequest is also stored
// in entry 119's request field, printed as rpbtr, and is the address rbreq reads.
constexpr std::uint64_t kRbTable = 0x90100000, kTe119 = 0x90110000, kTe5 = 0x90120000, kTe120 = 0x90130000;
// kXdts is stored in group 486's Xdts ptr field and is also the address passed to xdts.
constexpr std::uint64_t kXdData = 0x90200000, kXdts = 0x90210000, kRequest = 0x90220000;

class RbXdTest : public LuRaidTest {
protected:
    // These layouts give the field positions used to build the rebuild and expansion images.
    const brendl::RebuildLayouts& B = testkit::serviceLayouts().rb;
    const brendl::ExpansionLayouts& X = testkit::serviceLayouts().xd;

    void placeRbTable() {
        host.resolve("VERIDADOR!RB_table_ptr", kRbTable);
        // 1920 bytes hold 480 four-byte pointer slots; only slots 5, 119 and 120 are filled, and
        // the rest stay zero.
        host.memory.map(kRbTable, 1920);
        host.memory.put32(kRbTable + 4 * 119, static_cast<std::uint32_t>(kTe119));
        host.memory.put32(kRbTable + 4 * 5, static_cast<std::uint32_t>(kTe5));
        host.memory.put32(kRbTable + 4 * 120, static_cast<std::uint32_t>(kTe120));
        // Several 64-bit fields get values above 32 bits (0x100000010, 0x200000001,
        // 0x1'0000'0010), and the view prints only their low halves: 0x10, 0x1 and 0x10.
        testkit::rbTeImage()
            .set(B.request, kRequest).set(B.realUnit, 12).set(B.realFru, 119).set(B.threadState, 2)
            .set(B.nextSectorAddr, 0x100000010).set(B.nextSectorCount, 0x80).set(B.sectorsRemaining, 0x200000001)
            .set(B.lastCheckpoint, 0x3000).set(B.checkpointGap, 0x400).set(B.operation, 1).set(B.requestsSent, 9)
            .set(B.currentPeriod, 20).set(B.originalPeriod, 30).set(B.requestId, 0xAB)
            .set(B.termination, 0xFFFFFFFE).set(B.lastAdjustTime, 5).set(B.lastIoTime, 10).set(B.startTime, 123)
            .set(B.unitType, 0x800000).set(B.unit, 12).set(B.partitionSize, 0x1'0000'0010)
            .place(host.memory, kTe119);
        // Entry 5 uses a state, unit type and operation the view has no names for, so each prints
        // UNKNOWN.
        testkit::rbTeImage().set(B.threadState, 7).set(B.unitType, 0x400000).set(B.operation, 9).place(host.memory, kTe5);
        // Entry 120 is left all zero and is not printed, either by index or in the full listing.
        testkit::rbTeImage().place(host.memory, kTe120);
    }
};

// Termination 0xFFFFFFFE reads as the signed -2, and the time fields count tenths of a second: 123
// is 12.3 and 5 is 0.5.
const std::string kEntry119 =
    "FRU 119 (0x77)\n"
    "State     2 (RB_WAITING_IO)\n"
    "Unit      12\n"
    "Unit type 0x800000 (LU_RAID6_DISK_ARRAY)\n"
    "Real fru  119\n"
    "Real unit 12\n"
    "Operation 1 (RB_OP_REBUILD)\n"
    "rpbtr     0x90220000\n"
    "Partition size    0x10\n"
    "Next sector addr  0x10\n"
    "Next sector count 0x80\n"
    "Sectors remaining 0x1\n"
    "Last checkpoint   0x3000\n"
    "Checkpoint gap    0x400\n"
    "Original period   30\n"
    "Current period    20\n"
    "Requests sent     9\n"
    "Request ID        0xab\n"
    "Termination msg   -2 (RB_DISK_DEAD)\n"
    "Start time        12.3 seconds\n"
    "Last adjust time  0.5 seconds\n"
    "Last I/O time     1.0 seconds\n";

const std::string kEntry5 =
    "FRU 5 (0x5)\n"
    "State     7 (UNKNOWN)\n"
    "Unit      0\n"
    "Unit type 0x400000 (UNKNOWN)\n"
    "Real fru  0\n"
    "Real unit 0\n"
    "Operation 9 (UNKNOWN)\n"
    "rpbtr     0x0\n"
    "Partition size    0x0\n"
    "Next sector addr  0x0\n"
    "Next sector count 0x0\n"
    "Sectors remaining 0x0\n"
    "Last checkpoint   0x0\n"
    "Checkpoint gap    0x0\n"
    "Original period   0\n"
    "Current period    0\n"
    "Requests sent     0\n"
    "Request ID        0x0\n"
    "Termination msg   0 (UNKNOWN)\n"
    "Start time        0.0 seconds\n"
    "Last adjust time  0.0 seconds\n"
    "Last I/O time     0.0 seconds\n";

TEST_F(RbXdTest, RebuildTableEntries) {
    placeRbTable();
    // The full listing follows slot order, 5 before 119, and ends each entry with ---; a single
    // entry ends with a blank line instead.
    EXPECT_EQ(testkit::run("rbte"), kEntry5 + "---\n" + kEntry119 + "---\n");
    EXPECT_EQ(testkit::run("rbte", "119"), kEntry119 + "\n");
    EXPECT_EQ(testkit::run("rbte", "120"), "");
    // Slot 4 holds no pointer, so asking for it prints nothing.
    EXPECT_EQ(testkit::run("rbte", "4"), "");
}

TEST_F(RbXdTest, RebuildTableFailures) {
    // Before placeRbTable the symbol does not resolve, so the command stops at the lookup.
    EXPECT_EQ(testkit::run("rbte"), "GetExpression(VERIDADOR!RB_table_ptr) failed.\n");
    placeRbTable();
    // A failed range deep inside the table makes the read fail at the table's base, so the 1920
    // bytes are read in one piece.
    host.memory.failReads(kRbTable + 1024, 4);
    EXPECT_EQ(testkit::run("rbte"), "Read RB Table Pointer @ 0x90100000 failed.\n");
    // clear drops the failed range along with everything else, so the table must be placed again.
    host.memory.clear();
    placeRbTable();
    // A failed range 100 bytes into entry 5 is reported at the entry's base, because each entry is
    // read whole.
    host.memory.failReads(kTe5 + 100, 4);
    EXPECT_EQ(testkit::run("rbte", "5"), "Read RB_TE @ 0x90120000 failed.\n\n");
}

TEST_F(RbXdTest, RebuildRequest) {
    testkit::rbldRbImage()
        .set(B.rbFru, 17).set(B.rbGlutEntry, 40).set(B.rbRealUnit, 41).set(B.rbHalvoStart, 0x1'0000'0010)
        .set(B.rbHalvoEnd, 0x20).set(B.rbRebuildStart, 0x30).set(B.rbRebuildSize, 0xFFFFFFFF'00000040)
        .place(host.memory, kRequest);
    // The address is parsed as hex without a 0x prefix; rbHalvoStart and rbRebuildSize print only
    // their low 32 bits, 0x10 and 0x40.
    EXPECT_EQ(testkit::run("rbreq", "90220000"),
              "FRU 17 (0x11)\nReal unit     41\nGlut entry    40\nHalvo start  0x10\nHalvo end    0x20\n"
              "Rebuild start 0x30\nRebuild size  0x40\n");
    // Empty and zero addresses print nothing; an unmapped one reports the failed read.
    EXPECT_EQ(testkit::run("rbreq", ""), "");
    EXPECT_EQ(testkit::run("rbreq", "0"), "");
    EXPECT_EQ(testkit::run("rbreq", "90230000"), "Read RBLD_RB @ 0x90230000 failed.\n");
}

class XdTest : public RbXdTest {
protected:
    void placeXdData() {
        host.resolve("VERIDADOR!xd_data", kXdData);
        // The table is sized count times stride and placed in one piece at the xd_data address.
        RecordImage table(X.table.count * X.table.stride);
        table.element(X.table, 486)
            .set(X.opened, 1).set(X.deviceId, 7).set(X.xdts, kXdts).set(X.cmPipe, 3).set(X.ddMsVid, 4).set(X.xorVid, 5);
        // Group 2 has opened set to 2 rather than 1, and both listings skip it.
        table.element(X.table, 2).set(X.opened, 2).set(X.deviceId, 9);
        table.place(host.memory, kXdData);
    }
};

const std::string kGroup486 =
    "Raid group   486 (0x1e6)\nOpened       TRUE\nDevice ID    7\nXdts ptr     0x90210000\nCM pipe      3\n"
    "DD MS Vid    4\nXOR Vid      5\n---\n";

TEST_F(XdTest, ExpansionEntries) {
    placeXdData();
    // Only group 486 is listed; asking for group 2 prints just the blank line.
    EXPECT_EQ(testkit::run("xddata"), kGroup486);
    EXPECT_EQ(testkit::run("xddata", "486"), kGroup486 + "\n");
    EXPECT_EQ(testkit::run("xddata", "2"), "\n");
    // 487 is rejected as an invalid group, while 486 is accepted.
    EXPECT_EQ(testkit::run("xddata", "487"), "Invalid raid group.\n");
    // A failed range 11000 bytes into the table fails the read at its base, so the table is read
    // in one piece.
    host.memory.failReads(kXdData + 11000, 4);
    EXPECT_EQ(testkit::run("xddata"), "Read XD_DATA table ptr @ 0x90200000 failed.\n");
}

TEST_F(XdTest, TrackingStructure) {
    testkit::xdTrackingImage()
        .set(X.requestId, 0x10).set(X.haltRequestId, 0x11).set(X.state, 10).set(X.group, 5).set(X.lun, 6)
        .set(X.lunType, 0x10000).set(X.raidDriverVid, 8).set(X.chkptBuffer, 0x12).set(X.bmMemoryId, 0x13)
        .set(X.lockPtr, 0x14).set(X.delayTimeout, 0x15).set(X.beginStripeTime, 0x1'0000'0016).set(X.blockCount, 0x17)
        .set(X.writeBlockCount, 0x18).set(X.totalRequest, 0x1'0000'0019).set(X.totalSmallRequest, 0x1A)
        .set(X.subRequestCount, 0x1B).set(X.subRequestBlocks, 0x1C).set(X.nextAddress, 0x1'0000'001D)
        .set(X.lastRequest, 0x1E).set(X.requestRemaining, 0x1F).set(X.chkptWaitCount, 0x20).set(X.haltExpansion, 1)
        .set(X.smallCheckpoint, 2).set(X.newLogicalChkpt, 0x2'0000'0021).set(X.newPhysicalChkpt, 0x22)
        .place(host.memory, kXdts);
    // 64-bit fields show only their low halves (0x1'0000'0016 prints 0x16); both 1 and 2 print
    // TRUE, unset flags print FALSE, and state 10 has no name.
    EXPECT_EQ(testkit::run("xdts", "90210000"),
              "Request ID         0x10\n"
              "Halt Req ID        0x11\n"
              "State              0xa (UNKNOWN)\n"
              "Group              5\n"
              "Lun                6\n"
              "Lun type           0x10000 (LU_DISK_MIRROR)\n"
              "Raid drv vid       8\n"
              "Chkpt buffer       0x12\n"
              "BM memory id       0x13\n"
              "Lock ptr           0x14\n"
              "Delay timeout      0x15\n"
              "Begin stripe time  0x16\n"
              "Block count        0x17\n"
              "Write block count  0x18\n"
              "Total request      0x19\n"
              "Total Sm Request   0x1a\n"
              "Sub Request Count  0x1b\n"
              "Sub Request Blocks 0x1c\n"
              "Next address       0x1d\n"
              "Last request       0x1e\n"
              "Request remaining  0x1f\n"
              "Chkpt wait count   0x20\n"
              "Halt expansion     TRUE\n"
              "Full Stripe opt    FALSE\n"
              "Small checkpoint   TRUE\n"
              "Degraded           FALSE\n"
              "Invalidate blocks  FALSE\n"
              "New log exp chkpt  0x21\n"
              "New phys exp chkpt 0x22\n");
    // A zero pointer is rejected by name, an empty argument prints nothing, and an unmapped one
    // reports the failed read.
    EXPECT_EQ(testkit::run("xdts", "0"), "Invalid XDTS pointer.\n");
    EXPECT_EQ(testkit::run("xdts", ""), "");
    EXPECT_EQ(testkit::run("xdts", "90300000"), "Read XD_TRACKING_STRUCTURE @ 0x90300000 failed.\n");
}

// Only the flavours of the first platform have the expansion views' help records.
TEST_F(XdTest, HelpRecordsOfTheFirstPlatform) {
    EXPECT_EQ(testkit::runUnder(brendl::flavours::o1, "help", "xdts"),
              "!xdts <address>\n  Display information on the specified XD tracking structure, if it exists.\n\n");
    // Under the n2 flavour, help for xdts prints the same as help for a command that does not
    // exist.
    EXPECT_EQ(testkit::runUnder(brendl::flavours::n2, "help", "xdts"), testkit::runUnder(brendl::flavours::n2, "help", "nosuchcommand"));
}

}  // namespace
}  // namespace rb_xd_views_test
