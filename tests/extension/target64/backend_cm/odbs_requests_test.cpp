// !odbsactiveset, !odbsbusyqueue, !odbsactivesubioreq and !odbsactivefruioreq of the
// 64-bit-target flavour over the module of the on-disk database service: the entries and their
// bounds, the -1 walks with their end, budget and break, and the request printers' lines.
#include "odbs_target.h"

#include "framework/abort.h"
#include "framework/walk.h"
#include "lu_raid/odbs_names.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace odbstest;

// The common part of a request with the given words; every other word is 0.
struct Common {
    // Printed as uppercase hex after "Id".
    std::uint64_t id;
    const char* op;
    // flagLines has to list the names of the set bits exactly as the printer emits them after the
    // flags line.
    std::uint32_t flags = 0;
    std::string flagLines = "";
    std::uint32_t errors = 0, outstanding = 0, subreqs = 0;
    std::uint64_t bufId = 0, subArray = 0;
    // Printed verbatim: a number such as "0x5", or a name such as "INVALID_FRU".
    std::string addr = "0x0";
    std::uint32_t size = 0;
    // Printed after the fixed VD_REQUEST_COMPLETE text as eight hex digits.
    std::uint32_t code2 = 0;
};
// Builds the lines every request printer emits first, in their order. Each 64-byte buffer holds
// its fixed text plus eight hex digits.
std::string common(const Common& c)
{
    char flags[64];
    std::snprintf(flags, sizeof flags, "\t flags             : 0x%08x\n", c.flags);
    char status[64];
    std::snprintf(status, sizeof status, "\t status            :  VD_REQUEST_COMPLETE : 0x%08x\n", c.code2);
    return "\t Id                : " + hexUpper(c.id) + "\n" + "\t op                : " + c.op + "\n" + flags +
           c.flagLines + status + "\t num_errors        : " + std::to_string(c.errors) + "\n" +
           "\t num_out_subreqs        : " + std::to_string(c.outstanding) + "\n" +
           "\t num_subreqs       : " + std::to_string(c.subreqs) + "\n" + "\t buf_id            : 0x" +
           hexUpper(c.bufId) + "\n" + "\t Sub Request       : 0x" + hexUpper(c.subArray) + "\n" +
           "\t addr              : " + c.addr + "\n" + "\t size              : " + std::to_string(c.size) + "\n";
}

// An IORB whose words are all zero still prints names: IORB_OP_NOP, IORB_PRIORITY_OPTIONAL and
// VD_STATUS_GOOD.
const std::string kZeroIorb =
    "\t opcode            : IORB_OP_NOP\n"
    "\t lba               : 0x0\n"
    "\t blocks            : 0x0\n"
    "\t flags             : 0x0\n"
    "\t sender_id         : 0\n"
    "\t request_id        : 0x0\n"
    "\t buffer            : 0x0\n"
    "\t priority          : IORB_PRIORITY_OPTIONAL\n"
    "\t age_threshold     : 0\n"
    "\t status            : VD_STATUS_GOOD\n"
    "\t extra_req_info    : 0x0\n";

// A DDE with every word zero except its type. The type name is passed with whatever trailing
// blanks the printer pads it with.
std::string zeroDde(const std::string& typeName)
{
    return "         Revision Number   : 0\n"
           "         Update Count      : 0\n"
           "         DBO TYPE          : " + typeName + "\n"
           "         Algorithm         : EXTERNAL_ALGORITHM   \n"
           "         No. Of Entries    : 0\n"
           "         Info Rev          : 0\n"
           "         Info BPE          : 0\n"
           "         Start Address     : 0x0\n"
           "         No. Of Disks      : 0\n"
           "         Disk Set          :\n";
}

class OdbsRequests : public OdbsTarget {
protected:
    // The cases lower the global walkStepLimit, so it is restored before the next test.
    void TearDown() override
    {
        brendl::walkStepLimit = 100000;
        OdbsTarget::TearDown();
    }

    // IoReq 1 is the only entry with nonzero words. Its flag, DDE and IORB lines show the named
    // bits and the disk set.
    std::string ioReq1Text()
    {
        return common({.id = 0x11, .op = "IOREQ_USER_READ_OP", .flags = 0x1001,
                       .flagLines = "        IO_REQ_SINGLE_DISK_OP_FLAG\n        COMMON_REQ_HANDLE_BUSY_FLAG\n",
                       .errors = 1, .outstanding = 2, .subreqs = 3, .bufId = 0x22, .subArray = array(1),
                       .addr = "INVALID_FRU", .size = 512, .code2 = 0x10}) +
               "\n\tDDE DATA:\n"
               "         Revision Number   : 6\n"
               "         Update Count      : 0\n"
               "         DBO TYPE          : DD_MS_FRU_TYPE                         \n"
               "         Algorithm         : EXTERNAL_ALGORITHM   \n"
               "         No. Of Entries    : 0\n"
               "         Info Rev          : 0\n"
               "         Info BPE          : 0\n"
               "         Start Address     : 0x3000\n"
               "         No. Of Disks      : 2\n"
               "         Disk Set          :\n"
               "                 Disk[0] : 4\n"
               "                 Disk[1] : 5\n"
               "\n\tIORB:\n"
               "\t opcode            : IORB_OP_READ\n"
               "\t lba               : 0x800\n"
               "\t blocks            : 0x10\n"
               "\t flags             : 0x10001\n"
               "        DD_MS_IORB_SINGLE_DISK_OP_FLAG\n"
               "        IORB_HOST_XFER\n"
               "\t sender_id         : 7\n"
               "\t request_id        : 0xFFFFF800AAAA0000\n"
               "\t buffer            : 0xFFFFF800BBBB0000\n"
               "\t priority          : IORB_PRIORITY_NORMAL\n"
               "\t age_threshold     : 30\n"
               "\t status            : VD_STATUS_GOOD\n"
               "\t extra_req_info    : 0x0\n";
    }
    // k runs from 1 to 4. The first two kOps slots are never used, since k == 1 returns before
    // them. IoReq 2's addr is 5. Only IoReq 4 has a named DBO type.
    std::string ioReqText(std::uint32_t k)
    {
        static const char* const kOps[] = {"", "", "IOREQ_USER_WRITE_OP", "IOREQ_USER_ZERO_OP", "IOREQ_DISABLE_OP"};
        if (k == 1)
            return ioReq1Text();
        return common({.id = 0x10u + k, .op = kOps[k], .addr = k == 2 ? "0x5" : "0x0"}) + "\n\tDDE DATA:\n" +
               zeroDde(k == 4 ? "DD_MS_DISK_DIAGNOSTIC_PAD_TYPE     " : "Unknown DBO Type") + "\n\tIORB:\n" + kZeroIorb;
    }
    // k runs from 1 to 3. fru_index is k and xfer_size is 4096 * k, so SubIoReq 2 shows 8192. Only
    // SubIoReq 1 has flags and sub-requests: two, at array(2).
    std::string subIoReqText(std::uint32_t k)
    {
        static const char* const kOps[] = {"", "SUBIO_REQ_FRU_ENABLE_OP", "SUBIO_REQ_FRU_READ_OP", "SUBIO_REQ_FRU_WRITE_OP"};
        static const char* const kTypes[] = {"", "DD_MS_FRU_SIGNATURE_REV1_TYPE          ",
                                             "DD_MS_HW_FRU_VERIFY_REV1_TYPE          ",
                                             "DD_MS_32K_ALIGNING_PAD_TYPE            "};
        // Common's later members keep their defaults, so a SubIoReq other than 1 prints all of
        // them as zero.
        Common c{.id = 0x100u + k, .op = kOps[k]};
        if (k == 1) {
            c.flags = 0x1003;
            c.flagLines = "        SUBIO_REQ_FULL_REB_REQUIRED_FLAG\n"
                          "        COMMON_REQ_RESOURCES_ALLOCATED_FLAG\n"
                          "        COMMON_REQ_HANDLE_BUSY_FLAG\n";
            c.subreqs = 2;
            c.subArray = array(2);
        }
        return common(c) + "\t fru_index         : " + std::to_string(k) + "\n\t dbo_type          : " + kTypes[k] +
               "\n\t xfer_size         : " + std::to_string(4096 * k) + "\n";
    }
    // All three FruIoReqs carry flags 0x8000, which prints the single FRUIO_REQ_WRITE_FLAG line.
    std::string fruIoReqCommon(std::uint32_t k)
    {
        static const char* const kOps[] = {"", "FRUIO_REQ_PRIMARY_DDE_WRITE_OP", "FRUIO_REQ_SECONDARY_DDE_WRITE_OP",
                                           "FRUIO_REQ_PRIM_MASTER_DDE_REBUILD_OP "};
        return common({.id = 0x200u + k, .op = kOps[k], .flags = 0x8000, .flagLines = "        FRUIO_REQ_WRITE_FLAG\n"});
    }
    // bm_req_blk is printed as the address of that member inside the FruIoReq, not as a pointer
    // read from it.
    std::string blockAddress(std::uint32_t k)
    {
        return hexUpper(fruIoReq(k) + offsetOf("FruIoReqShouldNotBeUsed_TAG", "bm_req_blk"));
    }
    // The busy queue's lines of FruIoReq k (one blank more before the colon than the active set's).
    std::string busyFruIoReq(std::uint32_t k)
    {
        return fruIoReqCommon(k) + "\t bm_req_blk         : 0x" + blockAddress(k) + "\n";
    }
    std::string activeFruIoReq(std::uint32_t k)
    {
        return fruIoReqCommon(k) + "\t bm_req_blk        : 0x" + blockAddress(k) + "\n";
    }
    // The "Address:" line shows the first set node, node(1), in uppercase hex.
    std::string address() { return "Address: 0x" + hexUpper(node(1)) + "\n"; }
};

TEST_F(OdbsRequests, ActiveSetEntries)
{
    struct Case {
        const char* args;
        std::string expected;
    };
    // An empty argument and "0" both select entry 1. 5 and -2 lie outside the four entries and get
    // the count message with no newline. A single entry prints no SetNode line.
    const Case cases[] = {
        {"", address() + "\n IoReq: 1\n" + ioReqText(1)},
        {"0", address() + "\n IoReq: 1\n" + ioReqText(1)},
        {"4", address() + "\n IoReq: 4\n" + ioReqText(4)},
        {"5", "There are only 4 ioreq on the active set"},
        {"-2", "There are only 4 ioreq on the active set"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("odbsactiveset", c.args), c.expected) << c.args;
}

TEST_F(OdbsRequests, ActiveSetAllEntries)
{
    std::string expected = address();
    // Unlike the single-entry form, the -1 walk puts a SetNode line with the node address before
    // each entry.
    for (std::uint32_t k = 1; k <= kSetEntries; ++k)
        expected += "\n IoReq: " + std::to_string(k) + "\nSetNode:0x" + hexUpper(0x1000 + k) + "\n" + ioReqText(k);
    EXPECT_EQ(testkit::run("odbsactiveset", "-1"), expected);
}

TEST_F(OdbsRequests, CyclicActiveSetStopsWhereItComesBackOrAtTheBudget)
{
    // The last node now links back to node(1), so only the revisit check ends the -1 walk.
    record("_c_SetNode", node(kSetEntries)).set("next", node(1));
    std::string all = address();
    for (std::uint32_t k = 1; k <= kSetEntries; ++k)
        all += "\n IoReq: " + std::to_string(k) + "\nSetNode:0x" + hexUpper(0x1000 + k) + "\n" + ioReqText(k);
    EXPECT_EQ(testkit::run("odbsactiveset", "-1"),
              all + "List walk stopped: 0x" + hexLower(node(1)) + " was already visited.\n");
    EXPECT_EQ(testkit::run("odbsactiveset", "4"), address() + "\n IoReq: 4\n" + ioReqText(4)) << "an entry within the cycle";
    // With a budget of two elements, the walk prints entries 1 and 2, then the budget line.
    brendl::walkStepLimit = 2;
    const std::string output = testkit::run("odbsactiveset", "-1");
    const std::string tail = "\n IoReq: 2\nSetNode:0x1002\n" + ioReqText(2) + "List walk stopped after 2 elements.\n";
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

TEST_F(OdbsRequests, BreakEndsTheWalks)
{
    struct Case {
        const char* command;
        const char* args;
        std::string tail;  // what the output ends with
        const char* absent;
    };
    // Each tail is the last thing printed before the break test. absent is the first text that
    // would have followed.
    const Case cases[] = {
        {"odbsactiveset", "-1", ioReqText(1), "\n IoReq: 2\n"},
        {"odbsbusyqueue", "-1", busyFruIoReq(1), "\n FruIoReq: 2"},
        // The number comes before the break test.
        {"odbsactivesubioreq", "1 -1", subIoReqText(1) + "\n SubIoReq: 2\n", "\n SubIoReq: 3\n"},
        {"odbsactivefruioreq", "1 1 -1", activeFruIoReq(1) + "\n FruIoReq: 2\n", "\t Id                : 202\n"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, since each command consumes its own poll.
        host.breakAfterPolls(1);
        const std::string output = testkit::run(c.command, c.args);
        ASSERT_GE(output.size(), c.tail.size()) << c.command;
        EXPECT_EQ(output.substr(output.size() - c.tail.size()), c.tail) << c.command;
        EXPECT_EQ(output.find(c.absent), std::string::npos) << c.command;
        EXPECT_EQ(brendl::stickyAbort, 1u) << c.command;
    }
}

TEST_F(OdbsRequests, EmptyActiveSet)
{
    // With size 0, all three commands print the same message, with no newline.
    global("odbs_active_set", "SetShouldNotBeUsed_TAG").set("size", 0);
    for (const char* command : {"odbsactiveset", "odbsactivesubioreq", "odbsactivefruioreq"})
        EXPECT_EQ(testkit::run(command, "-1"), " No active requests") << command;
}

TEST_F(OdbsRequests, UnreadableHeadIsReportedAndShowsNothing)
{
    // A set whose size can be read and whose head cannot.
    constexpr std::uint64_t kShortSet = 0xFFFFF80070000000ull;
    // Only the 8 bytes at kShortSet are mapped. The size at their start reads as 2, and the head
    // member beyond them does not read.
    host.memory.map(kShortSet, 8);
    host.memory.put32(kShortSet, 2);
    // The service's active_set pointer is redirected to the short set.
    service().set("active_set", kShortSet);
    // The failure message gives the head member's address in lowercase hex and quotes the member
    // name.
    const std::string failed =
        "Error:Failed to Read address from 0x" + hexLower(kShortSet + offsetOf("SetShouldNotBeUsed_TAG", "head")) +
        " for \"head\"\n";
    for (const char* command : {"odbsactiveset", "odbsactivesubioreq", "odbsactivefruioreq"})
        EXPECT_EQ(testkit::run(command, "1"), failed) << command;
}

TEST_F(OdbsRequests, BusyQueue)
{
    // The count line gives the queue's size field, 3 here.
    const std::string head = "No. of requests in Busy Queue: 3\n";
    std::string all = head;
    for (std::uint32_t k = 1; k <= kQueueEntries; ++k)
        all += "\n FruIoReq: " + std::to_string(k) + busyFruIoReq(k);
    struct Case {
        const char* args;
        std::string expected;
    };
    // "0" selects entry 1. 4 and -2 give the count message, with no newline. The walk lines have
    // no newline after the number, while a single entry does.
    const Case cases[] = {
        {"-1", all},
        {"2", head + "\n FruIoReq: 2\n" + busyFruIoReq(2)},
        {"0", head + "\n FruIoReq: 1\n" + busyFruIoReq(1)},
        {"4", " There are only 3 FruIoReqs in the Busy Queue"},
        {"-2", " There are only 3 FruIoReqs in the Busy Queue"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("odbsbusyqueue", c.args), c.expected) << c.args;

    // The walk ends at the zero link whatever the size says.
    global("odbs_busy_queue", "DQueueShouldNotBeUsed_TAG").set("size", 5);
    // The count line says 5, while the entries are the same three as before.
    EXPECT_EQ(testkit::run("odbsbusyqueue", "-1"), "No. of requests in Busy Queue: 5\n" + all.substr(head.size()));

    // A size of 0 gives the empty message even though the first node is still linked.
    global("odbs_busy_queue", "DQueueShouldNotBeUsed_TAG").set("size", 0);
    EXPECT_EQ(testkit::run("odbsbusyqueue", "-1"), " No pending requests");
}

TEST_F(OdbsRequests, CyclicBusyQueueStopsWhereItComesBackOrAtTheBudget)
{
    // The last queue node links back to the first, so the -1 walk stops where it comes back.
    record("_c_DQueueNode", queueNode(kQueueEntries)).set("next", queueNode(1));
    std::string all = "No. of requests in Busy Queue: 3\n";
    for (std::uint32_t k = 1; k <= kQueueEntries; ++k)
        all += "\n FruIoReq: " + std::to_string(k) + busyFruIoReq(k);
    EXPECT_EQ(testkit::run("odbsbusyqueue", "-1"),
              all + "List walk stopped: 0x" + hexLower(queueNode(1)) + " was already visited.\n");
    brendl::walkStepLimit = 2;
    const std::string output = testkit::run("odbsbusyqueue", "-1");
    const std::string tail = "\n FruIoReq: 2" + busyFruIoReq(2) + "List walk stopped after 2 elements.\n";
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

TEST_F(OdbsRequests, SubIoReqs)
{
    const std::string io1 = "\n IoReq: 1\n";
    struct Case {
        const char* args;
        std::string expected;
    };
    // "-1 1" selects IoReq 1. "1 3" is refused with 2, IoReq 1's num_out_subreqs, while the -1
    // walk shows three. IoReq 2 has no sub-requests and prints only its heading. "5 1" fails on
    // the IoReq bound first.
    const Case cases[] = {
        {"1 -1", io1 + "\n SubIoReq: 1\n" + subIoReqText(1) + "\n SubIoReq: 2\n" + subIoReqText(2) + "\n SubIoReq: 3\n" +
                     subIoReqText(3)},
        {"1 2", io1 + "\n SubIoReq: 2\n" + subIoReqText(2)},
        {"1 0", io1 + "\n SubIoReq: 1\n" + subIoReqText(1)},
        {"-1 1", io1 + "\n SubIoReq: 1\n" + subIoReqText(1)},
        {"1 3", io1 + "There are only 2 SubIoReqs"},
        {"2 -1", "\n IoReq: 2\n"},
        {"5 1", "There are only 4 ioreq on the active set"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("odbsactivesubioreq", c.args), c.expected) << c.args;
}

// SubIoReq 2's physical_id and the bytes after its xfer_size cannot be read; SubIoReq 1 before it
// is sound. The walk reads all three fields with pointer width: each short read is reported with
// the field's address and quoted name, its line shows 0 and the command goes on. The form for one
// SubIoReq reads physical_id and dbo_type as words, silently, and only xfer_size with pointer width.
TEST_F(OdbsRequests, SubIoReqShortPointerReadsAreReportedAndGoOn)
{
    const std::uint64_t sub = subIoReq(2);
    const char* type = "SubIoReqShouldNotBeUsed_TAG";
    // Four unreadable bytes at physical_id make its pointer-width read fail.
    host.memory.failReads(sub + offsetOf(type, "physical_id"), 4);
    // The four bytes after xfer_size are unreadable, so an 8-byte read of xfer_size fails while a
    // 4-byte read at the same address would not.
    host.memory.failReads(sub + offsetOf(type, "xfer_size") + 4, 4);
    auto replaced = [](std::string text, const std::string& line, const std::string& with) {
        return text.replace(text.find(line), line.size(), with);
    };
    auto shortRead = [&](const char* field) {
        return "Error:Failed to Read address from 0x" + hexLower(sub + offsetOf(type, field)) + " for \"" + field +
               "\"\n";
    };
    const std::string fruIndex = "\t fru_index         : 2\n", xferSize = "\t xfer_size         : 8192\n";
    const std::string xferFailed = shortRead("xfer_size") + "\t xfer_size         : 0\n";
    // In the walk, the fru_index line is preceded by the physical_id failure and shows 0, and
    // xfer_size shows its failure and 0.
    const std::string walked =
        replaced(replaced(subIoReqText(2), fruIndex, shortRead("physical_id") + "\t fru_index         : 0\n"), xferSize,
                 xferFailed);
    // In the single form, fru_index still shows 0, but with no message. Only xfer_size reports its
    // failure.
    const std::string one = replaced(replaced(subIoReqText(2), fruIndex, "\t fru_index         : 0\n"), xferSize,
                                     xferFailed);
    const std::string io1 = "\n IoReq: 1\n";
    struct Case {
        const char* args;
        std::string expected;
    };
    const Case cases[] = {
        {"1 -1", io1 + "\n SubIoReq: 1\n" + subIoReqText(1) + "\n SubIoReq: 2\n" + walked + "\n SubIoReq: 3\n" +
                     subIoReqText(3)},
        {"1 1", io1 + "\n SubIoReq: 1\n" + subIoReqText(1)},
        {"1 2", io1 + "\n SubIoReq: 2\n" + one},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("odbsactivesubioreq", c.args), c.expected) << c.args;
}

TEST_F(OdbsRequests, FruIoReqs)
{
    const std::string head = "\n IoReq: 1\n\n SubIoReq: 1\n";
    struct Case {
        const char* args;
        std::string expected;
    };
    // 0 and -1 both select the first of their level. "1 1 3" exceeds SubIoReq 1's two FruIoReqs.
    // "1 2 -1" finds SubIoReq 2 with none and prints only the headings.
    const Case cases[] = {
        {"1 1 0", head + "\n FruIoReq: 1\n" + activeFruIoReq(1)},
        {"1 1 2", head + "\n FruIoReq: 2\n" + activeFruIoReq(2)},
        {"1 1 -1", head + "\n FruIoReq: 1\n" + activeFruIoReq(1) + "\n FruIoReq: 2\n" + activeFruIoReq(2)},
        {"0 -1 1", head + "\n FruIoReq: 1\n" + activeFruIoReq(1)},
        {"1 1 3", head + "There are only 2 fruioreqs"},
        // Past the outstanding SubIoReqs in both forms: the array is not read past them.
        {"1 9 -1", "\n IoReq: 1\n\n SubIoReq: 9\nThere are only 2 SubIoReqs"},
        {"1 3 1", "\n IoReq: 1\n\n SubIoReq: 3\nThere are only 2 SubIoReqs"},
        {"1 2 -1", "\n IoReq: 1\n\n SubIoReq: 2\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testkit::run("odbsactivefruioreq", c.args), c.expected) << c.args;
}

TEST_F(OdbsRequests, SubRequestLoopsStopAtTheBudget)
{
    // SubIoReq 1 claims 0xFFFFFFFF sub-requests, and its array gets three FruIoReq pointers.
    record("SubIoReqShouldNotBeUsed_TAG", subIoReq(1)).set("num_subreqs", 0xFFFFFFFF);
    pointers(array(2), {fruIoReq(1), fruIoReq(2), fruIoReq(3)});
    // With a budget of three, FruIoReq 4's heading is printed before the budget line stops the
    // walk.
    brendl::walkStepLimit = 3;
    const std::string output = testkit::run("odbsactivefruioreq", "1 1 -1");
    const std::string tail = activeFruIoReq(3) + "\n FruIoReq: 4\nList walk stopped after 3 elements.\n";
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

// A request fans out at most once per FRU: an IoReq's or a SubIoReq's sub-request count past the
// flavour's 960 FRUs is told once and walked that far, every entry of the array read.
TEST_F(OdbsRequests, SubRequestCountsPastTheFrusAreWalkedToTheFrus)
{
    // The most FRUs this flavour's tables hold, named in the count message.
    constexpr std::uint32_t kMostFrus = 960;
    struct Row {
        const char* command;
        const char* args;
        const char* request;  // the type whose count is damaged
        std::uint64_t at;
        std::uint64_t longArray;
        std::uint64_t entry;  // what every entry of the long array points at
        std::string head;     // the lines before the count line
        std::string element;  // the element line before its number
    };
    const Row rows[] = {
        {"odbsactivesubioreq", "1 -1", "IoReqShouldNotBeUsed_TAG", ioReq(1), kArrays + 0x100000, subIoReq(1),
         "\n IoReq: 1\n", "\n SubIoReq: "},
        {"odbsactivefruioreq", "1 1 -1", "SubIoReqShouldNotBeUsed_TAG", subIoReq(1), kArrays + 0x200000, fruIoReq(1),
         "\n IoReq: 1\n\n SubIoReq: 1\n", "\n FruIoReq: "},
    };
    for (const Row& row : rows) {
        // The damaged request points at a fresh array long enough for 961 entries.
        record(row.request, row.at).set("num_subreqs", 0xFFFFFFFF).set("sub_req_ptr", row.longArray);
        // Every entry points at the same request. Entry 961 is readable, so its absence can only
        // come from the 960 limit.
        pointers(row.longArray, std::vector<std::uint64_t>(kMostFrus + 1, row.entry));
        const std::string output = testkit::run(row.command, row.args);
        const std::string told = row.head +
            "Count 4294967295 read from the target is more than the 960 this table holds; walking 960.\n";
        // The count message comes straight after the headings, before any element.
        EXPECT_EQ(output.compare(0, told.size(), told), 0) << row.command << "\n" << output.substr(0, 400);
        EXPECT_NE(output.find(row.element + std::to_string(kMostFrus) + "\n"), std::string::npos) << row.command;
        EXPECT_EQ(output.find(row.element + std::to_string(kMostFrus + 1) + "\n"), std::string::npos) << row.command;
        // The repeated entries end neither on the revisit check nor on the budget, and no entry
        // read fails.
        EXPECT_EQ(output.find("List walk stopped"), std::string::npos) << row.command;
        EXPECT_EQ(output.find("Error:Failed to Read"), std::string::npos) << row.command;
    }
}

TEST(OdbsRequestFlags, NamesOfThisDriver)
{
    struct Case {
        const char* (*name)(std::uint32_t);
        std::uint32_t bit;
        const char* text;
    };
    // Each case tests one bit on its own. A bit the driver's table does not name gives "Unknown
    // flag".
    const Case cases[] = {
        {brendl::subio_req_flag_name, 0x1000, "SUBIO_REQ_FULL_REB_REQUIRED_FLAG"},
        {brendl::subio_req_flag_name, 0x100000, "SUBIO_REQ_FRU_SWAP_IN_INSERT_FLAG"},
        {brendl::subio_req_flag_name, 0x80000000, "SUBIO_REQ_ZERO_USER_DB_REQ_FLAG"},
        {brendl::subio_req_flag_name, 0x80000, "Unknown flag"},
        {brendl::fruio_req_flag_name, 0x200000, "FRUIO_REQ_PHY_DISK_OP_FLAG"},
        {brendl::fruio_req_flag_name, 0x400000, "Unknown flag"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name(c.bit), c.text) << std::hex << c.bit;
}

}  // namespace
