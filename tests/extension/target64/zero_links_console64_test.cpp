// Walks of the 64-bit-target flavour that meet a zero or unreadable link, end to end: each target is
// written into an image and the console host runs the command over it through the 64-bit-target
// library. A walk that reads such a link like any other address shows that read's failure with its
// effect (the command ends, only that queue ends, or the walk goes on to its count); a walk that ends
// at a null link ends there without a word.
#include "support.h"
#include "printf_text.h"
#include "typed_target.h"

#include "jtrace/image_builder.h"
#include "jtrace/image_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zero_links_console64_test {
namespace {

using testkit::printfText;

constexpr std::uint64_t kVeridadorBase = 0xFFFFF80001000000ull;
constexpr std::uint64_t kRecords = 0xFFFFF80020000000ull;
constexpr std::uint64_t kFirst = kRecords + 0x1000, kSecond = kRecords + 0x2000, kThird = kRecords + 0x3000;
// Mapped by no region of the image.
constexpr std::uint64_t kUnmapped = 0xFFFFF80030000000ull;

// The console host's report of a device request that failed, with the system's text for an address
// the device does not map: one for every target read that fails.
const std::string kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";

unsigned long long ull(std::uint64_t v) { return v; }
std::uint64_t offsetOf(testkit::TypedTarget& t, const char* type, const char* path)
{
    return t.module("veridador").place(type, path).offset;
}

// What a case's builder leaves: the command line and the lines the command prints.
struct Built {
    std::string command;
    std::string want;
};

struct Case {
    const char* name;
    const char* module;
    std::function<Built(testkit::TypedTarget&, testkit::SparseMemory&, jtrace::ImageBuilder&)> build;
};

void runCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{c.module, kVeridadorBase}}, memory);
    jtrace::ImageBuilder extra;
    const Built built = c.build(target, memory, extra);
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error, extra)) << error;
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n" + built.command + "\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want = "> " + built.want + "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

// --- the front end's DCA requests

const std::string kDcaHeading = "Outstanding DCA Requests no longer directly maintained\n"
                                "   The MCB/IOPB contains a count of outstanding dca recquests\n"
                                "Completed DCA Requests, not yet serviced: \n";
const std::string kDcaUsage = "Parameter needed - DCA Pool to display\n\n"
                              "!ntfedcarequest <DCA request pointer>\n"
                              "   Display information on the specified NTFE DCA request structure\n";

// A completed request linked to next, and its lines.
std::string dcaRequest(testkit::TypedTarget& t, std::uint64_t at, std::uint64_t next)
{
    t.record("NTFE_LU_DCA_REQUEST", at)
        .set("nextPtr", next)
        .set("mcbPtr", 0xFFFFF80050000000ull)
        .set("iopbPtr", 0xFFFFF80050001000ull)
        .set("status", 0x1200000007ull)
        .set("dcaArgument.Offset", 0x200)
        .set("dcaArgument.DSCallback", 0xFFFFF80001001000ull)
        .set("dcaArgument.DSContext1", 0x77)
        .set("dcaArgument.SglType", 0x500000002ull);
    return "    MCB (IOPB) Ptr:          0xfffff80050000000\n"
           "    hiqe->iopbPtr:           0xfffff80050001000\n"
           "    Status:                  0x7\n"
           "    DCA Argument:\n"
           "        Request Byte Offset: 0x200\n"
           "        Callback:\n"
           "            Function:        0xfffff80001001000\n"
           "            Argument 1:      0x77\n"
           "            SglType  :       0x2\n" +
           printfText("    DCA SG List Ptr:         0x%llx\n", ull(at + offsetOf(t, "NTFE_LU_DCA_REQUEST", "dcaSgList"))) +
           "\n";
}

void dcaFifos(testkit::TypedTarget& t, std::uint64_t consumer, std::uint64_t shared)
{
    t.global("VERIDADOR!dcaCallbackFromHostQueue", "InterlockedListOfNTFE_LU_DCA_REQUEST")
        .set("consumer.head", consumer)
        .set("shared.head", shared);
}

// --- the back end's I/O contexts

// Pending list 0 from consumerHead; the all-contexts list holds one active context without an SCB.
void ntbePending(testkit::TypedTarget& t, std::uint64_t consumerHead)
{
    t.global("VERIDADOR!NTBEDualCpuPendingNTBE_IO_CONTEXT", "InterlockedListOfNTBE_IO_CONTEXT")
        .set("consumer.head", consumerHead);
    t.record("NTBE_IO_CONTEXT", kSecond).set("State", 1);
    t.global("VERIDADOR!NTBEAllDmrbs", "ListOfAllNTBE_IO_CONTEXT").set("head", kSecond);
}

// --- the device handler's free SCBs

std::string freeScb(testkit::TypedTarget& t, std::uint64_t at, std::uint64_t next)
{
    t.record("SCB", at)
        .set("pNextLink", next)
        .set("TargetBus", 1)
        .set("TargetID", 0x21)
        .set("CMIFlag", 3)
        .set("SGAddr", 0xFFFFF80000005000ull)
        .set("tag_type", 0x22)
        .set("Direction", 1)
        .set("XferCt", 0x200)
        .set("XferFlag", 4)
        .set("XferTimeout", 30)
        .set("ErrorCode", 0x16)
        .set("bad_lba", 0x123456789ull)
        .set("Notify_Function", 0xFFFFF80000007000ull)
        .set("Notify_Arg1", 0xA)
        .set("Notify_Arg2", 0xB);
    return printfText("SCB:   0x%llx Bus: 0x1 Target: 0x21 CMIFlag: 0x3 SGAddr: 0xfffff80000005000\n", ull(at)) +
           "       tag_type: 0x22 Direction: 0x1 XferCt: 0x200 XferFlag: 0x4\n"
           "       XferTimeout: 0x1e ErrorFlag: 0x0 ErrorCode: 0x16 bad_lba: 0x23456789\n"
           "       Notify_Function: 0xfffff80000007000 Notify_Arg1: 0xa Notify_Arg2: 0xb\n";
}

void freeScbHead(testkit::TypedTarget& t, testkit::SparseMemory& memory, std::uint64_t first)
{
    memory.put64(t.symbol("VERIDADOR!DH_scb_pool_head"), first);
}

// --- the messaging interface's queues

const char* const kChannels[] = {"CACHE_CHANNEL", "L2_CACHE_CHANNEL", "CM_RB_CHANNEL", "MAX_CMI_CHANNELS"};

std::string queueLine(const char* label, std::uint32_t count, std::uint32_t max, std::uint64_t head, std::uint64_t tail)
{
    return printfText("%s: %d elements (max %d) head: 0x%llx, tail: 0x%llx\n", label, count, max, ull(head), ull(tail));
}

// !cmiqueues over a block whose channel 0 has pending the CMBs given (count of them on its queue)
// and whose channel 1 waits for acks of the control blocks given; the completion list is empty.
struct CmiQueues {
    std::uint32_t pendingCount;
    std::uint64_t pendingHead;
    std::uint32_t waitingCount;
    std::uint64_t waitingHead;
};

std::string cmiQueues(testkit::TypedTarget& t, const CmiQueues& q, const std::string& pendingLines,
                      const std::string& waitingLines)
{
    auto pib = t.global("VERIDADOR!CMI_pib", "CMI_PIB");
    pib.set("txmit_pending_queue[0].head_p", q.pendingHead)
        .set("txmit_pending_queue[0].tail_p", q.pendingHead)
        .set("txmit_pending_queue[0].count", q.pendingCount)
        .set("txmit_pending_queue[0].max_count", q.pendingCount)
        .set("ack_waiting_queue[1].head_p", q.waitingHead)
        .set("ack_waiting_queue[1].tail_p", q.waitingHead)
        .set("ack_waiting_queue[1].count", q.waitingCount)
        .set("ack_waiting_queue[1].max_count", q.waitingCount)
        .set("cmi_completion_list.Flink", pib.at("cmi_completion_list"));
    std::string text = printfText("Reading in CMI_pib @0x%llx, be patient...\n", ull(pib.address())) + "CMI Queue DATA:\n";
    for (int c = 0; c < 4; ++c) {
        text += std::string("\tChannel: ") + kChannels[c] + "\n";
        text += c == 0 ? queueLine("\t\ttxmit_pending_queue", q.pendingCount, q.pendingCount, q.pendingHead,
                                   q.pendingHead) + pendingLines
                       : queueLine("\t\ttxmit_pending_queue", 0, 0, 0, 0);
        text += c == 1 ? queueLine("\t\tack_waiting_queue", q.waitingCount, q.waitingCount, q.waitingHead,
                                   q.waitingHead) + waitingLines
                       : queueLine("\t\tack_waiting_queue", 0, 0, 0, 0);
    }
    return text;
}

void cmb(testkit::TypedTarget& t, std::uint64_t at, std::uint64_t next)
{
    t.record("CMI_CMB", at).set("req_id", 0x44).set("flags", 0x10).set("bm_num", 3).set("n_ptr", next);
}

// --- the rebuild log's probational drives

// The probational list with count elements from first; structure at on drive fru, linked to next.
void rlList(testkit::TypedTarget& t, std::uint64_t first, std::uint32_t count)
{
    t.global("VERIDADOR!rl_global_data", "RL_GLOBAL_DATA")
        .set("prob_fru_ts_list.first", first)
        .set("prob_fru_ts_list.qcnt", count);
}
void rlProb(testkit::TypedTarget& t, std::uint64_t at, std::uint64_t next, std::uint32_t fru)
{
    t.record("RL_PROB_FRU_TS", at).set("rl_common_ts.next", next).set("rl_common_ts.fru", fru);
}
// The short-read line of a link read at address 0 plus the offset of path.
std::string shortRead(std::uint64_t at, const char* name)
{
    return printfText("Error:Failed to Read address from 0x%llx for %s\n", ull(at), name);
}
const std::string kNotProbational = "FRU number specified is not valid or not under probation.\n";

// !rl_queue's lines of the structure at 0: its common part is four raw reads, each failing, before
// the drive line; then its link.
std::string zeroBrief(testkit::TypedTarget& t)
{
    return "TS:                         0x0\n" + kHostReport + kHostReport + kHostReport + kHostReport +
           "FRU:                        0 \n" + kHostReport + shortRead(offsetOf(t, "RL_COMMON_TS", "next"), "\"next\"") +
           "\n\n";
}

// !rl_log_ts's lines of the structure at 0: its log queue's first element and count, its drive
// (again for the end test when it is not passed over), its link.
std::string zeroLogTs(testkit::TypedTarget& t, bool driveAgain)
{
    const std::uint64_t logQueue = offsetOf(t, "RL_PROB_FRU_TS", "logts_q");
    const std::string drive = kHostReport + shortRead(offsetOf(t, "RL_PROB_FRU_TS", "rl_common_ts.fru"), "\"fru\"");
    return kHostReport + shortRead(logQueue + offsetOf(t, "QUEUE_HEADER", "first"), "\"first\"") + kHostReport +
           shortRead(logQueue + offsetOf(t, "QUEUE_HEADER", "qcnt"), "\"qcnt\"") + drive + (driveAgain ? drive : "") +
           kHostReport + shortRead(offsetOf(t, "RL_COMMON_TS", "next"), "\"next\"");
}

// The lines of !rl_queue before the structure at 0: the heading and the first structure, on drive 3.
const std::string kRlQueueFirst = printfText("\nFRU Information for Rebuild Logging\n"
                                             "TS:                         0x%llx\nFRU:                        3 \n\n\n",
                                             ull(kFirst));

// A case over a probational list whose first structure, on drive 3, links to 0, with count given.
Case rlCase(const char* name, std::uint32_t count, const char* command,
            std::function<std::string(testkit::TypedTarget&)> want)
{
    return {name, REBUILD_MODULE,
            [=](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
                rlProb(t, kFirst, 0, 3);
                rlList(t, kFirst, count);
                return Built{command, want(t)};
            }};
}

// A zero or unreadable link read like any other address: its read fails with its own text.
const std::vector<Case>& readAsAnyAddress()
{
    static const std::vector<Case> cases = {
        {"ntfedca: an unreadable request shows its printer's failure, then its link's, which ends the listing "
         "before the shared FIFO; the pool usage follows",
         FRONTEND_DCA_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
             const std::string first = dcaRequest(t, kFirst, kUnmapped);
             dcaRequest(t, kSecond, 0);
             dcaFifos(t, kFirst, kSecond);
             return Built{"!ntfedca",
                          kDcaHeading + first + kHostReport +
                              printfText("Err reading NTFE_LU_DCA_REQUEST field:mcbPtr at %llx\n", ull(kUnmapped)) +
                              kHostReport +
                              printfText("Err reading NTFE_LU_DCA_REQUEST field:nextPtr at %llx\n", ull(kUnmapped)) +
                              kDcaUsage};
         }},
        {"ntbeactivescbs -t: a pending link to an unreadable context ends the command at its PScb",
         BACKEND_SCB_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
             t.record("NTBE_IO_CONTEXT", kFirst).set("Link", kUnmapped);
             ntbePending(t, kFirst);
             return Built{"!ntbeactivescbs -t",
                          kHostReport + printfText("Err reading NTBE_IO_CONTEXT field:PScb at %llx\n", ull(kUnmapped))};
         }},
        {"ntbeactivescbs -t: a context whose Link cannot be read ends the command there",
         BACKEND_SCB_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder& extra) {
             // Only the context's bytes before Link are in the image; its PScb reads as 0.
             const std::uint64_t link = offsetOf(t, "NTBE_IO_CONTEXT", "Link");
             extra.addBytes(jtrace::kSpaceVirtual, kThird, std::vector<std::uint8_t>(link, 0));
             ntbePending(t, kThird);
             return Built{"!ntbeactivescbs -t",
                          kHostReport + printfText("Err reading NTBE_IO_CONTEXT field:Link at %llx\n", ull(kThird))};
         }},
        {"dh_free_scbs: an unreadable SCB is printed as far as it reads, then its link fails and the walk ends",
         BM_DH_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory& memory, jtrace::ImageBuilder&) {
             const std::string first = freeScb(t, kFirst, kUnmapped);
             freeScbHead(t, memory, kFirst);
             return Built{"!dh_free_scbs",
                          first + kHostReport + printfText("Err reading SCB field:TargetBus at %llx\n", ull(kUnmapped)) +
                              kHostReport + shortRead(kUnmapped + offsetOf(t, "SCB", "pNextLink"), "pNextLink")};
         }},
        {"cmiqueues: a queue counting more than its chain reads its zero link; only that queue ends",
         MESSAGING_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
             cmb(t, kFirst, 0);
             cmb(t, kSecond, 0);
             t.record("CMI_CMB_CTL", kThird).set("link.next_p", 0).set("cmb_ptr", kSecond);
             const std::string pending =
                 printfText("\t\t\tCMB: 0x%x req 0x44, flags=0x10, bm_num=3, msg_sgl_id=0x0, cache_sgl_id=0x0\n",
                            static_cast<unsigned>(kFirst)) +
                 "Error reading CMI_CMB at 0\n";
             const std::string waiting =
                 printfText("\t\t\tCMB: 0x%llx req 0x44, flags=0x10, bm_num=3, msg_sgl_id=0x0, cache_sgl_id=0x0\n",
                            ull(kSecond)) +
                 "Err reading CMI_CMB_CTL field:cmb_ptr at 0\n";
             return Built{"!cmiqueues", cmiQueues(t, {2, kFirst, 3, kThird}, pending, waiting)};
         }},
        rlCase("rl_queue: the count walks on through a zero link, whose link read fails and leaves 0", 2, "!rl_queue",
               [](testkit::TypedTarget& t) { return kRlQueueFirst + zeroBrief(t); }),
        rlCase("rl_queue: a count beyond the zero link comes back to 0 and stops there", 50, "!rl_queue",
               [](testkit::TypedTarget& t) {
                   return kRlQueueFirst + zeroBrief(t) + "List walk stopped: 0x0 was already visited.\n";
               }),
        // The drive compared with the filter is a raw read: its failure is the host's alone.
        rlCase("rl_prob_fru_ts 9: the drive of the structure at 0 reads as 0, its link fails, the count runs out", 2,
               "!rl_prob_fru_ts 9",
               [](testkit::TypedTarget& t) {
                   return kHostReport + kHostReport + shortRead(offsetOf(t, "RL_COMMON_TS", "next"), "\"next\"") +
                          kNotProbational;
               }),
        rlCase("rl_log_ts -f 9: a structure at 0 on another drive has its queue and drive links fail, then its next",
               2, "!rl_log_ts -f 9", [](testkit::TypedTarget& t) { return zeroLogTs(t, false) + kNotProbational; }),
        rlCase("rl_log_ts: without a filter the drive of the structure at 0 is read again for the end test", 2,
               "!rl_log_ts", [](testkit::TypedTarget& t) { return zeroLogTs(t, true); }),
    };
    return cases;
}

// A walk whose end is a null link: it ends there, and the command goes on as it does where the list
// ends.
const std::vector<Case>& endAtANullLink()
{
    static const std::vector<Case> cases = {
        {"ntfedca: the consumer FIFO ends at its null link and the shared FIFO follows", FRONTEND_DCA_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
             const std::string first = dcaRequest(t, kFirst, 0);
             const std::string second = dcaRequest(t, kSecond, 0);
             dcaFifos(t, kFirst, kSecond);
             return Built{"!ntfedca", kDcaHeading + first + second + kDcaUsage};
         }},
        {"ntbeactivescbs -t: a pending list ends at its null link and the all-contexts list follows",
         BACKEND_SCB_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
             t.record("NTBE_IO_CONTEXT", kFirst).set("Link", 0);
             ntbePending(t, kFirst);
             return Built{"!ntbeactivescbs -t", "Active NTBE Context/SCBs:\n\n"};
         }},
        {"dh_free_scbs: the pool ends at its null link", BM_DH_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory& memory, jtrace::ImageBuilder&) {
             const std::string first = freeScb(t, kFirst, kSecond);
             const std::string second = freeScb(t, kSecond, 0);
             freeScbHead(t, memory, kFirst);
             return Built{"!dh_free_scbs", first + second};
         }},
        {"cmirequests: the request list ends at its null link and the total follows", MESSAGING_MODULE,
         [](testkit::TypedTarget& t, testkit::SparseMemory&, jtrace::ImageBuilder&) {
             t.record("CMI_OUTSTANDING_REQUEST_ELEMENT", kFirst).set("outstanding", 1).set("AllRqesLink", kSecond);
             t.record("CMI_OUTSTANDING_REQUEST_ELEMENT", kSecond).set("AllRqesLink", 0);
             t.global("VERIDADOR!cmi_all_rqes", "ListOfCMI_OUTSTANDING_REQUEST_ELEMENT").set("LIFOhead", kFirst);
             return Built{"!cmirequests", "There are 1 outstanding requests out of 2 total\n"};
         }},
    };
    return cases;
}

TEST(ZeroLinksConsole64, AZeroOrUnreadableLinkIsReadLikeAnyOtherAddress)
{
    for (const Case& c : readAsAnyAddress())
        runCase(c);
}

TEST(ZeroLinksConsole64, AWalkThatEndsAtANullLinkEndsThereQuietly)
{
    for (const Case& c : endAtANullLink())
        runCase(c);
}

}  // namespace
}  // namespace zero_links_console64_test
