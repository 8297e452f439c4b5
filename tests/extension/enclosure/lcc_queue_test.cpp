// The LCC request-block printer, !lccrbq, !lcc_complete_req_q and !diplex_initiated_msg_q.
#include "enclosure/lcc_rb.h"
#include "framework/walk.h"
#include "enclosure_fixture.h"
#include "framework/abort.h"

#include <cstdio>
#include <string>

namespace lcc_queue_test {
namespace {

using namespace enclosuretest;
using testkit::RecordImage;

// kHeads holds two 32-bit head pointers. Request blocks are 0x400 apart and request records 0x100
// apart, so no two overlap.
constexpr std::uint64_t kHeads = 0x80700000;
constexpr std::uint64_t kGlobal = 0x80710000;
constexpr std::uint64_t kBlockA = 0x80720000, kBlockB = 0x80720400, kBlockC = 0x80720800;
constexpr std::uint64_t kRequestA = 0x80730000, kRequestB = 0x80730100;
// SetUp names this address lcc_done, so the views print the symbol instead of the number.
constexpr std::uint32_t kCallback = 0x80001000;

// Formats the low 32 bits as 0x followed by eight hex digits, the way the views print pointers.
// The 16-byte buffer holds those ten characters and the terminator.
std::string hex8(std::uint64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

// Codes inside named ranges and in the gaps between them. Codes 23, 36 and 52 print as Unknown
// Command, while 45 and 51 name the first and seventh microcode download. The poll name keeps its
// trailing space.
TEST(LccNames, RequestCodesAndStates) {
    struct Case {
        std::uint32_t code;
        std::string want;
    } cases[] = {
        {17, "LCC POLL "},
        {23, "Unknown Command"},
        {36, "Unknown Command"},
        {45, "LCC EXT MICROCODE DOWNLOAD 1"},
        {51, "LCC EXT MICROCODE DOWNLOAD 7"},
        {52, "Unknown Command"},
        {83, "LCC MICROCODE MULTI CMD FOR UPDATE, PING, BROADCAST"},
        {97, "XPE WRITE"},
        {242, "LCC DEBUG (8-byte)"},
        {245, "LCC DEBUG (5-byte)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brendl::lcc_cmd_name(c.code), c.want) << c.code;
    // Status 4 has a name; status 5 falls back to the unknown text.
    EXPECT_STREQ(brendl::lcc_request_status_name(4), "LCC_REQUEST_DONE");
    EXPECT_STREQ(brendl::lcc_request_status_name(5), "Unknown Command Status");
}

// Every block this fixture writes carries the same values except Param1, Async and Next, so the
// expected outputs differ only in those fields.
class LccQueueTest : public EnclosureTest {
protected:
    const brendl::LccRbLayout& R = testkit::lccLayouts().rb;
    const brendl::EnvGlobalLayout& G = testkit::lccLayouts().envGlobal;

    void SetUp() override {
        EnclosureTest::SetUp();
        host.symbolAt(kCallback, "VERIDADOR!lcc_done");
    }
    // A request block with its own address in Param1, linked to next.
    void block(std::uint64_t at, std::uint64_t next, std::uint32_t async = 2) {
        RecordImage b = testkit::lccRbImage();
        // Command 17, status 2, enclosure 5, timeout ID 7 and prev 0x10 are the same in every
        // block; shownBlock expects exactly these.
        b.set(R.command, 17).set(R.cmdStatus, 2).set(R.enclAddr, 5).set(R.callback, kCallback);
        b.set(R.param1, at).set(R.timeoutId, 7).set(R.isAsync, async).set(R.prev, 0x10).set(R.next, next);
        b.place(host.memory, at);
    }
    // The two heads are 32-bit pointers 4 bytes apart. lccrbq picks one by the sum of its two
    // arguments.
    void heads(std::uint32_t slot0, std::uint32_t slot1) {
        host.resolve("VERIDADOR!lcc_rbq_h_ptr", kHeads);
        host.memory.put32(kHeads, slot0);
        host.memory.put32(kHeads + 4, slot1);
    }
};

// Expected text for a block written by block(). Command 17 prints as 11, its hex form, followed by
// its name. Async 2 prints FALSE and 1 prints TRUE. Each block ends with two blank lines.
std::string shownBlock(std::uint64_t at, std::uint64_t next, const char* async = "FALSE") {
    return "Command         : 11\n"
           "\tLCC POLL \n"
           "Command Status  : 2\n"
           "\tLCC_REQUEST_PROCESSING\n"
           "Enclosure Addr  : 5\n"
           "Call Back FCN   : VERIDADOR!lcc_done\n"
           "Param1          : " + hex8(at) + "\n"
           "Param2          : 0x00000000\n"
           "Time Out ID     : 7\n"
           "Async Request   : " + async + "\n"
           "Prev. Pointer   : 0x00000010\n"
           "Next Pointer    : " + hex8(next) + "\n\n\n";
}

// Three linked blocks are reached from slot 1, and the header shows the first block's address.
TEST_F(LccQueueTest, WalksTheQueueToItsEnd) {
    block(kBlockA, kBlockB, 1);
    block(kBlockB, kBlockC);
    block(kBlockC, 0);
    heads(0, kBlockA);
    std::string want = "The Entries in the LCC RB queue are (0x80720000):\n" + shownBlock(kBlockA, kBlockB, "TRUE") +
                       shownBlock(kBlockB, kBlockC) + shownBlock(kBlockC, 0);
    EXPECT_EQ(testkit::run("lccrbq", "1 0"), want);
    // The four reads are the head pointer and three blocks. A null Next stops the walk without
    // reading further.
    EXPECT_EQ(host.reads.size(), 4u) << "the head and three blocks, nothing after the last";
    // "1 0" and "0 1" both add up to slot 1 and give the same output.
    EXPECT_EQ(testkit::run("lccrbq", "0 1"), want);
    // Slot 0 holds 0, so the queue is empty. With no arguments, slot 0 is used.
    EXPECT_EQ(testkit::run("lccrbq", "0 0"), "The LCC_RBQ is empty\n");
    EXPECT_EQ(testkit::run("lccrbq"), "The LCC_RBQ is empty\n");
}

TEST_F(LccQueueTest, ASlotBeyondTheHeadsIsRefused) {
    heads(0, 0);
    // The sums 2, 2 and -1 fall outside the two slots. The range check comes before any memory
    // read.
    for (const char* args : {"1 1", "2 0", "-1 0"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testkit::run("lccrbq", args), "Enter a value for mess_type + bus_num between 0 and 1\n");
    }
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(LccQueueTest, ReadFailures) {
    // The head symbol was never resolved, so slot 1's pointer is read at 0 + 4.
    EXPECT_EQ(testkit::run("lccrbq", "0 1"), "Read LCC_RB * @ 0x00000004 failed.\n");
    heads(0x80790000, kBlockA);
    // Slot 0 points to unmapped memory, and the failed block read prints without the header.
    EXPECT_EQ(testkit::run("lccrbq", "0 0"), "Read LCC_RB @ 0x80790000 failed.\n");
    block(kBlockA, 0x80790400);
    // The header and the first block are kept when the second read fails, so output printed before
    // a failure remains.
    EXPECT_EQ(testkit::run("lccrbq", "1 0"), "The Entries in the LCC RB queue are (0x80720000):\n" +
                                                 shownBlock(kBlockA, 0x80790400) +
                                                 "Read LCC_RB @ 0x80790400 failed.\n");
}

TEST_F(LccQueueTest, ALoopingQueueEndsAtABreakOrWhereItComesBack) {
    // A and B point at each other, forming a loop with no null end.
    block(kBlockA, kBlockB);
    block(kBlockB, kBlockA);
    heads(kBlockA, 0);
    std::string header = "The Entries in the LCC RB queue are (0x80720000):\n";
    std::string pair = shownBlock(kBlockA, kBlockB) + shownBlock(kBlockB, kBlockA);

    // A break after one poll prints only A and leaves stickyAbort at 1.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("lccrbq"), header + shownBlock(kBlockA, kBlockB));
    EXPECT_EQ(brendl::stickyAbort, 1u);

    // Without a break, the walk prints A and B and then stops on coming back to A, naming the
    // revisited address.
    EXPECT_EQ(testkit::run("lccrbq"), header + pair + "List walk stopped: 0x80720000 was already visited.\n");
}

// These queues reach request blocks through request records listed in the global environment. Each
// record holds a next pointer and a block pointer.
class EnvQueueTest : public LccQueueTest {
protected:
    RecordImage global = testkit::envGlobalImage();

    void request(std::uint64_t at, std::uint64_t next, std::uint64_t rb) {
        RecordImage r = testkit::lccRequestImage();
        r.set(G.requestNext, next).set(G.requestBlock, rb);
        r.place(host.memory, at);
    }
    // Sets first and count in the queue header chosen by the member pointer q, at that header's
    // offset inside the global image, then places the whole global image.
    void queue(brendl::QueueHeader brendl::EnvGlobalLayout::*q, std::uint64_t first, std::uint32_t count) {
        global.part((G.*q).offset).set((G.*q).first, first).set((G.*q).count, count);
        host.resolve("VERIDADOR!cm_environ_global", kGlobal);
        global.place(host.memory, kGlobal);
    }
};

// Pairs each command with its header in the global layout and its empty-queue text, so one loop
// tests both commands.
struct QueueCase {
    const char* command;
    brendl::QueueHeader brendl::EnvGlobalLayout::*queue;
    const char* empty;
};

const QueueCase kQueues[] = {
    {"lcc_complete_req_q", &brendl::EnvGlobalLayout::completeQueue, "LCC Complete request queue is empty\n"},
    {"diplex_initiated_msg_q", &brendl::EnvGlobalLayout::diplexInitiatedQueue,
     "Diplex Initiated Message queue is empty\n"},
};

// Requests A and B form a ring, while blocks A and B have a null Next.
TEST_F(EnvQueueTest, TheCountDecides) {
    block(kBlockA, 0);
    block(kBlockB, 0);
    request(kRequestA, kRequestB, kBlockA);
    request(kRequestB, kRequestA, kBlockB);
    for (const auto& c : kQueues) {
        SCOPED_TRACE(c.command);
        // A fresh global image for each command clears the header left by the previous command.
        global = testkit::envGlobalImage();
        // A count of 0 prints the empty text even though first points to a valid request.
        queue(c.queue, kRequestA, 0);
        EXPECT_EQ(testkit::run(c.command), c.empty);
        // A count of 2 stops after two records, before B's link back to A is followed.
        queue(c.queue, kRequestA, 2);
        EXPECT_EQ(testkit::run(c.command), shownBlock(kBlockA, 0) + shownBlock(kBlockB, 0))
            << "the second element links back to the first";
        // With B's next set to 0 and a count of 3, the third record is read at 0 and fails after
        // two blocks are printed.
        request(kRequestB, 0, kBlockB);
        queue(c.queue, kRequestA, 3);
        EXPECT_EQ(testkit::run(c.command),
                  shownBlock(kBlockA, 0) + shownBlock(kBlockB, 0) + "Read CM_LCC_REQUEST @ 0x00000000 failed.\n");
        // Restores the ring for the next command.
        request(kRequestB, kRequestA, kBlockB);
    }
}

TEST_F(EnvQueueTest, ReadFailuresBreakAndBound) {
    // The global symbol is unresolved, so the read is at 0.
    EXPECT_EQ(testkit::run("lcc_complete_req_q"), "Read CM_environGlobal_T @ 0x00000000 failed.\n");
    // The request's block pointer is unmapped, and the failure replaces the output.
    request(kRequestA, kRequestA, 0x80790000);
    queue(&brendl::EnvGlobalLayout::completeQueue, kRequestA, 1);
    EXPECT_EQ(testkit::run("lcc_complete_req_q"), "Read LCC_RB @ 0x80790000 failed.\n");

    block(kBlockA, 0);
    request(kRequestA, kRequestA, kBlockA);
    // The count is the largest 32-bit value, so only the break or the revisit check can stop the
    // walk.
    queue(&brendl::EnvGlobalLayout::completeQueue, kRequestA, 0xFFFFFFFF);
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("lcc_complete_req_q"), shownBlock(kBlockA, 0));
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // A request that is its own successor, in a queue whose count is the most a count can be.
    EXPECT_EQ(testkit::run("lcc_complete_req_q"),
              shownBlock(kBlockA, 0) + "List walk stopped: 0x80730000 was already visited.\n");
}

}  // namespace
}  // namespace lcc_queue_test
