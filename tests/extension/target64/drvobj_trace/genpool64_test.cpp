// !genpool and !genreq of the 64-bit-target flavour: pools and requests read by type and field
// name from the fixture module's layouts.
#include "pools_msgs64_target.h"

#include "framework/walk.h"
#include "target64/drvobj_trace/genpool64.h"

#include <gmock/gmock.h>

namespace {

using namespace pools64;

// Each field mirrors one GENERIC_POOL field that placePool writes and the text helpers print; the
// in-use and free queues each get a head, tail, entry count and watermark.
struct PoolValues {
    std::uint32_t entries, current, max;
    std::uint64_t inuseHead, inuseTail;
    std::uint32_t inuseEntries, inuseMark;
    std::uint64_t freeHead, freeTail;
    std::uint32_t freeEntries, freeMark;
};

// Builds GENERIC_POOL records and the chain head in the fixture's memory, and predicts the exact
// text genpool prints for them.
class GenericPools64 : public PoolsMsgs64 {
protected:
    // Pool i in page 2i, its name in page 2i + 1.
    static std::uint64_t pool(std::uint32_t i) { return page(2 * i); }
    // The name lives in its own page, so a test can fail reads of the name alone without touching
    // the pool record.
    static std::uint64_t poolName(std::uint32_t i) { return page(2 * i + 1); }
    // Every value is offset by i so that pools print differently; for example, pool 1 has 11
    // entries, 3 current, 9 max, an in-use tail ending in ...12350001 and a free watermark of 2.
    static PoolValues values(std::uint32_t i)
    {
        return {10 + i, 2 + i, 8 + i, 0xFFFFF80012340000ULL + i, 0xFFFFF80012350000ULL + i, 3 + i, 7 + i,
                0xFFFFF80012360000ULL + i, 0xFFFFF80012370000ULL + i, 5 + i, 1 + i};
    }

    // Pool i named name with values(i), linked to next.
    void placePool(std::uint32_t i, const std::string& name, std::uint64_t next)
    {
        // The same values(i) feed the text helpers, so the record and its expected printout cannot
        // drift apart.
        PoolValues v = values(i);
        text(poolName(i), name);
        rec("GENERIC_POOL", pool(i))
            .set("blackbox.name", poolName(i))
            .set("blackbox.numberOfEntries", v.entries)
            .set("blackbox.currentAddlResources", v.current)
            .set("blackbox.maxAddlResources", v.max)
            .set("blackbox.queues.inuseQueue.headPtr", v.inuseHead)
            .set("blackbox.queues.inuseQueue.tailPtr", v.inuseTail)
            .set("blackbox.queues.inuseQueue.queueEntries", v.inuseEntries)
            .set("blackbox.queues.inuseQueue.watermark", v.inuseMark)
            .set("blackbox.queues.freeQueue.headPtr", v.freeHead)
            .set("blackbox.queues.freeQueue.tailPtr", v.freeTail)
            .set("blackbox.queues.freeQueue.queueEntries", v.freeEntries)
            .set("blackbox.queues.freeQueue.watermark", v.freeMark)
            .set("blackbox.poolQueue.nextPtr", next);
    }
    // The chain starts at genericPoolQueue.queue; 0 there means an empty chain, for which genpool
    // prints nothing.
    void chainStart(std::uint64_t first) { global("VERIDADOR!genericPoolQueue", "GENERIC_POOL_QUEUE").set("queue", first); }

    static std::string titleText(const std::string& name) { return "GENERIC POOL: " + name + "\n"; }
    static std::string countsText(std::uint32_t i)
    {
        PoolValues v = values(i);
        return printfText("    Total   Entries:              %d\n", v.entries) +
               printfText("    Current Add'l Entries:        %d\n", v.current) +
               printfText("    Max     Add'l Entries:        %d\n", v.max);
    }
    // A queue's title and lines but its watermark's.
    static std::string queueText(const char* title, std::uint64_t head, std::uint64_t tail, std::uint32_t entries)
    {
        // The watermark line is left to the callers, because the in-use queue prints a high
        // watermark and the free queue a low one.
        return std::string(title) + printfText("        Head Ptr:                 0x%llx\n", ull(head)) +
               printfText("        Tail Ptr:                 0x%llx\n", ull(tail)) +
               printfText("        Current Entries:          %d\n", entries);
    }
    static std::string inuseText(std::uint32_t i)
    {
        PoolValues v = values(i);
        return queueText("    In Use Queue:\n", v.inuseHead, v.inuseTail, v.inuseEntries) +
               printfText("        Entries High Watermark:   %d\n", v.inuseMark);
    }
    static std::string freeText(std::uint32_t i)
    {
        PoolValues v = values(i);
        return queueText("    Free Queue:\n", v.freeHead, v.freeTail, v.freeEntries) +
               printfText("        Entries Low Watermark:    %d\n", v.freeMark);
    }
    static std::string poolText(std::uint32_t i, const std::string& name)
    {
        // The trailing blank line separates one pool's block from the next.
        return titleText(name) + countsText(i) + inuseText(i) + freeText(i) + "\n";
    }
};

TEST_F(GenericPools64, ChainAndSinglePool)
{
    // The command shows only the first 95 characters of this 100-character name, as the second and
    // third cases expect.
    const std::string longName(100, 'p');
    placePool(0, "DCA requests", pool(1));
    placePool(1, longName, 0);
    struct Case {
        std::uint64_t first;
        std::string args;
        std::string expected;
    };
    // Cases, in order: an empty chain prints nothing; the whole chain; an address argument prints
    // only that pool, not the pools linked after it; address 0 fails at the name pointer, prints
    // an empty title and ends the pool at its first field.
    const Case cases[] = {
        {0, "", ""},
        {pool(0), "", poolText(0, "DCA requests") + poolText(1, std::string(95, 'p'))},
        {pool(0), printfText("%llx", ull(pool(1))), poolText(1, std::string(95, 'p'))},
        // A pool at 0 has a name that cannot be read and no fields.
        {pool(0), "0",
         "Read GENERIC POOL NAME PTR @ 0x10 failed.\n" + titleText("") +
             "Err reading GENERIC_POOL field:blackbox.numberOfEntries at 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The chain head is rewritten each case, so a case never depends on the one before it.
        chainStart(c.first);
        EXPECT_EQ(testkit::run("genpool", c.args), c.expected);
    }
}

TEST_F(GenericPools64, PrinterSharedWithTheDcaPoolView)
{
    placePool(3, "shared", 0);
    // Only the output written after this mark is compared, so earlier test output cannot leak into
    // the check.
    const std::size_t mark = host.output.size();
    // The pool printer is called directly here; its output is the same block the genpool command
    // prints.
    brendl::t64::genpool_print_pool(pool(3));
    EXPECT_EQ(host.output.substr(mark), poolText(3, "shared"));
}

TEST_F(GenericPools64, UnreadableNameIsEmptyNeverTheLastPools)
{
    placePool(0, "first", pool(1));
    placePool(1, "second", 0);
    chainStart(pool(0));
    // A single failing byte of the name is enough for the name to be reported unreadable; the pool
    // is still printed, with an empty title, and it is not the last pool printed.
    host.memory.failReads(poolName(1), 1);
    EXPECT_EQ(testkit::run("genpool"),
              poolText(0, "first") + printfText("Read GENERIC POOL NAME @ 0x%llx failed.\n", ull(poolName(1))) +
                  poolText(1, ""));
}

TEST_F(GenericPools64, FailedFieldEndsThePoolAndTheWalkGoesOn)
{
    placePool(0, "first", pool(1));
    placePool(1, "second", 0);
    chainStart(pool(0));
    // at() gives the field's address inside pool 0, so only that field's 8 bytes fail.
    std::uint64_t freeHead = rec("GENERIC_POOL", pool(0)).at("blackbox.queues.freeQueue.headPtr");
    host.memory.failReads(freeHead, 8);
    EXPECT_EQ(testkit::run("genpool"),
              titleText("first") + countsText(0) + inuseText(0) +
                  printfText("Err reading GENERIC_POOL field:blackbox.queues.freeQueue.headPtr at %llx\n", ull(pool(0))) +
                  poolText(1, "second"));
    // A link that cannot be read ends the command.
    std::uint64_t link = rec("GENERIC_POOL", pool(0)).at("blackbox.poolQueue.nextPtr");
    // The free-queue failure is still in place, so pool 0 now ends early, and the unreadable link
    // then stops the walk before pool 1.
    host.memory.failReads(link, 8);
    EXPECT_THAT(testkit::run("genpool"),
                testing::EndsWith(printfText("Err reading GENERIC_POOL field:blackbox.poolQueue.nextPtr at %llx\n",
                                             ull(pool(0)))));
}

TEST_F(GenericPools64, CyclicChainStopsAndABreakEndsIt)
{
    placePool(0, "a", pool(1));
    placePool(1, "b", pool(0));
    chainStart(pool(0));
    // The cycle is caught when pool(0) comes around a second time; each pool is printed once
    // before the stop line.
    EXPECT_EQ(testkit::run("genpool"), poolText(0, "a") + poolText(1, "b") + printfText("List walk stopped: 0x%llx was already visited.\n", ull(pool(0))));
    // The step limit is a global shared by every walk, so it is put back to a large value once the
    // check is done.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("genpool"), poolText(0, "a") + "List walk stopped after 1 elements.\n");
    brendl::walkStepLimit = 100000;
    // A break at the first poll ends the walk after one pool, with no stop line.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("genpool"), poolText(0, "a"));
}

class GenericRequests64 : public PoolsMsgs64 {
protected:
    static std::uint64_t block(std::uint32_t i) { return page(20 + i); }
    // The high bits are nonzero so the 32-bit truncation is visible; for example, parameter(1, 2)
    // is 0xABCD000100000012 and prints as 0x00000012.
    static std::uint64_t parameter(std::uint32_t i, int n) { return 0xABCD000100000000ULL + 0x10 * i + n; }
    // Blocks from..from+count-1 chained, the last linking to end.
    void chain(std::uint32_t count, std::uint64_t end = 0, std::uint32_t from = 0)
    {
        // With no blocks, the head points straight at end, so chain(0) makes an empty queue.
        global("VERIDADOR!genericRequestQueue", "GENERIC_REQUEST_QUEUE").set("headPtr", count ? block(from) : end);
        // Each block links to the next, and the last one links to end, which is either 0 or a
        // block that closes a cycle.
        for (std::uint32_t i = from; i < from + count; ++i)
            rec("GENERIC_REQUEST_BLOCK", block(i))
                .set("parameter1", parameter(i, 1))
                .set("parameter2", parameter(i, 2))
                .set("nextPtr", i + 1 < from + count ? block(i + 1) : end);
    }
    // Only the low 32 bits of a parameter are shown.
    static std::string requestText(std::uint32_t i)
    {
        return printfText("GENERIC REQUEST: 0x%llx\n", ull(block(i))) +
               printfText("        Parameter 1: 0x%08x\n", static_cast<std::uint32_t>(parameter(i, 1))) +
               printfText("        Parameter 2: 0x%08x\n", static_cast<std::uint32_t>(parameter(i, 2))) + "\n";
    }
};

TEST_F(GenericRequests64, CountAllOrOne)
{
    struct Case {
        std::uint32_t blocks;
        std::string args;
        std::string expected;
    };
    // An empty argument or "0" prints the count; "-1" prints every request, and prints nothing on
    // an empty queue; an address prints just that request.
    const Case cases[] = {
        {0, "", "Number of generic requests outstanding: 0\n"},
        {0, "-1", ""},
        {0, "0", "Number of generic requests outstanding: 0\n"},
        {3, "", "Number of generic requests outstanding: 3\n"},
        {3, "0", "Number of generic requests outstanding: 3\n"},
        {3, "-1", requestText(0) + requestText(1) + requestText(2)},
        {3, printfText("%llx", ull(block(1))), requestText(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " " + c.args);
        chain(c.blocks);
        EXPECT_EQ(testkit::run("genreq", c.args), c.expected);
    }
}

TEST_F(GenericRequests64, UnreadableParameterIsNamedNeverAnEarlierValue)
{
    // Both parameters are read before either line: a failure's line comes first, then both lines,
    // an unread parameter with the bytes that came back and 0 for the rest.
    auto lines = [](std::uint32_t p1, std::uint32_t p2) {
        return printfText("        Parameter 1: 0x%08x\n", p1) + printfText("        Parameter 2: 0x%08x\n", p2) + "\n";
    };
    struct Case {
        const char* field;
        std::uint32_t skip, size;  // the bytes of the field that fail
        bool partial;              // the host hands back the bytes before the failing ones
        std::uint32_t shown1, shown2;  // masks of what each line shows of its parameter
    };
    const Case cases[] = {
        {"parameter2", 0, 8, false, ~0u, 0},
        {"parameter1", 0, 8, false, 0, ~0u},
        {"parameter2", 4, 4, true, ~0u, ~0u},
        {"parameter1", 2, 6, true, 0xFFFF, ~0u},
    };
    // Each case uses two blocks of its own, because failed reads set up by earlier cases stay in
    // place.
    std::uint32_t first = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " from byte " + std::to_string(c.skip));
        // The sound request first, the failing one after it; each case on requests of its own.
        chain(2, 0, first);
        const std::uint32_t failing = first + 1;
        first += 2;
        // The address of the field within the failing block; the error line names it rather than
        // the failing byte.
        const std::uint64_t place = rec("GENERIC_REQUEST_BLOCK", block(failing)).at(c.field);
        host.partialReads = c.partial;
        host.memory.failReads(place + c.skip, c.size);
        const std::string text = printfText("GENERIC REQUEST: 0x%llx\n", ull(block(failing))) +
                                 printfText("Read %s @ 0x%llx failed.\n", c.field, ull(place)) +
                                 lines(static_cast<std::uint32_t>(parameter(failing, 1)) & c.shown1,
                                       static_cast<std::uint32_t>(parameter(failing, 2)) & c.shown2);
        // The walk prints the sound request first, then the failing one, which shows the failing
        // request's values never come from the one read before it.
        EXPECT_EQ(testkit::run("genreq", "-1"), requestText(failing - 1) + text);
        EXPECT_EQ(testkit::run("genreq", printfText("%llx", ull(block(failing)))), text);
    }
}

TEST_F(GenericRequests64, RequestThatCannotBeReadShowsBothFailuresThenZeros)
{
    chain(1);
    EXPECT_EQ(testkit::run("genreq", printfText("%llx", ull(block(0)))), requestText(0));
    const std::uint64_t far = 0xFFFFF80077700000ULL;
    // The expected error addresses come from the fixture layout's field offsets, added to the
    // unmapped address.
    const std::uint64_t p1 = far + rec("GENERIC_REQUEST_BLOCK", block(0)).place("parameter1").offset;
    const std::uint64_t p2 = far + rec("GENERIC_REQUEST_BLOCK", block(0)).place("parameter2").offset;
    // Nothing is mapped at far, so both reads fail, both error lines come first, and both
    // parameters show as 0.
    EXPECT_EQ(testkit::run("genreq", printfText("%llx", ull(far))),
              printfText("GENERIC REQUEST: 0x%llx\n", ull(far)) + printfText("Read parameter1 @ 0x%llx failed.\n", ull(p1)) +
                  printfText("Read parameter2 @ 0x%llx failed.\n", ull(p2)) +
                  "        Parameter 1: 0x00000000\n        Parameter 2: 0x00000000\n\n");
}

TEST_F(GenericRequests64, UnreadableHeadIsAnEmptyQueue)
{
    chain(3);
    EXPECT_EQ(testkit::run("genreq"), "Number of generic requests outstanding: 3\n");
    const std::uint64_t head = rec("GENERIC_REQUEST_QUEUE", symbol("VERIDADOR!genericRequestQueue")).at("headPtr");
    host.memory.failReads(head, 8);
    const std::string failure = printfText("Read GENERIC_REQUEST_QUEUE @ 0x%llx failed.\n", ull(head));
    // An unreadable head counts as an empty queue: the error line, then a count of 0.
    EXPECT_EQ(testkit::run("genreq"), failure + "Number of generic requests outstanding: 0\n");
    EXPECT_EQ(testkit::run("genreq", "0"), failure + "Number of generic requests outstanding: 0\n");
    // With "-1", the error line is printed and no request follows.
    EXPECT_EQ(testkit::run("genreq", "-1"), failure);
    // Nor is a part of the head that came back followed.
    host.memory.failReads(head + 4, 4);
    host.partialReads = true;
    EXPECT_EQ(testkit::run("genreq"), failure + "Number of generic requests outstanding: 0\n");
}

TEST_F(GenericRequests64, CyclicQueueStopsAndABreakEndsIt)
{
    chain(2, block(0));
    // The count goes on after a cycle stop, and it counts each block once: 2.
    EXPECT_EQ(testkit::run("genreq"), printfText("List walk stopped: 0x%llx was already visited.\n", ull(block(0))) +
                                          "Number of generic requests outstanding: 2\n");
    EXPECT_EQ(testkit::run("genreq", "-1"), requestText(0) + requestText(1) + printfText("List walk stopped: 0x%llx was already visited.\n", ull(block(0))));
    brendl::walkStepLimit = 1;
    // A limit of one step prints the first request and then the stop line.
    EXPECT_EQ(testkit::run("genreq", "-1"), requestText(0) + "List walk stopped after 1 elements.\n");
    brendl::walkStepLimit = 100000;
    // A break after two polls prints both requests with no stop line; a break at once prints
    // nothing, not even the count.
    host.breakAfterPolls(2);
    EXPECT_EQ(testkit::run("genreq", "-1"), requestText(0) + requestText(1));
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("genreq"), "");
}

}  // namespace
