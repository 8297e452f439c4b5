// !fabortmsgs, !fabortmsg and !fabortstats of the 64-bit-target flavour: the abort message blocks
// of fixed layout at 32-bit addresses, and the abort counters of the fixture module.
#include "drvobj64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace {

using namespace drvobj64;
using testing::HasSubstr;

// Message blocks sit at 32-bit addresses 0x100 apart; IOPBs below follow the same spacing.
constexpr std::uint32_t kBlocks = 0x00500000;
constexpr std::uint32_t kIopbs = 0x00600000;

class AbortViews64 : public DrvObjViews64 {
protected:
    std::uint32_t block(std::uint32_t i) const { return kBlocks + 0x100 * i; }
    std::uint32_t iopb(std::uint32_t i) const { return kIopbs + 0x100 * i; }

    // Blocks 0..count-1 chained, the last linking to end; block i names IOPB i.
    void chain(std::uint32_t count, std::uint32_t end = 0)
    {
        // The queue head is block 0, or 0 when the chain is empty.
        host.memory.put32(symbol("VERIDADOR!sfe_msgb_queue"), count ? block(0) : 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t b = block(i);
            // Block fields used: link at 4, IOPB pointer at 24, codes at 44 and 48, LUN at 52,
            // flag bytes at 60 and 61, timeout at 64, so 68 bytes are mapped.
            host.memory.map(b, 68);
            host.memory.put32(b + 4, i + 1 < count ? block(i + 1) : end);
            host.memory.put32(b + 24, iopb(i));
            host.memory.put32(b + 44, 0xC0 + i);
            host.memory.put32(b + 48, 0xD0 + i);
            // The LUN is stored as the unsigned form of -3 - i and expected as a negative %d:
            // block 1 shows -4.
            host.memory.put32(b + 52, static_cast<std::uint32_t>(-3 - static_cast<std::int32_t>(i)));
            // The bytes 0 and 2 written here are expected to show as FALSE and TRUE in text's two
            // flag lines.
            host.memory.put8(b + 60, 0);
            host.memory.put8(b + 61, 2);
            host.memory.put32(b + 64, 0xE0 + i);
            host.memory.map(iopb(i), 224);
            // The IRP shown under each block comes from offset 28 of its IOPB.
            host.memory.put32(iopb(i) + 28, 0x8000 + i);
        }
    }
    // Block i shown as message number (counted along the chain).
    std::string text(std::uint32_t i, int number = -1) const
    {
        // number defaults to the block's index along the chain.
        return printfText("SFE ABORT MSGB %d (0x%x): \n", number < 0 ? static_cast<int>(i) : number, block(i)) + printfText("    IOPB Ptr:             0x%x\n", iopb(i)) +
               printfText("        IRP:              0x%x\n", 0x8000 + i) + printfText("    Msg Code:             0x%x\n", 0xC0 + i) +
               printfText("    Add'l Msg Code:       0x%x\n", 0xD0 + i) +
               printfText("    LUN:                  %d\n", -3 - static_cast<int>(i)) +
               "    AEP Done w/ Abnormal: FALSE\n    SFE Done w/ Abnormal: TRUE\n" +
               printfText("    Timeout ID:           0x%x\n", 0xE0 + i) + "\n";
    }
};

TEST_F(AbortViews64, MessageBlocksBySelection)
{
    struct Case {
        const char* command;
        const char* args;
        std::uint32_t blocks;
        std::string expected;
    };
    // "1" selects the second block for both commands, and "5", past the chain's end, prints
    // nothing.
    const Case cases[] = {
        {"fabortmsgs", "", 0, ""},
        {"fabortmsgs", "", 3, text(0) + text(1) + text(2)},
        {"fabortmsgs", "1", 3, text(1)},
        {"fabortmsg", "1", 3, text(1)},
        {"fabortmsgs", "5", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        chain(c.blocks);
        host.clearLogs();
        EXPECT_EQ(testkit::run(c.command, c.args), c.expected);
        bool lastIopbRead = false;  // the whole chain is read, also past the block asked for
        for (const testkit::MemoryRead& r : host.reads)
            lastIopbRead = lastIopbRead || (r.address == iopb(2) && r.size == 224);
        EXPECT_EQ(lastIopbRead, c.blocks == 3);
    }
}

TEST_F(AbortViews64, UnreadableIopbEndsTheChainAfterTheBlockAskedFor)
{
    chain(3);
    // With block 0 selected, block 1 is read but not shown, and the failing read of IOPB 2 ends
    // the chain with its failure text.
    host.memory.failReads(iopb(2), 224);
    EXPECT_EQ(testkit::run("fabortmsgs", "0"), text(0) + printfText("Read IOPB @ 0x%x failed.\n", iopb(2)));
}

TEST_F(AbortViews64, LoopingChainStopsAtTheWalkBound)
{
    // The last block links back to block 0, closing a loop.
    chain(2, block(0));
    EXPECT_EQ(testkit::run("fabortmsgs"),
              text(0) + text(1) + printfText("List walk stopped: 0x%llx was already visited.\n", ull(block(0))));
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("fabortmsgs"), text(0) + "List walk stopped after 1 elements.\n");
}

TEST_F(AbortViews64, AbortStatisticsInTheirPrintedOrder)
{
    const char* const counters[] = {
        "VERIDADOR!ntfeCancelledIrpReqRcvd",          "VERIDADOR!ntfeCancelledIrpReqGivenToSFE",
        "VERIDADOR!ntfeCancelledIrpReqRaced",         "VERIDADOR!sfeUnstartedIopbCancelledCnt",
        "VERIDADOR!sfeExecqIopbCancelledBeforeCompletionCnt", "VERIDADOR!sfeExecqIopbCancelledAtCompletionCnt",
        "VERIDADOR!sfeExecqIopbCancelQueuedCnt",      "VERIDADOR!sfeIopbGivenToAepCnt",
    };
    for (std::uint32_t i = 0; i < 8; ++i)
        host.memory.put32(symbol(counters[i]), i + 1);
    // The first counter holds 0xFFFFFFFF and is expected as -1.
    host.memory.put32(symbol(counters[0]), static_cast<std::uint32_t>(-1));
    // Queued, the seventh counter, is printed before the fifth and sixth.
    EXPECT_EQ(testkit::run("fabortstats"),
              "NTFE Abort Stats:\n    Requests: Rcvd = -1, GivenToSFE = 2, Race Conditions = 3\n\n"
              "SFE Abort Stats:\n    Unstarted: Cancelled = 4\n"
              "    Started (Execq): Queued = 7, Cancelled: Before = 5, At Completion = 6\n"
              "    GivenToAep: Cnt = 8\n\n");
    std::uint64_t last = symbol(counters[7]);
    // With the last counter unreadable, the NTFE section still prints, while the SFE section is
    // replaced whole by the failure line.
    host.memory.failReads(last, 4);
    EXPECT_EQ(testkit::run("fabortstats"),
              "NTFE Abort Stats:\n    Requests: Rcvd = -1, GivenToSFE = 2, Race Conditions = 3\n\n" +
                  printfText("Read VERIDADOR!sfeIopbGivenToAepCnt @ 0x%llx failed.\n", ull(last)));
}

}  // namespace
