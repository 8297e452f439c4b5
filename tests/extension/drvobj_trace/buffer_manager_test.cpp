// The buffer manager's views (!bm, !bmcount, !findbmreq, !findbmreqnext, !findbmreqinuse).
#include "backend_fixture.h"

#include "framework/walk.h"

#include <gtest/gtest.h>

namespace buffer_manager_test {
namespace {

using namespace backendtest;
using testkit::run;

// Fake addresses: groups lie 0x100 apart, vectors 0x40, requests 0x80 and processes 0x1000 apart.
constexpr std::uint32_t kSymbols = 0x80B00000, kGroups = 0x80C00000, kVectors = 0x80D00000,
                        kRequests = 0x80E00000, kProcess = 0x80F00000;

// Places buffer-manager groups, vectors, requests and processes in fake memory, and predicts each
// group's counts line.
class BmTest : public BackendViewTest {
protected:
    // Each row's symbol gets its own 4-byte slot at kSymbols + 4 * i, which holds 0 until
    // placeGroup stores a group there. Rows whose slot stays 0 print only their label.
    void SetUp() override {
        BackendViewTest::SetUp();
        for (std::uint32_t i = 0; i < BM.controlGroups + BM.idGroups; ++i)
            word(BM.groups[i].symbol, kSymbols + 4 * i, 0);
    }
    static std::uint32_t group(std::uint32_t i) { return kGroups + 0x100 * i; }
    static std::uint32_t vector(std::uint32_t i) { return kVectors + 0x40 * i; }
    static std::uint32_t request(std::uint32_t i) { return kRequests + 0x80 * i; }
    // Group row i of the table, with its counts from base, pending requests from head and vectors from list.
    RecordImage placeGroup(std::uint32_t row, std::uint32_t base, std::uint32_t head, std::uint32_t list) {
        // Points the row's symbol slot at the group, so the view finds the group through the
        // symbol.
        host.memory.put32(kSymbols + 4 * row, group(row));
        RecordImage g = testkit::bmGroupImage();
        // Three arrays of three values each: current counts are base + k, low marks base + 10 + k
        // and desired counts base + 20 + k, which counts() prints as current, low and max.
        for (std::uint32_t k = 0; k < 3; ++k) {
            g.element(BM.count, k).set(brendl::u32(0), base + k);
            g.element(BM.lowWater, k).set(brendl::u32(0), base + 10 + k);
            g.element(BM.desired, k).set(brendl::u32(0), base + 20 + k);
        }
        // The request head is written as both head and tail, so the PEND part of the counts line
        // shows it twice.
        g.set(BM.reqHead, head).set(BM.reqTail, head).set(BM.groupList, list);
        g.place(host.memory, group(row));
        return g;
    }
    static std::string counts(std::uint32_t base, std::uint32_t head) {
        return f("current %d %d %d low %d %d %d max %d %d %d PEND 0x%x 0x%x\n", base, base + 1, base + 2, base + 10,
                 base + 11, base + 12, base + 20, base + 21, base + 22, head, head);
    }
    // Process n named name.
    std::uint32_t process(std::uint32_t n, const std::string& name) {
        // Places a process record named name at kProcess + 0x1000 * n and returns its address.
        std::uint32_t at = kProcess + 0x1000 * n;
        testkit::placeProcess(host.memory, at, testkit::sptblImage(), at + 0x100, at + 0x200, name);
        return at;
    }
    // Concatenates the labels of rows from to to - 1.
    static std::string labels(std::uint32_t from, std::uint32_t to, const brendl::BmGroupRow* rows) {
        std::string text;
        for (std::uint32_t i = from; i < to; ++i)
            text += rows[i].label;
        return text;
    }
};

TEST_F(BmTest, ZeroGroupsLeaveTheirLabelsOnOneLine) {
    // Labels of all 15 rows, run together on one line with no counts lines.
    std::string want = std::string("ctl SM       ") + "ctl SECTOR   " + "ctl 16KB      " + "data 16KB      " +
                       "SG-1     " + "SG-9     " + "SG-33    " + "SG-129   " + "SIOTS   " + "FRUTS   " + "BM-Req   " +
                       "SCB      " + "MCB      " + "HIRB     " + "HISB     ";
    EXPECT_EQ(run("bm"), want);
    EXPECT_EQ(run("bmcount"), want);
}

TEST_F(BmTest, PendingRequestsAndHoldersWithNamesCutTo63) {
    std::string longName(100, 'w');
    std::uint32_t owner = process(0, longName);
    std::uint32_t other = process(1, "short");
    // Request 0 belongs to the long-named process, and request 1 has no process, so its PEND line
    // ends with an empty name.
    testkit::bmRequestImage().set(BM.next, request(1)).set(BM.requestProcess, owner).place(host.memory, request(0));
    testkit::bmRequestImage().set(BM.requestProcess, 0).place(host.memory, request(1));
    // Vectors 0 (allocated to the short one), 1 (free), 2 (allocated to the long one).
    testkit::bmVectorImage().set(BM.vectorList, vector(1)).set(BM.isAllocated, 1).set(BM.region, 2)
        .set(BM.groupPtr, group(1)).set(BM.priority, 3).set(BM.process, other).place(host.memory, vector(0));
    // Vector 1 is not allocated, so it appears on no holder line.
    testkit::bmVectorImage().set(BM.vectorList, vector(2)).place(host.memory, vector(1));
    testkit::bmVectorImage().set(BM.isAllocated, 1).set(BM.region, 1).set(BM.groupPtr, group(1))
        .set(BM.process, owner).place(host.memory, vector(2));
    // Group row 1 has counts from base 100 and its pending chain starting at request 0.
    placeGroup(1, 100, request(0), vector(0));
    // Both the PEND lines and the holder lines cut process names to 63 characters.
    std::string name63 = longName.substr(0, 63);
    std::string pend = f("PEND: 0x%x %s\n", request(0), name63.c_str()) + f("PEND: 0x%x \n", request(1));
    std::string holders = f("0x%x region %d group %x priority %d %s\n", vector(0), 2, group(1), 3, "short") +
                          f("0x%x region %d group %x priority %d %s\n", vector(2), 1, group(1), 0, name63.c_str());
    const brendl::BmGroupRow* rows = BM.groups;
    // A row's label comes right before its counts line, so the text for rows 0 and 1 precedes row
    // 1's counts.
    std::string before = labels(0, 2, rows), after = labels(2, 15, rows);
    EXPECT_EQ(run("bm"), before + counts(100, request(0)) + pend + holders + after);
    // bmcount prints the same text as bm except the holder lines.
    EXPECT_EQ(run("bmcount"), before + counts(100, request(0)) + pend + after);
}

TEST_F(BmTest, AFailedLookupEndsItsHalfOnly) {
    // Row 1's symbol resolves to 0, which makes the lookup fail, and the symbol slot of row 5
    // becomes unreadable.
    host.resolve(BM.groups[1].symbol, 0);
    host.memory.failReads(kSymbols + 4 * 5, 4);
    // The failed lookup at row 1 skips rows 2 and 3 and printing resumes at row 4; the read
    // failure at row 5 ends everything after it.
    std::string want = std::string(BM.groups[0].label) + BM.groups[1].label +
                       f("GetExpression(%s) failed.\n", BM.groups[1].symbol) + labels(4, 6, BM.groups) +
                       readFailed(BM.groups[5].symbol, kSymbols + 4 * 5);
    EXPECT_EQ(run("bm"), want);
}

TEST_F(BmTest, AVectorLoopStopsWhereItComesBack) {
    // A vector whose list pointer points to itself.
    testkit::bmVectorImage().set(BM.vectorList, vector(0)).place(host.memory, vector(0));
    placeGroup(0, 1, 0, vector(0));
    // The vector loop ends with the cycle line, and the later rows still print.
    EXPECT_EQ(run("bm"), BM.groups[0].label + counts(1, 0) + f("List walk stopped: 0x%08X was already visited.\n", vector(0)) +
                             labels(1, 15, BM.groups));
}

TEST_F(BmTest, ABreakInAPendingChainEndsItsWalksButNotTheCounts) {
    testkit::bmRequestImage().set(BM.next, request(1)).place(host.memory, request(0));
    testkit::bmRequestImage().place(host.memory, request(1));
    placeGroup(0, 1, request(0), 0);
    // Group 5 shares group 0's pending chain.
    placeGroup(5, 7, request(0), 0);
    // A break after one poll stops group 0's chain after request 0 and empties group 5's chain,
    // while every counts line still prints.
    host.breakAfterPolls(1);
    // The counts lines of the later groups still come; their chains stop at once.
    EXPECT_EQ(run("bmcount"), BM.groups[0].label + counts(1, request(0)) + f("PEND: 0x%x \n", request(0)) +
                                  labels(1, 5, BM.groups) + BM.groups[5].label + counts(7, request(0)) +
                                  labels(6, 15, BM.groups));
}

// A pending chain that comes back to a request ends only itself: the group's holders and the later
// groups follow (both listings); a spent budget ends the command after its stop line.
TEST_F(BmTest, APendingChainThatComesBackEndsOnlyItself) {
    // Requests 0 and 1 point to each other, forming a two-request loop.
    testkit::bmRequestImage().set(BM.next, request(1)).place(host.memory, request(0));
    testkit::bmRequestImage().set(BM.next, request(0)).place(host.memory, request(1));
    // An allocated vector with no process prints an empty name and priority 0.
    testkit::bmVectorImage().set(BM.isAllocated, 1).set(BM.region, 4).set(BM.groupPtr, group(0))
        .place(host.memory, vector(0));
    placeGroup(0, 1, request(0), vector(0));
    // Group 5 has neither pending requests nor vectors.
    placeGroup(5, 7, 0, 0);
    std::string pend = f("PEND: 0x%x \n", request(0)) + f("PEND: 0x%x \n", request(1)) +
                       f("List walk stopped: 0x%08X was already visited.\n", request(0));
    std::string holder = f("0x%x region %d group %x priority %d %s\n", vector(0), 4, group(0), 0, "");
    std::string later = labels(1, 5, BM.groups) + BM.groups[5].label + counts(7, 0) + labels(6, 15, BM.groups);
    EXPECT_EQ(run("bm"), BM.groups[0].label + counts(1, request(0)) + pend + holder + later);
    EXPECT_EQ(run("bmcount"), BM.groups[0].label + counts(1, request(0)) + pend + later);
}

TEST_F(BmTest, ASpentBudgetEndsTheCommandAfterItsStopLine) {
    testkit::bmRequestImage().set(BM.next, request(1)).place(host.memory, request(0));
    testkit::bmRequestImage().place(host.memory, request(1));
    testkit::bmVectorImage().set(BM.isAllocated, 1).place(host.memory, vector(0));
    placeGroup(0, 1, request(0), vector(0));
    placeGroup(5, 7, 0, 0);
    // A one-step budget ends the command after request 0's stop line, so there are no holder lines
    // and no later rows.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(run("bm"), BM.groups[0].label + counts(1, request(0)) + f("PEND: 0x%x \n", request(0)) +
                             "List walk stopped after 1 elements.\n");
}

// The request-block group with n vectors; vector i holds request i, whose callback is callback(i).
class FindBmReqTest : public BmTest {
protected:
    // The row of the request-block group; each test resolves the BM_PEND_REQ_ID symbol to this
    // row's slot.
    static constexpr std::uint32_t kReqRow = 10;
    void vectors(std::uint32_t n, std::uint32_t freeFirst) {
        // The group is placed once, then placed again with its free-list head set to vector
        // freeFirst.
        RecordImage g = placeGroup(kReqRow, 0, 0, vector(0));
        g.set(BM.groupFree, vector(freeFirst)).place(host.memory, group(kReqRow));
        for (std::uint32_t i = 0; i < n; ++i) {
            // Vectors are chained in index order on both the group list and the free list. Odd
            // vectors are allocated, and vector i holds request i.
            testkit::bmVectorImage().set(BM.vectorList, i + 1 < n ? vector(i + 1) : 0)
                .set(BM.vectorFree, i + 1 < n ? vector(i + 1) : 0).set(BM.isAllocated, i % 2)
                .set(BM.memoryPtr, request(i)).set(BM.groupPtr, group(kReqRow)).place(host.memory, vector(i));
            // Request types cycle through 1 to 4, which selects the line from kinds[i % 4] in
            // req().
            testkit::bmRequestImage().set(BM.callback, callback(i)).set(BM.type, 1 + i % 4).set(BM.typeArgument, 9)
                .set(BM.bytes, 512).set(BM.quantity, i).set(BM.origQuantity, 2 * i).set(BM.requestPriority, 1)
                .place(host.memory, request(i));
        }
    }
    // Callbacks repeat with period 3: 0 for i = 0, 3, 6 and so on, otherwise 0x90000100 or
    // 0x90000200.
    static std::uint32_t callback(std::uint32_t i) { return i % 3 == 0 ? 0 : 0x90000000 + 0x100 * (i % 3); }
    // Expected text for request i; the callback lines appear only when callback(i) is nonzero.
    static std::string req(std::uint32_t i, const char* who = "NULL") {
        static const char* const kinds[] = {"\tBUFFER region 9 num bytes 512\n", "\tDB ID 0x9\n",
                                            "\tMIRROR num sectors 0x9\n", "\tQUEUE group ptr 0x9\n"};
        std::string text = f("BM-Req[%d]: 0x%x type %d prio %d num %d orig num %d who %s next 0x%x\n", i, request(i),
                             1 + i % 4, 1, i, 2 * i, who, 0);
        if (callback(i) != 0)
            text += f("callback function = %s\n", i % 3 == 1 ? "VERIDADOR!cb_one" : "VERIDADOR!cb_two") +
                    "\tArg1 0x0 Arg2 0x0\n";
        return text + kinds[i % 4];
    }
};

TEST_F(FindBmReqTest, FiltersByCallbackWithProgressEveryHundredVectors) {
    host.resolve("VERIDADOR!BM_PEND_REQ_ID", kSymbols + 4 * kReqRow);
    host.symbolAt(0x90000100, "VERIDADOR!cb_one");
    host.symbolAt(0x90000200, "VERIDADOR!cb_two");
    vectors(250, 0);
    std::string none, all;
    // A progress line follows requests 0, 100 and 200 whether or not they pass the filter.
    for (std::uint32_t i = 0; i < 250; ++i) {
        if (callback(i) == 0)
            none += req(i);
        all += req(i);
        if (i % 100 == 0) {
            none += f("BMREQ[%d]: 0x%x \n", i, request(i));
            all += f("BMREQ[%d]: 0x%x \n", i, request(i));
        }
    }
    // An empty argument selects requests whose callback is null; "-1" selects every request.
    EXPECT_EQ(run("findbmreq", ""), none);
    EXPECT_EQ(run("findbmreq", "-1"), all);
}

TEST_F(FindBmReqTest, TheFreeListAndTheAllocatedOnes) {
    host.resolve("VERIDADOR!BM_PEND_REQ_ID", kSymbols + 4 * kReqRow);
    host.symbolAt(0x90000100, "VERIDADOR!cb_one");
    // Five vectors, with the free list starting at vector 3.
    vectors(5, 3);
    // The free list from vector 3: numbered from 0 there.
    std::string next = f("BMREQ[%d]: 0x%x\n", 0, request(3));
    // The free list holds vectors 3 and 4, numbered 0 and 1. Request 3 has a null callback, so
    // only its progress line shows, while request 4's cb_one matches and prints as BM-Req[1].
    EXPECT_EQ(run("findbmreqnext", "0x90000100"), next + "BM-Req[1]: " + req(4).substr(req(4).find("0x")));
    // Every vector counts, and the progress line comes for vector 0, which is not allocated.
    std::string inuse = f("BMREQ[%d]: 0x%x\n", 0, request(0)) + req(1) + req(3);
    EXPECT_EQ(run("findbmreqinuse", "-1"), inuse);
}

TEST_F(FindBmReqTest, AnOwnerNameIsCutAt80) {
    host.resolve("VERIDADOR!BM_PEND_REQ_ID", kSymbols + 4 * kReqRow);
    vectors(1, 0);
    std::string longName(100, 'q');
    std::uint32_t owner = process(0, longName);
    // Type 2 selects the DB ID line, whose argument is 0 in this fresh image.
    testkit::bmRequestImage().set(BM.requestProcess, owner).set(BM.type, 2).place(host.memory, request(0));
    // Here the owner name is cut at 80 characters, where bm cuts it at 63.
    std::string want = f("BM-Req[0]: 0x%x type 2 prio 0 num 0 orig num 0 who %s next 0x0\n", request(0),
                         longName.substr(0, 80).c_str()) +
                       "\tDB ID 0x0\n" + f("BMREQ[0]: 0x%x \n", request(0));
    EXPECT_EQ(run("findbmreq", "0"), want);
}

// A request's vector chain that comes back ends only itself and the search goes on; when it spends
// the budget no progress line follows.
TEST_F(FindBmReqTest, AVectorChainThatComesBackEndsOnlyItself) {
    host.resolve("VERIDADOR!BM_PEND_REQ_ID", kSymbols + 4 * kReqRow);
    host.symbolAt(0x90000100, "VERIDADOR!cb_one");
    vectors(2, 0);
    // Request 0's first vector is vector 5, whose free link points to itself.
    testkit::bmRequestImage().set(BM.firstVector, vector(5)).set(BM.type, 2).place(host.memory, request(0));
    testkit::bmVectorImage().set(BM.vectorFree, vector(5)).set(BM.groupPtr, group(kReqRow)).place(host.memory, vector(5));
    std::string first = f("BM-Req[%d]: 0x%x type %d prio %d num %d orig num %d who NULL next 0x%x\n", 0, request(0), 2,
                          0, 0, 0, 0) + "\tDB ID 0x0\n";
    // After the cycle line, the search goes on with request 0's progress line and then request 1.
    EXPECT_EQ(run("findbmreq", "-1"), first + f("List walk stopped: 0x%08X was already visited.\n", vector(5)) +
                                       f("BMREQ[%d]: 0x%x \n", 0, request(0)) + req(1));
    brendl::walkStepLimit = 2;
    // With a two-step budget the command ends at the stop line, with no progress line and no
    // request 1.
    EXPECT_EQ(run("findbmreq", "-1"), first + "List walk stopped after 2 elements.\n");
}

TEST_F(FindBmReqTest, ABreakEndsTheSearch) {
    host.resolve("VERIDADOR!BM_PEND_REQ_ID", kSymbols + 4 * kReqRow);
    vectors(3, 0);
    // A break after one poll leaves request 0 and its progress line only.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("findbmreq", "-1"), req(0) + f("BMREQ[0]: 0x%x \n", request(0)));
}

}  // namespace
}  // namespace buffer_manager_test
