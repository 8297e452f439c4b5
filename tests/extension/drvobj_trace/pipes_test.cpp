// The message pipes (!msgs), the free messages (!freemsgs), the event dispatcher's queue
// (!ed_event_q) and the four exports that do nothing.
#include "process_fixture.h"

#include "cache/cache_layouts.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

namespace pipes_test {
namespace {

using namespace processtest;
using testkit::run;

// Target addresses for the pipe tests.
constexpr std::uint32_t kMinor = 0x80B00000, kMessages = 0x80C00000, kProcesses = 0x80D00000,
                        kNames = 0x80E00000;
constexpr std::uint32_t kWakeup = 62;  // a message type without parameters

// Maps the msg_minor array of pipe control records; pipe 1, never placed, prints nothing whether
// asked for alone or listed with -1.
class PipeTest : public ProcessViewTest {
protected:
    void SetUp() override {
        ProcessViewTest::SetUp();
        host.resolve("VERIDADOR!msg_minor", kMinor);
        host.memory.map(kMinor, std::uint64_t{L.msgCtrlSize} * L.pipes);
    }
    static std::uint32_t message(std::uint32_t i) { return kMessages + 0x40 * i; }
    static std::uint32_t process(std::uint32_t i) { return kProcesses + 0x400 * i; }
    std::uint32_t pipeAt(std::uint32_t n) const { return kMinor + L.msgCtrlSize * n; }
    // Pipe n named name; value is its semaphore's value, first the head of its messages or
    // waiting processes.
    void pipe(std::uint32_t n, const std::string& name, std::int32_t value, std::uint32_t first) {
        std::uint32_t nameAt = kNames + 0x100 * n;
        host.memory.putText(nameAt, name);
        RecordImage ctrl = testkit::msgCtrlImage();
        ctrl.set(L.pipeId, 0x10 + n).set(L.status, 3).set(L.openCount, 2).set(L.name, nameAt);
        ctrl.set(L.semValue, static_cast<std::uint32_t>(value)).set(value > 0 ? L.firstMessage : L.semListHead, first);
        ctrl.place(host.memory, pipeAt(n));
    }
    // Message i from sender, linked to next.
    void placeMessage(std::uint32_t i, std::uint32_t next, std::uint16_t sender) {
        const brendl::CacheMessageLayouts& M = brendl::target32().cache->messages;
        RecordImage internal(M.internalSize);
        internal.set(M.internalNext, next);
        RecordImage body = internal.part(M.internalMessage);
        body.set(M.sender, sender).set(M.msgType, kWakeup).set(M.requestId, 0x500 + i);
        internal.place(host.memory, message(i));
    }
    // Expected decoding of message i; a wakeup message prints no parameters.
    static std::string decoded(std::uint32_t i, std::uint32_t sender) {
        return f("     Sender:  0x%x\n", sender) + f("     ReqID:   0x%x\n", 0x500 + i) +
               f("     MsgType: 0x%x\n", kWakeup) + "     MsgType: MSG_WAKEUP_MSG\n" +
               "              This MESSAGE type has no additional parameters.\n";
    }
    // Waiting process i named name, linked to next.
    void waiting(std::uint32_t i, std::uint32_t next, const std::string& name) {
        testkit::placeProcess(host.memory, process(i), testkit::sptblImage().set(P.waitList, next), process(i) + 0x100,
                              process(i) + 0x200, name);
    }
    // Header line each listed pipe starts with.
    static std::string first(std::uint32_t n, const std::string& name) {
        return f("[%d]: name %s id 0x%x status 0x%x open %d\n", n, name.c_str(), 0x10 + n, 3, 2);
    }

    const brendl::PipeLayouts& L = D.pipes;
};

// With no argument msgs shows pipe 0; -1 shows every placed pipe up to 299 and passes over pipe 1.
TEST_F(PipeTest, OnePipeAndAll) {
    pipe(0, "pipe_zero", 0, 0);
    placeMessage(0, message(1), 1);
    placeMessage(1, 0, 0xFFFF);
    pipe(2, "queued", 3, message(0));
    waiting(0, process(1), "first_waiter");
    waiting(1, 0, "second_waiter");
    pipe(299, "last", -1, process(0));
    const std::string zero = first(0, "pipe_zero");
    const std::string two = first(2, "queued") + "\tMSG CTRL pending-msgs 0x3\n" + decoded(0, 1) + decoded(1, 0xFFFFFFFF);
    const std::string last = first(299, "last") + "\tMSG CTRL pending-process first_waiter\n" +
                             "\tMSG CTRL pending-process second_waiter\n";
    EXPECT_EQ(run("msgs"), zero);
    EXPECT_EQ(run("msgs", "2"), two);
    EXPECT_EQ(run("msgs", "1"), "");
    EXPECT_EQ(run("msgs", "-1"), zero + two + last);
}

// Pipe and process names are cut to 79 characters.
TEST_F(PipeTest, NamesAreCutAt79) {
    pipe(4, std::string(85, 'p'), 0, process(0));
    waiting(0, 0, std::string(90, 'n'));
    EXPECT_EQ(run("msgs", "4"), first(4, std::string(79, 'p')) + "\tMSG CTRL pending-process " + std::string(79, 'n') + "\n");
}

// A failed UPTBL or message read ends only that pipe's list; the next pipe still prints.
TEST_F(PipeTest, FailedReadsEndThePipe) {
    waiting(0, 0, "x");
    pipe(0, "a", 0, process(0));
    pipe(1, "b", 1, message(0));
    pipe(2, "c", 0, 0);
    host.memory.failReads(message(0), 4);
    host.memory.failReads(process(0) + 0x100, 4);
    EXPECT_EQ(run("msgs", "-1"), first(0, "a") + readFailed("UPTBL", process(0) + 0x100) + first(1, "b") +
                                     "\tMSG CTRL pending-msgs 0x1\n" + readFailed("INTERNAL_MSG", message(0)) +
                                     first(2, "c"));
    // Failing the name's second byte fails the whole name read, which is reported at the name's
    // start, and pipe 2 prints no header line.
    host.memory.failReads(kNames + 0x201, 1);
    EXPECT_EQ(run("msgs", "2"), readFailed("msg_ctrl_p.name", kNames + 0x200));
    // Pipe 300 lies past the mapped array, so its control record read fails.
    EXPECT_EQ(run("msgs", "300"), readFailed("MSG_CTRL", pipeAt(300)));
}

TEST_F(PipeTest, BreaksAndCyclesEndTheWalks) {
    placeMessage(0, message(1), 1);
    placeMessage(1, message(0), 2);
    pipe(0, "loop", 5, message(0));
    pipe(1, "next", 0, 0);
    // Messages 0 and 1 link to each other, so each prints once before the stop message.
    EXPECT_EQ(run("msgs", "0"), first(0, "loop") + "\tMSG CTRL pending-msgs 0x5\n" + decoded(0, 1) + decoded(1, 2) +
                                    f("List walk stopped: 0x%08X was already visited.\n", message(0)));
    // The cycle ends only that pipe's queue: the next pipe follows. A spent budget ends the listing.
    EXPECT_EQ(run("msgs", "-1"), first(0, "loop") + "\tMSG CTRL pending-msgs 0x5\n" + decoded(0, 1) + decoded(1, 2) +
                                     f("List walk stopped: 0x%08X was already visited.\n", message(0)) + first(1, "next"));
    // A budget of one step prints the first message and then stops, ending the whole listing: pipe
    // 1 never prints.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("msgs", "-1"), first(0, "loop") + "\tMSG CTRL pending-msgs 0x5\n" + decoded(0, 1) +
                                     "List walk stopped after 1 elements.\n");
    // walkStepLimit is global, so it is set back before the next run.
    brendl::walkStepLimit = 100000;
    // A break inside a pipe ends the whole listing: the decoder leaves the flag set.
    // Polls: the pipe, the name's five bytes, then the first message.
    host.breakAfterPolls(6);
    EXPECT_EQ(run("msgs", "-1"), first(0, "loop") + "\tMSG CTRL pending-msgs 0x5\n");
    // The flag stays set after the command returns.
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// A message with sender 0 is not printed, but the walk still reads it and follows its link to
// message 2.
TEST_F(PipeTest, FreeMessagesSkipSenderZero) {
    constexpr std::uint32_t queue = 0x80F00000;
    word("VERIDADOR!free_msg_queue", queue, message(0));
    placeMessage(0, message(1), 3);
    placeMessage(1, message(2), 0);
    placeMessage(2, 0, 4);
    EXPECT_EQ(run("freemsgs"), decoded(0, 3) + decoded(2, 4));
    // Message 2 now links back to message 0, closing the cycle.
    host.memory.put32(message(2), message(0));
    EXPECT_EQ(run("freemsgs"), decoded(0, 3) + decoded(2, 4) + f("List walk stopped: 0x%08X was already visited.\n", message(0)));
    host.breakAfterPolls(1);
    EXPECT_EQ(run("freemsgs"), decoded(0, 3));
    // The skipped message still has to be read, so its failure shows.
    host.memory.failReads(message(1), 4);
    EXPECT_EQ(run("freemsgs"), decoded(0, 3) + readFailed("INTERNAL_MESSAGE", message(1)));
    host.memory.failReads(queue, 4);
    EXPECT_EQ(run("freemsgs"), readFailed("VERIDADOR!free_msg_queue", queue));
    // After reset the symbol no longer resolves.
    host.reset();
    EXPECT_EQ(run("freemsgs"), "GetExpression(VERIDADOR!free_msg_queue) failed.\n");
}

// Each of these exports ignores its arguments and reads no memory.
TEST_F(ProcessViewTest, ExportsThatDoNothing) {
    for (const char* command : {"hptl_instance", "lgactive", "lgshowsegment", "msgfind"})
        EXPECT_EQ(run(command, "1 2 anything"), "") << command;
    EXPECT_TRUE(host.reads.empty());
}

// Device records hang off global_device_table by vid, -1 included; device(2) gives a 40-character
// name that the row shows cut to 32.
class EdQueueTest : public ProcessViewTest {
protected:
    static constexpr std::uint32_t kQueue = 0x80C80000, kTable = 0x80C90000, kDevices = 0x80CA0000;
    void SetUp() override {
        ProcessViewTest::SetUp();
        host.resolve("VERIDADOR!ED_event_q", kQueue);
        host.resolve("VERIDADOR!global_device_table", kTable);
        device(-1, "minus_one");
        device(1, "dev_one");
        // 32 characters without an end: shown whole, never beyond the field.
        device(2, std::string(40, 'd'));
    }
    void device(std::int32_t vid, const std::string& name) {
        // Devices lie 0x100 apart from kDevices, with vid -1 at kDevices itself. The table slot is
        // kTable + 4*vid in 32-bit unsigned arithmetic, so vid -1 wraps to kTable - 4.
        std::uint32_t at = kDevices + 0x100 * static_cast<std::uint32_t>(vid + 1);
        host.memory.put32(kTable + 4 * static_cast<std::uint32_t>(vid), at);
        RecordImage record = testkit::deviceImage();
        // The copy stops at the record's end, so a long name cannot spill past it.
        record.bytes(D.device.name.offset, name.data(), std::min<std::size_t>(name.size(), D.device.size - D.device.name.offset));
        record.place(host.memory, at);
    }
    // Count and head are set separately, so a test can give a count larger than the chain.
    void queue(std::int32_t count, std::uint32_t head) {
        const brendl::CacheMessageLayouts& M = brendl::target32().cache->messages;
        RecordImage q(M.edQueueSize);
        q.set(M.edHead, head).set(M.edCount, static_cast<std::uint32_t>(count)).place(host.memory, kQueue);
    }
    // The body's first word holds the receiver's vid.
    void placeMessage(std::uint32_t at, std::uint32_t next, std::int16_t sender, std::uint16_t type,
                      std::uint32_t receiver) {
        const brendl::CacheMessageLayouts& M = brendl::target32().cache->messages;
        RecordImage internal(M.internalSize);
        internal.set(M.internalNext, next);
        internal.part(M.internalMessage)
            .set(M.sender, static_cast<std::uint16_t>(sender))
            .set(M.msgType, type)
            .set(M.requestId, 0xABC)
            .set(brendl::u32(M.body), receiver);
        internal.place(host.memory, at);
    }
    static std::string lines(std::int32_t count, std::uint32_t head) {
        return f("Ed event queue is at: 0x%x\n", kQueue) +
               f("ed_event_queue count: 0x%x head: 0x%x ptr:0x%x\n", count, head, kQueue);
    }
    static std::string tableHead() {
        return "\nnum |       sender      | request id |    type    |      receiver     |\n"
               "----|-------------------|------------|------------|-------------------|\n";
    }
    // Sender and receiver are right-aligned in 15-character brackets, and the type in 11
    // characters.
    static std::string row(int n, const std::string& sender, const char* type, const std::string& receiver) {
        return f(" %2d | ", n) + f("[%15s]", sender.c_str()) + f(" | 0x%8x |", 0xABC) + f("%11s", type) + " | " +
               f("[%15s]", receiver.c_str()) + " | \n";
    }
};

// A count of 0 prints only the two header lines. Type 0x42 is named MS_VD_REQ and 70 (0x46) is
// unknown; the argument is ignored.
TEST_F(EdQueueTest, RowsByNameAndUnknownTypes) {
    queue(0, 0);
    EXPECT_EQ(run("ed_event_q"), lines(0, 0));
    placeMessage(0x80C81000, 0x80C82000, 1, 0x42, 2);
    placeMessage(0x80C82000, 0, -1, 70, 1);
    queue(2, 0x80C81000);
    EXPECT_EQ(run("ed_event_q", "ignored"), lines(2, 0x80C81000) + tableHead() +
                                                row(1, "dev_one", "MS_VD_REQ", std::string(32, 'd')) +
                                                row(2, "minus_one", "Unknown 0x46", "dev_one") + "\n");
}

TEST_F(EdQueueTest, ShortChainsFailedDevicesAndBounds) {
    // A count of 2 with a one-message chain makes the walk read a second message at address 0,
    // which fails. Device 7's slot, kTable + 28 (4*7), is unreadable.
    placeMessage(0x80C81000, 0, 7, 0x45, 1);
    queue(2, 0x80C81000);
    // Device 7 has no table entry: its failed read stands in its column.
    EXPECT_EQ(run("ed_event_q"), lines(2, 0x80C81000) + tableHead() + f(" %2d | ", 1) + readFailed("DEVICE*", kTable + 28) +
                                     f(" | 0x%8x |", 0xABC) + f("%11s", "MS_VD_MSG") + " | " +
                                     f("[%15s]", "dev_one") + " | \n" + readFailed("INTERNAL_MSG", 0));
    // The message links to itself and the count is 0x7FFFFFFF, so the visited check, not the
    // count, ends the walk after one row.
    placeMessage(0x80C81000, 0x80C81000, 1, 0x43, 1);
    queue(0x7FFFFFFF, 0x80C81000);
    EXPECT_EQ(run("ed_event_q"), lines(0x7FFFFFFF, 0x80C81000) + tableHead() + row(1, "dev_one", "MS_VD_ACK", "dev_one") +
                                     "List walk stopped: 0x80C81000 was already visited.\n" + "\n");
    // A break before the first poll leaves the header and the table heading with no row and no
    // closing newline.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("ed_event_q"), lines(0x7FFFFFFF, 0x80C81000) + tableHead());
    // After reset the queue address comes out as 0, and the command still prints its address line
    // before the failed read, where freemsgs reports the failed lookup instead.
    host.reset();
    EXPECT_EQ(run("ed_event_q"), f("Ed event queue is at: 0x%x\n", 0) + readFailed("ed_event_queue", 0));
}

}  // namespace
}  // namespace pipes_test
