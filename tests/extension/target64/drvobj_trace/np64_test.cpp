// !np of the 64-bit-target flavour: the named-pipe driver's counters, its pipes by slot and their
// queues, read by type and field name from the fixture module's layouts.
#include "pools_msgs64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace {

using namespace pools64;

class NamedPipes64 : public PoolsMsgs64 {
protected:
    // Each pipe's control block sits on its own page, from page 200 on, so slot 399 lands on page
    // 599.
    static std::uint64_t pipe(std::uint32_t slot) { return page(200 + slot); }
    // Messages use pages 100 and up, below the pipes' pages for any index under 100.
    static std::uint64_t message(std::uint32_t i) { return page(100 + i); }
    std::uint64_t data() const { return symbol("VERIDADOR!npInternalData"); }
    // The address of the slot's np_minor entry inside NP_INTERNAL_DATA, so a test can fail the
    // read of that one pointer.
    std::uint64_t slotAt(std::uint32_t slot)
    {
        return rec("NP_INTERNAL_DATA", data()).at("np_minor[" + std::to_string(slot) + "]");
    }

    // Placing a pipe calls this again, so each pipe rewrites the same six counters; it returns the
    // builder so a slot entry can be added.
    testkit::RecordBuilder counters()
    {
        return global("VERIDADOR!npInternalData", "NP_INTERNAL_DATA")
            .set("free_msg_count", 11)
            .set("total_messages", 22)
            .set("reload_messages", 33)
            .set("reload_count", 44)
            .set("np_size", 55)
            .set("msg_size_in_words", static_cast<std::uint32_t>(-6));
    }
    // One "name value" line per counter; msg_size_in_words was stored as the unsigned form of -6
    // and is expected back signed.
    static std::string countersText()
    {
        return "free_msg_count 11\ntotal_messages 22\nreload_messages 33\nreload_count 44\nnp_size 55\n"
               "msg_size_in_words -6\n";
    }
    // The pipe of slot with values of its own, its queues' first messages as given.
    void placePipe(std::uint32_t slot, const std::string& name, std::uint64_t readFirst = 0, std::uint64_t writeFirst = 0)
    {
        // Only the slot's own np_minor entry points at the pipe; slots never placed keep no pipe
        // and print nothing.
        counters().set("np_minor[" + std::to_string(slot) + "]", pipe(slot));
        // The name goes in as raw bytes with no terminator added; processPending stores the
        // unsigned form of -slot, which pipeLine expects as a signed value.
        rec("NPIPE_CTRL", pipe(slot))
            .bytes("pipeName", std::vector<std::uint8_t>(name.begin(), name.end()))
            .set("npDevIndex", 1000 + slot)
            .set("deviceObject_p", 0xFFFFF80030000000ULL + slot)
            .set("process", 0xFFFFF80040000000ULL + slot)
            .set("processPending", static_cast<std::uint32_t>(-static_cast<std::int32_t>(slot)))
            .set("readIrp_p", 0xFFFFF80050000000ULL + slot)
            .set("readQueue.first", readFirst)
            .set("writeQueue.first", writeFirst);
    }
    // Slot 3, for example, gives "NP3 <name> Dev 1003 ... pend -3 ..." with the three pointers
    // ending in 3.
    static std::string pipeLine(std::uint32_t slot, const std::string& name)
    {
        return printfText("NP%d %s Dev %d DevObj 0x%llx hproc 0x%llx pend %d rIRP 0x%llx\n", slot, name.c_str(),
                          1000 + slot, ull(0xFFFFF80030000000ULL + slot), ull(0xFFFFF80040000000ULL + slot),
                          -static_cast<int>(slot), ull(0xFFFFF80050000000ULL + slot));
    }
    // Messages first..first+count-1 chained, the last linking to end.
    void messages(std::uint32_t first, std::uint32_t count, std::uint64_t end = 0)
    {
        // Message i gets length 0x20+i and data pointer base+i; the last links to end, which is 0
        // by default and ends its queue.
        for (std::uint32_t i = first; i < first + count; ++i)
            rec("NP_INTERNAL_MSG", message(i))
                .set("flink", i + 1 < first + count ? message(i + 1) : end)
                .set("length", 0x20 + i)
                .set("dataPtr", 0xFFFFF80060000000ULL + i);
    }
    // Every item, the last too, ends in ", "; the "read" and "write" headings carry no newline, so
    // items follow on the heading's line and an empty queue gives "read\n".
    static std::string item(std::uint32_t i)
    {
        return printfText("0x%llx [%d,0x%llx], ", ull(message(i)), 0x20 + i, ull(0xFFFFF80060000000ULL + i));
    }
};

// With no slot entry set, the command prints only the counter lines.
TEST_F(NamedPipes64, CountersAloneWhenNoSlotIsInUse)
{
    counters();
    EXPECT_EQ(testkit::run("np"), countersText());
}

// Pipes print in slot order; pipe 3 reads messages 0 and 1, pipe 7 has a 40-character name and one
// write message, and pipe 399 has both queues empty.
TEST_F(NamedPipes64, PipesBySlotWithTheirQueues)
{
    messages(0, 2);
    messages(5, 1);
    placePipe(3, "np_pipe_three", message(0), 0);
    placePipe(7, std::string(40, 'q'), 0, message(5));
    placePipe(399, "last");
    EXPECT_EQ(testkit::run("np"), countersText() + pipeLine(3, "np_pipe_three") + "read" + item(0) + item(1) +
                                      "\nwrite\n" + pipeLine(7, std::string(40, 'q')) + "read\nwrite" + item(5) +
                                      "\n" + pipeLine(399, "last") + "read\nwrite\n");
}

// The failed pointer read names the entry's address and the walk goes on with slot 7.
TEST_F(NamedPipes64, UnreadableSlotIsNamedAndPassedOver)
{
    placePipe(3, "three");
    placePipe(5, "five");
    placePipe(7, "seven");
    host.memory.failReads(slotAt(5), 8);
    EXPECT_EQ(testkit::run("np"), countersText() + pipeLine(3, "three") + "read\nwrite\n" +
                                      printfText("Read np_minor @ 0x%llx failed.\n", ull(slotAt(5))) +
                                      pipeLine(7, "seven") + "read\nwrite\n");
}

// The failed length read of message 1 comes after message 0's item and ends only the read line;
// the write queue and pipe 7 still follow.
TEST_F(NamedPipes64, FailedReadsEndTheirLineOrTheCommand)
{
    messages(0, 2);
    placePipe(3, "three", message(0));
    placePipe(7, "seven");
    host.memory.failReads(rec("NP_INTERNAL_MSG", message(1)).at("length"), 4);
    EXPECT_EQ(testkit::run("np"),
              countersText() + pipeLine(3, "three") + "read" + item(0) +
                  printfText("Err reading NP_INTERNAL_MSG field:length at %llx\n", ull(message(1))) + "write\n" +
                  pipeLine(7, "seven") + "read\nwrite\n");
    // Failed reads add up: message 1's length still fails here, and the pipe-field failure ends
    // the whole command after its report.
    host.memory.failReads(rec("NPIPE_CTRL", pipe(7)).at("processPending"), 4);
    EXPECT_THAT(testkit::run("np"),
                testing::EndsWith("write\n" + printfText("Err reading NPIPE_CTRL field:processPending at %llx\n",
                                                         ull(pipe(7)))));
    // The counters are read before any is printed, so a failure among them leaves only its error
    // line.
    host.memory.failReads(rec("NP_INTERNAL_DATA", data()).at("reload_count"), 4);
    EXPECT_EQ(testkit::run("np"), printfText("Err reading NP_INTERNAL_DATA field:reload_count at %llx\n", ull(data())));
}

TEST_F(NamedPipes64, CyclicQueueStopsAndABreakEndsTheSlots)
{
    // A read queue that comes back ends its line before the stop line; the write queue and the
    // later pipes follow, and a spent budget ends the command after its stop line.
    messages(0, 2, message(0));
    // Message 1 links back to message 0, so the read queue never reaches a zero link.
    messages(5, 1);
    placePipe(3, "three", message(0), message(5));
    placePipe(7, "seven");
    EXPECT_EQ(testkit::run("np"), countersText() + pipeLine(3, "three") + "read" + item(0) + item(1) + "\n" +
                                      printfText("List walk stopped: 0x%llx was already visited.\n", ull(message(0))) +
                                      "write" + item(5) + "\n" + pipeLine(7, "seven") + "read\nwrite\n");
    // With a budget of one element, the read queue stops after message 0 and no later queue or
    // pipe is printed.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("np"), countersText() + pipeLine(3, "three") + "read" + item(0) + "\n" +
                                      "List walk stopped after 1 elements.\n");
    // The write queue is emptied again, so the pipe prints "write\n" with no items.
    placePipe(3, "three", message(0));
    // A break in a queue ends its line; the slot loop stops at its next test, after the pipe's empty
    // write queue.
    brendl::walkStepLimit = 100000;
    // The budget set on the line above is restored first, since the limit carries over between
    // commands; the fifth poll's break comes after message 0 of the read queue.
    host.breakAfterPolls(5);
    EXPECT_EQ(testkit::run("np"), countersText() + pipeLine(3, "three") + "read" + item(0) + "write\n");
}

}  // namespace
