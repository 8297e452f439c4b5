// The request-queue, page-queue and wait-queue views.
#include "cache_fixture.h"
#include "cache_page_records.h"
#include "framework/abort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace queue_views_test {
namespace {

using namespace cachetest;
using testkit::PageTarget;
using testkit::run;

// Address at which the fixture resolves SimOddFlag. SetUp writes 0 there, and the queue views then
// report "Currently on SP-A". Tests write 1 to get SP-B.
constexpr std::uint32_t kSimOddFlag = 0x80520000;
// Page flag bits that pageLine shows as "SP-A " and "SP-B ". With both set, as in kSpA | kSpB,
// both names print in that order.
constexpr std::uint32_t kSpA = 0x04000000, kSpB = 0x02000000;

class QueueTest : public CacheTest {
protected:
    // The base fixture must fill host before PageTarget is built over it. SimOddFlag is then
    // resolved and zeroed so each test starts on SP A.
    void SetUp() override {
        CacheTest::SetUp();
        pages.emplace(host);
        host.resolve("VERIDADOR!SimOddFlag", kSimOddFlag);
        host.memory.put32(kSimOddFlag, 0);
    }
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    // Kept optional so it can be built after CacheTest::SetUp. t() dereferences it, so it is valid
    // only once SetUp has run.
    std::optional<PageTarget> pages;
    PageTarget& t() { return *pages; }

    // Expected dump of one CAQE written by caqe() with the same at and id. Each fixed number
    // mirrors a field caqe sets, e.g. lu 3 gives "Lun 0x3" and startingLda 0x100 gives "Start
    // 0x100".
    std::string caqeText(std::uint32_t at, std::uint32_t id) {
        return f("\nCAQE at 0x%x\n\n", at) + "state: minor: 0x5\nflags:\n" + f("ReqID: 0x%x\n", id) +
               "Error Info: 0x7   Ext Status: 0x8\n" + f("N/P caqe: 0x%x 0x%x\n", 0x11, 0x12) +
               "Lun 0x3 Start 0x100 Current 0x108 Xfer 0x110\nBlk Rem 0x20 Xfer Ct 0x21  Missing Pg Cnt 0x22\n"
               "PageCt 0x23\nSGLen 0x24\nIntegrity Chain N/P:  0x25, 0x26\nNextWait: 0x27  NextSync: 0x28\n"
               "DataSet: 0x29\n\n";
    }
    // next goes into nextRequestCaqe and links the request chain, with 0 ending it. Every other
    // field gets a fixed value that caqeText expects.
    void caqe(std::uint32_t at, std::uint32_t id, std::uint32_t next) {
        RecordImage c = testkit::caqeImage();
        c.set(C.minorState, 5).set(C.requestId, id).set(C.errorInfo, 7).set(C.extStatus, 8).set(C.nextCaqe, 0x11);
        c.set(C.prevCaqe, 0x12).set(C.lu, 3).set(C.startingLda, 0x100).set(C.currentLda, 0x108).set(C.xferLda, 0x110);
        c.set(C.blocksRemaining, 0x20).set(C.transferCount, 0x21).set(C.missingPageCount, 0x22);
        c.set(C.pageCount, 0x23).set(C.sgLen, 0x24).set(P.caqeIntegrityNext, 0x25).set(P.caqeIntegrityPrev, 0x26);
        c.set(C.nextWaiter, 0x27).set(C.nextSync, 0x28).set(C.dataSet, 0x29).set(C.nextRequestCaqe, next);
        c.place(host.memory, at);
    }
    // Pages at the addresses linked through next_in_cache_lru and next_in_unit_lru.
    void chain(const std::vector<std::uint32_t>& at, const std::vector<std::uint32_t>& flags) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            RecordImage p = testkit::cachePage(1, 0x10 * i, static_cast<std::uint32_t>(i), flags[i]);
            std::uint32_t next = i + 1 < at.size() ? at[i + 1] : 0;
            p.set(P.page.nextInCacheLru, next).set(P.page.nextInUnitLru, next);
            p.place(host.memory, at[i]);
        }
    }
    // Writes an LRU header at address. maxQueueLength 9, arrivals 4 and busy 2 are fixed because
    // stats() prints exactly those numbers.
    void lru(std::uint32_t address, std::uint32_t first, std::uint32_t length) {
        RecordImage q = testkit::caCacheLruImage();
        q.set(P.lru.first, first).set(P.lru.queueLength, length).set(P.lru.maxQueueLength, 9);
        q.set(P.lru.arrivals, 4).set(P.lru.queueBusy, 2);
        q.place(host.memory, address);
    }
    // Expected header for a queue written by lru(). sp names the SP the view reports being on.
    static std::string stats(const char* sp, std::uint32_t length) {
        return f("Currently on %s\n", sp) + f("Queue statistics: queue length: %d Max queue length: %d\n", length, 9) +
               "                  Arrivals: 4 Queue busy: 2\n";
    }
    // Expected line for chain() page i. For example i=1 with kSpA|kSpB gives "RC Pg 0x00000001:
    // Lun 0x0001  Lda 0x00000010  Locks(0x6000000): SP-A SP-B ".
    static std::string pageLine(std::uint32_t i, std::uint32_t flags, const char* locks) {
        return f("RC Pg 0x%08x: Lun 0x%04x  Lda 0x%08x  Locks(0x%x): ", i, 1, 0x10 * i, flags) + locks + "\n";
    }
};

TEST_F(QueueTest, RequestQueueUpToTheLimit) {
    // Request-queue headers sit 24 bytes apart, so slot 3 is at offset 72. The output names it
    // "Target 0x3" and ca_request_queue[3].
    const std::uint32_t header = CacheTarget::kRequestQueue + 24 * 3;
    target().queue(header, 0x81000000, 3);
    // The word 12 bytes into the header is the one printed as max_queue_length = 4.
    host.memory.put32(header + 12, 4);
    caqe(0x81000000, 0xA, 0x81000200);
    caqe(0x81000200, 0xB, 0x81000400);
    caqe(0x81000400, 0xC, 0);
    std::string head = "Cache Cmds for Target 0x3:\nca_request_queue[3].queue_length = 3\n"
                       "ca_request_queue[3].max_queue_length = 4\nca_request_queue[3].arrivals = 0\n"
                       "ca_request_queue[3].queue_busy = 0\n";
    // The second argument caps how many CAQEs are printed. 2 stops after two, while 0 follows the
    // chain until a next link of 0 and prints all three.
    EXPECT_EQ(run("cachecmds", "3 2"), head + caqeText(0x81000000, 0xA) + caqeText(0x81000200, 0xB));
    EXPECT_EQ(run("cachecmds", "3 0"),
              head + caqeText(0x81000000, 0xA) + caqeText(0x81000200, 0xB) + caqeText(0x81000400, 0xC));
    // With no count given, a break after the first poll leaves only the first CAQE in the output.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("cachecmds", "3"), head + caqeText(0x81000000, 0xA));
}

TEST_F(QueueTest, PageQueueOptions) {
    const brendl::WriteCacheTableLayout& W = P.writeTable;
    t().word(PageTarget::kWriteTableSymbol, 0x84000000);
    t().word(PageTarget::kReadTableSymbol, 0x86000000);
    // Unit 5's LRU lies units.offset + 5 * stride into the write table and holds two pages. Unit
    // 0's LRU, at units.offset, is empty.
    lru(0x84000000 + W.units.offset + W.units.stride * 5, 0x87000000, 2);
    lru(0x84000000 + W.units.offset, 0, 0);
    chain({0x87000000, 0x87000100}, {kSpA, kSpB});
    // "-u5" picks unit 5 and the verbose 1 lists both pages. With "-u 5" the output matches the
    // empty unit 0 header written above, with no pages.
    EXPECT_EQ(run("ca_pgq", "-u5 1"), stats("SP-A", 2) + pageLine(0, kSpA, "SP-A ") + pageLine(1, kSpB, "SP-B "));
    EXPECT_EQ(run("ca_pgq", "-u 5"), stats("SP-A", 0));
    host.clearLogs();
    // An unknown option prints only the usage line. The read count after clearLogs pins the reads
    // made before it at two.
    EXPECT_EQ(run("ca_pgq", "-x"), "!ca_pgq [-f|-p|-w|-u<UNIT>|-U<UNIT>|-r|-R<UNIT>|-e<UNIT>] [VERBOSE]\n");
    EXPECT_EQ(host.reads.size(), 2u);
}

TEST_F(QueueTest, OtherSpsPagesAndQueueProblems) {
    chain({0x87000000, 0x87000100, 0x87000200}, {kSpA, kSpA | kSpB, kSpB});
    // Arguments are the queue address, a print flag and the link to follow, 0 to 3 as the message
    // below lists. With flag 0 only pages carrying SP B's bit print, each behind "-> ". Here
    // length 2 stops the walk at page 1, so the link to 0x87000200 is reported.
    lru(0x8D000000, 0x87000000, 2);
    // On SP A a local LRU lists SP B's pages; the chain goes on past the counted length.
    EXPECT_EQ(run("ca_pgq", "0x8D000000 0 1"),
              stats("SP-A", 2) + "-> " + pageLine(1, kSpA | kSpB, "SP-A SP-B ") +
                  "Possible queue problem: Linked list 87000200 queue length (2)\n"
                  "Found 1 pages owned by SP-B on the LRU\n");
    // On SP B a peer LRU lists SP B's pages; the chain ends before the counted length.
    host.memory.put32(kSimOddFlag, 1);
    // A length of 5 is longer than the three-page chain, so the walk hits the 0 link after 3
    // pages. Pages 1 and 2 both carry SP B's bit, giving 2 owned pages.
    lru(0x8D000000, 0x87000000, 5);
    EXPECT_EQ(run("ca_pgq", "0x8D000000 0 2"),
              stats("SP-B", 5) + "-> " + pageLine(1, kSpA | kSpB, "SP-A SP-B ") + "-> " + pageLine(2, kSpB, "SP-B ") +
                  "Possible queue problem: Linked list NULL before queue length (3)\n"
                  "Found 2 pages owned by SP-B on the LRU\n");
    // A length of 0 with a non-null first page is reported at once, and no page is walked.
    lru(0x8D000000, 0x87000000, 0);
    EXPECT_EQ(run("ca_pgq", "0x8D000000 1 0"),
              stats("SP-B", 0) + "Possible queue problem: Linked list 87000000 queue length (0)\n");
    lru(0x8D000000, 0x87000000, 3);
    // Flag 1 prints each page. Link value 5 is rejected after page 0, so the walk ends as if the
    // list were null after one page.
    EXPECT_EQ(run("ca_pgq", "0x8D000000 1 5"),
              stats("SP-B", 3) + pageLine(0, kSpA, "SP-A ") +
                  "Illegal value link value of 5, should be 0 (cache LRU) or 1 (unit LRU) or 2 (peer cache LRU) or 3 "
                  "(peer unit LRU)\nPossible queue problem: Linked list NULL before queue length (1)\n");
    // A break after one poll stops the walk after page 0 and reports how many pages were scanned.
    host.breakAfterPolls(1);
    EXPECT_EQ(run("ca_pgq", "0x8D000000 1 0"), stats("SP-B", 3) + pageLine(0, kSpA, "SP-A ") + "Interrupt, scanned 1\n");
}

TEST_F(QueueTest, WaitQueuesAreAllReadBeforeTheFirstLine) {
    // The five write-cache wait queues, read in this order. The fourth, fed, lands at 0x80530300.
    const char* names[] = {"sgl", "pages", "flush_sgl", "fed", "flushes"};
    std::uint32_t at = 0x80530000;
    std::string expected = "Write cache related wait queue statistics\n";
    // Each queue gets its symbol at the next 0x100 step, a header with length n, and its expected
    // block appended.
    auto queue = [&](const std::string& symbol, std::uint32_t n) {
        host.resolve("VERIDADOR!" + symbol, at);
        target().queue(at, 0, n);
        expected += "\n" + symbol + " \n" +
                    f("\tCurrent Queue length: %d Max Queue length: %d Arrivals: %d Queue Busy: %d\n", n, 0, 0, 0);
        at += 0x100;
    };
    // Lengths 1 to 7 are all different, so a block printed for the wrong queue would not match.
    std::uint32_t n = 1;
    for (const char* name : names)
        queue(std::string("ca_waiting_for_") + name + "_queue", n++);
    expected += "\n\nRead cache wait queue statistics\n";
    queue("ca_waiting_read_sgl_queue", n++);
    queue("ca_waiting_for_read_cache_pages_queue", n++);
    EXPECT_EQ(run("ca_queuestats"), expected);
    // fed is read last.
    host.memory.failReads(0x80530300, 24);
    // Failing the 24-byte header of fed leaves only the failure message, with not even the heading
    // printed. This shows every queue is read before output starts.
    EXPECT_EQ(run("ca_queuestats"), readFailed("VERIDADOR!ca_waiting_for_fed_queue", 0x80530300));
}

}  // namespace
}  // namespace queue_views_test
