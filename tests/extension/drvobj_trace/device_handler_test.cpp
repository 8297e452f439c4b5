// The device handler's views (!dh, !dh_ios, !ddrb, !dh_free_queue, !dh_free_scbs).
#include "backend_fixture.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

namespace device_handler_test {
namespace {

using namespace backendtest;
using testkit::run;

// Fixed target addresses for the device-info table, the DDRB slots, the SCB slots and the two head
// words. The head words sit 16 bytes apart, so each one can be written and resolved on its own.
constexpr std::uint32_t kDevInfo = 0x81000000, kDdrbs = 0x81100000, kScbs = 0x81200000, kFreeHead = 0x81300000,
                        kScbHead = 0x81300010;

// For each test, resolves the device-info symbol and maps the whole table. Its helpers place DDRB
// records and build the exact text the views are expected to print for them.
class DhTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        host.resolve("VERIDADOR!dd_dev_info", kDevInfo);
        // The size is multiplied in 64 bits so that a large entry size times the FRU count cannot
        // wrap. Mapping the whole table lets scans over every FRU read entries that no test
        // placed.
        host.memory.map(kDevInfo, std::uint64_t{DI.size} * DI.dhFrus);
    }
    // Address of FRU n's record in the table; for example, entry(3) is kDevInfo plus three entry
    // sizes.
    std::uint32_t entry(std::uint32_t n) const { return kDevInfo + DI.size * n; }
    // DDRB slots lie 0x200 apart, so ddrbAt(2) is 0x81100400.
    static std::uint32_t ddrbAt(std::uint32_t i) { return kDdrbs + 0x200 * i; }
    // DDRB i linked to next, its values from i.
    void ddrb(std::uint32_t i, std::uint32_t next) {
        // Every value is derived from i or is fixed, so shown(i, next) can rebuild the text. For
        // example, i = 2 gives Fru 0x2, opcode 0x12 and Scb 0x5002, and the LBA above 32 bits
        // checks the 64-bit field.
        testkit::ddrbImage()
            .set(DR.fru, i).set(DR.opcode, 0x10 + i).set(DR.next, next).set(DR.scb, 0x5000 + i).set(DR.lastDhCode, 7)
            .set(DR.sg, 0x6000).set(DR.timer1, 1).set(DR.timer2, 2).set(DR.nextState, 0x100).set(DR.reqId, 0x77)
            .set(DR.buffer, 0x8000).set(DR.lba, 0x1ABCDEF01ULL).set(DR.blocks, 0x80).set(DR.flags, 0x3)
            .set(DR.sender, 0x9).set(DR.priority, 1).set(DR.age, 4).set(DR.extra, 0xE)
            .place(host.memory, ddrbAt(i));
    }
    // Must stay in step with ddrb(): these are the values written there, and the two timing lines
    // are expected to be empty.
    static std::string shown(std::uint32_t i, std::uint32_t next) {
        return f("DDRB:  0x%x Fru: 0x%x iorb Opcode 0x%x Next 0x%x\n", ddrbAt(i), i, 0x10 + i, next) +
               f("       Scb: 0x%x  last dh code: 0x%x\n", 0x5000 + i, 7) +
               "       Sg ptr: 0x6000  Timer_id: 0x1  Timer_id2: 0x2\n" + "       Next state: 0x100 ()\n" +
               "       IORB:  ReqId: 0x77  Buffer: 0x8000  Lba: 0x1ABCDEF01  Blocks: 0x80 \n" +
               "       IORB:  Flags: 0x3  Sender: 0x9  Priority: 0x1  Age: 0x4  ExtraReqInfo: 0xe\n" +
               "       REQ TIMING: \n" + "       SCB TIMING: \n";
    }
    // The four queue lines printed when no queue head is set; only the running line carries the
    // depth.
    static std::string emptyQueues() {
        return "\nRunning queue has 0x0 (Queue depth = 0x0)\nWaiting queue has 0x0 \nSuspended queue has 0x0 \n"
               "Reserved queue has 0x0 \n";
    }
    // The closing block for a disk whose sparing is not suggested; the VID is the entry's devId.
    static std::string sparing(std::uint32_t n, std::uint32_t vid) {
        return "\n-------------------- Proactive Sparing Information -----------------\n" +
               f("\nDH[%d] Proactive Sparing not suggested. VID 0x%x", n, vid) +
               "\nWrite fault threshold health \t\t\t0 out of 7833000" + "\nHard Read Error Count Field: 0x0" +
               "\n--------------- End Of Proactive Sparing Information ---------------\n";
    }
    // Short names for the three layouts taken from D, which the base fixture provides.
    const brendl::DdDevInfoLayout& DI = D.ddDevInfo;
    const brendl::DdrbLayout& DR = D.ddrb;
    const brendl::ScbLayout& SC = D.scb;
};

// With no argument the view shows FRU 0 in full, and an entry with zero hold and flag words is
// expected to say that its queue is open.
TEST_F(DhTest, WithoutArgumentFruZeroVerbose) {
    testkit::ddDevInfoImage().set(DI.alive, 1).set(DI.devId, 0x22).set(DI.capacity, 0x1000).set(DI.logPtr, 0x44)
        .place(host.memory, entry(0));
    std::string want = "\nDH[0] is alive. VID 0x22" + std::string("\nCapacity 0x1000") + "\nQueue is open" +
                       "\nLog ptr 0x44" + "\nRunning queue empty\nReserved queue empty\nSuspend queue empty" +
                       emptyQueues() + sparing(0, 0x22);
    EXPECT_EQ(run("dh", ""), want);
}

// Any nonzero hold word replaces the queue-open line with the case's lines. Flag bits without a
// name are shown together as Unknown flags, so 0x45 leaves only 0x40 there.
TEST_F(DhTest, HoldAndFlagWords) {
    struct Case {
        std::uint32_t hold, flags;
        std::string lines;
    } cases[] = {
        {0x40, 0, "\nCM suspended DH"},
        {0x20, 0x45, "\nCM suspended DH\nHas waiting requests\nUnknown flags 0x40"},
        {0x17, 0x30, "\nError processing in progress\nOnly one active requests allowed\nQueue marked dead"
                     "\nDH is initting\nInit in progress\nTimer is set"},
    };
    // Each case builds a fresh image for the same entry 3, and a failure message names the hold
    // word of the case that failed.
    for (const Case& c : cases) {
        testkit::ddDevInfoImage().set(DI.alive, 1).set(DI.queueHold, c.hold).set(DI.ddFlags, c.flags)
            .place(host.memory, entry(3));
        std::string want = "\nDH[3] is alive. VID 0x0\nCapacity 0x0" + c.lines + "\nLog ptr 0x0" +
                           "\nRunning queue empty\nReserved queue empty\nSuspend queue empty" + emptyQueues() +
                           sparing(3, 0);
        EXPECT_EQ(run("dh", "3"), want) << c.hold;
    }
}

// An alive word of 0 prints the disk as dead, with the dead-info block and its counters. An alive
// word of 2 also prints it as dead, but without that block. The sparing-suggested flag swaps the
// footer for the error counts.
TEST_F(DhTest, ADeadDiskWithItsCountersAndAliveTwoWithout) {
    RecordImage info = testkit::ddDevInfoImage();
    info.set(DI.alive, 0).set(DI.devId, 9).set(DI.deadDdrb, 0xD0).set(DI.deadReqState, 3).set(DI.deadOpcode, 40)
        .set(DI.deadExtStatus, 0xEE).set(DI.deadQueueStatus, 0x4).set(DI.deadFlags, 0x81);
    // Row i's counter holds i + 1, so the expected 1, 2, 3 and so on show that rows print in
    // layout order. The limits after "out of" come from the view, and the Other row has none.
    for (std::uint32_t i = 0; i < DI.counterRows; ++i)
        info.set(DI.counters[i].counter, i + 1);
    // A hard read count above 32 bits is expected in full, as 0x123456789.
    info.set(DI.sparingSuggested, 1).set(DI.recoveredErrors, 12).set(DI.unrecoveredErrors, 3)
        .set(DI.readHardErrors, 0x123456789ULL);
    info.place(host.memory, entry(4));
    std::string dead = "\n\tDead Info" + std::string("\nddrb ptr that took dead: 0xd0") + "\nState 3, Opcode 40" +
                       "\nextended status 0xee" + "\nQueue was marked dead" + "\nHad waiting requests" +
                       "\nUnknown flags 0x80" + "\nDev busy count \t\t\t1 out of 30" +
                       "\nDev reserved count \t\t2 out of 100" + "\nNot ready count \t\t3 out of 5" +
                       "\nBecoming ready count \t\t4 out of 140" + "\nAborted command error count \t\t5 out of 10" +
                       "\nGen firmware error count \t\t6 out of 2" + "\nHardware error no spare count \t\t7 out of 1" +
                       "\nMedia error write error count \t\t8 out of 1" +
                       "\nInvalid request error count \t\t9 out of 2" + "\nDev detected error count \t10 out of 5" +
                       "\nhardware write fault count \t11 out of 5" + "\ninternal target failure count \t12 out of 5" +
                       "\nScsi timeout count \t\t13 out of 10" + "\nBus reset count \t\t14 out of 10" +
                       "\nScsi protocol count \t\t15 out of 4" + "\nScsi selection count \t\t16 out of 4" +
                       "\nOther count \t\t\t17" + "\nRemaps this request count \t18 out of 8" +
                       "\nModify disk cache retry count \t19 out of 10";
    std::string head = "\nDH[4] is dead. VID 0x9\nCapacity 0x0\nQueue is open\nLog ptr 0x0"
                       "\nRunning queue empty\nReserved queue empty\nSuspend queue empty";
    std::string tail = emptyQueues() + "\n-------------------- Proactive Sparing Information -----------------\n" +
                       "\nDH[4] suggested Proactive Sparing. VID 0x9" +
                       "\nProactive Spare recovered errors \t\t\t12" + "\nProactive Spare unrecovered errors \t\t\t3" +
                       "\nHard Read Error Count Field: 0x123456789" +
                       "\n--------------- End Of Proactive Sparing Information ---------------\n";
    EXPECT_EQ(run("dh", "4"), head + dead + tail);
    // Only the alive word changes, so the two expected texts differ by exactly the dead block.
    info.set(DI.alive, 2).place(host.memory, entry(4));
    EXPECT_EQ(run("dh", "4"), head + tail);
}

// DDRB 0 links to itself, and DDRBs 1 and 2 link to each other. A walk that comes back to its own
// first DDRB ends without a stop line: the running queue prints DDRB 0 once, and the suspended
// queue prints 1 then 2.
TEST_F(DhTest, QueueHeadsAndASelfRing) {
    ddrb(0, ddrbAt(0));
    ddrb(1, ddrbAt(2));
    ddrb(2, ddrbAt(1));
    // Only the running and suspended heads are set, so the waiting and reserved lines keep a count
    // of 0x0.
    testkit::ddDevInfoImage().set(DI.alive, 1).set(DI.runningQ, ddrbAt(0)).set(DI.runningCount, 0xFFFF)
        .set(DI.runningDepth, 4).set(DI.suspendedQ, ddrbAt(1)).set(DI.suspendedCount, 2).place(host.memory, entry(1));
    std::string want = "\nDH[1] is alive. VID 0x0\nCapacity 0x0\nQueue is open\nLog ptr 0x0" +
                       f("\nRunning queue head 0x%x", ddrbAt(0)) + "\nReserved queue empty" +
                       f("\nSuspend queue head 0x%x", ddrbAt(2)) + "\n" +
                       "Running queue has 0xffffffff (Queue depth = 0x4)\n" + shown(0, ddrbAt(0)) +
                       "Waiting queue has 0x0 \n" + "Suspended queue has 0x2 \n" + shown(1, ddrbAt(2)) +
                       shown(2, ddrbAt(1)) + "Reserved queue has 0x0 \n" + sparing(1, 0);
    EXPECT_EQ(run("dh", "1"), want);
}

// With -1 every entry is scanned, and each alive one gets a one-line summary. The entry with alive
// 2 is left out, and entry 239 shows how far the scan reaches. A nonzero hold word reads as queue
// not open, and a reserved head reads as active requests.
TEST_F(DhTest, AllFrusShowTheAliveOnes) {
    testkit::ddDevInfoImage().set(DI.alive, 1).set(DI.devId, 5).set(DI.capacity, 0x10).place(host.memory, entry(0));
    testkit::ddDevInfoImage().set(DI.alive, 2).place(host.memory, entry(1));
    testkit::ddDevInfoImage().set(DI.alive, 1).set(DI.queueHold, 1).set(DI.ddFlags, 0x20).set(DI.reservedQ, 0x99)
        .set(DI.devId, 6).place(host.memory, entry(239));
    std::string want = "\nDH[0] is alive. VID 0x5 Capacity 0x10 Queue is open No active requests" +
                       std::string("\nDH[239] is alive. VID 0x6 Capacity 0x0 Queue is not open Flags 0x20") +
                       " Has active requests";
    EXPECT_EQ(run("dh", "-1"), want);
    // One poll passes and the next reports a break, so the scan ends after FRU 0's line.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("dh", "-1"), "\nDH[0] is alive. VID 0x5 Capacity 0x10 Queue is open No active requests");
}

// A single FRU with no queue heads gets the no-ddrbs line. With no argument the scan covers FRUs 0
// to 0x77 and reports on that whole range when none has a DDRB.
TEST_F(DhTest, DhIosOneFruAllFrusAndNone) {
    EXPECT_EQ(run("dh_ios", "5"), "\nFru 0x5(5) has no ddrbs\n");
    EXPECT_EQ(run("dh_ios", ""), "\nNo ddrbs found for FRUs 0x0 (0) - 0x77 (119)\n");
    ddrb(0, 0);
    RecordImage waiting = testkit::ddDevInfoImage();
    // Element 2 of the waiting heads gets DDRB 0. Its count stays 0, yet the DDRB is listed under
    // the waiting line.
    waiting.element(DI.waitingQ, 2).set(brendl::u32(0), ddrbAt(0));
    waiting.place(host.memory, entry(119));
    testkit::ddDevInfoImage().set(DI.runningQ, ddrbAt(0)).place(host.memory, entry(120));  // beyond the scan
    std::string queues = "\nRunning queue has 0x0 (Queue depth = 0x0)\nWaiting queue has 0x0 \n" + shown(0, 0) +
                         "Suspended queue has 0x0 \nReserved queue has 0x0 \n";
    EXPECT_EQ(run("dh_ios", ""), "\nFru 0x77(119) has ddrbs\n" + queues);
    // An argument of -1 is expected to scan the same range as no argument.
    EXPECT_EQ(run("dh_ios", "-1"), "\nFru 0x77(119) has ddrbs\n" + queues);
}

TEST_F(DhTest, ABreakEndsTheDiskScanWithoutItsClosingLine) {
    // DDRB 0 links to DDRB 1, and DDRB 1 ends the list.
    ddrb(0, ddrbAt(1));
    ddrb(1, 0);
    testkit::ddDevInfoImage().set(DI.runningQ, ddrbAt(0)).place(host.memory, entry(2));
    // Polls: disks 0, 1, 2, then the ring's first DDRB and its second.
    host.breakAfterPolls(4);
    // Four polls pass, so the fifth, taken before DDRB 1, is the break. DDRB 1 is not shown, FRU
    // 2's other queue lines still print, and no later disk or closing line follows.
    EXPECT_EQ(run("dh_ios", ""), "\nFru 0x2(2) has ddrbs\n\nRunning queue has 0x0 (Queue depth = 0x0)\n" +
                                     shown(0, ddrbAt(1)) + "Waiting queue has 0x0 \nSuspended queue has 0x0 \n" +
                                     "Reserved queue has 0x0 \n");
}

// The list runs 0, 1, 2 and back to 1, never returning to its start. The single-DDRB view prints
// only the one asked for. The free-queue walk prints all three, then names the repeated address in
// eight upper-case hex digits and stops.
TEST_F(DhTest, ARingThatNeverReturnsStopsWhereItComesBack) {
    ddrb(0, ddrbAt(1));
    ddrb(1, ddrbAt(2));
    ddrb(2, ddrbAt(1));
    EXPECT_EQ(run("ddrb", f("0x%x", ddrbAt(2))), shown(2, ddrbAt(1)));
    // The head word holds DDRB 0's address; the symbol only has to resolve before the view runs.
    host.memory.put32(kFreeHead, ddrbAt(0));
    host.resolve("VERIDADOR!dd_free_q_head", kFreeHead);
    EXPECT_EQ(run("dh_free_queue"), shown(0, ddrbAt(1)) + shown(1, ddrbAt(2)) + shown(2, ddrbAt(1)) +
                                        f("List walk stopped: 0x%08X was already visited.\n", ddrbAt(1)));
}

// A running ring that comes back short of its first DDRB ends only itself: the later queues of that
// disk and the later disks follow. A spent budget ends the scan after its stop line.
TEST_F(DhTest, DhIosGoesOnAfterARingThatComesBack) {
    ddrb(0, ddrbAt(1));
    ddrb(1, ddrbAt(2));
    ddrb(2, ddrbAt(1));
    ddrb(3, 0);
    // FRU 2 has the coming-back ring as its running queue and DDRB 3 as its reserved queue. FRU 5
    // has DDRB 3 on its suspended queue, so both disks share one record.
    testkit::ddDevInfoImage().set(DI.runningQ, ddrbAt(0)).set(DI.reservedQ, ddrbAt(3)).place(host.memory, entry(2));
    testkit::ddDevInfoImage().set(DI.suspendedQ, ddrbAt(3)).place(host.memory, entry(5));
    std::string running = "\nRunning queue has 0x0 (Queue depth = 0x0)\n" + shown(0, ddrbAt(1)) + shown(1, ddrbAt(2)) +
                          shown(2, ddrbAt(1)) + f("List walk stopped: 0x%08X was already visited.\n", ddrbAt(1));
    std::string fru2 = "\nFru 0x2(2) has ddrbs\n" + running + "Waiting queue has 0x0 \nSuspended queue has 0x0 \n" +
                       "Reserved queue has 0x0 \n" + shown(3, 0);
    std::string fru5 = "\nFru 0x5(5) has ddrbs\n\nRunning queue has 0x0 (Queue depth = 0x0)\nWaiting queue has 0x0 \n"
                       "Suspended queue has 0x0 \n" + shown(3, 0) + "Reserved queue has 0x0 \n";
    EXPECT_EQ(run("dh_ios", "-1"), fru2 + fru5);
    // A step limit of two ends the running walk after DDRBs 0 and 1 with its own stop line.
    // Nothing follows: the remaining queues of FRU 2 and all of FRU 5 are not shown.
    brendl::walkStepLimit = 2;
    EXPECT_EQ(run("dh_ios", "-1"), "\nFru 0x2(2) has ddrbs\n\nRunning queue has 0x0 (Queue depth = 0x0)\n" +
                                       shown(0, ddrbAt(1)) + shown(1, ddrbAt(2)) +
                                       "List walk stopped after 2 elements.\n");
}

// Each view reports the label and address of the read that failed. With no symbol resolved, both
// free-list views read the head at 0. For !dh, the summary stops at the reserved head it cannot
// read. A table symbol resolved to 0 fails the scan at once.
TEST_F(DhTest, ReadFailures) {
    EXPECT_EQ(run("ddrb", "0x1000"), readFailed("DDRB", 0x1000));
    EXPECT_EQ(run("dh_free_queue"), readFailed("FREE_QUEUE_HEAD", 0));
    EXPECT_EQ(run("dh_free_scbs"), readFailed("FREE_QUEUE_HEAD", 0));
    testkit::ddDevInfoImage().set(DI.alive, 1).set(DI.reservedQ, 0x2000).place(host.memory, entry(2));
    EXPECT_EQ(run("dh", "2"), "\nDH[2] is alive. VID 0x0\nCapacity 0x0\nQueue is open\nLog ptr 0x0"
                              "\nRunning queue empty" + readFailed("DDRB reserved", 0x2000));
    host.resolve("VERIDADOR!dd_dev_info", 0);
    EXPECT_EQ(run("dh_ios", ""), readFailed("DD_DEV_INFO", 0));
}

// Three SCBs lie 0x100 apart, and each freeNext points to slot (i + 1) % 3. SCB 2 therefore points
// back to the head at kScbs, and the walk ends quietly after three.
TEST_F(DhTest, FreeScbsUntilTheRingComesBack) {
    host.resolve("VERIDADOR!DH_scb_pool_head", kScbHead);
    host.memory.put32(kScbHead, kScbs);
    for (std::uint32_t i = 0; i < 3; ++i)
        testkit::scbImage()
            .set(SC.bus, i).set(SC.target, 2).set(SC.cmiFlag, 3).set(SC.sgAddr, 4).set(SC.tagType, 5)
            .set(SC.direction, 6).set(SC.xferCt, 7).set(SC.xferFlag, 8).set(SC.xferTimeout, 9).set(SC.errorFlag, 10)
            .set(SC.errorCode, 11).set(SC.badLba, 12).set(SC.notifyFunction, 13).set(SC.notifyArg1, 14)
            .set(SC.notifyArg2, 15).set(SC.freeNext, kScbs + 0x100 * ((i + 1) % 3)).place(host.memory, kScbs + 0x100 * i);
    std::string want;
    for (std::uint32_t i = 0; i < 3; ++i)
        want += f("SCB:   0x%x Bus: 0x%x Target: 0x2 CMIFlag: 0x3 SGAddr: 0x4\n", kScbs + 0x100 * i, i) +
                "       tag_type: 0x5 Direction: 0x6 XferCt: 0x7 XferFlag: 0x8\n" +
                "       XferTimeout: 0x9 ErrorFlag: 0xa ErrorCode: 0xb bad_lba: 0xc\n" +
                "       Notify_Function: 0xd Notify_Arg1: 0xe Notify_Arg2: 0xf\n";
    EXPECT_EQ(run("dh_free_scbs"), want);
    host.breakAfterPolls(1);
    // Each SCB's block has the same length, since only the address and the one-digit bus differ,
    // so a third of the text is exactly SCB 0's block. One poll passes and the next is the break.
    EXPECT_EQ(run("dh_free_scbs"), want.substr(0, want.size() / 3));
}

}  // namespace
}  // namespace device_handler_test
