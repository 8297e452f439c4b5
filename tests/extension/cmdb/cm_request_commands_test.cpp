// !cmrequest, !cmrbq, !cmrq, !cmrgq and !cmrequests over requests on the CM request queue, the
// RAID-group busy queue, the database-operation queues and the drives' request slots.
#include "cmdb_fixture.h"
#include "framework/walk.h"
#include "lu_raid_records.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdbtest {
namespace {

// The whole output whenever the option word is not one of the listed words exactly.
const char* const kCmrequestsHelp =
    "!cmrequests \n  Displays all allocated cm_elements in various queues and other data structures.\n"
    "  !cmrequests <no args> Display all allocated cm_elements.\n"
    "  -cmrq       Only display the CM Request Queue.\n"
    "  -cmrgq      Only Display the CM Raid Group Busy Queue.\n"
    "  -cmdbop     Only displays information about the cm_request in the cm_db_op queue\n"
    "  -cmfru fru  Display FRU cm request specified FRU number.\n"
    "\n";

class CmRequestsTest : public CmdbTest {
public:
    // The ADM_DATA image lives at kAdm; it reaches host memory only at placeAdm.
    testkit::AdmDataImage adm{kAdm};

    void SetUp() override {
        CmdbTest::SetUp();
        // Empty queue headers and an empty CM_DB_OP give every section something readable, so a
        // test fills only the sections it checks.
        placeQueue(kRequestQueue, 0, 0);
        placeQueue(kBusyQueue, 0, 0);
        place(testkit::cmDbOpImage(0, 0, 0, 0, 0, 0), kDbOp);
        // The pointer symbol resolves to kAdmPointer, which holds kAdm.
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
    }

    // Drive n holds request and rebuild request (0: none).
    void holdRequests(std::uint32_t n, std::uint32_t request, std::uint32_t rebuild) {
        const brendl::FruLayout& F = testkit::luRaidLayouts().fru;
        // Both fields go on the ADM image, so holdRequests must come before placeAdm.
        adm.fru(n).set(F.cmElement, request).set(F.rebuildCmElement, rebuild);
    }
    void placeAdm() { adm.place(host.memory); }
};

TEST_F(CmRequestsTest, EmptyEverywherePrintsNothing) {
    placeAdm();
    // Empty queues and drives print no section titles at all.
    EXPECT_EQ(run("cmrequests"), "");
    EXPECT_EQ(run("cmrequests", "-all"), "");
}

TEST_F(CmRequestsTest, EachSectionAndItsOptionWord) {
    placeChain(0, 2);
    placeQueue(kRequestQueue, request(0), 2);
    placeChain(10, 1);
    placeQueue(kBusyQueue, request(10), 1);
    placeChain(20, 1);
    placeChain(30, 3);
    // The arguments are the active queue's first request and count, the busy queue's, then the
    // reservation queue's; the busy queue here is empty.
    place(testkit::cmDbOpImage(request(20), 1, 0, 0, request(30), 3), kDbOp);
    placeChain(40, 2);
    holdRequests(3, request(40), request(41));
    // Drive 7 holds only a rebuild request, the same request 40 that drive 3 holds.
    holdRequests(7, 0, request(40));
    placeAdm();

    // row(n, i) is request n as the i-th link of its chain, in state 0x0100 + i.
    const std::string requestQueue = "\nCM REQUEST QUEUE\nCount: 2\n" + std::string(kColumns) + row(0, 0) + row(1, 1);
    const std::string busyQueue = "\nCM RAID GROUP BUSY QUEUE\nCount: 1\n" + std::string(kColumns) + row(10, 0);
    // The empty busy queue has no section, and the reservation queue's rows follow without a
    // second column line.
    const std::string dbOp = "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n"
                             "****************ACTIVE QUEUE***************************\n"
                             "Count: 1\n" +
                             std::string(kColumns) + row(20, 0) +
                             "****************RESERVATION QUEUE***************************\n"
                             "Count: 3\n" +
                             row(30, 0) + row(31, 1) + row(32, 2);
    // Drive 3 gives two rows and drive 7 one; "Count: 2" counts the two drives.
    const std::string frus = "\nFRU TABLE\n" + std::string(kColumns) + row(40, 0) + row(41, 1) + row(40, 0) +
                             "Count: 2\n";
    EXPECT_EQ(run("cmrequests"), requestQueue + busyQueue + dbOp + frus);
    EXPECT_EQ(run("cmrequests", "-all"), requestQueue + busyQueue + dbOp + frus);
    // Words after the option word are ignored.
    EXPECT_EQ(run("cmrequests", "-cmrq more words"), requestQueue);
    EXPECT_EQ(run("cmrequests", "-cmrgq"), busyQueue);
    EXPECT_EQ(run("cmrequests", "-cmdbop"), dbOp);
    EXPECT_EQ(run("cmrequests", "-cmfru"), frus);
    // A FRU number picks that drive alone, with no Count line; 0x3 shows the number is also read
    // in hex.
    EXPECT_EQ(run("cmrequests", "-cmfru 7"), "\nFRU TABLE\n" + std::string(kColumns) + row(40, 0));
    EXPECT_EQ(run("cmrequests", "-cmfru 0x3"), "\nFRU TABLE\n" + std::string(kColumns) + row(40, 0) + row(41, 1));
}

TEST_F(CmRequestsTest, AnOptionWordWithMoreLettersGivesTheHelpText) {
    placeAdm();
    // Longer, shorter, dashless and upper-case forms of an option word all get the help text.
    for (const char* args : {"-cmrqx", "-cmr", "cmrq", "-ALL"})
        EXPECT_EQ(run("cmrequests", args), kCmrequestsHelp) << args;
}

TEST_F(CmRequestsTest, CmfruFollowedByABlankShowsFruZero) {
    placeChain(0, 1);
    holdRequests(0, request(0), 0);
    placeAdm();
    // A blank after -cmfru with no number picks drive 0.
    EXPECT_EQ(run("cmrequests", "-cmfru "), "\nFRU TABLE\n" + std::string(kColumns) + row(0, 0));
}

TEST_F(CmRequestsTest, UnreadableRecordsEndTheCommandOrTheirWalk) {
    // A row that cannot be read ends its queue; the next section follows.
    placeChain(0, 1, request(9));
    place(testkit::cmDbOpImage(request(0), 3, 0, 0, 0, 0), kDbOp);
    placeAdm();
    EXPECT_EQ(run("cmrequests", "-cmdbop"),
              "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n"
              "****************ACTIVE QUEUE***************************\n"
              "Count: 3\n" +
                  std::string(kColumns) + row(0, 0) + "Read QUEUE_ELEMENT @ 0x81009000 failed.\n");
    // The ADM_DATA pointer, and a queue header that cannot be read, end the command.
    host.memory.failReads(kAdmPointer, 4);
    // The message names the symbol and its address.
    EXPECT_EQ(run("cmrequests", "-cmfru"), "Read VERIDADOR!adm_data_ptr @ 0x80500000 failed.\n");
    // Twelve unreadable bytes at the busy queue's header end the whole command; the empty request
    // queue before it printed nothing.
    host.memory.failReads(kBusyQueue, 12);
    EXPECT_EQ(run("cmrequests"), "Read QUEUE_HEADER @ 0x80200100 failed.\n");
}

// The database-operation queues of the report: a ring stops at the walk bound, a break ends it.
TEST_F(CmRequestsTest, DatabaseOperationQueueStopsWhereItComesBackAndAtABreak) {
    placeChain(0, 2, request(0));
    // A busy count of 0xFFFFFFFF prints as -1, so only the revisit stops the walk.
    place(testkit::cmDbOpImage(0, 0, request(0), 0xFFFFFFFF, 0, 0), kDbOp);
    const std::string head = "\nCM REQUEST ON THE ACTIVE, BUSY AND RESERVATION QUEUE (CMDB).\n"
                             "****************BUSY QUEUE ***************************\n"
                             "Count: -1\n";
    EXPECT_EQ(run("cmrequests", "-cmdbop"), head + row(0, 0) + row(1, 1) + "List walk stopped: 0x81000000 was already visited.\n");
    // After two polls the break comes before the second row, and no stop message is printed.
    host.breakAfterPolls(2);  // the CM_DB_OP read polls once, the walk before each row
    EXPECT_EQ(run("cmrequests", "-cmdbop"), head + row(0, 0));
}

TEST_F(CmRequestsTest, AdmDataPointerThatDoesNotResolve) {
    // A symbol that resolves to 0 ends the command with the GetExpression message.
    host.resolve("VERIDADOR!adm_data_ptr", 0);
    EXPECT_EQ(run("cmrequests", "-cmfru"), "GetExpression(VERIDADOR!adm_data_ptr) failed.\n");
}

TEST_F(CmRequestsTest, AllFruWalkStopsAtABreak) {
    placeChain(0, 1);
    for (std::uint32_t n = 0; n < 4; ++n)
        holdRequests(n, request(0), 0);
    placeAdm();
    // Six polls cover three of the four drive entries, so three rows print and the count reads 3.
    host.breakAfterPolls(2 * 3);  // each FRU entry: the walk's poll and one of its read
    std::string text = run("cmrequests", "-cmfru");
    EXPECT_EQ(text, "\nFRU TABLE\n" + std::string(kColumns) + row(0, 0) + row(0, 0) + row(0, 0) + "Count: 3\n");
}

TEST_F(CmdbTest, CmrequestPrintsOneRequest) {
    // 0xC3000005 prints as a named id without reading memory.
    EXPECT_EQ(run("cmrequest", "0xC3000005"), "CM_CORE_REQUEST 5\n");
    place(requestImage(0, 0, false), request(0));
    // An argument without "0x" is still read as hex; a request without a request block ends at its
    // Request Block line.
    EXPECT_TRUE(run("cmrequest", "81000000").ends_with("        Request Block: 0x0\n"));
}

TEST_F(CmdbTest, CmrqAndCmrgqPrintTheirQueues) {
    placeChain(0, 2);
    placeQueue(kRequestQueue, request(0), 2);
    placeQueue(kBusyQueue, 0, 0);
    // cmrq prints the table without the section title cmrequests adds, and an empty queue gets a
    // one-line message.
    EXPECT_EQ(run("cmrq"), "Count: 2\n" + std::string(kColumns) + row(0, 0) + row(1, 1));
    EXPECT_EQ(run("cmrgq"), "No Active cm elements on queue\n");
    host.memory.failReads(kBusyQueue, 12);
    EXPECT_EQ(run("cmrgq"), "Read QUEUE_HEADER @ 0x80200100 failed.\n");
}

// The request queue is a ring that ends at its own header.
TEST_F(CmdbTest, CmrbqWalksTheRingToItsHeader) {
    // The last request links back to the queue header's address, where the walk ends without a
    // stop message.
    placeChain(0, 3, kRequestQueue);
    placeQueue(kRequestQueue, request(0), 3);
    std::string text = run("cmrbq");
    for (std::uint32_t n = 0; n < 3; ++n)
        EXPECT_NE(text.find("CM REQUEST 0x8100" + std::to_string(n) + "000:"), std::string::npos) << n;
    EXPECT_TRUE(text.ends_with("            Flags1:    0x00\n\n")) << text;
}

TEST_F(CmdbTest, CmrbqStopsAfterARequestWithoutRequestBlock) {
    placeChain(0, 3, kRequestQueue);
    // Request 1 has no request block; the walk prints it and stops, so request 2 never prints.
    place(requestImage(1, request(2), false).set(L.request.state, 0x0101), request(1));
    placeQueue(kRequestQueue, request(0), 3);
    std::string text = run("cmrbq");
    EXPECT_NE(text.find("CM REQUEST 0x81001000:"), std::string::npos);
    EXPECT_EQ(text.find("CM REQUEST 0x81002000:"), std::string::npos);
    EXPECT_TRUE(text.ends_with("        Request Block: 0x0\n")) << text;
}

// A ring of two requests that misses the queue's head: the walk stops where it comes back, once.
TEST_F(CmdbTest, CmrbqOnACycleStopsWhereItComesBackAndAtABreak) {
    placeChain(0, 2, request(0));
    placeQueue(kRequestQueue, request(0), 2);
    std::string text = run("cmrbq");
    EXPECT_TRUE(text.ends_with("\nList walk stopped: 0x81000000 was already visited.\n")) << text;
    EXPECT_NE(text.find("CM REQUEST 0x81001000:"), std::string::npos);
    // The stop message appears exactly once.
    EXPECT_EQ(text.find("List walk stopped"), text.rfind("List walk stopped"));
    // A break after the first poll leaves only the first request printed.
    host.breakAfterPolls(1);
    text = run("cmrbq");
    EXPECT_NE(text.find("CM REQUEST 0x81000000:"), std::string::npos);
    EXPECT_EQ(text.find("CM REQUEST 0x81001000:"), std::string::npos);
}

}  // namespace
}  // namespace cmdbtest
