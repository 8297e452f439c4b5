// !cmdbaction, !cmdbte and !cmdbop: a database action, the operation of one request, and the three
// database-operation queues with each request and its operation.
#include "cmdb_fixture.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

// The wakeup address that SetUp registers as a symbol. The action below stores kWakeup + 8, yet
// the expected line names only the bare symbol, with no offset.
constexpr std::uint32_t kWakeup = 0x80801000;
// The action record is placed here. Nothing is placed at 0x84100000, so the second cmdbaction run
// can only fail its read.
constexpr std::uint32_t kAction = 0x84000000;

class CmdbOpsTest : public CmdbTest {
public:
    void SetUp() override {
        CmdbTest::SetUp();
        // Registering the name lets every wakeup field at or just past kWakeup print as
        // VERIDADOR!cm_db_op_done instead of a raw address.
        host.symbolAt(kWakeup, "VERIDADOR!cm_db_op_done");
    }

    // A database-operation request: command, type, index, FRU and size.
    RecordImage opRequest(std::uint32_t n, std::uint32_t next, bool withBlock, std::int32_t command,
                          std::uint32_t type) {
        // requestImage links the record to next and gives it a block only when withBlock is set.
        // Everything after that fills the database-operation fields.
        const brendl::CmRequestLayout& R = L.request;
        RecordImage r = requestImage(n, next, withBlock);
        // State 0x2302 is only a default; cmdbte cases overwrite it with their own state.
        r.set(R.state, 0x2302).set(R.dbCommand, static_cast<std::uint32_t>(command)).set(R.dbType, type);
        // Index 12, FRU 3 and size 512 are fixed so that command 2 with type 0x200001 prints
        // exactly kOps. The same index shows as 0xc in cmdbte's hex output.
        r.set(R.dbIndex, 12).set(R.dbFru, 3).set(R.dbSize, 512);
        return r;
    }
};

// The block cmdbop prints after a request built by opRequest(..., 2, 0x200001). The padding after
// the type name is part of the expected text.
const char* const kOps = "DB Operations:\n"
                         "\tCommand:2 (DB_WRITE)\n"
                         "\tType:0x00200001 (DD_MS_GLUT_TYPE                        )\n"
                         "\tIndex:12\n"
                         "\tFru:3\n"
                         "\tSize:512\n\n";

TEST_F(CmdbOpsTest, CmdbactionPrintsTheAction) {
    const brendl::CmDbOpLayout& D = L.dbOp;
    RecordImage action(D.actionSize);
    // request(0) is 0x81000000, which is why Param1 prints that value.
    action.set(D.actionWakeup, kWakeup + 8).set(D.actionParam1, request(0)).set(D.actionBufPtr, 0x85000000);
    place(action, kAction);
    EXPECT_EQ(run("cmdbaction", "84000000"),
              "DB Action: 0x84000000\n"
              "    Wakeup Function: VERIDADOR!cm_db_op_done\n"
              "    Param1 (CM Request):      0x81000000\n"
              "    Buf_Ptr:          0x85000000\n"
              "\n");
    // A failed read prints only the failure line, with no partial action.
    EXPECT_EQ(run("cmdbaction", "84100000"), "Read DB_ACTION @ 0x84100000 failed.\n");
}

struct CmdbteCase {
    std::uint32_t state;
    std::int32_t command;
    std::uint32_t type;
    const char* stateLine;
    const char* typeLine;
    const char* commandLine;
};

// Case one covers the fallbacks: an unnamed state and type print "Unknown", and command -1 prints
// as 0xffffffff with the name DB_INVALID. Case two has a state, type and command that all have
// names.
const CmdbteCase kCmdbteCases[] = {
    {0x2304, -1, 0x200006, "    State:                    0x2304 (Unknown state)\n",
     "    Type:                     0x200006 (Unknown type)\n",
     "    Command:                  0xffffffff (DB_INVALID)\n"},
    {0x2301, 1, 0x20000D, "    State:                    0x2301 (DB_PROCESS_READ)\n",
     "    Type:                     0x20000d (DD_MS_HW_FRU_VERIFY_TYPE)\n",
     "    Command:                  0x1 (DB_READ)\n"},
};

TEST_F(CmdbOpsTest, CmdbtePrintsTheOperationOfARequest) {
    const brendl::CmRequestLayout& R = L.request;
    for (const CmdbteCase& c : kCmdbteCases) {
        RecordImage r = opRequest(0, 0, true, c.command, c.type);
        // The case's state replaces opRequest's 0x2302, so the State line depends only on the
        // case.
        r.set(R.state, c.state).set(R.dbData, 0xBEEF).set(R.dbWakeup, kWakeup).set(R.dbParam1, request(0));
        r.set(R.dbBufPtr, 0x85000000);
        place(r, request(0));
        EXPECT_EQ(run("cmdbte", "0x81000000"), std::string("DB Operation: 0x81000000\n"
                                                           "    Index:                    0xc\n") +
                                                   c.stateLine + c.typeLine + c.commandLine +
                                                   "    Data: 0x0000beef\n"
                                                   "    DB Action:     VERIDADOR!cm_db_op_done cm_request "
                                                   "0x81000000; buf_ptr 0x85000000\n"
                                                   "\n");
    }
    // 0x81005000 is request(5), which this test never places, so cmdbte fails on the request read.
    EXPECT_EQ(run("cmdbte", "0x81005000"), "Read CM_REQUEST @ 0x81005000 failed.\n");
}

TEST_F(CmdbOpsTest, CmdbteWithoutArgumentShowsTheCurrentPageOperation) {
    // Only the start of the text is checked. With no argument, the request is read at the address
    // itself, and the header shows 0x80400000.
    place(opRequest(0, 0, true, 2, 0x200001), kCurrentPageOp);
    EXPECT_EQ(run("cmdbte").rfind("DB Operation: 0x80400000\n", 0), 0u);
    // Resolving curr_page_op to 0 makes cmdbte read at 0x00000000. The result is a read failure,
    // not a lookup error.
    host.resolve("VERIDADOR!curr_page_op", 0);
    EXPECT_EQ(run("cmdbte"), "Read CM_REQUEST @ 0x00000000 failed.\n");
}

TEST_F(CmdbOpsTest, CmdbopWithThreeEmptyQueues) {
    // The image's arguments come in head-and-count pairs, for the active, busy and reservation
    // queues in that order. All zeros give three empty-queue lines.
    place(testkit::cmDbOpImage(0, 0, 0, 0, 0, 0), kDbOp);
    EXPECT_EQ(run("cmdbop"),
              "There are no elements in the active queue\n"
              "There are no elements in the busy queue\n"
              "There are no elements in the reservation queue\n");
    // Failing the first four bytes of the CM_DB_OP record (0x80300000 in the message) stops cmdbop
    // before any queue is printed.
    host.memory.failReads(kDbOp, 4);
    EXPECT_EQ(run("cmdbop"), "Read CM_DB_OP @ 0x80300000 failed.\n");
}

// The third busy request has no request block: its lines end at the Request Block line and the
// reservation queue follows.
TEST_F(CmdbOpsTest, CmdbopBusyQueueEndsAtARequestWithoutBlock) {
    // Busy chain 0 → 1 → 2 → 3, where request 2 has no block. Request 5 stands alone as the
    // reservation queue.
    place(opRequest(0, request(1), true, 2, 0x200001), request(0));
    place(opRequest(1, request(2), true, 2, 0x200001), request(1));
    place(opRequest(2, request(3), false, 2, 0x200001), request(2));
    place(opRequest(3, 0, true, 2, 0x200001), request(3));
    place(opRequest(5, 0, true, 2, 0x200001), request(5));
    // The busy count claims 4 elements. The walk still ends at request 2, so request 3 never
    // appears even though the chain reaches it.
    place(testkit::cmDbOpImage(0, 0, request(0), 4, request(5), 1), kDbOp);
    std::string text = run("cmdbop");
    std::string request2 = "CM REQUEST 0x81002000:";
    std::size_t at = text.find(request2);
    ASSERT_NE(at, std::string::npos) << text;
    // The busy header reports the stored count of 4, not the number of requests actually printed.
    EXPECT_EQ(text.rfind("There are no elements in the active queue\n"
                         "****************BUSY QUEUE ***************************\n"
                         "CM_DB_OP Busy Queue: 0x81000000\n"
                         "There are 4 elements in the Busy Queue\n"
                         "CM REQUEST 0x81000000:",
                         0),
              0u)
        << text;
    // A request with a block ends at its Flags1 line, then a blank line and kOps, before the next
    // request header.
    EXPECT_NE(text.find(std::string("            Flags1:    0x00\n\n") + kOps + "CM REQUEST 0x81001000:"),
              std::string::npos);
    // The search starts at request 2. Its text ends at "Request Block: 0x0" with no kOps, and the
    // reservation queue follows at once.
    EXPECT_NE(text.find("        Request Block: 0x0\n"
                        "****************RESERVATION QUEUE ***************************\n"
                        "CM_DB_OP Reservation Queue: 0x81005000\n"
                        "There are 1 elements in the Reservation Queue\n"
                        "CM REQUEST 0x81005000:",
                        at),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("CM REQUEST 0x81003000:"), std::string::npos);
    // The last thing printed is request 5's operation block.
    EXPECT_TRUE(text.ends_with(kOps));
}

TEST_F(CmdbOpsTest, CmdbopStopsAfterItsCountWhereItComesBackAndAtABreak) {
    // Two requests pointing at each other form a ring.
    place(opRequest(0, request(1), true, 2, 0x200001), request(0));
    place(opRequest(1, request(0), true, 2, 0x200001), request(1));
    // A count of three over a ring of two: the first request is not shown again.
    for (std::uint32_t count : {3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        place(testkit::cmDbOpImage(request(0), count, 0, 0, 0, 0), kDbOp);
        std::string text = run("cmdbop");
        std::size_t second = text.find("CM REQUEST 0x81001000:");
        ASSERT_NE(second, std::string::npos);
        // Exactly two request headers appear: request 0 and request 1.
        EXPECT_EQ(text.find("CM REQUEST", second + 1), std::string::npos);
        EXPECT_NE(text.find(std::string(kOps) + "List walk stopped: 0x81000000 was already visited.\n"
                                                "There are no elements in the busy queue\n"
                                                "There are no elements in the reservation queue\n"),
                  std::string::npos)
            << text;
    }
    // The count is still 0xFFFFFFFF from the loop. After request 0 the break stops the walk
    // without the "already visited" line, and both other queues still report empty.
    host.breakAfterPolls(2);  // the CM_DB_OP read polls once, the walk before each request
    std::string text = run("cmdbop");
    EXPECT_EQ(text.find("CM REQUEST 0x81001000:"), std::string::npos);
    EXPECT_TRUE(text.ends_with(std::string(kOps) + "There are no elements in the busy queue\n"
                                                   "There are no elements in the reservation queue\n"));
}

}  // namespace
}  // namespace cmdbtest
