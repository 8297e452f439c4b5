// !cmipib, !cmiqueues and !cmirequests of the 64-bit-target flavour over the storage driver's
// module: the block and its four channels, queues empty, queued and draining, queues and elements
// that cannot be read, the completion list, the request list with and without its request lines,
// and every walk's cycle bound and break.
#include "messaging_target.h"

#include "framework/walk.h"
#include "target64/messaging/cmi_queues64.h"

#include <cstdint>
#include <string>

namespace {

using namespace messagingtest;

constexpr std::uint64_t kCmbA = kRecords + 0x1000, kCmbB = kRecords + 0x2000;
constexpr std::uint64_t kVector = kRecords + 0x3000, kEmptyVector = kRecords + 0x3100;
constexpr std::uint64_t kBuffer = kRecords + 0x4000;
constexpr std::uint64_t kCtl = kRecords + 0x5000;
constexpr std::uint64_t kReq1 = kRecords + 0x6000, kReq2 = kRecords + 0x6100, kReq3 = kRecords + 0x6200;

// Channel names in the order every view prints channels 0 to 3; the fourth entry is also printed
// as the name of channel 3.
const char* const kChannels[] = {"CACHE_CHANNEL", "L2_CACHE_CHANNEL", "CM_RB_CHANNEL", "MAX_CMI_CHANNELS"};

// Builds one queue summary line; with the casts below, a count of 0xFFFFFFFF prints as -1, as the
// cyclic-queue test expects.
std::string queueLine(const std::string& label, std::uint32_t count, std::uint32_t max, std::uint64_t head,
                      std::uint64_t tail)
{
    // "%d": a count past the signed range shows negative.
    return label + ": " + std::to_string(static_cast<std::int32_t>(count)) + " elements (max " +
           std::to_string(static_cast<std::int32_t>(max)) + ") head: 0x" + hex(head) +
           ", tail: 0x" + hex(tail) + "\n";
}

// Gives the queue views a pib with every queue zeroed and a self-linked completion list, two
// message blocks chained A to B, their memory vectors and buffer, and one control block pointing
// at block A.
class CmiQueues : public MessagingTest {
protected:
    void SetUp() override
    {
        // The base setup creates the target and host that every later step here uses, so it must
        // run first.
        MessagingTest::SetUp();
        pibAddress = target->symbol("VERIDADOR!CMI_pib");
        // The completion list head lives inside the pib; pointing its Flink at its own address
        // makes the list empty, which is what !cmiqueues checks before printing "completion_list
        // NOT EMPTY!".
        completion = pib().at("cmi_completion_list");
        pib().set("cmi_completion_list.Flink", completion);
        // Block A has a message vector and links to B through n_ptr; B's n_ptr stays zero, so a
        // walk from A holds two elements.
        target->record("CMI_CMB", kCmbA)
            .set("req_id", 0xFFFFF80000ABC000ull)
            .set("flags", 0x10)
            .set("bm_num", 3)
            .set("cur_msg_sgl_id", kVector)
            .set("n_ptr", kCmbB);
        // B's message vector has no buffer, so only its cache vector prints a dump, the "csh" line
        // of kPendingB.
        target->record("CMI_CMB", kCmbB).set("req_id", 2).set("cur_msg_sgl_id", kEmptyVector).set("cur_cache_sgl_id", kVector);
        target->record("BM_MEMORY_VECTOR", kVector).set("flags", 1).set("memory_ptr", kBuffer);
        target->record("BM_MEMORY_VECTOR", kEmptyVector).set("flags", 1);
        // The dump shows these four words; 0xdeadbeef fills all eight digits, while the small
        // values show how each view pads them.
        const std::uint32_t words[] = {1, 2, 3, 0xdeadbeef};
        host.memory.put(kBuffer, words, sizeof words);
        // The control block points at block A, so the ack-waiting walk prints A's fields; its link
        // is left zero, so the chain holds one element.
        target->record("CMI_CMB_CTL", kCtl).set("cmb_ptr", kCmbA).set("seqno", 4);
        // Cleared so that each test sees only the output and reads of its own commands.
        host.clearLogs();
    }

    // Returns a new builder over the pib on each call; the pib address is fixed in SetUp.
    testkit::RecordBuilder pib() { return target->record("CMI_PIB", pibAddress); }
    // The address of one CMI_QUEUE inside the pib, used to make that queue's read fail or to name
    // it in error lines.
    std::uint64_t queue(const char* array, int channel)
    {
        return pib().at(std::string(array) + "[" + std::to_string(channel) + "]");
    }
    // Sets the head, tail, count and maximum of one queue; the elements themselves are not built
    // here.
    void setQueue(const char* array, int channel, std::uint64_t head, std::uint64_t tail, std::uint32_t count,
                  std::uint32_t max)
    {
        const std::string q = std::string(array) + "[" + std::to_string(channel) + "].";
        pib().set(q + "head_p", head).set(q + "tail_p", tail).set(q + "count", count).set(q + "max_count", max);
    }

    // The first line that each of these commands prints before reading the pib.
    std::string heading() const { return "Reading in CMI_pib @0x" + hex(pibAddress) + ", be patient...\n"; }

    std::uint64_t pibAddress = 0;
    std::uint64_t completion = 0;
};

// How the pending walk prints block A: its fields, then its message vector's buffer as four padded
// hex words.
const std::string kPendingA = "\t\t\tCMB: 0x20001000 req 0xfffff80000abc000, flags=0x10, bm_num=3, "
                              "msg_sgl_id=0xfffff80020003000, cache_sgl_id=0x0\n"
                              "\t\t\t\tmsg 0xfffff80020004000: 0x       1 0x       2 0x       3 0xdeadbeef\n";
const std::string kPendingB = "\t\t\tCMB: 0x20002000 req 0x2, flags=0x0, bm_num=0, msg_sgl_id=0xfffff80020003100, "
                              "cache_sgl_id=0xfffff80020003000\n"
                              "\t\t\t\tcsh 0xfffff80020004000: 0x       1 0x       2 0x       3 0xdeadbeef\n";
// The same block A reached through the control block on an ack-waiting queue, printed in the other
// format.
const std::string kWaitingA = "\t\t\tCMB: 0xfffff80020001000 req 0xfffff80000abc000, flags=0x10, bm_num=3, "
                              "msg_sgl_id=0xfffff80020003000, cache_sgl_id=0x0\n"
                              "\t\t\t\tmsg 0xfffff80020004000:        1        2        3 deadbeef\n";

// The lines of one channel of !cmiqueues whose queues show the summaries given.
std::string channelLines(int c, const std::string& pending, const std::string& waiting)
{
    // One channel of !cmiqueues: its name line, then the pending part, then the waiting part, each
    // a summary plus any element lines.
    return std::string("\tChannel: ") + kChannels[c] + "\n" + pending + waiting;
}

std::string emptyChannel(int c)
{
    // A channel whose two queues are zeroed prints only two summaries with zero counts and null
    // head and tail.
    return channelLines(c, queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0), queueLine("\t\tack_waiting_queue", 0, 0, 0, 0));
}

TEST_F(CmiQueues, EmptyQueuesShowOnlyTheirSummaries)
{
    std::string want = heading() + "CMI Queue DATA:\n";
    for (int c = 0; c < 4; ++c)
        want += emptyChannel(c);
    EXPECT_EQ(run("cmiqueues", ""), want);
    // A completion list whose head does not lead back to itself.
    pib().set("cmi_completion_list.Flink", kRecords);
    // With Flink pointing elsewhere, the warning follows all four channels.
    EXPECT_EQ(run("cmiqueues", ""), want + "\n\tcompletion_list NOT EMPTY!\n");
}

// A draining queue counts more than its chain holds: its walk reads the chain's zero link as the
// next element, whose read fails and ends that queue only.
TEST_F(CmiQueues, QueuedAndDrainingQueues)
{
    // The first case counts exactly what the chains hold (2 and 1); the second overstates both (5
    // and 3), so each walk reads past its last element.
    const struct {
        std::uint32_t pendingCount, waitingCount;
        std::string pendingEnd, waitingEnd;
    } cases[] = {
        {2, 1, "", ""},
        {5, 3, "Error reading CMI_CMB at 0\n", "Err reading CMI_CMB_CTL field:cmb_ptr at 0\n"},
    };
    for (const auto& c : cases) {
        // Each pass overwrites both queues, so the second case does not inherit the first case's
        // values.
        setQueue("txmit_pending_queue", 0, kCmbA, kCmbB, c.pendingCount, 8);
        // Head and tail are both kCtl, the single control block.
        setQueue("ack_waiting_queue", 2, kCtl, kCtl, c.waitingCount, 9);
        const std::string want =
            heading() + "CMI Queue DATA:\n" +
            channelLines(0,
                         queueLine("\t\ttxmit_pending_queue", c.pendingCount, 8, kCmbA, kCmbB) + kPendingA + kPendingB +
                             c.pendingEnd,
                         queueLine("\t\tack_waiting_queue", 0, 0, 0, 0)) +
            emptyChannel(1) +
            channelLines(2, queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0),
                         queueLine("\t\tack_waiting_queue", c.waitingCount, 9, kCtl, kCtl) + kWaitingA + c.waitingEnd) +
            emptyChannel(3);
        EXPECT_EQ(run("cmiqueues", ""), want) << c.pendingCount;
    }
}

TEST_F(CmiQueues, UnreadableQueuesAndElements)
{
    // The size comes from the module's type information, so the failed range covers the whole
    // CMI_QUEUE record.
    const std::uint32_t queueSize = target->module("veridador").typeSize("CMI_QUEUE");
    host.memory.failReads(queue("ack_waiting_queue", 1), queueSize);
    host.memory.failReads(queue("txmit_pending_queue", 3), queueSize);
    // Channel 0's pending head is unreadable, so its summary is followed by the failed element
    // read.
    setQueue("txmit_pending_queue", 0, kUnmapped, kUnmapped, 1, 1);
    // A control block whose link cannot be read after its block is shown.
    setQueue("ack_waiting_queue", 2, kCtl, kCtl, 2, 2);
    // Count 2 makes the walk follow this unreadable link after block A has been shown.
    target->record("CMI_CMB_CTL", kCtl).set("link.next_p", kUnmapped);
    // Channel 1's unreadable ack queue is expected to print its error line twice; channel 3's
    // unreadable pending queue prints it once and replaces that queue's summary.
    const std::string want =
        heading() + "CMI Queue DATA:\n" +
        channelLines(0, queueLine("\t\ttxmit_pending_queue", 1, 1, kUnmapped, kUnmapped) + "Error reading CMI_CMB at " +
                            hex(kUnmapped) + "\n",
                     queueLine("\t\tack_waiting_queue", 0, 0, 0, 0)) +
        channelLines(1, queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0),
                     "Error reading CMI_QUEUE at " + hex(queue("ack_waiting_queue", 1)) + "\nError reading CMI_QUEUE at " +
                         hex(queue("ack_waiting_queue", 1)) + "\n") +
        channelLines(2, queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0),
                     queueLine("\t\tack_waiting_queue", 2, 2, kCtl, kCtl) + kWaitingA + "Err reading CMI_CMB_CTL field:cmb_ptr at " +
                         hex(kUnmapped) + "\n") +
        channelLines(3, "Error reading CMI_QUEUE at " + hex(queue("txmit_pending_queue", 3)) + "\n",
                     queueLine("\t\tack_waiting_queue", 0, 0, 0, 0));
    EXPECT_EQ(run("cmiqueues", ""), want);
}

TEST_F(CmiQueues, CyclicQueuesStopWhereTheyComeBack)
{
    auto cameBack = [](std::uint64_t at) { return "List walk stopped: 0x" + hex(at) + " was already visited.\n"; };
    // Block A links to itself; with a count of 0xFFFFFFFF only the visited-element check can end
    // the walk.
    target->record("CMI_CMB", kCmbA).set("n_ptr", kCmbA);
    setQueue("txmit_pending_queue", 0, kCmbA, kCmbA, 0xFFFFFFFF, 1);
    std::string want = heading() + "CMI Queue DATA:\n" +
                       channelLines(0,
                                    queueLine("\t\ttxmit_pending_queue", 0xFFFFFFFF, 1, kCmbA, kCmbA) + kPendingA +
                                        cameBack(kCmbA),
                                    queueLine("\t\tack_waiting_queue", 0, 0, 0, 0));
    for (int c = 1; c < 4; ++c)
        want += emptyChannel(c);
    EXPECT_EQ(run("cmiqueues", ""), want);

    // Channel 0 is zeroed again so that the second run shows only the control-block cycle.
    setQueue("txmit_pending_queue", 0, 0, 0, 0, 0);
    target->record("CMI_CMB_CTL", kCtl).set("link.next_p", kCtl);
    // A count of 1000 against one self-linked control block, printed once before the walk stops.
    setQueue("ack_waiting_queue", 1, kCtl, kCtl, 1000, 1);
    want = heading() + "CMI Queue DATA:\n" + emptyChannel(0) +
           channelLines(1, queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0),
                        queueLine("\t\tack_waiting_queue", 1000, 1, kCtl, kCtl) + kWaitingA + cameBack(kCtl));
    for (int c = 2; c < 4; ++c)
        want += emptyChannel(c);
    EXPECT_EQ(run("cmiqueues", ""), want);
}

TEST_F(CmiQueues, ABreakEndsEveryWalk)
{
    setQueue("txmit_pending_queue", 0, kCmbA, kCmbB, 2, 2);
    setQueue("ack_waiting_queue", 2, kCtl, kCtl, 1, 1);
    // The break comes after the first poll: the pending walk shows block A only, and the later
    // ack-waiting walk prints its summary but no element.
    host.breakAfterPolls(1);
    const std::string want =
        heading() + "CMI Queue DATA:\n" +
        channelLines(0, queueLine("\t\ttxmit_pending_queue", 2, 2, kCmbA, kCmbB) + kPendingA,
                     queueLine("\t\tack_waiting_queue", 0, 0, 0, 0)) +
        emptyChannel(1) +
        channelLines(2, queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0), queueLine("\t\tack_waiting_queue", 1, 1, kCtl, kCtl)) +
        emptyChannel(3);
    EXPECT_EQ(run("cmiqueues", ""), want);
}

TEST_F(CmiQueues, PibShowsEveryChannel)
{
    // Unset fields stay zero: channel 0's state of 0 prints as CMI_PIB_OPEN, a state of 9 prints
    // as a number, 5 as CMI_PIB_ILLEGAL_STATE and 2 as CMI_PIB_DISABLED.
    pib().set("cmi_pipe_id", 0x12)
        .set("cm_pipe_id", 0x34)
        .set("flags", 0x5)
        .set("filter_error_logging", 1)
        .set("connection_status", 2)
        .set("sys_vid[0]", 0xFFFF)
        .set("state[1]", 9)
        .set("state[2]", 5)
        .set("state[3]", 2)
        .set("close_msg_req_id[0]", 0xFFFFF80000ABC000ull)
        .set("init_seq_cntr[1]", 10)
        .set("tar_seq_cntr[1]", 11)
        .set("partial_cmb[2]", 0x123456789ull)
        .set("outstanding_requests[3]", 3)
        .set("max_outstanding_requests[3]", 8);
    setQueue("txmit_pending_queue", 0, kCmbA, kCmbB, 2, 8);
    setQueue("ack_waiting_queue", 3, kCtl, kCtl, 1, 9);
    // The lines of one channel in !cmipib; its queue summaries follow it one tab deeper than in
    // !cmiqueues, and no element is walked.
    auto channel = [](int c, const char* sysId, const char* state, const char* close, int init, int tar,
                      const char* partial, int outstanding, int max) {
        return std::string("\t\tChannel: ") + kChannels[c] + "\n\t\t\tsys_id: 0x" + sysId + "\n\t\t\tstate: " + state +
               "\n\t\t\tclose_msg_req_id: 0x" + close + "\n\t\t\tinit_seq_cntr: " + std::to_string(init) +
               "\n\t\t\ttar_seq_cntr: " + std::to_string(tar) + "\n\t\t\tpartial cmb: 0x" + partial +
               "\n\t\t\toutstanding reqs: " + std::to_string(outstanding) +
               "\n\t\t\tmax outstanding reqs: " + std::to_string(max) + "\n";
    };
    const std::string none = queueLine("\t\t\ttxmit_pending_queue", 0, 0, 0, 0);
    const std::string noAck = queueLine("\t\t\tack_waiting_queue", 0, 0, 0, 0);
    const std::string want =
        heading() + "CMI_PIB:\n\tcmi_pipe_id: 0x12\n\tcm_pipe_id: 0x34\n\tflags: 0x5\n\tfilter_error_logging: 1\n"
                    "\tConnection_status: 2\n\tEvent scheduled: 0\n\tChannel Info:\n" +
        channel(0, "ffff", "CMI_PIB_OPEN", "fffff80000abc000", 0, 0, "0", 0, 0) +
        queueLine("\t\t\ttxmit_pending_queue", 2, 8, kCmbA, kCmbB) + noAck +
        channel(1, "0", "9", "0", 10, 11, "0", 0, 0) + none + noAck +
        channel(2, "0", "CMI_PIB_ILLEGAL_STATE", "0", 0, 0, "123456789", 0, 0) + none + noAck +
        channel(3, "0", "CMI_PIB_DISABLED", "0", 0, 0, "0", 3, 8) + none +
        queueLine("\t\t\tack_waiting_queue", 1, 9, kCtl, kCtl);
    EXPECT_EQ(run("cmipib", ""), want);
}

TEST_F(CmiQueues, PibThatCannotBeRead)
{
    // The heading and the "CMI_PIB:" line still print before the failed read of the pib.
    host.resolve("VERIDADOR!CMI_pib", kUnmapped);
    EXPECT_EQ(run("cmipib", ""), "Reading in CMI_pib @0x" + hex(kUnmapped) + ", be patient...\nCMI_PIB:\nError reading CMI_PIB at " +
                                     hex(kUnmapped) + "\n");
}

class CmiRequests : public CmiQueues {
protected:
    void SetUp() override
    {
        CmiQueues::SetUp();
        // The request list starts at LIFOhead, kReq1, and runs through AllRqesLink to kReq2, then
        // kReq3, whose zero link ends it.
        target->record("ListOfCMI_OUTSTANDING_REQUEST_ELEMENT", target->symbol("VERIDADOR!cmi_all_rqes"))
            .set("LIFOhead", kReq1);
        // Outstanding values of 1, 2 and 1: the expected summary counts 2 of 3, listing kReq1 and
        // kReq3, so only a value of 1 is counted.
        request(kReq1).set("outstanding", 1).set("data_p", 0xD1).set("ioctl_info.conduit_id", 1).set("AllRqesLink", kReq2);
        request(kReq2).set("outstanding", 2).set("data_p", 0xD2).set("ioctl_info.conduit_id", 2).set("AllRqesLink", kReq3);
        request(kReq3)
            .set("outstanding", 1)
            .set("data_p", 0xFFFFF800000D3000ull)
            .set("ioctl_info.conduit_id", 2);
        host.clearLogs();
    }
    testkit::RecordBuilder request(std::uint64_t at) { return target->record("CMI_OUTSTANDING_REQUEST_ELEMENT", at); }
};

// Conduit 1 labels the data pointer CMI_CMB_CTL, conduit 2 labels it CMI_RB.
const std::string kReq1Lines = "Request: 0x" + hex(kReq1) + "\n\tData P: 0xd1 (CMI_CMB_CTL)\n";
const std::string kReq3Lines = "Request: 0x" + hex(kReq3) + "\n\tData P: 0xfffff800000d3000 (CMI_RB)\n";

TEST_F(CmiRequests, CountsAndListsTheOutstandingRequests)
{
    const std::string summary = "There are 2 outstanding requests out of 3 total\n";
    // With no argument or "0", only the summary prints; "1" lists each counted request before it.
    EXPECT_EQ(run("cmirequests", ""), summary);
    EXPECT_EQ(run("cmirequests", "0"), summary);
    EXPECT_EQ(run("cmirequests", "1"), kReq1Lines + kReq3Lines + summary);
}

TEST_F(CmiRequests, UnreadableElementEndsTheCommand)
{
    // The element after kReq2 is unreadable; the error ends the command, so no summary prints.
    request(kReq2).set("AllRqesLink", kUnmapped);
    EXPECT_EQ(run("cmirequests", "1"),
              kReq1Lines + "Err reading CMI_OUTSTANDING_REQUEST_ELEMENT field:outstanding at " + hex(kUnmapped) + "\n");
    // With the list symbol resolving to 0, the command stops before reading anything.
    host.resolve("VERIDADOR!cmi_all_rqes", 0);
    EXPECT_EQ(run("cmirequests", ""), "GetExpression(VERIDADOR!cmi_all_rqes) failed.\n");
}

TEST_F(CmiRequests, ACycleIsCountedUpToWhereItComesBackAndABreakEndsTheWalk)
{
    // A self link is counted once: the summary reports 1 of 1 after the stop line.
    request(kReq1).set("AllRqesLink", kReq1);
    EXPECT_EQ(run("cmirequests", "1"), kReq1Lines + "List walk stopped: 0x" + hex(kReq1) +
                                           " was already visited.\nThere are 1 outstanding requests out of 1 total\n");
    // The step budget is shared by every walk; it is restored below so that the last case ends by
    // the break and not by the budget.
    brendl::walkStepLimit = 1;
    request(kReq1).set("AllRqesLink", kReq2);
    // The spent budget ends the command: no total, since the rest of the chain was not read.
    EXPECT_EQ(run("cmirequests", "1"), kReq1Lines + "List walk stopped after 1 elements.\n");
    brendl::walkStepLimit = 100000;
    // A break after the first poll leaves only kReq1's lines, with no summary.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("cmirequests", "1"), kReq1Lines);
}

// The conduit of a request tells which record it carries; an id past the table is its number.
TEST(CmiConduits, NamesOfTheConduitIds)
{
    // Id 10 has its own "BAD CONDUIT" name; ids past the table print in decimal as unsigned, so
    // 0xFFFFFFFF shows as 4294967295.
    const struct {
        std::uint32_t id;
        const char* name;
    } cases[] = {{0, "Control Conduit"}, {2, "CM Conduit"}, {3, "Ostrel Conduit"}, {9, "L2 cache Conduit"},
                 {10, "BAD CONDUIT"},    {11, "11"},         {0xFFFFFFFF, "4294967295"}};
    for (const auto& c : cases)
        EXPECT_EQ(brendl::t64::cmi_conduit_name(c.id), c.name) << c.id;
    // The named constant gives the same name as id 2.
    EXPECT_EQ(brendl::t64::cmi_conduit_name(brendl::t64::kCmConduit), "CM Conduit");
}

}  // namespace
