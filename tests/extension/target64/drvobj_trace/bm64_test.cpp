// !bm, the shared !bmcount and the request-block searches of the 64-bit-target flavour over the
// fixture module's buffer-manager records.
#include "drvobj64_target.h"

#include "extapi/extapi.h"
#include "framework/walk.h"

#include <gmock/gmock.h>

namespace bm64_test {
namespace {

using namespace drvobj64;
using testing::HasSubstr;

constexpr std::uint64_t kGroups = 0xFFFFF80020000000ULL;
constexpr std::uint64_t kRequests = 0xFFFFF80021000000ULL;
constexpr std::uint64_t kVectors = 0xFFFFF80022000000ULL;
constexpr std::uint64_t kProcesses = 0xFFFFF80023000000ULL;
constexpr std::uint64_t kNames = 0xFFFFF80024000000ULL;

const char* const kBanner = "\nThis macro prints out 100's of BM_MEMORY_VECTORs, and can take a while.\n\n";
const char* const kControlLabels = "ctl SM       ctl SECTOR   ctl 16KB      data 16KB      ";
const char* const kIdLabels =
    "SG-1     SG-9     SG-33    SG-129   SIOTS   FRUTS   BM-Req   SCB      MCB      HIRB     HISB     ";

class BufferManager64 : public DrvObjViews64 {
protected:
    std::uint64_t group(std::uint32_t i) const { return kGroups + 0x1000 * i; }
    std::uint64_t request(std::uint32_t i) const { return kRequests + 0x200 * i; }
    std::uint64_t vector(std::uint32_t i) const { return kVectors + 0x100 * i; }
    std::uint64_t sptbl(std::uint32_t i) const { return kProcesses + 0x200 * i; }

    // Group i at the global of symbol, its counts 1-9 in current, low, max order.
    testkit::RecordBuilder placeGroup(const char* global, std::uint32_t i)
    {
        host.memory.put64(symbol(global), group(i));
        testkit::RecordBuilder g = rec("BM_MEMORY_GROUP", group(i));
        for (std::uint32_t k = 0; k < 3; ++k)
            g.set("buffer_count[" + std::to_string(k) + "]", 1 + k)
                .set("buffer_low_water[" + std::to_string(k) + "]", 4 + k)
                .set("desired_buffer_count[" + std::to_string(k) + "]", 7 + k);
        return g;
    }
    // Process i named name (an SPTBL whose UPTBL names it).
    std::uint64_t process(std::uint32_t i, const std::string& name)
    {
        const std::uint64_t user = sptbl(i) + 0x100, text = kNames + 0x200 * i;
        rec("SPTBL", sptbl(i)).set("user_ptbl", user);
        rec("UPTBL", user).set("name", text);
        host.memory.map(text, 0x200);
        host.memory.putText(text, name);
        return sptbl(i);
    }
    testkit::RecordBuilder vec(std::uint32_t i, std::uint32_t allocated, std::uint64_t owner, std::uint64_t next)
    {
        return rec("BM_MEMORY_VECTOR", vector(i))
            .set("is_allocated", allocated)
            .set("process_p", owner)
            .set("region_id", 0x10 + i)
            .set("group_ptr", group(1))
            .set("priority", 0x20 + i)
            .set("list_p", next);
    }
    std::string countLine(std::uint64_t head, std::uint64_t tail, const char* max3 = "9") const
    {
        return printfText("current 1 2 3 low 4 5 6 max 7 8 %s PEND 0x%llx 0x%llx\n", max3, ull(head), ull(tail));
    }
    std::string vectorLine(std::uint32_t i, const std::string& name) const
    {
        return printfText("0x%llx region %d group %llx priority %d %s\n", ull(vector(i)), 0x10 + i, ull(group(1)),
                          0x20 + i, name.c_str());
    }
    // Group 1 at BM_SG_9_ID: a request without an owner, then one of "cache"; an allocated vector
    // of "cache", a free one, and an allocated one without an owner.
    void busyGroup()
    {
        const std::uint64_t cache = process(1, "cache");
        placeGroup("VERIDADOR!BM_SG_9_ID", 1)
            .set("req_queue.head_p", request(0))
            .set("req_queue.tail_p", request(1))
            .set("list_p", vector(0))
            .set("desired_buffer_count[2]", 0x80000000u);
        rec("BM_REQ_BLK_S", request(0)).set("next_p", request(1));
        rec("BM_REQ_BLK_S", request(1)).set("process_p", cache);
        vec(0, 1, cache, vector(1));
        vec(1, 0, cache, vector(2));
        vec(2, 1, 0, 0);
        host.clearLogs();
    }
    std::string busyGroupText(bool vectors) const
    {
        std::string text = countLine(request(0), request(1), "-2147483648") +
                           printfText("PEND: 0x%llx \n", ull(request(0))) +
                           printfText("PEND: 0x%llx cache\n", ull(request(1)));
        if (vectors)
            text += vectorLine(0, "cache") + vectorLine(2, "");
        return text;
    }
};

TEST_F(BufferManager64, GroupsAtZeroPrintTheirLabelsOnOneLine)
{
    EXPECT_EQ(testkit::run("bm"), std::string(kBanner) + kControlLabels + kIdLabels);
    EXPECT_EQ(testkit::run("bmcount"), std::string(kControlLabels) + kIdLabels);
}

TEST_F(BufferManager64, GroupShowsCountsWaitingRequestsAndAllocatedVectors)
{
    busyGroup();
    const std::string before = std::string(kControlLabels) + "SG-1     SG-9     ";
    const std::string after = "SG-33    SG-129   SIOTS   FRUTS   BM-Req   SCB      MCB      HIRB     HISB     ";
    EXPECT_EQ(testkit::run("bm"), kBanner + before + busyGroupText(true) + after);
    // Counts only: the waiting requests still, no vectors.
    EXPECT_EQ(testkit::run("bmcount"), before + busyGroupText(false) + after);
}

TEST_F(BufferManager64, EmptyQueueAndOwnerNamesCutAt63Characters)
{
    const std::string name(64, 'n');
    placeGroup("VERIDADOR!bm_small_group_ptr", 0).set("list_p", vector(0));
    vec(0, 1, process(2, name), 0);
    std::string out = testkit::run("bm");
    EXPECT_THAT(out, HasSubstr("ctl SM       " + countLine(0, 0) + vectorLine(0, name.substr(0, 63)) +
                               "ctl SECTOR   "));
}

TEST_F(BufferManager64, FailedReadsEndTheirWalkOrGroup)
{
    busyGroup();
    // The first request's link cannot be read: that walk ends, the vectors still print.
    const std::uint64_t link = rec("BM_REQ_BLK_S", request(0)).at("next_p");
    host.memory.failReads(link, 8);
    std::string out = testkit::run("bmcount");
    EXPECT_THAT(out, HasSubstr(printfText("PEND: 0x%llx \nErr reading BM_REQ_BLK_S field:next_p at %llx\nSG-33", ull(request(0)),
                                          ull(request(0)))));
    out = testkit::run("bm");
    EXPECT_THAT(out, HasSubstr(printfText("at %llx\n", ull(request(0))) + vectorLine(0, "cache")));

    // A count that cannot be read shows 0; the owner's UPTBL pointer that cannot be read ends the
    // vector walk.
    host.memory.failReads(group(1) + rec("BM_MEMORY_GROUP", group(1)).place("buffer_low_water").offset + 4, 4);
    host.memory.failReads(sptbl(1) + rec("SPTBL", sptbl(1)).place("user_ptbl").offset, 8);
    out = testkit::run("bm");
    EXPECT_THAT(out, HasSubstr("current 1 2 3 low 4 0 6 max"));
    EXPECT_THAT(out, HasSubstr(printfText("Err reading SPTBL field:user_ptbl at %llx\nSG-33", ull(sptbl(1)))));
}

TEST_F(BufferManager64, GlobalThatCannotBeReadEndsItsListing)
{
    const std::uint64_t at = symbol("VERIDADOR!BM_SG_33_ID");
    host.memory.failReads(at, 8);
    std::string out = testkit::run("bmcount");
    EXPECT_EQ(out, std::string(kControlLabels) + "SG-1     SG-9     SG-33    " +
                       printfText("Read VERIDADOR!BM_SG_33_ID @ 0x%llx failed.\n", ull(at)));
}

TEST_F(BufferManager64, CyclicVectorListStopsAtTheWalkBound)
{
    placeGroup("VERIDADOR!BM_HISB_ID", 3).set("list_p", vector(0));
    vec(0, 1, 0, vector(1));
    vec(1, 1, 0, vector(0));
    std::string out = testkit::run("bm");
    EXPECT_THAT(out, testing::EndsWith(vectorLine(0, "") + vectorLine(1, "") +
                                       printfText("List walk stopped: 0x%llx was already visited.\n", ull(vector(0)))));
    brendl::walkStepLimit = 1;
    out = testkit::run("bm");
    EXPECT_THAT(out, testing::EndsWith(vectorLine(0, "") + "List walk stopped after 1 elements.\n"));
}

// A pending list that comes back to a request ends only itself: the group's vectors and the later
// groups follow (both commands). A spent budget ends the command after its stop line.
TEST_F(BufferManager64, CyclicPendingListEndsOnlyItself)
{
    busyGroup();
    rec("BM_REQ_BLK_S", request(1)).set("next_p", request(0));
    const std::string before = std::string(kControlLabels) + "SG-1     SG-9     ";
    const std::string after = "SG-33    SG-129   SIOTS   FRUTS   BM-Req   SCB      MCB      HIRB     HISB     ";
    const std::string stop = printfText("List walk stopped: 0x%llx was already visited.\n", ull(request(0)));
    EXPECT_EQ(testkit::run("bm"), kBanner + before + busyGroupText(false) + stop + vectorLine(0, "cache") +
                                      vectorLine(2, "") + after);
    EXPECT_EQ(testkit::run("bmcount"), before + busyGroupText(false) + stop + after);
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("bm"), kBanner + before + countLine(request(0), request(1), "-2147483648") +
                                      printfText("PEND: 0x%llx \n", ull(request(0))) +
                                      "List walk stopped after 1 elements.\n");
}

TEST_F(BufferManager64, BreakEndsEachWalkButNotTheCountLines)
{
    busyGroup();
    placeGroup("VERIDADOR!BM_HIRB_ID", 2).set("req_queue.head_p", request(0)).set("req_queue.tail_p", request(1));
    host.breakAfterPolls(0);
    std::string out = testkit::run("bm");
    EXPECT_THAT(out, HasSubstr("SG-9     " + countLine(request(0), request(1), "-2147483648") + "SG-33"));
    EXPECT_THAT(out, HasSubstr("HIRB     " + countLine(request(0), request(1)) + "HISB     "));
    EXPECT_EQ(out.find("PEND: "), std::string::npos);
}

TEST_F(BufferManager64, BreakEndsTheVectorWalk)
{
    placeGroup("VERIDADOR!BM_MCB_ID", 3).set("list_p", vector(0));
    vec(0, 1, 0, vector(1));
    vec(1, 1, 0, 0);
    host.breakAfterPolls(1);
    EXPECT_THAT(testkit::run("bm"), HasSubstr("MCB      " + countLine(0, 0) + vectorLine(0, "") + "HIRB     HISB     "));
}

// The request-block group at BM_PEND_REQ_ID: vectors 0-4 on the total list, each holding request i.
class RequestSearch64 : public BufferManager64 {
protected:
    void SetUp() override
    {
        BufferManager64::SetUp();
        placeGroup("VERIDADOR!BM_PEND_REQ_ID", 5).set("list_p", vector(0)).set("free_list_ptr", vector(3));
        for (std::uint32_t i = 0; i < 5; ++i)
            rec("BM_MEMORY_VECTOR", vector(i))
                .set("list_p", i + 1 < 5 ? vector(i + 1) : 0)
                .set("memory_ptr", request(i))
                .set("is_allocated", i % 2 == 0 ? 1 : 0);
        // The free list: 3, then 1.
        rec("BM_MEMORY_VECTOR", vector(3)).set("next", vector(1));
        const std::uint64_t owner = process(4, "raidWorker");
        // 0: a buffer request of raidWorker naming 0xCAFE with its original; 1: no callback, a
        // database request; 2: 0xCAFE, a mirror request; 3: 0xBEEF, a queue request; 4: 0xCAFE.
        rec("BM_REQ_BUFFER_S", request(20)).set("region_id", 3).set("num_bytes", 4096);
        rec("BM_REQ_BLK_S", request(0))
            .set("process_p", owner)
            .set("request_type", 1)
            .set("type.buffer", request(20))
            .set("priority", 0xFFFF)
            .set("quantity", 7)
            .set("orig_req_blk.quantity", 9)
            .set("next_p", request(2))
            .set("callback_fcn_p", 0xCAFE)
            .set("arg1", 0xA1)
            .set("arg2", 0xFFFFF800000000A2ULL)
            .set("orig_req_blk.callback_fcn_p", 0xD00D)
            .set("orig_req_blk.arg1", 0xB1)
            .set("orig_req_blk.arg2", 0xB2)
            .set("orig_req_blk.allocated_mv_p", vector(0));
        rec("BM_REQ_BLK_S", request(1)).set("request_type", 2).set("type.db_id", 0xFFFFF80000001234ULL);
        rec("BM_REQ_BLK_S", request(2)).set("request_type", 3).set("type.num_sectors", 0x80).set("callback_fcn_p", 0xCAFE);
        rec("BM_REQ_BLK_S", request(3)).set("request_type", 9).set("type.group_p", group(5)).set("callback_fcn_p", 0xBEEF);
        rec("BM_REQ_BLK_S", request(4)).set("request_type", 3).set("callback_fcn_p", 0xCAFE);
        host.clearLogs();
    }
    std::string progress(std::uint32_t i) const { return printfText("BMREQ[%d]: 0x%llx \n", i, ull(request(i))); }
    std::string header(std::uint32_t i, const char* who, std::uint32_t type, int prio, int num, int orig,
                       std::uint64_t next) const
    {
        return printfText("BM-Req[%d]: 0x%llx type %d prio %d num %d orig num %d who %s next 0x%llx\n", i,
                          ull(request(i)), type, prio, num, orig, who, ull(next));
    }
    std::string request0() const
    {
        return header(0, "raidWorker", 1, 65535, 7, 9, request(2)) + "\tArg1 0xa1 Arg2 0xfffff800000000a2\n" +
               "\tORIG Arg1 0xb1 Arg2 0xb2\n" + "\tBUFFER region 3 num bytes 4096\n";
    }
    std::string request1() const { return header(1, "NULL", 2, 0, 0, 0, 0) + "\tDB ID 0xfffff80000001234\n"; }
    std::string request2() const { return header(2, "NULL", 3, 0, 0, 0, 0) + "\tArg1 0x0 Arg2 0x0\n\tMIRROR num sectors 0x80\n"; }
    std::string request3() const
    {
        return header(3, "NULL", 9, 0, 0, 0, 0) + "\tArg1 0x0 Arg2 0x0\n" +
               printfText("\tQUEUE group ptr 0x%llx\n", ull(group(5)));
    }
    std::string request4() const { return header(4, "NULL", 3, 0, 0, 0, 0) + "\tArg1 0x0 Arg2 0x0\n\tMIRROR num sectors 0x0\n"; }
};

TEST_F(RequestSearch64, SearchesByCallback)
{
    struct Case {
        const char* command;
        const char* args;
        std::string expected;
    };
    const Case cases[] = {
        {"findbmreq", "-1", request0() + progress(0) + request1() + request2() + request3() + request4()},
        {"findbmreq", "", progress(0) + request1()},
        {"findbmreq", "0xCAFE", request0() + progress(0) + request2() + request4()},
        {"findbmreq", "0x1", progress(0)},
        // Only the allocated vectors 0, 2 and 4, at their places on the list.
        {"findbmreqinuse", "-1", request0() + progress(0) + request2() + request4()},
        {"findbmreqinuse", "0xBEEF", progress(0)},
        // The free list: vector 3, then 1; the positions count along it.
        {"findbmreqnext", "-1",
         printfText("BM-Req[%d]: 0x%llx type %d prio %d num %d orig num %d who %s next 0x%llx\n", 0, ull(request(3)), 9,
                    0, 0, 0, "NULL", 0ull) +
             "\tArg1 0x0 Arg2 0x0\n" + printfText("\tQUEUE group ptr 0x%llx\n", ull(group(5))) +
             printfText("BMREQ[%d]: 0x%llx \n", 0, ull(request(3))) +
             printfText("BM-Req[%d]: 0x%llx type %d prio %d num %d orig num %d who %s next 0x%llx\n", 1, ull(request(1)),
                        2, 0, 0, 0, "NULL", 0ull) +
             "\tDB ID 0xfffff80000001234\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        EXPECT_EQ(testkit::run(c.command, c.args), c.expected);
    }
}

TEST_F(RequestSearch64, EmptyFreeListAndNoGroupPrintNothing)
{
    rec("BM_MEMORY_GROUP", group(5)).set("free_list_ptr", 0);
    EXPECT_EQ(testkit::run("findbmreqnext", "-1"), "");
    // A global holding 0: the first-vector read at the offset of list_p fails, and nothing is found.
    host.memory.put64(symbol("VERIDADOR!BM_PEND_REQ_ID"), 0);
    const std::uint32_t list = rec("BM_MEMORY_GROUP", group(5)).place("list_p").offset;
    EXPECT_EQ(testkit::run("findbmreq", "-1"),
              printfText("Error:Failed to Read address from 0x%x for BM_MEMORY_GROUP\n", list));
}

TEST_F(RequestSearch64, OwnerNameOfEightyCharactersAndItsFailedRead)
{
    const std::string name(90, 'w');
    const std::uint64_t text = kNames + 0x200 * 4;
    host.memory.putText(text, name);
    std::string out = testkit::run("findbmreq", "0xCAFE");
    EXPECT_THAT(out, HasSubstr("who " + name.substr(0, 80) + " next"));
    // A name byte that cannot be read ends that request's print, with the low 32 bits of the address.
    host.memory.failReads(text + 5, 1);
    out = testkit::run("findbmreq", "0xCAFE");
    EXPECT_EQ(out, "Read name @ 0x24000800 failed.\n" + progress(0) + request2() + request4());
}

TEST_F(RequestSearch64, ProgressEveryHundredVectorsAndCyclicListStops)
{
    // 250 vectors: lines at 0, 100 and 200.
    for (std::uint32_t i = 0; i < 250; ++i)
        rec("BM_MEMORY_VECTOR", kVectors + 0x100000 + 0x40 * i)
            .set("list_p", i + 1 < 250 ? kVectors + 0x100000 + 0x40 * (i + 1) : 0)
            .set("memory_ptr", 0x1000 + i);
    rec("BM_MEMORY_GROUP", group(5)).set("list_p", kVectors + 0x100000);
    host.clearLogs();
    EXPECT_EQ(testkit::run("findbmreqinuse", "-1"),
              "BMREQ[0]: 0x1000 \nBMREQ[100]: 0x1064 \nBMREQ[200]: 0x10c8 \n");

    rec("BM_MEMORY_VECTOR", vector(4)).set("list_p", vector(0));
    rec("BM_MEMORY_GROUP", group(5)).set("list_p", vector(0));
    std::string out = testkit::run("findbmreq", "0xBEEF");
    EXPECT_EQ(out, progress(0) + request3() + printfText("List walk stopped: 0x%llx was already visited.\n", ull(vector(0))));
}

TEST_F(RequestSearch64, AllocationChainIsWalkedAndBounded)
{
    // Request 0's chain: vector 0, then 2, then back to 0.
    rec("BM_MEMORY_VECTOR", vector(0)).set("next", vector(2));
    rec("BM_MEMORY_VECTOR", vector(2)).set("next", vector(0));
    std::string out = testkit::run("findbmreq", "0xCAFE");
    // The chain stops where it comes back; the search goes on.
    const std::string cameBack = printfText("List walk stopped: 0x%llx was already visited.\n", ull(vector(0)));
    EXPECT_EQ(out, request0() + cameBack + progress(0) + request2() + request4());
    brendl::walkStepLimit = 4;
    out = testkit::run("findbmreq", "0xCAFE");
    // The search's next vector finds the budget spent.
    EXPECT_EQ(out, request0() + cameBack + progress(0) + "List walk stopped after 4 elements.\n");

    // The chain itself spends the budget: no progress line follows its stop line.
    brendl::walkStepLimit = 3;
    EXPECT_EQ(testkit::run("findbmreq", "0xCAFE"), request0() + "List walk stopped after 3 elements.\n");

    // A vector of the chain whose group pointer is short shows only that failure.
    brendl::walkStepLimit = 100000;
    rec("BM_MEMORY_VECTOR", vector(2)).set("next", 0);
    const std::uint64_t groupPtr = vector(2) + rec("BM_MEMORY_VECTOR", vector(2)).place("group_ptr").offset;
    host.memory.failReads(groupPtr + 4, 4);
    out = testkit::run("findbmreq", "0xCAFE");
    EXPECT_THAT(out, HasSubstr("\tBUFFER region 3 num bytes 4096\n" +
                               printfText("Error:Failed to Read address from 0x%llx for BM_MEMORY_VECTOR\n", ull(groupPtr)) +
                               progress(0)));
}

// A failed read of the request's kind ends its print: no allocation chain follows, and the search
// goes on with its next vector.
TEST_F(RequestSearch64, AFailedKindReadEndsThePrinter)
{
    // Request 2's chain starts at a vector that cannot be read, so a walk of it would show.
    const std::uint64_t lost = kVectors + 0x80000;
    rec("BM_REQ_BLK_S", request(2)).set("orig_req_blk.allocated_mv_p", lost);
    std::string chain;
    for (const char* field : {"memory_ptr", "group_ptr", "next"})
        chain += printfText("Error:Failed to Read address from 0x%llx for BM_MEMORY_VECTOR\n",
                            ull(lost + target->module("veridador").place("BM_MEMORY_VECTOR", field).offset));
    const std::string mirror = header(2, "NULL", 3, 0, 0, 0, 0) + "\tArg1 0x0 Arg2 0x0\n";
    EXPECT_EQ(testkit::run("findbmreq", "0xCAFE"),
              request0() + progress(0) + mirror + "\tMIRROR num sectors 0x80\n" + chain + request4());

    const std::uint64_t kind = rec("BM_REQ_BLK_S", request(2)).at("type");
    struct Case {
        std::uint32_t type;
        std::uint64_t buffer;  // type 1's BM_REQ_BUFFER_S, with region 5 and 512 bytes
        const char* failing;   // the field of the buffer or the union that cannot be read
        std::string failure;
    };
    const Case cases[] = {
        {1, request(21), "region_id", printfText("Err reading BM_REQ_BUFFER_S field:region_id at %llx\n", ull(request(21)))},
        {1, request(22), "num_bytes", printfText("Err reading BM_REQ_BUFFER_S field:num_bytes at %llx\n", ull(request(22)))},
        {3, 0, "num_sectors", printfText("Err reading BM_REQUEST_TYPE_U field:num_sectors at %llx\n", ull(kind))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        rec("BM_REQ_BLK_S", request(2)).set("request_type", c.type).set("type.buffer", c.buffer);
        if (c.buffer != 0) {
            rec("BM_REQ_BUFFER_S", c.buffer).set("region_id", 5).set("num_bytes", 512);
            host.memory.failReads(rec("BM_REQ_BUFFER_S", c.buffer).at(c.failing), 4);
        } else {
            rec("BM_REQ_BLK_S", request(2)).set("type.num_sectors", 0x80);
            host.memory.failReads(rec("BM_REQUEST_TYPE_U", kind).at(c.failing), 4);
        }
        EXPECT_EQ(testkit::run("findbmreq", "0xCAFE"),
                  request0() + progress(0) + header(2, "NULL", c.type, 0, 0, 0, 0) + "\tArg1 0x0 Arg2 0x0\n" +
                      c.failure + request4());
    }

    // The union's offset cannot be found: every request's print ends there, request 0's chain
    // is not read either.
    host.typedReads = [answers = host.typedReads](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        if (request == extapi::IG_DUMP_SYMBOL_INFO && param->nFields == 1 &&
            std::string(param->sName) == "BM_REQ_BLK_S" && std::string(param->Fields[0].fName) == "type")
            return 6;
        return answers(request, data, size);
    };
    const std::string noOffset = "Error in reading type offset of BM_REQ_BLK_S \n";
    host.clearLogs();
    EXPECT_EQ(testkit::run("findbmreq", "0xCAFE"),
              header(0, "raidWorker", 1, 65535, 7, 9, request(2)) + "\tArg1 0xa1 Arg2 0xfffff800000000a2\n" +
                  "\tORIG Arg1 0xb1 Arg2 0xb2\n" + noOffset + progress(0) + mirror + noOffset +
                  header(4, "NULL", 3, 0, 0, 0, 0) + "\tArg1 0x0 Arg2 0x0\n" + noOffset);
    const std::uint64_t allocated = rec("BM_REQ_BLK_S", request(0)).at("orig_req_blk.allocated_mv_p");
    for (const testkit::MemoryRead& read : host.reads)
        EXPECT_NE(read.address, allocated);
}

TEST_F(RequestSearch64, BreakEndsTheSearch)
{
    // Before the second vector: the polls of the first vector, of the ten bytes of "raidWorker" and its
    // NUL, and of the one vector of its chain come first.
    host.breakAfterPolls(13);
    EXPECT_EQ(testkit::run("findbmreq", "-1"), request0() + progress(0));
    // Inside the owner's name: that request is not printed and the search ends.
    host.breakAfterPolls(3);
    EXPECT_EQ(testkit::run("findbmreq", "-1"), progress(0));
}

}  // namespace
}  // namespace bm64_test
