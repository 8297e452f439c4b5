// !ntfedcarequest, !ntfedca and !ntfedcapool of the 64-bit-target flavour over the storage
// driver's module: one request and its DCA argument, the queue of completed requests (empty, both
// FIFOs, a cycle that never ends, a break, an unreadable request), and the DCA pool view with and
// without a pool.
#include "extension_kit.h"
#include "typed_answers.h"
#include "typed_target.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The module's load address; the request records go in a separate region above it.
constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;
// Three requests 0x1000 apart, so no two records overlap.
constexpr std::uint64_t kRequestA = kRecords + 0x1000, kRequestB = kRecords + 0x2000, kRequestC = kRecords + 0x3000;
constexpr std::uint64_t kPool = kRecords + 0x4000, kPoolName = kRecords + 0x5000;
// Nothing is mapped here, so every read from it fails.
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;

const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";

// The text that !ntfedcapool prints without a pool and that !ntfedca prints after its queue.
const std::string kUsage = "Parameter needed - DCA Pool to display\n\n"
                           "!ntfedcarequest <DCA request pointer>\n"
                           "   Display information on the specified NTFE DCA request structure\n";
const std::string kHeading = "Outstanding DCA Requests no longer directly maintained\n"
                             "   The MCB/IOPB contains a count of outstanding dca recquests\n"
                             "Completed DCA Requests, not yet serviced: \n";

// Lower-case hex without 0x or leading zeros, as the views print it; the same text is used as a
// command argument.
std::string hex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

class DcaViews64 : public testkit::ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        target = std::make_unique<testkit::TypedTarget>(std::vector<testkit::FixtureModule>{{kVeridador, kVeridadorBase}},
                                                        host.memory);
        // Typed reads are answered from the module's symbol file alone.
        host.typedReads = testkit::makeTypedAnswers(std::vector<std::string>{kVeridador});
        target->answerExpressions(host);
        // The queue's global address; fifos writes its two list heads.
        queue = target->global("VERIDADOR!dcaCallbackFromHostQueue", "veridador!InterlockedListOfNTFE_LU_DCA_REQUEST")
                    .address();
        // A links to B, and B and C end their chains, so a consumer FIFO from A lists A then B.
        placeRequest(kRequestA, 1, kRequestB);
        placeRequest(kRequestB, 2, 0);
        placeRequest(kRequestC, 3, 0);
        // Each address's hex text resolves to itself, so the views' argument expressions evaluate
        // to it.
        for (std::uint64_t at : {kRequestA, kRequestB, kRequestC, kPool, kUnmapped})
            host.resolve(hex(at), at);
        host.clearLogs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(host.writes.empty()) << "these views never write the target";
        host.typedReads = nullptr;
        host.moreExpressions = nullptr;
        ExtensionTest::TearDown();
    }

    std::string run(const char* command, const std::string& args)
    {
        // Clearing first makes the result only this command's output.
        host.clearLogs();
        testkit::run(command, args);
        return host.output;
    }

    testkit::RecordBuilder request(std::uint64_t address)
    {
        return target->record("veridador!NTFE_LU_DCA_REQUEST", address);
    }
    // Request n's values: each field its own, the status and SG type wider than 32 bits.
    void placeRequest(std::uint64_t address, std::uint64_t n, std::uint64_t next)
    {
        // Status and SglType have bits above 32 set; the expected text shows only their low 32
        // bits, for example status 0x7C0000001 as 0xc0000001 and SglType 0x900000001 as 0x1.
        request(address)
            .set("nextPtr", next)
            .set("mcbPtr", 0xFFFFF80040000000ull + n)
            .set("iopbPtr", 0xFFFFF80041000000ull + n)
            .set("status", 0x700000000ull + 0xC0000000ull + n)
            .set("dcaArgument.Offset", 0x200 * n)
            .set("dcaArgument.DSCallback", 0xFFFFF80042000000ull + n)
            .set("dcaArgument.DSContext1", 0xFFFFF80043000000ull + n)
            .set("dcaArgument.SglType", 0x900000000ull + n);
    }
    void fifos(std::uint64_t consumer, std::uint64_t shared)
    {
        target->record("veridador!InterlockedListOfNTFE_LU_DCA_REQUEST", queue)
            .set("consumer.head", consumer)
            .set("shared.head", shared);
    }
    // Request n's lines as written for it, the embedded list's address last.
    std::string requestText(std::uint64_t address, std::uint64_t n)
    {
        // dcaSgList's own address inside the request, which the view prints as a pointer.
        const std::uint64_t sgList = request(address).at("dcaSgList");
        return "    MCB (IOPB) Ptr:          0x" + hex(0xFFFFF80040000000ull + n) + "\n" +
               "    hiqe->iopbPtr:           0x" + hex(0xFFFFF80041000000ull + n) + "\n" +
               "    Status:                  0x" + hex(0xC0000000ull + n) + "\n" +
               "    DCA Argument:\n"
               "        Request Byte Offset: 0x" + hex(0x200 * n) + "\n" +
               "        Callback:\n"
               "            Function:        0x" + hex(0xFFFFF80042000000ull + n) + "\n" +
               "            Argument 1:      0x" + hex(0xFFFFF80043000000ull + n) + "\n" +
               "            SglType  :       0x" + hex(n) + "\n" +
               "    DCA SG List Ptr:         0x" + hex(sgList) + "\n\n";
    }

    std::unique_ptr<testkit::TypedTarget> target;
    std::uint64_t queue = 0;
};

TEST_F(DcaViews64, OneRequestAndItsArgument)
{
    EXPECT_EQ(run("ntfedcarequest", hex(kRequestA)), requestText(kRequestA, 1));
}

TEST_F(DcaViews64, BlanksReadAsAddressZeroAndTheFirstReadNamesIt)
{
    // Blank text evaluates to address 0, and the first field read, mcbPtr, fails there.
    EXPECT_EQ(run("ntfedcarequest", "  "), "Err reading NTFE_LU_DCA_REQUEST field:mcbPtr at 0\n");
}

TEST_F(DcaViews64, AFailedArgumentReadShowsTheRequestLinesOnly)
{
    // The failed read is inside the argument; the lines up to Status print, and the error names
    // the argument's start, not the field's address.
    host.memory.failReads(request(kRequestA).at("dcaArgument.DSContext1"), 8);
    const std::string got = run("ntfedcarequest", hex(kRequestA));
    const std::string argument = hex(request(kRequestA).at("dcaArgument"));
    EXPECT_EQ(got, "    MCB (IOPB) Ptr:          0x" + hex(0xFFFFF80040000001ull) + "\n" +
                       "    hiqe->iopbPtr:           0x" + hex(0xFFFFF80041000001ull) + "\n" +
                       "    Status:                  0x" + hex(0xC0000001ull) + "\n" +
                       "Err reading DRAVEL_DCA_ARG field:DSContext1 at " + argument + "\n");
}

TEST_F(DcaViews64, AnEmptyCompletionQueueShowsTheHeadingOnly)
{
    fifos(0, 0);
    EXPECT_EQ(run("ntfedcarequest", ""), kHeading);
}

TEST_F(DcaViews64, TheConsumerFifoThenTheSharedOne)
{
    // Consumer A leads to B, and the shared FIFO adds C after them.
    fifos(kRequestA, kRequestC);
    EXPECT_EQ(run("ntfedcarequest", ""),
              kHeading + requestText(kRequestA, 1) + requestText(kRequestB, 2) + requestText(kRequestC, 3));
}

TEST_F(DcaViews64, NtfedcaEndsWithThePoolUsage)
{
    // The argument is not used; the queue prints first and the pool usage follows.
    fifos(0, kRequestC);
    EXPECT_EQ(run("ntfedca", "ignored"), kHeading + requestText(kRequestC, 3) + kUsage);
}

// A consumer FIFO that comes back on itself ends there and the shared FIFO follows; the spent walk
// budget ends the command, the pool usage of !ntfedca included.
TEST_F(DcaViews64, ACyclicFifoEndsWhereItComesBackOrAtTheWalkBound)
{
    // B now links back to A, so the consumer FIFO comes back to its head.
    request(kRequestB).set("nextPtr", kRequestA);
    fifos(kRequestA, kRequestC);
    const std::string cycled = kHeading + requestText(kRequestA, 1) + requestText(kRequestB, 2) + "List walk stopped: 0x" +
                               hex(kRequestA) + " was already visited.\n" + requestText(kRequestC, 3);
    EXPECT_EQ(run("ntfedcarequest", ""), cycled);
    EXPECT_EQ(run("ntfedca", ""), cycled + kUsage);
    // With one step allowed, the walk stops after A and neither B, the shared FIFO nor !ntfedca's
    // usage follows.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("ntfedcarequest", ""), kHeading + requestText(kRequestA, 1) + "List walk stopped after 1 elements.\n");
    EXPECT_EQ(run("ntfedca", ""), kHeading + requestText(kRequestA, 1) + "List walk stopped after 1 elements.\n");
}

TEST_F(DcaViews64, ABreakEndsBothFifos)
{
    fifos(kRequestA, kRequestC);
    // One poll lets A print; the break then ends the shared FIFO too, so C never prints.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("ntfedcarequest", ""), kHeading + requestText(kRequestA, 1));
}

// The request's printer fails and ends; the walk still reads the request's link, whose failure
// ends the listing before the shared FIFO.
TEST_F(DcaViews64, AnUnreadableRequestEndsTheListing)
{
    // A's link points at unmapped memory: the printer fails at the first field, then reading the
    // link fails and C is never reached.
    request(kRequestA).set("nextPtr", kUnmapped);
    fifos(kRequestA, kRequestC);
    EXPECT_EQ(run("ntfedcarequest", ""),
              kHeading + requestText(kRequestA, 1) + "Err reading NTFE_LU_DCA_REQUEST field:mcbPtr at " + hex(kUnmapped) +
                  "\nErr reading NTFE_LU_DCA_REQUEST field:nextPtr at " + hex(kUnmapped) + "\n");
}

TEST_F(DcaViews64, PoolUsageWithoutAPool)
{
    // An empty argument, zero and blanks all mean no pool.
    for (const char* args : {"", "0", "  "})
        EXPECT_EQ(run("ntfedcapool", args), kUsage) << "argument '" << args << "'";
}

TEST_F(DcaViews64, APoolGoesToTheGenericPoolPrinter)
{
    // The name lives in its own mapped block, which the pool record points to.
    host.memory.map(kPoolName, 0x100);
    host.memory.putText(kPoolName, "DCA pool");
    target->record("veridador!GENERIC_POOL", kPool)
        .set("blackbox.name", kPoolName)
        .set("blackbox.numberOfEntries", 64)
        .set("blackbox.currentAddlResources", 2)
        .set("blackbox.maxAddlResources", 16)
        .set("blackbox.queues.inuseQueue.headPtr", kRequestA)
        .set("blackbox.queues.inuseQueue.tailPtr", kRequestB)
        .set("blackbox.queues.inuseQueue.queueEntries", 2)
        .set("blackbox.queues.inuseQueue.watermark", 5)
        .set("blackbox.queues.freeQueue.headPtr", kRequestC)
        .set("blackbox.queues.freeQueue.tailPtr", kRequestC)
        .set("blackbox.queues.freeQueue.queueEntries", 1)
        .set("blackbox.queues.freeQueue.watermark", 0);
    // The pool heading comes first; the remaining lines come from the generic pool printer.
    EXPECT_EQ(run("ntfedcapool", hex(kPool)),
              "NTFE DCA Pool 0x" + hex(kPool) + "\n" +
                  "GENERIC POOL: DCA pool\n"
                  "    Total   Entries:              64\n"
                  "    Current Add'l Entries:        2\n"
                  "    Max     Add'l Entries:        16\n"
                  "    In Use Queue:\n"
                  "        Head Ptr:                 0x" + hex(kRequestA) + "\n" +
                  "        Tail Ptr:                 0x" + hex(kRequestB) + "\n" +
                  "        Current Entries:          2\n"
                  "        Entries High Watermark:   5\n"
                  "    Free Queue:\n"
                  "        Head Ptr:                 0x" + hex(kRequestC) + "\n" +
                  "        Tail Ptr:                 0x" + hex(kRequestC) + "\n" +
                  "        Current Entries:          1\n"
                  "        Entries Low Watermark:    0\n\n");
}

}  // namespace
