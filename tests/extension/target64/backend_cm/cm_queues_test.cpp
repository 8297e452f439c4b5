// !cmrbq, !cmrq, !cmrgq, !cmdbop and !cmrequests over a module holding the request queues, CMDB
// and the FRU table: rows and ages, empty queues, the option token, the FRU slots, breaks and the
// walk bound over cyclic chains.
#include "cm_requests_target.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "printf_text.h"

#include <string>

namespace {

// Returns true when end is a suffix of text, and always true for an empty end. The size test comes
// first so that text.size() - end.size() cannot wrap around when text is the shorter string.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The three requests sit 0x1000 apart, so bits 12 to 15 of each address are 1, 2 and 3. requestAt
// and row derive lun, fru and sender from those bits: kSecond gives n = 2, lun 42, fru 2 and
// sender 0xFFFFF80000005002.
constexpr std::uint64_t kFirst = kRecords + 0x1000;
constexpr std::uint64_t kSecond = kRecords + 0x2000;
constexpr std::uint64_t kThird = kRecords + 0x3000;
// The FRU table is placed 0x10000 past the records, above the three requests.
constexpr std::uint64_t kFruTable = kRecords + 0x10000;
// The clock written into the_clock. Each age is kClock minus a creation timestamp, printed in
// tenths of a second.
constexpr std::uint32_t kClock = 20000;
// The header line the row views print before their rows. It ends with a blank before the newline,
// while each row ends in \r\n.
constexpr const char* kColumns =
    "cm_p                | state  | lun  | fru | Age (Sec) | subrqc | fail | chain    | ext_id   | sender \n";

class Queues : public CmRequests {
protected:
    // Builds the chain kFirst, kSecond, kThird, ending on a zero link. Points adm_data_ptr at
    // adm_data so the view can reach the FRU table through fru_tabl. Writes 16 into words[20]. The
    // loop then zeroes both request fields of the first 16 FRU slots, so no slot names a request
    // unless a case sets it.
    void SetUp() override
    {
        CmRequests::SetUp();
        // The clock has to be in place before any run, because every expected age in row() is
        // computed from kClock.
        host.memory.put32(symbol("VERIDADOR!the_clock"), kClock);
        requestAt(kFirst, 0x2302, 12345).set("next", kSecond);
        requestAt(kSecond, 0x1901, 19990).set("next", kThird);
        // kThird's zero next link is what ends the plain walks of cmrq, cmrgq and the FRU views.
        requestAt(kThird, 0x2E09, 20000).set("next", 0);
        const std::uint64_t adm = symbol("VERIDADOR!adm_data");
        host.memory.put64(symbol("VERIDADOR!adm_data_ptr"), adm);
        target->global("VERIDADOR!adm_data", "ADM_DATA").set("fru_tabl", kFruTable);
        target->global("VERIDADOR!CoreConfigRuntime_Global", "CORE_CONFIG_RUNTIME").set("words[20]", 16);
        for (int i = 0; i < 16; ++i)
            target->record("FRU", fru(i)).set("cm_element", 0).set("rebuild_cm_element", 0);
    }
    // Writes every column the row view prints, each derived from the address bits as row() derives
    // them. Changing a value here means changing row() as well. Only kSecond chains to kFirst; the
    // others chain to 0. The builder is returned so callers can add "next".
    testkit::RecordBuilder requestAt(std::uint64_t at, std::uint32_t state, std::uint32_t created)
    {
        return target->record("CM_REQUEST", at).set("state", state).set("creation_timestamp", created)
            .set("lun", 40 + (at >> 12 & 0xF)).set("fru", at >> 12 & 0xF).set("sub_request_count", 2)
            .set("failure_count", 1).set("chain_cm_element", at == kSecond ? kFirst : 0).set("ext_id", 0xAB)
            .set("xaction.sender_info", 0xFFFFF80000005000ull + (at >> 12 & 0xF)).set("prev", 0).set("op", 3);
    }
    // A slot's address is the table base plus i times the FRU size read from the symbol file. i is
    // not limited to the 16 slots cleared in SetUp.
    std::uint64_t fru(int i) const { return kFruTable + static_cast<std::uint64_t>(i) * sizeOf("FRU"); }
    // Writes the first and qcnt fields of a QUEUE_HEADER global. The count is printed as written,
    // whatever the chain's length.
    void queue(const char* symbolText, std::uint64_t first, std::uint32_t count)
    {
        target->global(symbolText, "QUEUE_HEADER").set("first", first).set("qcnt", count);
    }
    // field names a queue member of the CMDB global cm_db_op, such as "active_queue", and its
    // first and qcnt are set through the path field + ".first" and field + ".qcnt".
    void dbQueue(const char* field, std::uint64_t first, std::uint32_t count)
    {
        target->global("VERIDADOR!cm_db_op", "CMDB").set(std::string(field) + ".first", first)
            .set(std::string(field) + ".qcnt", count);
    }

    // The row of one of the three requests, from the row layout.
    static std::string row(std::uint64_t at)
    {
        // n is 1, 2 or 3 for kFirst, kSecond and kThird, the same bits requestAt uses.
        const unsigned n = at >> 12 & 0xF;
        const unsigned state = n == 1 ? 0x2302 : n == 2 ? 0x1901 : 0x2E09;
        // The age in tenths. For kFirst it is 20000 - 12345 = 7655, printed as 765.5; for kSecond
        // it is 10, printed as 1.0; for kThird it is 0.0.
        const unsigned age = kClock - (n == 1 ? 12345 : n == 2 ? 19990 : 20000);
        const char* name = n == 1 ? "DB_PROCESS_WRITE" : n == 2 ? "RELEASE" : "BACKGROUND ZERO END";
        // cm_p is printed in lowercase hex and state as %4x. chain, ext_id and sender are unpadded
        // uppercase hex. The sub-request count 2 and failure count 1 are the constants requestAt
        // writes.
        return printfText("0x%llx  | 0x%4x | %4d | %3d | %4d.%1d    |  %4d  | %4d |0x%llX|0x%llX|0x%llX|%s\r\n", ull(at),
                          state, 40 + n, n, age / 10, age % 10, 2, 1, ull(n == 2 ? kFirst : 0), 0xABull,
                          0xFFFFF80000005000ull + n, name);
    }
    // The three rows in chain order, as a walk from kFirst prints them.
    static std::string rows3() { return row(kFirst) + row(kSecond) + row(kThird); }
};

TEST_F(Queues, RequestQueueRowsWithAges)
{
    queue("VERIDADOR!cm_request_queue", kFirst, 3);
    EXPECT_EQ(run("cmrq"), "Count: 3\n" + std::string(kColumns) + rows3());
    // Checks row() itself: 7655 tenths come out as "765.5" in the age column.
    EXPECT_NE(row(kFirst).find("|  765.5    |"), std::string::npos) << "age 20000 - 12345 in tenths";
    // The header claims five requests, but the walk from kSecond shows only kSecond and kThird.
    queue("VERIDADOR!cm_raid_group_busy_queue", kSecond, 5);
    EXPECT_EQ(run("cmrgq"), "Count: 5\n" + std::string(kColumns) + row(kSecond) + row(kThird))
        << "a zero link ends the rows before the count";
}

TEST_F(Queues, EmptyQueues)
{
    // No queue global is written here, so each view takes its empty-queue message.
    EXPECT_EQ(run("cmrq"), "No Active cm elements on queue\n");
    EXPECT_EQ(run("cmrgq"), "No Active cm elements on queue\n");
    EXPECT_EQ(run("cmdbop"), "There are no elements in the active queue\n"
                             "There are no elements in the busy queue\n"
                             "There are no elements in the reservation queue\n");
    // With the request queue empty and every FRU slot zero, !cmrequests prints nothing, both for
    // the -cmrq section and with no arguments.
    EXPECT_EQ(run("cmrequests", "-cmrq"), "");
    EXPECT_EQ(run("cmrequests"), "");
    // cmrbq's queue is a ring through its header: empty, it links to itself.
    queue("VERIDADOR!cm_request_queue", symbol("VERIDADOR!cm_request_queue"), 0);
    EXPECT_EQ(run("cmrbq"), "");
}

TEST_F(Queues, ABreakDuringCmrqStopsBeforeTheNextRow)
{
    queue("VERIDADOR!cm_request_queue", kFirst, 3);
    // The host reports a break after one poll. The walk prints the first row and tests for the
    // break before the second.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("cmrq"), "Count: 3\n" + std::string(kColumns) + row(kFirst));
    // The abort flag stays set after the command returns.
    EXPECT_NE(brendl::stickyAbort, 0u);
}

// !cmrbq prints each request whole, starting with its "CM REQUEST" line. It stops when a next link
// leads back to the queue header.
TEST_F(Queues, CmrbqEndsAtTheHeaderTheBoundOrReadsAZeroLink)
{
    const std::uint64_t header = symbol("VERIDADOR!cm_request_queue");
    queue("VERIDADOR!cm_request_queue", kFirst, 2);
    // With kSecond linking back to the header, exactly two requests are printed and kThird never
    // is.
    target->record("CM_REQUEST", kSecond).set("next", header);
    const std::string once = run("cmrbq");
    EXPECT_EQ(once.find("CM REQUEST 0xFFFFF80020001000:"), 0u);
    EXPECT_NE(once.find("CM REQUEST 0xFFFFF80020002000:"), std::string::npos);
    EXPECT_EQ(once.find("CM REQUEST 0xFFFFF80020003000:"), std::string::npos);

    // This is the next line printed for kSecond. It is spliced out of the expected text below to
    // build the cyclic and zero-link variants.
    const std::string link = printfText("next 0x%llX\n", ull(header));
    target->record("CM_REQUEST", kSecond).set("next", kFirst);  // never back to the header
    std::string cyclic = once;
    cyclic.replace(cyclic.find(link), link.size(), printfText("next 0x%llX\n", ull(kFirst)));
    // Apart from kSecond's next line, the output is the same as before, followed by the line
    // saying kFirst was visited again.
    EXPECT_EQ(run("cmrbq"), cyclic + printfText("List walk stopped: 0x%llx was already visited.\n", ull(kFirst)));
    // With a budget of one element, only kFirst is printed. kFirst's printout ends on a zero
    // request block, followed by the budget line.
    brendl::walkStepLimit = 1;
    const std::string bounded = run("cmrbq");
    EXPECT_TRUE(endsWith(bounded, "    PIO Transaction:\n        Request Block: 0x0\nList walk stopped after 1 elements.\n"))
        << bounded;
    EXPECT_EQ(bounded.find("CM REQUEST 0xFFFFF80020002000:"), std::string::npos);
    // walkStepLimit is a global shared by every later test, so it is set back to its usual value
    // here.
    brendl::walkStepLimit = 100000;

    // A zero link is read as a request: its record cannot be opened, and its next link (at offset 0,
    // a field at address 0 whose data the host does not read) is 0 again, so the cycle stop ends it
    // on a line of its own.
    target->record("CM_REQUEST", kSecond).set("next", 0);
    // The expected text is the two printouts with kSecond's link shown as 0x0, followed by the
    // failed read at 0 and the cycle stop.
    std::string zeroLink = once;
    zeroLink.replace(zeroLink.find(link), link.size(), "next 0x0\n");
    EXPECT_EQ(run("cmrbq"), zeroLink + "Error in reading CM_REQUEST at 0\nList walk stopped: 0x0 was already visited.\n");
}

TEST_F(Queues, DatabaseQueuesWithTheirOperations)
{
    // These database operation fields go only on kThird, which is queued alone on the reservation
    // queue.
    target->record("CM_REQUEST", kThird).set("u.db_op.command", 1).set("u.db_op.type", 0x200001)
        .set("u.db_op.index", 7).set("u.db_op.size", 512);
    dbQueue("reservation_queue", kThird, 1);
    const std::string text = run("cmdbop");
    // The heading shows the address of the reservation_queue member inside cm_db_op, taken from
    // the CMDB layout rather than from a pointer.
    const std::string reservation = printfText("CM_DB_OP Reservation Queue: 0x%llX\n",
                                               ull(symbol("VERIDADOR!cm_db_op") + offsetOf("CMDB", "reservation_queue")));
    const std::string head = "There are no elements in the active queue\n"
                             "There are no elements in the busy queue\n"
                             "****************RESERVATION QUEUE ***************************\n" +
                             reservation + "There are 1 elements in the Reservation Queue\n";
    // ASSERT stops the case here, so the finds below never search unrelated output.
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("CM REQUEST 0xFFFFF80020003000:"), std::string::npos);
    // Only the prefix of the type line up to its opening parenthesis is checked, so the name given
    // to 0x200001 is left open.
    const std::string ops = "DB Operations:\n\tCommand:1 (DB_READ)\n\tType:0x00200001 (";
    ASSERT_NE(text.find(ops), std::string::npos);
    EXPECT_TRUE(endsWith(text, "\tIndex:7\n\tFru:0\n\tSize:512\n\n")) << text;

    // In the !cmrequests section, the reservation row follows its count with no kColumns header
    // between them.
    EXPECT_EQ(run("cmrequests", "-cmdbop"), "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n"
                                            "****************RESERVATION QUEUE***************************\n"
                                            "Count: 1\n" + row(kThird));
}

TEST_F(Queues, CyclicDatabaseQueueStopsWhereItComesBack)
{
    // kThird now links back to kFirst, and the active queue claims 1000 requests. Only the revisit
    // check can end the walk.
    target->record("CM_REQUEST", kThird).set("next", kFirst);
    dbQueue("active_queue", kFirst, 1000);
    const std::string cameBack = printfText("List walk stopped: 0x%llx was already visited.\n", ull(kFirst));
    const std::string text = run("cmdbop");
    // Once the active queue's walk has stopped, the busy and reservation queues are still reported
    // empty.
    EXPECT_TRUE(endsWith(text, cameBack +
                               "There are no elements in the busy queue\n"
                               "There are no elements in the reservation queue\n"))
        << text;
    // The rows of !cmrequests stop where the list comes back to a request they showed.
    const std::string section = run("cmrequests", "-cmdbop");
    // The count is printed as read, 1000, while only the three distinct rows appear before the
    // stop line.
    EXPECT_EQ(section, "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n"
                       "****************ACTIVE QUEUE***************************\n"
                       "Count: 1000\n" + std::string(kColumns) + rows3() + cameBack);
}

TEST_F(Queues, CmrequestsOptions)
{
    // The queue holds kFirst alone, with a count of 1. Slot 3's cm_element points at kFirst and
    // slot 5's rebuild_cm_element points at kSecond.
    queue("VERIDADOR!cm_request_queue", kFirst, 1);
    target->record("FRU", fru(3)).set("cm_element", kFirst);
    target->record("FRU", fru(5)).set("rebuild_cm_element", kSecond);
    // The usage text printed for an option the command does not know.
    const std::string help = "!cmrequests \n  Displays all allocated cm_elements in various queues and other data "
                             "structures.\n  !cmrequests <no args> Display all allocated cm_elements.\n"
                             "  -cmrq       Only display the CM Request Queue.\n"
                             "  -cmrgq      Only Display the CM Raid Group Busy Queue.\n"
                             "  -cmdbop     Only displays information about the cm_request in the cm_db_op queue\n"
                             "  -cmfru fru  Display FRU cm request specified FRU number.\n";
    const std::string requestQueue = "\nCM REQUEST QUEUE\nCount: 1\n" + std::string(kColumns) + row(kFirst);
    // In the FRU table, the count follows the rows instead of preceding them. Here it is 2, for
    // slot 3's request and slot 5's rebuild request.
    const std::string allFrus = "\nFRU TABLE\n" + std::string(kColumns) + row(kFirst) + row(kSecond) + "Count: 2\n";
    const struct {
        const char* args;
        std::string text;
    } cases[] = {
        {"-cmrq", requestQueue},
        {"-cmfru", allFrus},
        {"-cmfru 5", "\nFRU TABLE\n" + std::string(kColumns) + row(kSecond)},
        {"-cmfru 4", ""},
        {"", requestQueue + allFrus},
        {"-all", requestQueue + allFrus},
        {"-xyz", help},
        {"-cmrqqqqqqqqqqqq", help},  // 16 characters
        {" -cmrq", requestQueue + allFrus},  // the leading blank makes the first token empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("cmrequests", c.args), c.text) << c.args;
}

// A FRU number is turned into base + number * size with no check against the table. 960 reaches
// the record placed below. 961 lands in unmapped memory, and the read of cm_element there fails
// with that address in the message.
TEST_F(Queues, AnyFruNumberOnlyComputesAnAddress)
{
    const std::uint64_t far = kFruTable + 960ull * sizeOf("FRU");
    target->record("FRU", far).set("cm_element", kThird).set("rebuild_cm_element", 0);
    EXPECT_EQ(run("cmrequests", "-cmfru 960"), "\nFRU TABLE\n" + std::string(kColumns) + row(kThird));
    EXPECT_EQ(run("cmrequests", "-cmfru 961"),
              printfText("Err reading FRU field:cm_element at %llx\n", ull(far + sizeOf("FRU"))));
}

TEST_F(Queues, AFailedRowEndsItsWalk)
{
    // kLost is 0x90000 past the records, where nothing is mapped.
    constexpr std::uint64_t kLost = kRecords + 0x90000;
    // The first failing read of a request at kLost is sender_info inside its xaction member, at
    // kLost plus the offset of xaction.
    const std::string failed = printfText("Err reading PIO_TRANSACTION field:sender_info at %llx\n",
                                          ull(kLost + offsetOf("CM_REQUEST", "xaction")));
    requestAt(kSecond, 0x1901, 19990).set("next", kLost);
    queue("VERIDADOR!cm_request_queue", kFirst, 3);
    // kFirst and kSecond print in full. The failure message replaces kLost's row, and nothing
    // follows it.
    EXPECT_EQ(run("cmrq"), "Count: 3\n" + std::string(kColumns) + row(kFirst) + row(kSecond) + failed);

    // Slot 2's request fails to read. Neither slot 2's rebuild request (kFirst) nor slot 7's
    // request (kThird) is shown after the failure.
    target->record("FRU", fru(2)).set("cm_element", kLost).set("rebuild_cm_element", kFirst);
    target->record("FRU", fru(7)).set("cm_element", kThird);
    EXPECT_EQ(run("cmrequests", "-cmfru"), "\nFRU TABLE\n" + std::string(kColumns) + failed + "Count: 1\n")
        << "the walk ends at the failed row and counts the FRU shown";
}

}  // namespace
