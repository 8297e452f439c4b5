// A sound cache far larger than the command's walk budget is walked whole by the page walks; a
// damaged table whose buckets all lead into one long chain prints no more than a sound listing;
// a first list that closes into a cycle ends only that list.
#include "cache_fixture.h"
#include "cache_page_records.h"
#include "framework/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace large_cache_test {
namespace {

using namespace cachetest;
using testkit::PageTarget;
using testkit::run;

constexpr std::uint32_t kPages = 250000, kBuckets = 131072;
constexpr std::uint32_t kFirstPage = 0x90000000, kSimOddFlag = 0x80510000;
constexpr std::uint32_t kSpA = 0x04000000, kSpB = 0x02000000, kWritePage = 0x00800000;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

class LargeCacheTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        pages.emplace(host);
        host.resolve("VERIDADOR!SimOddFlag", kSimOddFlag);
        host.memory.put32(kSimOddFlag, 0);
        host.memory.map(0, 1);  // the pages' data address
        host.logOutputCalls = false;
        host.logReads = false;
    }
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    const brendl::CachePageLayout& G = P.page;
    std::uint32_t at(std::uint32_t i) const { return kFirstPage + G.size * i; }

    // n write pages on one cache LRU in page order, every 1000th held by SP B, and hashed to
    // bucket i mod kBuckets: each bucket a chain of its pages in page order.
    void soundCache(std::uint32_t n) {
        host.memory.map(kFirstPage, std::uint64_t{G.size} * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t a = at(i);
            host.memory.put32(a + G.flags.offset, kWritePage | (i % 1000 == 999 ? kSpB : kSpA));
            host.memory.put32(a + G.pageNumber.offset, i);
            host.memory.put32(a + G.lda.offset, i << 3);
            host.memory.put32(a + G.nextInCacheLru.offset, i + 1 < n ? at(i + 1) : 0);
            host.memory.put32(a + G.prevInCacheLru.offset, i > 0 ? at(i - 1) : 0);
            host.memory.put32(a + G.nextInSet.offset, i + kBuckets < n ? at(i + kBuckets) : 0);
        }
        table = testkit::caWriteTableImage();
        table.set(P.writeTable.totalPages, n).set(P.writeTable.hashTableSize, kBuckets);
        testkit::setLru(table, P.writeTable.cacheLru, at(0), n);
        for (std::uint32_t b = 0; b < kBuckets && b < n; ++b)
            table.element(P.writeTable.hashTable, b).set(brendl::u32(0), at(b));
        pages->writeTable(table);
    }

    RecordImage table{1};
    std::optional<PageTarget> pages;
};

TEST_F(LargeCacheTest, ASoundCacheIsWalkedWholeByEveryPageWalk) {
    soundCache(kPages);
    const std::uint32_t spb = kPages / 1000;

    std::string queue = run("ca_pgq", "-w");
    EXPECT_EQ(count(queue, "-> WC "), spb);
    EXPECT_THAT(queue, ::testing::EndsWith(f("Found %d pages owned by SP-B on the LRU\n", spb)));
    EXPECT_EQ(queue.find("Possible queue problem"), std::string::npos);
    EXPECT_EQ(queue.find("Interrupt"), std::string::npos);

    auto summary = [&](std::uint32_t start, std::uint32_t first) {
        return f("Found %d pages in LRU.\n", kPages) + f("Owned by SPA: %d\n", kPages - spb) +
               f("Owned by SPB: %d\n", spb) + f("Original LRU page: 0x%x\n", start) +
               f("First LRU page:    0x%x\n", first) + f("Last LRU page:     0x%x\n", at(kPages - 1));
    };
    EXPECT_EQ(run("ca_walk_cache_lru", f("0x%x", at(0)).c_str()), summary(at(0), 0));
    // From the middle with -p: the whole LRU from its head.
    std::string listed = run("ca_walk_cache_lru", f("-p 0x%x", at(kPages / 2)).c_str());
    EXPECT_EQ(count(listed, ">\tOwner: "), kPages);
    EXPECT_THAT(listed, ::testing::StartsWith(f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", 1, "SP-A", 0, at(0))));
    EXPECT_THAT(listed, ::testing::EndsWith(f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", kPages, "SP-B",
                                              kPages - 1, at(kPages - 1)) +
                                            summary(at(kPages / 2), at(0))));

    std::string all = run("ca_wcacheall");
    EXPECT_EQ(count(all, "Wr-Cache["), kBuckets);
    EXPECT_EQ(count(all, "Pg addr: "), kPages);
    EXPECT_THAT(all, ::testing::EndsWith(f("Wr-Cache[%d]:\n", kBuckets - 1) + f("Pg addr: 0x%x Pg#: 0x%x ", at(kBuckets - 1), kBuckets - 1) +
                                         f("lun: 0x0 lda: 0x%x valid: 0x0 dirty: 0x0 addr: 0x0\n", (kBuckets - 1) << 3)));
    for (const std::string* out : {&queue, &listed, &all})
        EXPECT_EQ(out->find("List walk stopped"), std::string::npos);
}

// Every bucket leads into the one chain of all pages: the chains together print no more pages than
// the table holds, as a sound listing would.
TEST_F(LargeCacheTest, BucketsThatAllLeadIntoOneChainPrintAtMostASoundListing) {
    constexpr std::uint32_t n = 2000;
    soundCache(n);
    for (std::uint32_t i = 0; i < n; ++i)
        host.memory.put32(at(i) + G.nextInSet.offset, i + 1 < n ? at(i + 1) : 0);
    table.set(P.writeTable.hashTableSize, n);
    pages->writeTable(table);
    std::string all = run("ca_wcacheall");
    EXPECT_EQ(count(all, "Wr-Cache["), n);
    EXPECT_EQ(count(all, "Pg addr: "), n);
    EXPECT_EQ(all.find("List walk stopped"), std::string::npos);
}

// The first list closes into a cycle, the rest is sound: the stop line, then what the command
// prints where that list ends.
TEST_F(LargeCacheTest, ACyclicFirstListEndsOnlyThatList) {
    soundCache(6);
    // Bucket 0: page 0 -> page 1 -> page 2 -> page 1.
    host.memory.put32(at(0) + G.nextInSet.offset, at(1));
    host.memory.put32(at(1) + G.nextInSet.offset, at(2));
    host.memory.put32(at(2) + G.nextInSet.offset, at(1));
    table.set(P.writeTable.hashTableSize, 4);
    table.element(P.writeTable.hashTable, 1).set(brendl::u32(0), 0);
    table.element(P.writeTable.hashTable, 2).set(brendl::u32(0), 0);
    table.element(P.writeTable.hashTable, 3).set(brendl::u32(0), at(3));
    // The cache LRU: page 0 -> page 1 -> page 0, its length 6.
    host.memory.put32(at(1) + G.nextInCacheLru.offset, at(0));
    pages->writeTable(table);
    auto page = [&](std::uint32_t i) {
        return f("Pg addr: 0x%x Pg#: 0x%x ", at(i), i) + f("lun: 0x0 lda: 0x%x valid: 0x0 dirty: 0x0 addr: 0x0\n", i << 3);
    };
    struct Case {
        const char* command;
        const char* args;
        std::string tail;  // from the stop line on
    } cases[] = {
        {"ca_wcacheall", "",
         f("List walk stopped: 0x%x was already visited.\n", at(1)) + "Wr-Cache[1]:\nWr-Cache[2]:\nWr-Cache[3]:\n" +
             page(3)},
        {"ca_pgq", "-w",
         f("List walk stopped: 0x%x was already visited.\n", at(0)) +
             "Possible queue problem: Linked list NULL before queue length (2)\n"},
        {"ca_setwalk", "0 0",
         f("List walk stopped: 0x%x was already visited.\n", at(1)) + "\nFinding LUN 0x0 LDA 0x0 in Read Cache...\n" +
             "ca_read_cache_table=NULL\n"},
    };
    for (const Case& c : cases) {
        std::string out = run(c.command, c.args);
        EXPECT_THAT(out, ::testing::EndsWith(c.tail)) << c.command;
        EXPECT_EQ(count(out, "List walk stopped"), 1u) << c.command;
    }
}

}  // namespace
}  // namespace large_cache_test
