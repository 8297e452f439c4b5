// !genqueue of the 64-bit-target flavour: the front end's three pending-IRP queues, consumer list
// first, each IRP through the front end's IRP printer.
#include "pools_msgs64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace {

using namespace pools64;

class PendingIrps64 : public PoolsMsgs64 {
protected:
    static std::uint64_t irp(std::uint32_t i) { return page(300 + 2 * i); }
    static std::uint64_t stack(std::uint32_t i) { return page(301 + 2 * i); }
    std::uint64_t queue(std::uint32_t q) const
    {
        return symbol("VERIDADOR!ntfeRequestQueues") + std::uint64_t{q} * typeSize("InterlockedListOfIRPs");
    }
    std::uint64_t element(std::uint32_t i) { return rec("IRP", irp(i)).at("Tail.Overlay.ListEntry"); }

    // IRPs ids chained on list ("consumer" or "shared") of queue q, the last linking to end; IRP i
    // reads (major function 3).
    void chain(std::uint32_t q, const char* list, const std::vector<std::uint32_t>& ids, std::uint64_t end = 0)
    {
        rec("InterlockedListOfIRPs", queue(q)).set(std::string("list.") + list + ".head", ids.empty() ? end : element(ids[0]));
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const std::uint32_t i = ids[k];
            rec("IO_STACK_LOCATION", stack(i)).set("MajorFunction", 3);
            rec("IRP", irp(i))
                .set("Tail.Overlay.CurrentStackLocation", stack(i))
                .set("Tail.Overlay.ListEntry.Flink", k + 1 < ids.size() ? element(ids[k + 1]) : end);
        }
    }
    std::string irpText(std::uint32_t i)
    {
        return printfText("    Element: 0x%llx, Irp: 0x%llx\n", ull(element(i)), ull(irp(i))) +
               printfText("IRP: 0x%llx\n", ull(irp(i))) + printfText("ioStackPtr: 0x%llx\n", ull(stack(i))) +
               "    Major Opcode: 0x3 (IRP_MJ_READ)\n\n";
    }
    std::string heading(std::uint32_t q) const
    {
        return printfText("ntfeRequestQueues[%d] Pending IRPs Queue 0x%llx\n", q, ull(queue(q)));
    }
};

TEST_F(PendingIrps64, EmptyQueuesPrintTheirCounts)
{
    EXPECT_EQ(testkit::run("genqueue"), heading(0) + "Count=0\n" + heading(1) + "Count=0\n" + heading(2) + "Count=0\n");
}

TEST_F(PendingIrps64, ConsumerListFirstOneCountForBoth)
{
    chain(1, "shared", {0});
    chain(1, "consumer", {1, 2});
    chain(2, "shared", {3});
    EXPECT_EQ(testkit::run("genqueue"), heading(0) + "Count=0\n" + heading(1) + irpText(1) + irpText(2) + irpText(0) +
                                            "Count=3\n" + heading(2) + irpText(3) + "Count=1\n");
}

TEST_F(PendingIrps64, APointerReadShortCountsAsZero)
{
    // Queue 0: the consumer list's second link is short; queue 1: its consumer head is short. The
    // bytes that came back are not followed: the list ends and the next list or the count follows.
    chain(0, "consumer", {0, 1, 2});
    chain(0, "shared", {3});
    chain(1, "consumer", {4});
    chain(1, "shared", {5});
    host.partialReads = true;
    host.memory.failReads(element(1) + 4, 4);
    const std::uint64_t head1 = rec("InterlockedListOfIRPs", queue(1)).at("list.consumer.head");
    host.memory.failReads(head1 + 4, 4);
    EXPECT_EQ(testkit::run("genqueue"),
              heading(0) + irpText(0) + irpText(1) +
                  printfText("Error:Failed to Read address from 0x%llx for LIST_ENTRY\n", ull(element(1))) +
                  irpText(3) + "Count=3\n" + heading(1) +
                  printfText("Error:Failed to Read address from 0x%llx for InterlockedListOfIRPs\n", ull(head1)) +
                  irpText(5) + "Count=1\n" + heading(2) + "Count=0\n");
}

// An IRP whose stack-location pointer cannot be read is printed on with a stack location of 0,
// and the queue goes on to its next IRP and its count.
TEST_F(PendingIrps64, AnUnreadableStackPointerIsZeroAndTheQueueGoesOn)
{
    chain(0, "consumer", {0, 1, 2});
    const std::uint64_t pointerAt =
        irp(1) + target->module("veridador").place("_IRP", "Tail.Overlay.CurrentStackLocation").offset;
    host.memory.failReads(pointerAt, 8);
    EXPECT_EQ(testkit::run("genqueue"),
              heading(0) + irpText(0) + printfText("    Element: 0x%llx, Irp: 0x%llx\n", ull(element(1)), ull(irp(1))) +
                  printfText("IRP: 0x%llx\nRead _IRP @ 0x%llx failed.\n", ull(irp(1)), ull(pointerAt)) +
                  "ioStackPtr: 0x0\nFailed in reading _IO_STACK_LOCATION at 0\n"
                  "    Major Opcode: 0x0 (IRP_MJ_CREATE)\n\n" +
                  irpText(2) + "Count=3\n" + heading(1) + "Count=0\n" + heading(2) + "Count=0\n");
}

TEST_F(PendingIrps64, CyclicListStopsAndABreakEndsEveryQueue)
{
    chain(0, "consumer", {0, 1}, element(0));
    chain(1, "consumer", {2});
    chain(0, "shared", {3});
    // A consumer list that comes back ends there as at its end: the shared list, the count of the
    // IRPs taken and the later queues follow.
    EXPECT_EQ(testkit::run("genqueue"), heading(0) + irpText(0) + irpText(1) +
                                            printfText("List walk stopped: 0x%llx was already visited.\n", ull(element(0))) +
                                            irpText(3) + "Count=3\n" + heading(1) + irpText(2) + "Count=1\n" + heading(2) +
                                            "Count=0\n");
    brendl::walkStepLimit = 2;
    // The budget is the command's: it ends after its stop line, with no count and no later queue.
    EXPECT_EQ(testkit::run("genqueue"), heading(0) + irpText(0) + irpText(1) + "List walk stopped after 2 elements.\n");
    brendl::walkStepLimit = 100000;
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("genqueue"), heading(0) + irpText(0) + heading(1) + heading(2) + "Count=0\n");
}

}  // namespace
