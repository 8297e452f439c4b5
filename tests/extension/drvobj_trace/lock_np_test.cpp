// The lock manager's views (!nlmlock, !nlmlockq) and the named-pipe driver's view (!np).
#include "backend_fixture.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

namespace lock_np_test {
namespace {

using namespace backendtest;
using testkit::run;

// Address of the one LOCK_REQUEST image; the expected Message line is this address plus 64, a spot
// inside the request itself, since no message field is ever set.
constexpr std::uint32_t kRequest = 0x80100000;

class NlmlockTest : public BackendViewTest {};

TEST_F(NlmlockTest, DecodesTheRequestWithItsFlagsHighestFirst) {
    // Each flag value with the lines it should print: 0x3 gives WRITE before READ, so set bits are
    // named from the highest down; 0x10 has no name and gives the unknown line; 0 prints no flag
    // line at all.
    struct Case {
        std::uint16_t flags;
        std::string flagLines;
    } cases[] = {
        {0x3, "        LOCK_FLAG_WRITE\n        LOCK_FLAG_READ\n"},
        {0xC, "        LOCK_FLAG_ONLY\n        LOCK_FLAG_HOLE\n"},
        {0x10, "        Unknown LOCK_REQUEST flag\n"},
        {0, ""},
    };
    // Every case places a fresh image at the same address, overwriting the one before it.
    for (const Case& c : cases) {
        testkit::lockRequestImage()
            .set(LK.sptbl, 0x81000000).set(LK.vid, 7).set(LK.lun, 0x12).set(LK.flags, c.flags)
            .set(LK.start, 0x123456789AULL).set(LK.midEnd, 0x20).set(LK.midStart, 0x30).set(LK.end, 0xFFFFFFFFFFULL)
            .place(host.memory, kRequest);
        // Flags are printed four hex digits wide (0x0003), while the 64-bit Start and End print in
        // lower case without padding.
        std::string want = f("LOCK_REQUEST: 0x%x\n", kRequest) + "    SPTBL Pointer:    0x81000000\n" +
                           "    VID:              0x7\n" + "    LUN:              0x12\n" +
                           f("    Flags:            0x%04x\n", c.flags) + c.flagLines +
                           "    Start:            0x123456789a\n" + "    Mid End:          0x20\n" +
                           "    Mid Start:        0x30\n" + "    End:              0xffffffffff\n" +
                           f("    Message:          0x%x\n", kRequest + 64) + "\n";
        EXPECT_EQ(run("nlmlock", f("0x%x", kRequest)), want) << c.flags;
    }
}

TEST_F(NlmlockTest, EmptyArgumentsPrintNothingAndAFailedReadOnlyItsMessage) {
    // An empty argument prints nothing; with no image placed, the read at kRequest fails and only
    // its failure message appears, not a partial header.
    EXPECT_EQ(run("nlmlock", ""), "");
    EXPECT_EQ(run("nlmlock", f("0x%x", kRequest)), readFailed("LOCK_REQUEST", kRequest));
}

// One header array per queue kind, plus the area the queued requests are placed in.
constexpr std::uint32_t kReadQ = 0x80200000, kWriteQ = 0x80300000, kWaitQ = 0x80400000, kLocks = 0x80500000;

class NlmlockqTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        // Each unit's header holds its own address, which the view takes as an empty queue; the
        // map covers all LK.units headers so reading any of them succeeds.
        for (std::uint32_t base : {kReadQ, kWriteQ, kWaitQ}) {
            for (std::uint32_t u = 0; u < LK.units; ++u)
                host.memory.put32(header(base, u), header(base, u));
            host.memory.map(base, std::uint64_t{LK.headerSize} * LK.units);
        }
        // The view finds the three arrays through these symbols.
        host.resolve("VERIDADOR!NLM_read_lock_hdr", kReadQ);
        host.resolve("VERIDADOR!NLM_write_lock_hdr", kWriteQ);
        host.resolve("VERIDADOR!NLM_wait_lock_hdr", kWaitQ);
    }
    // For example, unit 3 of kReadQ is at kReadQ + 3 * LK.headerSize.
    std::uint32_t header(std::uint32_t base, std::uint32_t unit) const { return base + LK.headerSize * unit; }
    // Requests are 0x100 apart, so lock(5) is kLocks + 0x500.
    static std::uint32_t lock(std::uint32_t i) { return kLocks + 0x100 * i; }
    // Requests first .. first + n - 1 queued on unit's queue of base; the last links to last.
    void queue(std::uint32_t base, std::uint32_t unit, std::uint32_t first, std::uint32_t n, std::uint32_t last) {
        // Passing the unit's header as last closes the queue normally; another request's address
        // makes a loop, and an unplaced address makes a link that cannot be read.
        host.memory.put32(header(base, unit), lock(first));
        for (std::uint32_t i = 0; i < n; ++i)
            testkit::lockRequestImage().set(LK.qElement, i + 1 < n ? lock(first + i + 1) : last)
                .place(host.memory, lock(first + i));
    }
    // Separators go only between entries; callers add the trailing ", " wherever the view wraps a
    // line or stops.
    static std::string addresses(std::uint32_t first, std::uint32_t n) {
        std::string text;
        for (std::uint32_t i = 0; i < n; ++i)
            text += f("0x%x", lock(first + i)) + (i + 1 < n ? ", " : "");
        return text;
    }
    static constexpr const char* kRead = "NLM Read Lock Queue: \n";
    static constexpr const char* kWrite = "NLM Write Lock Queue: \n";
    static constexpr const char* kWait = "NLM Wait Lock Queue: \n";
};

// With every header pointing back to itself, only the three titles print.
TEST_F(NlmlockqTest, EmptyQueuesPrintOnlyTheTitles) {
    EXPECT_EQ(run("nlmlockq"), std::string(kRead) + kWrite + kWait);
}

TEST_F(NlmlockqTest, AddressesFourToALine) {
    // Four requests fill one line exactly, with no trailing separator; unit 2085 shows that LU
    // numbers print in decimal and that a fifth entry wraps, leaving ", " at the end of the first
    // line.
    queue(kReadQ, 3, 0, 4, header(kReadQ, 3));
    queue(kWaitQ, 2085, 10, 5, header(kWaitQ, 2085));
    std::string want = std::string(kRead) + "    LU 3\n" + "        " + addresses(0, 4) + "\n" + kWrite + kWait +
                       "    LU 2085\n" + "        " + addresses(10, 4) + ", \n" + "        " + addresses(14, 1) +
                       "\n";
    EXPECT_EQ(run("nlmlockq"), want);
}

TEST_F(NlmlockqTest, AnUnreadableRequestEndsItsQueueOnly) {
    // The unplaced lock 5 is still printed after the two good entries, then its read failure; unit
    // 2 of the same queue lists afterwards.
    queue(kReadQ, 1, 0, 2, lock(5));  // lock 5 is not there
    queue(kReadQ, 2, 20, 1, header(kReadQ, 2));
    std::string want = std::string(kRead) + "    LU 1\n" + "        " + addresses(0, 2) + ", " + f("0x%x", lock(5)) +
                       readFailed("LOCK_REQUEST", lock(5)) + "    LU 2\n" + "        " + addresses(20, 1) + "\n" +
                       kWrite + kWait;
    EXPECT_EQ(run("nlmlockq"), want);
}

TEST_F(NlmlockqTest, AQueueThatNeverReturnsStopsWhereItComesBack) {
    // The open line is ended before the stop line; the wait queues follow.
    queue(kWriteQ, 0, 0, 2, lock(0));
    // The second request links back to the first, so the walk reports lock(0) as revisited.
    std::string want = std::string(kRead) + kWrite + "    LU 0\n" + "        " + addresses(0, 2) + ", \n" +
                       f("List walk stopped: 0x%08X was already visited.\n", lock(0)) + kWait;
    EXPECT_EQ(run("nlmlockq"), want);
}

TEST_F(NlmlockqTest, TheWaitQueueFollowsACyclicReadQueue) {
    // Because the loop re-enters at the second request, all five entries are listed, the fifth
    // wrapping onto its own line, before lock(1) is reported as revisited.
    queue(kReadQ, 1, 0, 5, lock(1));  // the fifth leads back to the second
    queue(kWaitQ, 3, 10, 1, header(kWaitQ, 3));
    std::string want = std::string(kRead) + "    LU 1\n" + "        " + addresses(0, 4) + ", \n" + "        " +
                       addresses(4, 1) + ", \n" + f("List walk stopped: 0x%08X was already visited.\n", lock(1)) +
                       kWrite + kWait + "    LU 3\n" + "        " + addresses(10, 1) + "\n";
    EXPECT_EQ(run("nlmlockq"), want);
}

TEST_F(NlmlockqTest, ABreakEndsTheCommand) {
    queue(kReadQ, 0, 0, 3, header(kReadQ, 0));
    queue(kWaitQ, 0, 10, 1, header(kWaitQ, 0));
    // The break comes after one poll: only the first request and its separator print, with no line
    // end, and the wait queue is never reached.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("nlmlockq"), std::string(kRead) + "    LU 0\n" + "        " + f("0x%x", lock(0)) + ", ");
}

TEST_F(NlmlockqTest, AFailedHeaderReadEndsTheCommand) {
    // The read queue completes and the write title prints; then the failed read of unit 7's header
    // ends the command, so the wait title never appears.
    host.memory.failReads(header(kWriteQ, 7), LK.headerSize);
    EXPECT_EQ(run("nlmlockq"), std::string(kRead) + kWrite + readFailed("QUEUE_HEADER", header(kWriteQ, 7)));
}

// Pipe control records are placed 0x400 apart and messages 0x40 apart.
constexpr std::uint32_t kNpData = 0x80600000, kPipes = 0x80700000, kMessages = 0x80800000;

class NpTest : public BackendViewTest {
protected:
    void SetUp() override {
        BackendViewTest::SetUp();
        host.resolve("VERIDADOR!npInternalData", kNpData);
        // The data block is only built here; each test adds its pipes and then places it at
        // kNpData.
        data = testkit::npDataImage();
        data.set(NP.freeMsgCount, 11).set(NP.totalMessages, 64).set(NP.reloadMessages, 3).set(NP.reloadCount, 2);
        // The all-ones word is expected back as -1, so the counters print as signed decimals.
        data.set(NP.npSize, 400).set(NP.msgSizeInWords, static_cast<std::uint32_t>(-1));
    }
    void pipe(std::uint32_t i, const std::string& name, std::uint32_t readQ, std::uint32_t writeQ) {
        // Element i of the minor array gets the pipe's address; elements left unset print no pipe,
        // as pipes 0 and 399 show with none in between.
        data.element(NP.minor, i).set(brendl::u32(0), pipeAt(i));
        testkit::npipeCntlImage()
            .text(NP.pipeName, name).set(NP.process, 0x1234).set(NP.processPending, 1).set(NP.readQueue, readQ)
            .set(NP.writeQueue, writeQ).set(NP.readIrp, 0x8899).set(NP.devIndex, 4).set(NP.deviceObject, 0xABC0)
            .place(host.memory, pipeAt(i));
    }
    static std::uint32_t pipeAt(std::uint32_t i) { return kPipes + 0x400 * i; }
    static std::uint32_t message(std::uint32_t i) { return kMessages + 0x40 * i; }
    // Messages are chained by flink and the last has 0; length 10 * i and dataPtr 0x9000 + i make
    // each entry identifiable, e.g. message 5 shows as [50,9005].
    void messages(std::uint32_t first, std::uint32_t n) {
        for (std::uint32_t i = first; i < first + n; ++i)
            testkit::npMessageImage().set(NP.flink, i + 1 < first + n ? message(i + 1) : 0).set(NP.length, 10 * i)
                .set(NP.dataPtr, 0x9000 + i).place(host.memory, message(i));
    }
    // Every entry ends in ", ", the last one too; callers append the line end.
    static std::string queued(std::uint32_t first, std::uint32_t n) {
        std::string text;
        for (std::uint32_t i = first; i < first + n; ++i)
            text += f("  %08x [%d,%x], ", message(i), 10 * i, 0x9000 + i);
        return text;
    }
    // All pipes share the same device, process, pending and IRP values, so only the index and the
    // name vary.
    static std::string line(std::uint32_t i, const std::string& name) {
        return f("NP%d %s Dev %d %x hproc %08x pend %d rIRP %x\n", i, name.c_str(), 4, 0xABC0, 0x1234, 1, 0x8899);
    }
    static std::string counters() {
        return "free_msg_count 11\ntotal_messages 64\nreload_messages 3\nreload_count 2\nnp_size 400\n"
               "msg_size_in_words -1\n";
    }
    RecordImage data{0};
};

// Pipe 0's empty queues print bare read and write labels; pipe 399 reads three messages from
// message 0 and writes one from message 5.
TEST_F(NpTest, OpenPipesWithTheirQueues) {
    pipe(0, "np_first", 0, 0);
    pipe(399, "np_last", message(0), message(5));
    messages(0, 3);
    messages(5, 1);
    data.place(host.memory, kNpData);
    std::string want = counters() + line(0, "np_first") + "read\n" + "write\n" + line(399, "np_last") + "read" +
                       queued(0, 3) + "\n" + "write" + queued(5, 1) + "\n";
    EXPECT_EQ(run("np"), want);
}

TEST_F(NpTest, APipeNameEndsWithinItsRoom) {
    // The name is eight characters longer than its room, and only the first NP.pipeName.room
    // characters are expected back.
    std::string full(NP.pipeName.room + 8, 'p');
    pipe(1, full, 0, 0);
    data.place(host.memory, kNpData);
    EXPECT_EQ(run("np"), counters() + line(1, full.substr(0, NP.pipeName.room)) + "read\nwrite\n");
}

TEST_F(NpTest, AnUnreadableMessageEndsItsQueueOnly) {
    // Message 7 is never placed, so the read queue fails at once; the same pipe's write queue and
    // pipe 3 still print.
    pipe(2, "a", message(7), message(0));
    pipe(3, "b", 0, 0);
    messages(0, 2);
    data.place(host.memory, kNpData);
    std::string want = counters() + line(2, "a") + "read" + readFailed("NP_INTERNAL_MSG", message(7)) + "write" +
                       queued(0, 2) + "\n" + line(3, "b") + "read\nwrite\n";
    EXPECT_EQ(run("np"), want);
}

TEST_F(NpTest, FailuresOfTheDataAndOfAPipe) {
    // A symbol that resolves to 0 fails before any read; once it resolves, the block is still
    // unplaced, so its read fails.
    host.resolve("VERIDADOR!npInternalData", 0);
    EXPECT_EQ(run("np"), "GetExpression(VERIDADOR!npInternalData) failed.\n");
    host.resolve("VERIDADOR!npInternalData", kNpData);
    EXPECT_EQ(run("np"), readFailed("VERIDADOR!npInternalData", kNpData));
    // Pipe 5's address is stored but no control record is placed there, so the counters print
    // before the failure.
    data.element(NP.minor, 5).set(brendl::u32(0), pipeAt(5));
    data.place(host.memory, kNpData);
    EXPECT_EQ(run("np"), counters() + readFailed("NPIPE_CNTL", pipeAt(5)));
}

TEST_F(NpTest, ABreakInAQueueEndsTheView) {
    pipe(0, "a", message(0), message(0));
    pipe(1, "b", 0, 0);
    messages(0, 3);
    data.place(host.memory, kNpData);
    // Polls: the data block, pipe 0, then the read queue's messages.
    host.breakAfterPolls(3);
    // The write queue's label comes before its first check.
    EXPECT_EQ(run("np"), counters() + line(0, "a") + "read" + queued(0, 1) + "write");
}

// A read queue that comes back to a message ends its line with the stop line on a line of its own
// (no second line end); the write queue and the later pipes follow. A spent budget ends the view.
TEST_F(NpTest, AMessageLoopEndsOnlyItsQueue) {
    // Both pipes end their queues at message 5, so it is listed in pipe 0's write queue and again
    // in pipe 4's read queue.
    pipe(0, "a", message(0), message(5));
    pipe(4, "b", message(5), 0);
    messages(0, 2);
    messages(5, 1);
    // Message 1 is rewritten to link back to message 0, which turns pipe 0's read queue into a
    // loop.
    testkit::npMessageImage().set(NP.flink, message(0)).set(NP.length, 10).set(NP.dataPtr, 0x9001)
        .place(host.memory, message(1));
    data.place(host.memory, kNpData);
    EXPECT_EQ(run("np"), counters() + line(0, "a") + "read" + queued(0, 2) + "\n" +
                             f("List walk stopped: 0x%08X was already visited.\n", message(0)) + "write" +
                             queued(5, 1) + "\n" + line(4, "b") + "read" + queued(5, 1) + "\n" + "write\n");
    // With a budget of one step, the walk stops after the first message and the whole view ends
    // there: no write queue and no pipe 4.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("np"), counters() + line(0, "a") + "read" + queued(0, 1) + "\n" +
                             "List walk stopped after 1 elements.\n");
}

}  // namespace
}  // namespace lock_np_test
