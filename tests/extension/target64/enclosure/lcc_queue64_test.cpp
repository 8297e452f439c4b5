// The LCC request-queue views of the 64-bit-target flavour (!lcc_complete_req_q,
// !diplex_initiated_msg_q, !lccrbq) over the fixture module's records.
#include "views64_target.h"

#include "framework/abort.h"
#include "framework/walk.h"

#include <string>

namespace {

using views64::fmt;
using views64::hex16;

// Fixed addresses for the LCC_RB blocks and CM_LCC_REQUEST records, each element 0x100 bytes
// apart.
constexpr std::uint64_t kBlocks = 0xFFFFF80000600000ull;
constexpr std::uint64_t kRequests = 0xFFFFF80000610000ull;

std::uint64_t block(unsigned i) { return kBlocks + 0x100 * i; }
std::uint64_t request(unsigned i) { return kRequests + 0x100 * i; }

// One block's written values together with the names and async text the views are expected to
// print for them.
struct Rb {
    std::uint64_t command;
    const char* name;
    std::uint32_t status;
    const char* statusName;
    std::uint64_t async;
    const char* asyncText;
};

// Request codes 17 (with its trailing blank), 23, 98 (this flavour's xPE poll) and 99; is_async_req
// 1, 2, 0 and a value with high bits set.
const Rb kRbs[] = {
    {17, "LCC POLL ", 4, "LCC_REQUEST_DONE", 1, "TRUE"},
    {23, "Unknown Command", 0, "LCC_REQUEST_IDLE", 2, "FALSE"},
    {0x100000062ull, "XPE POLL", 3, "LCC_REQUEST_ABORTED", 0, "FALSE"},
    {99, "Unknown Command", 5, "Unknown Command Status", 0x100000001ull, "FALSE"},
};

// Expected lines common to both printers. The command prints only its low 32 bits (0x100000062
// shows as 62) and still gets its name; param2 was written with bit 32 set but shows only its low
// half.
std::string rbLines(unsigned i)
{
    const Rb& r = kRbs[i];
    return fmt("Command         : %x\n\t%s\nCommand Status  : %x\n\t%s\n", static_cast<unsigned>(r.command), r.name, r.status,
               r.statusName) +
           fmt("Enclosure Addr  : %d\nParam1          : 0x%08x\nParam2          : 0x%08x\nTime Out ID     : %d\n", i + 1,
               0xA0 + i, 0xB0 + i, 7) +
           fmt("Async Request   : %s\n", r.asyncText);
}

// Fixture for the three queue views, building LCC_RB chains, request lists and the two RBQ heads
// in target memory.
class LccQueues : public views64::Views64 {
protected:
    // Block i linked to block i + 1 (the last to next), its previous pointer with high bits set.
    void setBlock(unsigned i, std::uint64_t next)
    {
        const Rb& r = kRbs[i];
        // The previous pointer has bit 32 and up set, so the printers' pointer formats can be told
        // apart: the request-queue view shows only i, and the RBQ view shows all 16 digits.
        target->record("LCC_RB", block(i))
            .set("command", r.command)
            .set("cmd_status", r.status)
            .set("encl_addr", i + 1)
            .set("param1", 0xA0 + i)
            .set("param2", 0x100000000ull + 0xB0 + i)
            .set("timeout_id", 7)
            .set("is_async_req", r.async)
            .set("p_ptr", 0xFFFFF80100000000ull + i)
            .set("n_ptr", next);
    }
    // Links blocks 0 to count - 1 in order, the last with a null next pointer.
    void setChain(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            setBlock(i, i + 1 < count ? block(i + 1) : 0);
    }
    testkit::RecordBuilder global() { return target->global("VERIDADOR!cm_environ_global", "CM_environGlobal_T"); }
    // Always builds four blocks and four requests; the count written to qcnt may be smaller or
    // larger than the list.
    void setQueue(const char* queue, unsigned count)
    {
        setChain(4);
        global().set(std::string(queue) + ".qcnt", count).set(std::string(queue) + ".first", request(0));
        for (unsigned i = 0; i < 4; ++i)
            target->record("CM_LCC_REQUEST", request(i)).set("cm_lcc_rb", block(i)).set("next", i < 3 ? request(i + 1) : 0);
    }
    // The request-queue view prints 32-bit pointer halves, e.g. block(1)'s low half 0x00600100.
    std::string queueLines(unsigned i, std::uint64_t next)
    {
        return rbLines(i) + fmt("Prev. Pointer   : 0x%08x\n", i) + fmt("Next Pointer    : 0x%08x\n\n\n", static_cast<unsigned>(next));
    }
    // The RBQ view prints full 64-bit pointers, except null.
    std::string rbqLines(unsigned i, std::uint64_t next)
    {
        return rbLines(i) + "Prev. Pointer   : 0x" + hex16(0xFFFFF80100000000ull + i) + "\n" + "Next Pointer    : 0x" +
               (next == 0 ? std::string("0") : hex16(next)) + "\n\n\n";  // the host shows a null %p as 0
    }
    // The head table holds two 8-byte pointers; the mess_type + bus_num sum selects index 0 or 1.
    void setHeads(std::uint64_t head0, std::uint64_t head1)
    {
        const std::uint64_t table = target->symbol("VERIDADOR!lcc_rbq_h_ptr");
        host.memory.put64(table, head0);
        host.memory.put64(table + 8, head1);
    }
};

TEST_F(LccQueues, EmptyQueuesPrintOnlyTheirText)
{
    EXPECT_EQ(testkit::run("lcc_complete_req_q", ""), "LCC Complete request queue is empty\n");
    EXPECT_EQ(testkit::run("diplex_initiated_msg_q", ""), "Diplex Initiated Message queue is empty\n");
    EXPECT_EQ(testkit::run("lccrbq", ""), "The LCC_RBQ is empty\n");
}

// qcnt 3 stops after three requests although the list has four.
TEST_F(LccQueues, RequestQueueShowsExactlyItsCountWithLowPointerHalves)
{
    setQueue("lcc_complete_request_queue", 3);
    std::string want;
    for (unsigned i = 0; i < 3; ++i)
        want += queueLines(i, block(i + 1));
    EXPECT_EQ(testkit::run("lcc_complete_req_q", ""), want);

    // Same blocks, so the expected text only gains the fourth block, whose next pointer is null.
    setQueue("diplex_initiated_message_queue", 4);
    want += queueLines(3, 0);
    EXPECT_EQ(testkit::run("diplex_initiated_msg_q", ""), want);
}

// A count beyond the chain: the 0 request is read like any other, and its cm_lcc_rb read ends the
// command; the count does not lift the walk bound.
TEST_F(LccQueues, RequestQueueReadsANullRequestStopsWhereItComesBackAndAtTheWalkBound)
{
    // After the fourth request the next pointer is 0; with the count still above that, the request
    // at 0 is read and its cm_lcc_rb read fails, ending the command.
    setQueue("lcc_complete_request_queue", 9);
    std::string want;
    for (unsigned i = 0; i < 4; ++i)
        want += queueLines(i, i < 3 ? block(i + 1) : 0);
    EXPECT_EQ(testkit::run("lcc_complete_req_q", ""), want + "Err reading CM_LCC_REQUEST field:cm_lcc_rb at 0\n");

    // Request 3 now links back to request 0, and the walk stops with the revisit message after all
    // four.
    target->record("CM_LCC_REQUEST", request(3)).set("next", request(0));
    EXPECT_EQ(testkit::run("lcc_complete_req_q", ""),
              want + "List walk stopped: 0x" + hex16(request(0)) + " was already visited.\n");
    // A step limit of 2 stops the walk after two requests even though qcnt is 9.
    brendl::walkStepLimit = 2;
    EXPECT_EQ(testkit::run("lcc_complete_req_q", ""),
              queueLines(0, block(1)) + queueLines(1, block(2)) + "List walk stopped after 2 elements.\n");
}

TEST_F(LccQueues, RbqReadsTheSlotOfMessTypePlusBus)
{
    setChain(2);
    setHeads(block(0), block(1));
    const std::string head0 = "The Entries in the LCC RB queue are (0x" + hex16(block(0)) + "):\n";
    const std::string head1 = "The Entries in the LCC RB queue are (0x" + hex16(block(1)) + "):\n";
    EXPECT_EQ(testkit::run("lccrbq", ""), head0 + rbqLines(0, block(1)) + rbqLines(1, 0));
    // A single argument selects that head; "0 1" sums to 1 and selects head 1.
    EXPECT_EQ(testkit::run("lccrbq", "1"), head1 + rbqLines(1, 0));
    EXPECT_EQ(testkit::run("lccrbq", "0 1"), head1 + rbqLines(1, 0));
    // Sums of 2 and -1 fall outside 0 and 1 and print only the range message.
    for (const char* args : {"1 1", "2", "-1"})
        EXPECT_EQ(testkit::run("lccrbq", args), "Enter a value for mess_type + bus_num between 0 and 1\n") << args;
}

TEST_F(LccQueues, CyclicChainStopsWithTheWalkMessageAndABreakEndsIt)
{
    setChain(2);
    // Block 1 now points back to block 0, making a two-element cycle; head 1 is null.
    setBlock(1, block(0));
    setHeads(block(0), 0);
    const std::string head = "The Entries in the LCC RB queue are (0x" + hex16(block(0)) + "):\n";
    EXPECT_EQ(testkit::run("lccrbq", ""), head + rbqLines(0, block(1)) + rbqLines(1, block(0)) + "List walk stopped: 0x" +
                                              hex16(block(0)) + " was already visited.\n");

    // The break is seen after one poll, so only the first block prints, with no walk message, and
    // the abort stays set afterwards.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("lccrbq", ""), head + rbqLines(0, block(1)));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(LccQueues, UnreadableBlocksInEitherPrinter)
{
    // The RBQ printer reports the failed read and prints no fields for that block.
    setHeads(views64::kUnmapped, 0);
    EXPECT_EQ(testkit::run("lccrbq", ""), "The Entries in the LCC RB queue are (0x" + hex16(views64::kUnmapped) +
                                              "):\nReading of LCC_RB at " + hex16(views64::kUnmapped) + " failed\n");
    setQueue("lcc_complete_request_queue", 1);
    // The request-queue printer reports the failed read and then prints a block of zeros, with the
    // command and status names zero maps to.
    target->record("CM_LCC_REQUEST", request(0)).set("cm_lcc_rb", views64::kUnmapped);
    EXPECT_EQ(testkit::run("lcc_complete_req_q", ""),
              "Err reading the LCC_RB at " + hex16(views64::kUnmapped) + "\n" +
                  "Command         : 0\n\tUnknown Command\nCommand Status  : 0\n\tLCC_REQUEST_IDLE\n"
                  "Enclosure Addr  : 0\nParam1          : 0x00000000\nParam2          : 0x00000000\n"
                  "Time Out ID     : 0\nAsync Request   : FALSE\nPrev. Pointer   : 0x00000000\n"
                  "Next Pointer    : 0x00000000\n\n\n");
}

}  // namespace
