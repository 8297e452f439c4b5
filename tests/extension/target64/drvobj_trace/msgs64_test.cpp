// The shared !msgs over the 64-bit-target pipe printer, and !freemsgs: pipes, messages and waiting
// processes read by type and field name from the fixture module's layouts.
#include "pools_msgs64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace {

using namespace pools64;

// Places pipes, message wrappers and waiting processes on fixed pages, writing each field by name
// so that the offsets come from the module's type information.
class MessagePipes64 : public PoolsMsgs64 {
protected:
    // Pipe n is read at msg_minor plus n times the MSG_CTRL size, with no bound on n, so the tests
    // can place pipes past the array.
    std::uint64_t pipe(std::uint32_t n) const { return symbol("VERIDADOR!msg_minor") + std::uint64_t{n} * typeSize("MSG_CTRL"); }
    static std::uint64_t name(std::uint32_t n) { return page(100 + n); }
    static std::uint64_t wrapper(std::uint32_t i) { return page(40 + i); }
    // Processes take even pages from 60 and their user tables the odd page after each, so the two
    // never overlap for any i.
    static std::uint64_t process(std::uint32_t i) { return page(60 + 2 * i); }
    static std::uint64_t user(std::uint32_t i) { return page(61 + 2 * i); }
    static std::uint64_t processName(std::uint32_t i) { return page(80 + i); }

    // Pipe n at its place in the pipe array (or past it), named, with a semaphore value.
    testkit::RecordBuilder placePipe(std::uint32_t n, const std::string& pipeName, std::int32_t value)
    {
        // The name text is written at its own page, and the record's name field points at it.
        text(name(n), pipeName);
        // opencnt stores -1 - n as unsigned, so the line shows a negative open count; the builder
        // is returned so a test can add head or msg_count.list_head.
        return rec("MSG_CTRL", pipe(n))
            .set("name", name(n))
            .set("pipe_id", 0x100 + n)
            .set("status", 0x40 + n)
            .set("opencnt", static_cast<std::uint32_t>(-1 - static_cast<std::int32_t>(n)))
            .set("msg_count.value", static_cast<std::uint32_t>(value));
    }
    std::string pipeLine(std::uint32_t n, const std::string& pipeName) const
    {
        return printfText("[%d]: name %s id 0x%x status 0x%x open %d\n", n, pipeName.c_str(), 0x100 + n, 0x40 + n,
                          -1 - static_cast<int>(n));
    }
    // Wrappers 0..count-1 chained, the last linking to end; message i from sender 5 + i.
    void messages(std::uint32_t count, std::uint64_t end = 0)
    {
        // Each wrapper's next is the following wrapper and the last one's is end, so passing
        // wrapper(0) as end makes a cycle.
        for (std::uint32_t i = 0; i < count; ++i)
            rec("INTERNAL_MSG", wrapper(i))
                .set("message.sender", 5 + i)
                .set("message.msg_type", 60)
                .set("message.request_id", 0xFEDC000000000000ULL + i)
                .set("next", i + 1 < count ? wrapper(i + 1) : end);
    }
    static std::string messageText(std::uint32_t i) { return controlMessage(5 + i, 0xFEDC000000000000ULL + i); }
    // Processes 0..count-1 waiting, the last linking to end.
    void waiting(std::uint32_t count, std::uint64_t end = 0)
    {
        // Each SPTBL points at its UPTBL for the name and chains to the next process through
        // wait_list.
        for (std::uint32_t i = 0; i < count; ++i) {
            text(processName(i), "proc" + std::to_string(i));
            rec("UPTBL", user(i)).set("name", processName(i));
            rec("SPTBL", process(i)).set("user_ptbl", user(i)).set("wait_list", i + 1 < count ? process(i + 1) : end);
        }
    }
    static std::string processLine(std::uint32_t i) { return printfText("\tMSG CTRL pending-process proc%u\n", i); }
};

// Value 3 prints a pending-msgs line with 0x3, then the messages from head if there are any;
// values 0 and -1 print the processes from msg_count.list_head if there are any. Every pipe ends
// with two newlines.
TEST_F(MessagePipes64, SemaphoreValueChoosesMessagesOrProcesses)
{
    messages(2);
    waiting(2);
    struct Case {
        std::int32_t value;
        bool queued;     // messages on the pipe's chain
        bool processes;  // processes on the semaphore's list
        std::string expected;
    };
    const Case cases[] = {
        {0, false, false, pipeLine(2, "pipe2") + "\n\n"},
        {0, false, true, pipeLine(2, "pipe2") + processLine(0) + processLine(1) + "\n\n"},
        {-1, false, true, pipeLine(2, "pipe2") + processLine(0) + processLine(1) + "\n\n"},
        {3, true, false, pipeLine(2, "pipe2") + "\tMSG CTRL pending-msgs 0x3\n" + messageText(0) + messageText(1) + "\n\n"},
        {3, false, false, pipeLine(2, "pipe2") + "\tMSG CTRL pending-msgs 0x3\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The same pipe is rewritten for each case, so head and list_head are set to 0 where a
        // case has no chain.
        placePipe(2, "pipe2", c.value)
            .set("head", c.queued ? wrapper(0) : 0)
            .set("msg_count.list_head", c.processes ? process(0) : 0);
        EXPECT_EQ(testkit::run("msgs", "2"), c.expected);
    }
}

TEST_F(MessagePipes64, AllPipesListsThoseInUse)
{
    // Only pipes 0, 7 and 299 are written; every other pipe is left unwritten.
    placePipe(0, "first", 0);
    placePipe(7, "seventh", 0);
    placePipe(299, "last", 0);
    // With -1 the unwritten pipes print nothing, so the three placed pipes appear in order.
    EXPECT_EQ(testkit::run("msgs", "-1"),
              pipeLine(0, "first") + "\n\n" + pipeLine(7, "seventh") + "\n\n" + pipeLine(299, "last") + "\n\n");
    // No argument is pipe 0.
    EXPECT_EQ(testkit::run("msgs"), pipeLine(0, "first") + "\n\n");
    // Pipe 5 was never written and prints nothing.
    EXPECT_EQ(testkit::run("msgs", "5"), "");
}

TEST_F(MessagePipes64, AnyPipeNumberIsReadAtItsPlace)
{
    // Pipe 400 is read at its computed address like any other pipe.
    placePipe(400, "beyond", 0);
    EXPECT_EQ(testkit::run("msgs", "400"), pipeLine(400, "beyond") + "\n\n");
    // Far beyond the array nothing can be read: the name pointer's text, and nothing more.
    const std::uint32_t far = 0x7FFFFFFF;
    // The error names the name field's address, which is pipe(0x7FFFFFFF) plus the field's offset.
    std::uint32_t nameOffset = static_cast<std::uint32_t>(rec("MSG_CTRL", pipe(0)).place("name").offset);
    EXPECT_EQ(testkit::run("msgs", "0x7fffffff"),
              printfText("Error:Failed to Read address from 0x%llx for MSG_CTRL\n", ull(pipe(far) + nameOffset)));
}

TEST_F(MessagePipes64, NamesAreBoundedAndNeverAnEarlierPipes)
{
    // A 90-character name is shown as its first 80 characters.
    placePipe(1, std::string(90, 'n'), 0);
    placePipe(2, "second", 0);
    // One failed byte at pipe 2's name makes it show an empty name rather than pipe 1's text.
    host.memory.failReads(name(2), 1);
    EXPECT_EQ(testkit::run("msgs", "-1"), pipeLine(1, std::string(80, 'n')) + "\n\n" + pipeLine(2, "") + "\n\n");
    // A waiting process whose name cannot be read is shown without one.
    waiting(2);
    placePipe(3, "third", 0).set("msg_count.list_head", process(0));
    // Process 1's name cannot be read, so its line ends right after "pending-process ".
    host.memory.failReads(processName(1), 1);
    EXPECT_EQ(testkit::run("msgs", "3"),
              pipeLine(3, "third") + processLine(0) + "\tMSG CTRL pending-process \n" + "\n\n");
}

TEST_F(MessagePipes64, FailedFieldEndsThePipeAndTheListGoesOn)
{
    placePipe(1, "one", 0);
    placePipe(2, "two", 0);
    std::uint64_t status = rec("MSG_CTRL", pipe(1)).at("status");
    // Only pipe 1's status fails: the error gives the pipe's base address and the field's name,
    // pipe 1 prints nothing else, and pipe 2 follows as usual.
    host.memory.failReads(status, 4);
    EXPECT_EQ(testkit::run("msgs", "-1"),
              printfText("Err reading MSG_CTRL field:status at %llx\n", ull(pipe(1))) + pipeLine(2, "two") + "\n\n");
}

TEST_F(MessagePipes64, APointerReadShortCountsAsZero)
{
    // Each pointer's high half cannot be read; the host hands back the low half, which is not
    // followed: a name pointer ends its pipe, a link its walk, and the closing lines follow.
    messages(2);
    waiting(2);
    placePipe(1, "sound", 2).set("head", wrapper(0));
    placePipe(2, "noname", 0);
    placePipe(3, "nohead", 2).set("head", wrapper(0));
    placePipe(4, "nolist", 0).set("msg_count.list_head", process(0));
    placePipe(5, "procs", 0).set("msg_count.list_head", process(0));
    host.partialReads = true;
    // Fails the high half of the pointer field at the given address and returns that address for
    // the expected messages.
    auto shorten = [this](std::uint64_t pointer) {
        host.memory.failReads(pointer + 4, 4);
        return pointer;
    };
    auto failure = [](std::uint64_t at, const char* name) {
        return printfText("Error:Failed to Read address from 0x%llx for %s\n", ull(at), name);
    };
    const std::string sound = pipeLine(1, "sound") + "\tMSG CTRL pending-msgs 0x2\n" + messageText(0) + messageText(1) + "\n\n";
    // Before any pointer is shortened, pipe 1 prints in full; this text is reused as the start of
    // the -1 output below.
    EXPECT_EQ(testkit::run("msgs", "1"), sound);
    const std::uint64_t name2 = shorten(rec("MSG_CTRL", pipe(2)).at("name"));
    const std::uint64_t head3 = shorten(rec("MSG_CTRL", pipe(3)).at("head"));
    const std::uint64_t list4 = shorten(rec("MSG_CTRL", pipe(4)).at("msg_count.list_head"));
    // The name failure drops pipe 2's line entirely. A short head prints the pending line, then
    // the failure with the type name in quotes, then the closing lines. A short list head fails as
    // SEMAPHORE, and the untouched pipe 5 prints both processes.
    EXPECT_EQ(testkit::run("msgs", "-1"),
              sound + failure(name2, "MSG_CTRL") + pipeLine(3, "nohead") + "\tMSG CTRL pending-msgs 0x2\n" +
                  failure(head3, "\"MSG_CTRL\"") + "\n\n" + pipeLine(4, "nolist") + failure(list4, "SEMAPHORE") + "\n\n" +
                  pipeLine(5, "procs") + processLine(0) + processLine(1) + "\n\n");
    // The links of the chains, and a process's table and name pointers.
    const std::uint64_t next0 = shorten(rec("INTERNAL_MSG", wrapper(0)).at("next"));
    const std::uint64_t wait0 = shorten(rec("SPTBL", process(0)).at("wait_list"));
    const std::uint64_t user1 = shorten(rec("SPTBL", process(1)).at("user_ptbl"));
    // Wrapper 0's next link is short, so only message 0 prints before the failure.
    EXPECT_EQ(testkit::run("msgs", "1"), pipeLine(1, "sound") + "\tMSG CTRL pending-msgs 0x2\n" + messageText(0) +
                                             failure(next0, "INTERNAL_MSG") + "\n\n");
    // Process 0's wait_list is short, so the walk ends after that process.
    EXPECT_EQ(testkit::run("msgs", "5"), pipeLine(5, "procs") + processLine(0) + failure(wait0, "SPTBL") + "\n\n");
    rec("SPTBL", process(0)).set("wait_list", 0);
    // Pipe 6's list starts at process 1, whose user_ptbl has its high half unreadable.
    placePipe(6, "user", 0).set("msg_count.list_head", process(1));
    // The UPTBL name field's offset is the address that the failed read reports.
    const std::uint32_t nameOffset = static_cast<std::uint32_t>(rec("UPTBL", user(1)).place("name").offset);
    // A null user table: its name pointer is read at the field's offset from 0 and fails.
    EXPECT_EQ(testkit::run("msgs", "6"), pipeLine(6, "user") + failure(user1, "SPTBL") +
                                             printfText("Error:Failed to Read address from 0x%x for UPTBL\n", nameOffset) +
                                             "\tMSG CTRL pending-process \n\n\n");
}

TEST_F(MessagePipes64, CyclicChainsStopAndABreakEndsThem)
{
    // Passing the first element as end closes each chain into a cycle of two.
    messages(2, wrapper(0));
    waiting(2, process(0));
    placePipe(1, "msgs", 2).set("head", wrapper(0));
    placePipe(2, "procs", 0).set("msg_count.list_head", process(0));
    // A chain that comes back ends there as at its end: the pipe's closing lines and the later
    // pipes follow.
    const std::string msgs = pipeLine(1, "msgs") + "\tMSG CTRL pending-msgs 0x2\n" + messageText(0) + messageText(1) +
                             printfText("List walk stopped: 0x%llx was already visited.\n", ull(wrapper(0))) + "\n\n";
    const std::string procs = pipeLine(2, "procs") + processLine(0) + processLine(1) +
                              printfText("List walk stopped: 0x%llx was already visited.\n", ull(process(0))) + "\n\n";
    EXPECT_EQ(testkit::run("msgs", "1"), msgs);
    EXPECT_EQ(testkit::run("msgs", "2"), procs);
    EXPECT_EQ(testkit::run("msgs", "-1"), msgs + procs);
    // With a limit of one step, the walk stops after the first process and the pipe's closing
    // lines are not printed.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("msgs", "2"), pipeLine(2, "procs") + processLine(0) + "List walk stopped after 1 elements.\n");
    // A break inside a pipe ends it without its closing lines and stops the list of pipes.
    brendl::walkStepLimit = 100000;
    // With a break after three polls, the output ends after pipe 1's first message, with no
    // closing lines and no pipe 2.
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("msgs", "-1"), pipeLine(1, "msgs") + "\tMSG CTRL pending-msgs 0x2\n" + messageText(0));
}

// Chains free messages from the global free_msg_queue for !freemsgs.
class FreeMessages64 : public PoolsMsgs64 {
protected:
    static std::uint64_t wrapper(std::uint32_t i) { return page(40 + i); }
    // Free messages chained from the queue, the senders as given, the last linking to end.
    void freeQueue(const std::vector<std::uint32_t>& senders, std::uint64_t end = 0)
    {
        // An empty sender list points the queue head straight at end.
        global("VERIDADOR!free_msg_queue", "FREE_MSG_QUEUE").set("head", senders.empty() ? end : wrapper(0));
        for (std::uint32_t i = 0; i < senders.size(); ++i)
            rec("INTERNAL_MSG", wrapper(i))
                .set("message.sender", senders[i])
                .set("message.msg_type", 60)
                .set("message.request_id", 0x77 + i)
                .set("next", i + 1 < senders.size() ? wrapper(i + 1) : end);
    }
};

// Messages whose sender is 0 are skipped, but their ids still count, so the sender 0x7FFF message
// in the third case shows request id 0x79.
TEST_F(FreeMessages64, OnlyMessagesWithASender)
{
    struct Case {
        std::vector<std::uint32_t> senders;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{0, 0, 0}, ""},
        {{3, 0, 0x7FFF}, controlMessage(3, 0x77) + controlMessage(0x7FFF, 0x79)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.senders.size());
        freeQueue(c.senders);
        EXPECT_EQ(testkit::run("freemsgs"), c.expected);
    }
}

TEST_F(FreeMessages64, UnreadableHeadOrSenderEndsTheCommand)
{
    freeQueue({1, 2});
    std::uint64_t sender = rec("INTERNAL_MSG", wrapper(1)).at("message.sender");
    // Two bytes of wrapper 1's sender fail: message 1 prints, then the error names the MESSAGE
    // record's address and the command ends.
    host.memory.failReads(sender, 2);
    EXPECT_EQ(testkit::run("freemsgs"),
              controlMessage(1, 0x77) + printfText("Err reading MESSAGE field:sender at %llx\n",
                                                   ull(rec("INTERNAL_MSG", wrapper(1)).at("message"))));
    std::uint64_t queue = symbol("VERIDADOR!free_msg_queue");
    // With the queue head unreadable, the command prints only that failure; the sender failure set
    // above is never reached.
    host.memory.failReads(queue, 8);
    EXPECT_EQ(testkit::run("freemsgs"), printfText("Read VERIDADOR!free_msg_queue @ 0x%llx failed.\n", ull(queue)));
}

TEST_F(FreeMessages64, ALinkReadShortEndsTheQueue)
{
    freeQueue({1, 2, 3});
    host.partialReads = true;
    const std::uint64_t next = rec("INTERNAL_MSG", wrapper(1)).at("next");
    // Wrapper 1's next link reads short, so two messages print and the error gives the link
    // field's address.
    host.memory.failReads(next + 4, 4);
    EXPECT_EQ(testkit::run("freemsgs"), controlMessage(1, 0x77) + controlMessage(2, 0x78) +
                                            printfText("Error:Failed to Read address from 0x%llx for INTERNAL_MSG\n", ull(next)));
}

TEST_F(FreeMessages64, CyclicQueueStopsAndABreakEndsIt)
{
    // The last wrapper links back to the first.
    freeQueue({1, 2}, wrapper(0));
    // The walk prints each message once and then reports the repeated address.
    EXPECT_EQ(testkit::run("freemsgs"), controlMessage(1, 0x77) + controlMessage(2, 0x78) + printfText("List walk stopped: 0x%llx was already visited.\n", ull(wrapper(0))));
    // A break after one poll stops the walk after the first message.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("freemsgs"), controlMessage(1, 0x77));
}

}  // namespace
