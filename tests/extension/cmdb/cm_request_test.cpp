// The request printer, the queue row and the queue walk: a request in full, the edge cases of the
// printer as a table, and queues that end at their count, a null link, a failed read, a break or
// the walk bound.
#include "cmdb/cm_request.h"
#include "cmdb_fixture.h"
#include "framework/walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cmdbtest {
namespace {

using brendl::cm_print_queue;
using brendl::cm_print_queue_element;
using brendl::cm_print_request;

TEST_F(CmdbTest, PrintsARequestInFullWithItsRequestBlock) {
    const brendl::CmRequestLayout& R = L.request;
    // The request's next link is 0x81000800 and its request block is block(0).
    RecordImage r = testkit::cmRequestImage(0x81000800, block(0));
    // State 0x0302 prints with its name, and flags 0x400001 list one name for each of their two
    // set bits.
    r.set(R.prev, 0x81000400).set(R.op, 0x1b).set(R.state, 0x0302).set(R.flags, 0x400001).set(R.group, 4);
    r.set(R.lun, 17).set(R.fru, 33).set(R.errorCode, 0x55).set(R.cmQueueId, 3).set(R.chain, 0x81000c00);
    r.set(R.lccRequest, 0x83000000).set(R.subRequestCount, 6).set(R.subRequestComplete, 5);
    // The timestamp counts tenths of a second: 987 prints as 98.7.
    r.set(R.failureCount, 1).set(R.totalTransferCount, 4096).set(R.creationTimestamp, 987);
    for (std::uint32_t i = 0; i < 4; ++i)
        r.element(R.statusData, i).set(brendl::u32(0), 0xA0 + i);
    place(r, request(0));
    // Opcode 129 is 0x81 (HI_BIND); flags 0x12 give one unknown-flag line and
    // AUTO_TRESPASS_REQUEST, and flags1 0x80 gives one unknown line.
    place(testkit::requestBlockImage(129, 0x12, 0x80), block(0));

    int result = 0;
    std::string text = printed([&] { result = cm_print_request(request(0)); });
    // 1 means the request and its request block were both read.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text,
              "CM REQUEST 0x81000000:   prev 0x81000400; next 0x81000800\n"
              "    Operation:  0x1b\n"
              "    State:             0x302 (DB_REBUILD_WAIT_DB_OP_COMPLETE)\n"
              "    Flags:             0x00400001\n"
              "        CM_ORIGINATING_SP\n"
              "        CM_DONT_SEND_STATUS_FLG\n"
              "    Raid Group:        4\n"
              "    LUN:               17\n"
              "    FRU:               33\n"
              "    Error Code:        0x55\n"
              "    CM Queue ID:       0x3\n"
              "    Chain CM Request:  0x81000c00\n"
              "    LCC Request:       0x83000000\n"
              "    Sub Request Count: 6\n"
              "    Sub Complete:      5\n"
              "    Failure Count:     1\n"
              "    Total Transfer:    4096\n"
              "    Status Data:       000000a0 000000a1 000000a2 000000a3\n"
              "    Creation Timestamp:      98.7\n"
              "    PIO Transaction:\n"
              "        Request Block: 0x82000000\n"
              "            Opcode:    0x81 (HI_BIND)\n"
              "            Flags:     0x12\n"
              "                Unknown CM REQUEST PIO Request Block flag\n"
              "                AUTO_TRESPASS_REQUEST\n"
              "            Flags1:    0x80\n"
              "                Unknown CM REQUEST PIO Request Block flag1\n"
              "\n");
}

// Each case: the value handed to the printer, what it prints at first, a line the output holds,
// whether the output ends at the Request Block line, and the result.
struct PrinterCase {
    const char* name;
    std::uint32_t value;
    // These go into the state, flags and creation timestamp fields of request(0) before the
    // printer runs.
    std::uint32_t state, flags, created;
    bool withBlock;
    const char* begins;
    const char* holds;
    int result;
};

// 0xC5 and 0xC7 values print without reading memory; low bits 1 and 2 on a request address print
// their id lines and then the request with those bits cleared; every block is the fixture's
// opcode-2 block, shown as HI_OPEN.
const PrinterCase kPrinterCases[] = {
    {"special C5", 0xC5000042, 0, 0, 0, true, "CM_FORMAT_ID 42\n", "CM_FORMAT_ID 42\n", 1},
    {"special C7", 0xC7000042, 0, 0, 0, true, "?whom 0xc7000000 0x42\n", "?whom 0xc7000000 0x42\n", 1},
    {"pigeon hole", request(0) | 1, 0, 0, 0, true, "CM_PIDGEON_HOLE_ID 81000001\nCM REQUEST 0x81000000:",
     "Request Block: 0x82000000\n", 1},
    {"erase database", request(0) | 2, 0, 0, 0, true, "CM_ERASE_DATABASE_ID 81000002\nCM REQUEST 0x81000000:",
     "Opcode:    0x2 (HI_OPEN)\n", 1},
    {"both bits", request(0) | 3, 0, 0, 0, true,
     "CM_PIDGEON_HOLE_ID 81000003\nCM_ERASE_DATABASE_ID 81000003\nCM REQUEST 0x81000000:", "PIO Transaction:\n",
     1},
    {"no request block", request(0), 0, 0, 0, false, "CM REQUEST 0x81000000:",
     "    PIO Transaction:\n        Request Block: 0x0\n", 0},
    {"state 0x1901", request(0), 0x1901, 0, 0, true, "CM REQUEST", "    State:             0x1901 (RELEASE)\n", 1},
    {"state 0x0010", request(0), 0x0010, 0, 0, true, "CM REQUEST",
     "    State:             0x10 (Unknown CM REQUEST state)\n", 1},
    {"flags 0x40", request(0), 0, 0x40, 0, true, "CM REQUEST",
     "    Flags:             0x00000040\n        Unknown CM REQUEST flag\n    Raid Group:", 1},
    {"timestamp 12345", request(0), 0, 0, 12345, true, "CM REQUEST", "    Creation Timestamp:    1234.5\n", 1},
};

TEST_F(CmdbTest, PrinterEdgeCases) {
    for (const PrinterCase& c : kPrinterCases) {
        SCOPED_TRACE(c.name);
        // Clearing memory keeps the previous case's request block from showing through in the
        // no-block case.
        host.memory.clear();
        place(requestImage(0, 0, c.withBlock)
                  .set(L.request.state, c.state)
                  .set(L.request.flags, c.flags)
                  .set(L.request.creationTimestamp, c.created),
              request(0));
        int result = -1;
        std::string text = printed([&] { result = cm_print_request(c.value); });
        // rfind at position 0 tests that the output begins with the expected text.
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
        EXPECT_NE(text.find(c.holds), std::string::npos) << text;
        EXPECT_EQ(result, c.result);
        if (!c.withBlock) {
            // A request without a block ends at its Request Block line and returns 0.
            EXPECT_TRUE(text.ends_with("Request Block: 0x0\n")) << "nothing follows a missing block";
        }
    }
}

TEST_F(CmdbTest, PrinterStopsAtAFailedRead) {
    int result = -1;
    // An unreadable request gives only the read error and returns 0.
    EXPECT_EQ(printed([&] { result = cm_print_request(request(9)); }), "Read CM_REQUEST @ 0x81009000 failed.\n");
    EXPECT_EQ(result, 0);
    place(testkit::cmRequestImage(0, block(9)), request(9));
    std::string text = printed([&] { result = cm_print_request(request(9)); });
    // An unreadable block shows the Request Block line, then the read error, and returns 0.
    EXPECT_TRUE(text.ends_with("        Request Block: 0x82000900\nRead REQUEST_BLOCK @ 0x82000900 failed.\n")) << text;
    EXPECT_EQ(result, 0);
}

TEST_F(CmdbTest, RowShowsTheAgeAndTheStateName) {
    const brendl::CmRequestLayout& R = L.request;
    RecordImage r = testkit::cmRequestImage(request(1));
    // Created 105 tenths before the clock, the row's age is 10.5 seconds.
    r.set(R.state, 0x1901).set(R.lun, 5).set(R.fru, 7).set(R.creationTimestamp, kClockNow - 105);
    r.set(R.subRequestCount, 2).set(R.failureCount, 1).set(R.chain, 0x8100abcd).set(R.extId, 0x2a);
    r.set(R.senderInfo, 0x63);
    place(r, request(0));
    std::uint32_t next = 0;
    int result = 0;
    // Chain, ext_id and sender print as "0x" and a space-padded 8-wide hex field; the row ends in
    // "\r\n" and the state name.
    EXPECT_EQ(printed([&] { result = cm_print_queue_element(request(0), &next); }),
              "0x81000000 | 0x1901 |    5 |   7 |   10.5    |     2  |    1 |0x8100abcd|0x      2a|0x      63| "
              "RELEASE\r\n");
    EXPECT_EQ(result, 1);
    // The row hands back the request's next link through its out parameter.
    EXPECT_EQ(next, request(1));
}

TEST_F(CmdbTest, RowWithoutTheClockShowsTheAgeZero) {
    host.memory.failReads(kClock, 4);
    placeChain(0, 1);
    std::uint32_t next = 1;
    EXPECT_EQ(printed([&] { cm_print_queue_element(request(0), &next); }),
              "Read the_clock @ 0x80100000 failed.\n"
              "0x81000000 | 0x 100 |    0 |   0 |    0.0    |     0  |    0 |0x       0|0x       0|0x       0| "
              "BIND_START\r\n");
    // 0 is the single chain request's null link, written over the caller's 1.
    EXPECT_EQ(next, 0u);
}

TEST_F(CmdbTest, RowOfAnUnreadableRequestFails) {
    std::uint32_t next = 7;
    int result = 1;
    EXPECT_EQ(printed([&] { result = cm_print_queue_element(request(3), &next); }),
              "Read QUEUE_ELEMENT @ 0x81003000 failed.\n");
    EXPECT_EQ(result, 0);
    // A failed read leaves next untouched and returns 0.
    EXPECT_EQ(next, 7u);
}

TEST_F(CmdbTest, QueueEndsAtItsCountOrAtTheEndOfItsChain) {
    placeChain(0, 5);
    placeChain(10, 2);
    // The count ends the walk at three of five requests; a chain of two with a count of 3 ends at
    // its null link with no message.
    EXPECT_EQ(printed([&] { cm_print_queue({request(0), 3}); }),
              "Count: 3\n" + std::string(kColumns) + row(0, 0) + row(1, 1) + row(2, 2));
    EXPECT_EQ(printed([&] { cm_print_queue({request(10), 3}); }),
              "Count: 3\n" + std::string(kColumns) + row(10, 0) + row(11, 1));
    // A zero first request gives the one-line empty message and no table.
    EXPECT_EQ(printed([&] { cm_print_queue({0, 0}); }), "No Active cm elements on queue\n");
}

TEST_F(CmdbTest, QueueEndsAtARowThatCannotBeRead) {
    placeChain(0, 2, request(7));
    // A link to the unplaced request(7) ends the rows with its read error.
    EXPECT_EQ(printed([&] { cm_print_queue({request(0), 5}); }),
              "Count: 5\n" + std::string(kColumns) + row(0, 0) + row(1, 1) + "Read QUEUE_ELEMENT @ 0x81007000 failed.\n");
}

TEST_F(CmdbTest, LongQueueStopsAtTheWalkBound) {
    placeChain(0, 7);
    brendl::walkStepLimit = 5;
    // Refilling after setting the limit gives this walk a budget of 5 steps.
    brendl::refillWalkBudget();
    // A count of 0xFFFFFFFF prints as -1 and does not end the walk.
    std::string text = printed([&] { cm_print_queue({request(0), 0xFFFFFFFF}); });
    EXPECT_EQ(text, "Count: -1\n" + std::string(kColumns) + row(0, 0) + row(1, 1) + row(2, 2) + row(3, 3) +
                        row(4, 4) + "List walk stopped after 5 elements.\n");
}

TEST_F(CmdbTest, CyclicQueueStopsAtTheRequestItTookBefore) {
    placeChain(0, 2, request(0));
    char stop[80];
    // The stop message names the revisited request as 8-digit hex.
    std::snprintf(stop, sizeof stop, "List walk stopped: 0x%08x was already visited.\n", request(0));
    std::string text = printed([&] { cm_print_queue({request(0), 0xFFFFFFFF}); });
    EXPECT_EQ(text, "Count: -1\n" + std::string(kColumns) + row(0, 0) + row(1, 1) + stop);
}

TEST_F(CmdbTest, BreakEndsTheQueueSilently) {
    placeChain(0, 5);
    // Two polls let two rows print; the break then ends the walk without a message.
    host.breakAfterPolls(2);
    EXPECT_EQ(printed([&] { cm_print_queue({request(0), 5}); }),
              "Count: 5\n" + std::string(kColumns) + row(0, 0) + row(1, 1));
}

}  // namespace
}  // namespace cmdbtest
