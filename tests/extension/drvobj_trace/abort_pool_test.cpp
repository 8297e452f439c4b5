// The abort views (!fabortmsgs, !fabortmsg, !fabortstats) and the generic pool, request and
// pending-IRP views (!genpool, !genreq, !genqueue).
#include "frontend_fixture.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace abort_pool_test {
namespace {

using namespace frontendtest;
using testkit::run;

// Base addresses of the fake abort blocks and their IOPBs. Blocks sit 0x100 apart and IOPBs 0x200
// apart, so block 2 lies at 0x88000200 and its IOPB at 0x86000400.
constexpr std::uint32_t kMsgb = 0x88000000, kIopb = 0x86000000;

// Builds a chain of abort message blocks in fake target memory and predicts each block's printed
// text from its index alone.
class AbortTest : public FrontEndTest {
protected:
    static std::uint32_t msgbAt(std::uint32_t i) { return kMsgb + 0x100 * i; }
    static std::uint32_t iopbAt(std::uint32_t i) { return kIopb + 0x200 * i; }
    // n blocks chained from the queue head; block i names IOPB i, whose IRP is 0x85000000 + i.
    void blocks(std::uint32_t n) {
        // Each field value is derived from i, so shown(i) can rebuild the expected text without
        // keeping the images.
        const brendl::FedMsgbLayout& M = D.msgb;
        // The queue head holds the first block, or 0 when n is 0; that empty head is why the first
        // run of AllOneOrNoBlocks prints nothing.
        host.memory.put32(FrontEndTarget::kMsgbQueue, n ? msgbAt(0) : 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            RecordImage block = testkit::fedMsgbImage();
            // Each block links to the next one and the last links to 0, so the walk ends after
            // exactly n blocks.
            block.set(M.next, i + 1 < n ? msgbAt(i + 1) : 0).set(M.iopb, iopbAt(i)).set(M.msgCode, 0x10 + i);
            // Block 1 gets LUN 0xFFFFFFFF, which the view prints with %d as -1. aepAbnormal is 1
            // on odd blocks only.
            block.set(M.addlMsgCode, 0x20 + i).set(M.lun, i == 1 ? 0xFFFFFFFF : i).set(M.aepAbnormal, i & 1);
            // Only block 0 has sfeAbnormal set, to 0x80, and shown() expects TRUE for it, so any
            // nonzero value reads as TRUE.
            block.set(M.sfeAbnormal, i == 0 ? 0x80 : 0).set(M.timeoutId, 0x30 + i);
            block.place(host.memory, msgbAt(i));
            // Each IOPB image carries only its IRP, because the view reads the IRP through the
            // block's IOPB pointer.
            testkit::iopbImage().set(D.iopb.irp, 0x85000000 + i).place(host.memory, iopbAt(i));
        }
    }
    // Expected output for block i, mirroring the values written by blocks(); block 1 shows LUN -1
    // and block 0 shows SFE abnormal TRUE.
    static std::string shown(std::uint32_t i) {
        return f("SFE ABORT MSGB %d (0x%x): \n", i, msgbAt(i)) + f("    IOPB Ptr:             0x%x\n", iopbAt(i)) +
               f("        IRP:              0x%x\n", 0x85000000 + i) + f("    Msg Code:             0x%x\n", 0x10 + i) +
               f("    Add'l Msg Code:       0x%x\n", 0x20 + i) + f("    LUN:                  %d\n", i == 1 ? -1 : int(i)) +
               f("    AEP Done w/ Abnormal: %s\n", i & 1 ? "TRUE" : "FALSE") +
               f("    SFE Done w/ Abnormal: %s\n", i == 0 ? "TRUE" : "FALSE") + f("    Timeout ID:           0x%x\n", 0x30 + i) +
               "\n";
    }
};

TEST_F(AbortTest, AllOneOrNoBlocks) {
    EXPECT_EQ(run("fabortmsgs"), "");
    // Seventeen blocks make index 16 reachable, so that the "0x10" argument below can select the
    // last one.
    blocks(17);
    std::string all;
    for (std::uint32_t i = 0; i < 17; ++i)
        all += shown(i);
    EXPECT_EQ(run("fabortmsgs"), all);
    // fabortmsg with no argument prints the same text as fabortmsgs.
    EXPECT_EQ(run("fabortmsg"), all);
    EXPECT_EQ(run("fabortmsgs", "2"), shown(2));
    EXPECT_EQ(run("fabortmsg", "0x10"), shown(16));
    // Blanks are not an empty text: token 1 reads as 0.
    EXPECT_EQ(run("fabortmsgs", "   "), shown(0));
    // An index past the last block prints nothing at all.
    EXPECT_EQ(run("fabortmsgs", "17"), "");
}

TEST_F(AbortTest, FailedReadsEndTheWalkShownOrNot) {
    blocks(3);
    // The four bytes at IOPB 1 become unreadable.
    host.memory.failReads(iopbAt(1), 4);
    // Reaching block 2 means passing block 1, and its failed IOPB read ends the walk with only the
    // failure line, even though block 1 itself is not printed.
    EXPECT_EQ(run("fabortmsgs", "2"), readFailed("IOPB", iopbAt(1)));
    host.memory.failReads(msgbAt(2), 4);
    // Block 0 is printed, then block 1's IOPB failure ends the walk before the failing read of
    // block 2 is reached.
    EXPECT_EQ(run("fabortmsgs", "0"), shown(0) + readFailed("IOPB", iopbAt(1)));
    host.memory.failReads(FrontEndTarget::kMsgbQueue, 4);
    // With the queue head unreadable, the only output is the head's failure line.
    EXPECT_EQ(run("fabortmsgs"), readFailed("FED MSGB PTR", FrontEndTarget::kMsgbQueue));
}

TEST_F(AbortTest, BreakAndCycleStopTheBlocks) {
    blocks(3);
    // The host reports a break after one poll, so only block 0 is printed and the sticky abort
    // counter records the break.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("fabortmsgs"), shown(0));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // Block 2's next pointer now points back to block 0, closing a cycle.
    host.memory.put32(msgbAt(2) + D.msgb.next.offset, msgbAt(0));
    // The walk still starts at the head, so block 1 is printed, and revisiting block 0 after block
    // 2 ends the walk with the cycle line.
    EXPECT_EQ(run("fabortmsgs", "1"), shown(1) + f("List walk stopped: 0x%08X was already visited.\n", msgbAt(0)));
}

TEST_F(AbortTest, Statistics) {
    // Eight consecutive 32-bit counters hold 1 to 8, so each printed number shows which slot it
    // came from: slot i holds i + 1.
    for (std::uint32_t i = 0; i < 8; ++i)
        host.memory.put32(FrontEndTarget::kCounters + 4 * i, 1 + i);
    const std::string ntfe = "NTFE Abort Stats:\n    Requests: Rcvd = 1, GivenToSFE = 2, Race Conditions = 3\n\n";
    // The Started line prints slot 6 (Queued = 7) before slots 4 and 5, so the display order
    // differs from the memory order.
    EXPECT_EQ(run("fabortstats"), ntfe +
                                      "SFE Abort Stats:\n"
                                      "    Unstarted: Cancelled = 4\n"
                                      "    Started (Execq): Queued = 7, Cancelled: Before = 5, At Completion = 6\n"
                                      "    GivenToAep: Cnt = 8\n\n");
    // Making the last counter unreadable keeps the NTFE section but replaces the whole SFE section
    // with one failure line, so every SFE counter is read before any SFE text is written.
    host.memory.failReads(FrontEndTarget::kCounters + 4 * 7, 4);
    EXPECT_EQ(run("fabortstats"), ntfe + readFailed("UINT_32", FrontEndTarget::kCounters + 4 * 7));
    // Making slot 1 unreadable as well ends the command in the NTFE section; the failure names the
    // type ULONG, where the SFE counters name UINT_32.
    host.memory.failReads(FrontEndTarget::kCounters + 4 * 1, 4);
    EXPECT_EQ(run("fabortstats"), readFailed("ULONG", FrontEndTarget::kCounters + 4));
}

// Addresses of the fake pool records and of their name strings.
constexpr std::uint32_t kPool = 0x89000000, kName = 0x89100000;

// Writes generic pool records whose every field derives from one base number, so shown(name, base)
// can predict the printed text.
class PoolTest : public FrontEndTest {
protected:
    // The head and tail pointers use the 0x8A and 0x8B prefixes so the in-use and free queues are
    // told apart in the output.
    void pool(std::uint32_t address, std::uint32_t name, std::uint32_t next, std::uint32_t base) {
        const brendl::GenericPoolLayouts& G = D.pools;
        RecordImage image = testkit::genericPoolImage();
        image.set(G.name, name).set(G.next, next).set(G.entries, base + 1).set(G.currentAddl, base + 2);
        image.set(G.maxAddl, base + 3).set(G.inuseHead, 0x8A000000 + base).set(G.inuseTail, 0x8A000100 + base);
        image.set(G.inuseEntries, base + 4).set(G.inuseWatermark, base + 5).set(G.freeHead, 0x8B000000 + base);
        image.set(G.freeTail, 0x8B000100 + base).set(G.freeEntries, base + 6).set(G.freeWatermark, base + 7);
        image.place(host.memory, address);
    }
    // Expected output for one pool; the counts print as decimal base + 1 to base + 7 and the
    // pointers as hex.
    static std::string shown(const std::string& name, std::uint32_t base) {
        return "GENERIC POOL: " + name + "\n" + f("    Total   Entries:              %d\n", base + 1) +
               f("    Current Add'l Entries:        %d\n", base + 2) + f("    Max     Add'l Entries:        %d\n", base + 3) +
               "    In Use Queue:\n" + f("        Head Ptr:                 0x%x\n", 0x8A000000 + base) +
               f("        Tail Ptr:                 0x%x\n", 0x8A000100 + base) +
               f("        Current Entries:          %d\n", base + 4) + f("        Entries High Watermark:   %d\n", base + 5) +
               "    Free Queue:\n" + f("        Head Ptr:                 0x%x\n", 0x8B000000 + base) +
               f("        Tail Ptr:                 0x%x\n", 0x8B000100 + base) +
               f("        Current Entries:          %d\n", base + 6) + f("        Entries Low Watermark:    %d\n", base + 7) +
               "\n";
    }
};

TEST_F(PoolTest, OnePoolAndTheChain) {
    host.memory.putText(kName, "SCB pool");
    host.memory.putText(kName + 0x100, "Request pool");
    // Two chained pools: the one at kPool links to kPool + 0x200, which ends the chain with 0.
    pool(kPool, kName, kPool + 0x200, 0);
    pool(kPool + 0x200, kName + 0x100, 0, 10);
    // An address argument, given as bare hex, shows only that pool and not its successor.
    EXPECT_EQ(run("genpool", "89000200"), shown("Request pool", 10));
    // Without an argument the walk starts from the pool queue's first-pool field, which stays 0
    // until this write.
    host.memory.put32(FrontEndTarget::kPoolQueue + D.pools.poolQueueFirst.offset, kPool);
    EXPECT_EQ(run("genpool"), shown("SCB pool", 0) + shown("Request pool", 10));
    // The second pool's next pointer now leads back to the first, so the walk prints both pools
    // and then the cycle line.
    host.memory.put32(kPool + 0x200 + D.pools.next.offset, kPool);
    EXPECT_EQ(run("genpool"), shown("SCB pool", 0) + shown("Request pool", 10) + f("List walk stopped: 0x%08X was already visited.\n", kPool));
}

TEST_F(PoolTest, LongNameIsCutAndFailedReadsStop) {
    // A 100-character name prints cut to 95 characters.
    host.memory.putText(kName, std::string(100, 'n'));
    pool(kPool, kName, 0, 0);
    EXPECT_EQ(run("genpool", "89000000"), shown(std::string(95, 'n'), 0));
    // One unreadable byte at offset 3 fails the whole name read, which is reported at the name's
    // start, and no part of the pool is printed.
    host.memory.failReads(kName + 3, 1);
    EXPECT_EQ(run("genpool", "89000000"), readFailed("GENERIC POOL NAME", kName));
    // Nothing of an unread pool is shown.
    EXPECT_EQ(run("genpool", "89400000"), readFailed("GENERIC POOL", 0x89400000));
    // With the pool queue unreadable, only its failure line is printed.
    host.memory.failReads(FrontEndTarget::kPoolQueue, 4);
    EXPECT_EQ(run("genpool"), readFailed("GENERIC POOL QUEUE", FrontEndTarget::kPoolQueue));
}

TEST_F(PoolTest, BreakInTheChain) {
    host.memory.putText(kName, "SCB pool");
    pool(kPool, kName, kPool + 0x200, 0);
    pool(kPool + 0x200, kName, 0, 10);
    host.memory.put32(FrontEndTarget::kPoolQueue + D.pools.poolQueueFirst.offset, kPool);
    // One poll before each pool and one before each byte of its name (8 and the NUL).
    host.breakAfterPolls(1 + 9);
    EXPECT_EQ(run("genpool"), shown("SCB pool", 0));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// How often the walk asked the host for the bytes at address.
unsigned readsAt(const testkit::FakeHost& host, std::uint64_t address) {
    // Counts matching entries in the host's read log; each entry holds the start address of one
    // read.
    unsigned n = 0;
    for (const testkit::MemoryRead& r : host.reads)
        n += r.address == address ? 1 : 0;
    return n;
}

// A pool printed is the pool followed, read once; its name in one request. An unreadable pool
// still shows the printer's failure line and the walk's; a name that cannot be read ends only
// its pool's print.
TEST_F(PoolTest, TheChainReadsEachPoolOnceAndKeepsEveryFailureLine) {
    // Maps 0x200 bytes at kName, a range that covers both name strings.
    host.memory.map(kName, 0x200);
    host.memory.putText(kName, "SCB pool");
    host.memory.putText(kName + 0x100, "Request pool");
    pool(kPool, kName, kPool + 0x200, 0);
    pool(kPool + 0x200, kName + 0x100, 0, 10);
    host.memory.put32(FrontEndTarget::kPoolQueue + D.pools.poolQueueFirst.offset, kPool);
    // Clearing the read log makes the counts below cover only the next run.
    host.clearLogs();
    EXPECT_EQ(run("genpool"), shown("SCB pool", 0) + shown("Request pool", 10));
    EXPECT_EQ(readsAt(host, kPool), 1u);
    EXPECT_EQ(readsAt(host, kPool + 0x200), 1u);
    EXPECT_EQ(readsAt(host, kName), 1u);
    // Five reads in all: the queue head, the two pools and the two names, with each name fetched
    // in a single request.
    EXPECT_EQ(host.reads.size(), 5u) << "the queue head, and each pool and its name once";

    // An unreadable byte in the second name leaves the first pool whole and replaces the second
    // pool's text with its name's failure line alone.
    host.memory.failReads(kName + 0x100 + 3, 1);
    EXPECT_EQ(run("genpool"), shown("SCB pool", 0) + readFailed("GENERIC POOL NAME", kName + 0x100));
    // The first pool's next pointer now leads to 0x89400000, where nothing was placed, so the
    // second pool is never reached.
    host.memory.put32(kPool + D.pools.next.offset, 0x89400000);
    EXPECT_EQ(run("genpool"), shown("SCB pool", 0) + readFailed("GENERIC POOL", 0x89400000) +
                                  readFailed("GENERIC POOL", 0x89400000));
}

// Requests lie 0x20 apart from this base.
constexpr std::uint32_t kRequest = 0x8C000000;

TEST_F(PoolTest, RequestsCountedOrShown) {
    // With an empty request queue, the count mode prints 0.
    EXPECT_EQ(run("genreq"), "Number of generic requests outstanding: 0\n");
    const brendl::GenericPoolLayouts& G = D.pools;
    for (std::uint32_t i = 0; i < 3; ++i) {
        RecordImage r = testkit::genericRequestImage();
        // Three chained requests share one function and the same second parameter; the first
        // parameter holds each request's index.
        r.set(G.requestNext, i < 2 ? kRequest + 0x20 * (i + 1) : 0).set(G.requestFunction, 0x8D000000);
        r.set(G.requestParam1, i).set(G.requestParam2, 0xABC).place(host.memory, kRequest + 0x20 * i);
    }
    // The shared function pointer resolves to this symbol, so it prints by name.
    host.symbolAt(0x8D000000, "VERIDADOR!deferredWork");
    host.memory.put32(FrontEndTarget::kRequestQueue, kRequest);
    auto shown = [](std::uint32_t i) {
        return f("GENERIC REQUEST: 0x%x\n", kRequest + 0x20 * i) + "    Function:        VERIDADOR!deferredWork\n" +
               f("        Parameter 1: 0x%08x\n", i) + "        Parameter 2: 0x00000abc\n\n";
    };
    // No argument and "0" both print only the count, while "-1" prints every request.
    EXPECT_EQ(run("genreq"), "Number of generic requests outstanding: 3\n");
    EXPECT_EQ(run("genreq", "0"), "Number of generic requests outstanding: 3\n");
    EXPECT_EQ(run("genreq", "-1"), shown(0) + shown(1) + shown(2));
    // A bare hex address prints only that request.
    EXPECT_EQ(run("genreq", "8C000020"), shown(1));
    // The last request's next pointer now leads back to the first, closing a cycle.
    host.memory.put32(kRequest + 0x40 + G.requestNext.offset, kRequest);
    EXPECT_EQ(run("genreq", "-1"), shown(0) + shown(1) + shown(2) + f("List walk stopped: 0x%08X was already visited.\n", kRequest));
    // A list that comes back ends there; the count is of the requests on it.
    EXPECT_EQ(run("genreq"),
              f("List walk stopped: 0x%08X was already visited.\n", kRequest) + "Number of generic requests outstanding: 3\n");
    // A break after one poll leaves only request 0 printed.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("genreq", "-1"), shown(0));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // Each request printed is read once; an unreadable one shows both failure lines.
    host.memory.put32(kRequest + 0x40 + G.requestNext.offset, 0x8C100000);
    host.clearLogs();
    EXPECT_EQ(run("genreq", "-1"), shown(0) + shown(1) + shown(2) + readFailed("GENERIC_REQUEST_BLOCK", 0x8C100000) +
                                       readFailed("GENERIC_REQUEST_BLOCK", 0x8C100000));
    // Request 1 is printed, yet its address is read only once.
    EXPECT_EQ(readsAt(host, kRequest + 0x20), 1u);
    // When request 1 cannot be read, count mode prints its failure line and no count.
    host.memory.failReads(kRequest + 0x20, 4);
    EXPECT_EQ(run("genreq"), readFailed("GENERIC_REQUEST_BLOCK", kRequest + 0x20));
    // An unreadable queue head replaces all output, even when "-1" asks for the full listing.
    host.memory.failReads(FrontEndTarget::kRequestQueue, 4);
    EXPECT_EQ(run("genreq", "-1"), readFailed("GENERIC POOL QUEUE", FrontEndTarget::kRequestQueue));
}

// Pending IRPs lie 0x200 apart from this base.
constexpr std::uint32_t kQueuedIrp = 0x85000000;

// Builds pending-IRP lists in the front end's request queues and predicts the lines printed for
// each element and each queue heading.
class PendingIrpTest : public PoolTest {
protected:
    // IRP i of a list lies at kQueuedIrp + 0x200 * i; its link at the IRP's list entry.
    std::uint32_t link(std::uint32_t i) const { return kQueuedIrp + 0x200 * i + D.irp.listEntry; }
    // The lists link list-entry addresses rather than IRP addresses. Each IRP is built with major
    // code 3, which element() expects as IRP_MJ_READ.
    void listOf(std::uint32_t queue, brendl::Field head, const std::vector<std::uint32_t>& irps) {
        // heading() places queue n at kIrpQueues + 128 * n, so these tests expect irpQueueSize to
        // be 128.
        std::uint32_t address = FrontEndTarget::kIrpQueues + D.pools.irpQueueSize * queue;
        // An empty list gets a 0 head, so that queue prints only "Count=0".
        host.memory.put32(address + head.offset, irps.empty() ? 0 : link(irps[0]));
        for (std::size_t k = 0; k < irps.size(); ++k) {
            target().irp(kQueuedIrp + 0x200 * irps[k], 3, 0, 0);
            host.memory.put32(link(irps[k]), k + 1 < irps.size() ? link(irps[k + 1]) : 0);
        }
    }
    // The Element line shows the link address, followed by the IRP's own view.
    std::string element(std::uint32_t i) const {
        return f("    Element: 0x%x, Irp: 0x%x\n", link(i), kQueuedIrp + 0x200 * i) +
               f("IRP: 0x%x\n", kQueuedIrp + 0x200 * i) + "    Major Opcode: 0x3 (IRP_MJ_READ)\n\n";
    }
    static std::string heading(std::uint32_t queue) {
        return f("ntfeRequestQueues[%d] Pending IRPs Queue 0x%x\n", queue, FrontEndTarget::kIrpQueues + 128 * queue);
    }
};

TEST_F(PendingIrpTest, ConsumerListBeforeSharedListOneCount) {
    // All three queues print their heading, and each empty queue prints Count=0.
    EXPECT_EQ(run("genqueue"), heading(0) + "Count=0\n" + heading(1) + "Count=0\n" + heading(2) + "Count=0\n");
    listOf(0, D.pools.sharedHead, {0});
    listOf(0, D.pools.consumerHead, {1, 2});
    // Queue 0's consumer list (IRPs 1 and 2) prints before its shared list (IRP 0), and one count
    // of 3 covers both lists.
    EXPECT_EQ(run("genqueue"), heading(0) + element(1) + element(2) + element(0) + "Count=3\n" + heading(1) +
                                   "Count=0\n" + heading(2) + "Count=0\n");
    // A break ends the walk of its queue; the others still show their heading, an empty one its count.
    listOf(2, D.pools.sharedHead, {3});
    host.breakAfterPolls(1);
    // After the break, queue 0 shows element 1 and no count, queue 1 still shows its count, and
    // queue 2 shows only its heading.
    EXPECT_EQ(run("genqueue"), heading(0) + element(1) + heading(1) + "Count=0\n" + heading(2));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // Reading IRP 2's link fails, which ends queue 0, skipping its shared list and its count,
    // while queue 2 still prints its element and Count=1.
    host.memory.failReads(link(2), 4);
    EXPECT_EQ(run("genqueue"), heading(0) + element(1) + readFailed("LIST_ENTRY", link(2)) + heading(1) + "Count=0\n" +
                                   heading(2) + element(3) + "Count=1\n");
    // When queue 1's block cannot be read, its heading never appears.
    host.memory.failReads(FrontEndTarget::kIrpQueues + 128, 4);
    EXPECT_EQ(run("genqueue").find(heading(1)), std::string::npos);
}

TEST_F(PendingIrpTest, CyclicListStopsWhereItComesBack) {
    listOf(1, D.pools.consumerHead, {0, 1});
    // IRP 1's link now leads back to IRP 0.
    host.memory.put32(link(1), link(0));
    // The cycle ends the consumer list as its end would: the shared list and the count follow.
    listOf(1, D.pools.sharedHead, {2});
    EXPECT_EQ(run("genqueue"), heading(0) + "Count=0\n" + heading(1) + element(0) + element(1) +
                                   f("List walk stopped: 0x%08X was already visited.\n", link(0)) + element(2) +
                                   "Count=3\n" + heading(2) + "Count=0\n");
}

TEST_F(PendingIrpTest, TheSpentBudgetEndsTheCommand) {
    listOf(0, D.pools.consumerHead, {0, 1});
    listOf(0, D.pools.sharedHead, {2});
    // A budget of two walk steps ends the whole command after two elements, with no shared list,
    // no count and no later queues.
    brendl::walkStepLimit = 2;
    EXPECT_EQ(run("genqueue"), heading(0) + element(0) + element(1) + "List walk stopped after 2 elements.\n");
}

}  // namespace
}  // namespace abort_pool_test
