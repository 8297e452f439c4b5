// The cache page-table views: table summaries, hash chains, unassigned pages and the memory-table
// conversions.
#include "cache_fixture.h"
#include "cache_page_records.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace page_table_views_test {
namespace {

using namespace cachetest;
using testkit::PageTarget;
using testkit::run;

// Fixture for the page-table views: it builds write and read table images and page records in host
// memory, installs them through the PageTarget, and formats the lines each view is expected to
// print.
class PageTableTest : public CacheTest {
protected:
    // The base setup runs first, and only then is the PageTarget built on the host; the optional
    // lets that construction wait until SetUp.
    void SetUp() override {
        CacheTest::SetUp();
        pages.emplace(host);
    }
    // Dereferences the optional, so it is valid only after SetUp has placed the target.
    PageTarget& t() { return *pages; }
    // W and R are bound from P, so P must stay declared above them: members are initialised in
    // declaration order, and moving P below would bind W and R to an unset reference.
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    const brendl::WriteCacheTableLayout& W = P.writeTable;
    const brendl::ReadCacheTableLayout& R = P.readTable;

    // A write table with hash size and totals; bucket b's head at page.
    RecordImage writeTable(std::uint32_t hashSize, std::uint32_t total = 100) {
        // Starts from the stock write table image and sets only the hash size and page total; the
        // total also bounds every chain walk, as the chain-length tests show.
        RecordImage table = testkit::caWriteTableImage();
        table.set(W.hashTableSize, hashSize).set(W.totalPages, total);
        return table;
    }
    // A bucket holds one 32-bit head address at offset 0 of its hash-table element; a head of 0
    // leaves the bucket empty.
    void bucket(RecordImage& table, const brendl::Table& hash, std::uint32_t b, std::uint32_t head) {
        table.element(hash, b).set(brendl::u32(0), head);
    }
    // A page at address whose next_in_set is next.
    void setPage(std::uint32_t address, std::uint32_t lun, std::uint64_t lda, std::uint32_t next,
                 std::uint32_t number = 7) {
        // The valid, dirty and address values here are the same constants line() and readLine()
        // print, so a change to one side must be made on the other too.
        RecordImage page = testkit::cachePage(lun, lda, number, 0, 0xF0000000, 0x80000000, 0x9000000 + number);
        // Setting both links from one argument chains the page into its hash bucket and into the
        // unit LRU at once, which lets the unassigned-page test reuse this helper.
        page.set(P.page.nextInSet, next).set(P.page.nextInUnitLru, next);
        page.place(host.memory, address);
    }
    // Expected write-cache line for a page placed by setPage: hex LUN and LDA, plus the valid,
    // dirty and address fields.
    static std::string line(std::uint32_t address, std::uint32_t lun, std::uint32_t lda, std::uint32_t number = 7) {
        return f("Pg addr: 0x%x Pg#: 0x%x ", address, number) + f("lun: 0x%x lda: 0x%x ", lun, lda) +
               f("valid: 0x%x dirty: 0x%x addr: 0x%x\n", 0xF0000000, 0x80000000, 0x9000000 + number);
    }
    // The read-cache form differs: it starts with a tab, prints the LUN in decimal and has no
    // dirty field.
    static std::string readLine(std::uint32_t address, std::uint32_t lun, std::uint32_t lda, std::uint32_t number = 7) {
        return f("\tPg addr: 0x%x Pg #: 0x%x lun %d lda 0x%x valid 0x%x addr 0x%x\n", address, number, lun, lda,
                 0xF0000000, 0x9000000 + number);
    }

    // Empty until SetUp emplaces it.
    std::optional<PageTarget> pages;
};

// The expected bucket is the LDA shifted right by log2 of the page size, XORed with the LUN
// shifted left by 13, then taken modulo the hash size. For example, LUN 2 and LDA 0x40 with
// 4-sector pages give 0x40 >> 2 = 16, then 16 ^ (2 << 13) = 16400, and 16400 % 9 = 2.
TEST_F(PageTableTest, WriteBucketOfALunAndLda) {
    struct Case {
        std::uint32_t lun, lda, pageSize, hashSize, bucket;
    } cases[] = {
        {0, 0x1234, 8, 1000, (0x1234 >> 3) % 1000},
        {1, 0x800, 16, 65536, ((0x800 >> 4) ^ 8192) % 65536},
        {0, 0x1000, 32, 131072, 0x1000 >> 5},
        {2, 0x40, 4, 9, ((0x40 >> 2) ^ (2 << 13)) % 9},
    };
    // Each case gets a fresh table and a single page at the bucket head, so the lookup prints
    // exactly one line only if it picked the expected bucket.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lun);
        RecordImage table = writeTable(c.hashSize);
        bucket(table, W.hashTable, c.bucket, 0x87000000);
        setPage(0x87000000, c.lun, c.lda, 0);
        t().writeTable(table);
        // Only the page-size word is set here, so the shift used in the bucket comes from the page
        // size.
        t().word(PageTarget::kPageSizeSymbol, c.pageSize);
        EXPECT_EQ(run("ca_wcache", f("0x%x 0x%x", c.lun, c.lda)),
                  f("LUN %d LDA 0x%x\n", c.lun, c.lda) + f("Wr-Cache[%d]: cache pg %d sectors\n", c.bucket, c.pageSize) +
                      line(0x87000000, c.lun, c.lda));
    }
}

// The read lookup XORs in the LUN before the modulo, as the write lookup does. Here (0x40 >> 3) ^
// (20 << 13) = 8 ^ 163840 = 163848, and 163848 % 131072 gives bucket 32776.
TEST_F(PageTableTest, ReadBucketXorsBeforeTheModulo) {
    RecordImage table = testkit::caReadTableImage();
    table.set(R.hashTableSize, 131072).set(R.totalPages, 10);
    std::uint32_t b = ((0x40u >> 3) ^ (20u << 13)) % 131072;
    bucket(table, R.hashTable, b, 0x88000000);
    setPage(0x88000000, 20, 0x40, 0);
    t().readTable(table);
    t().word(PageTarget::kPageSizeSymbol, 8);
    // The 0n20 argument is read as decimal 20, as the LUN line shows. The read view also repeats
    // the bucket header before its page lines.
    EXPECT_EQ(run("ca_rcache", "0n20 0x40"), f("LUN %d LDA 0x%x\n", 20, 0x40) +
                                                 f("Rd-Cache[%d]: cache pg %d sectors\n", b, 8) +
                                                 f("Rd-Cache[%d]:\n", b) + readLine(0x88000000, 20, 0x40));
}

// A hash size of 0, or one above the 131072 used by the working lookups, makes both lookups print
// only the size and walk no bucket.
TEST_F(PageTableTest, HashSizeWithoutBucketsEndsTheLookup) {
    const std::uint32_t sizes[] = {0, 131077};
    for (std::uint32_t size : sizes) {
        t().writeTable(writeTable(size));
        EXPECT_EQ(run("ca_wcache", "1 0x100"), f("Hash table size = %d\n", size));
    }
    RecordImage read = testkit::caReadTableImage();
    read.set(R.hashTableSize, 131074);
    t().readTable(read);
    EXPECT_EQ(run("ca_rcache", "1 0x100"), "Hash table size = 131074\n");
}

// Bucket 1 loops back to its own head and ends there without a warning; bucket 2 ends at a 0 link.
// Empty buckets still print their header. EndsWith skips the table summary the all-buckets view
// prints first.
TEST_F(PageTableTest, ChainsEndAtTheirHeadOrAtZero) {
    RecordImage table = writeTable(4);
    bucket(table, W.hashTable, 1, 0x87000000);
    setPage(0x87000000, 0, 8, 0x87000100);
    setPage(0x87000100, 0, 8, 0x87000000);  // back to the head
    bucket(table, W.hashTable, 2, 0x87000200);
    setPage(0x87000200, 0, 0x10, 0);
    t().writeTable(table);
    EXPECT_THAT(run("ca_wcacheall"),
                ::testing::EndsWith("Hash table size = 4\nWr-Cache[0]:\nWr-Cache[1]:\n" + line(0x87000000, 0, 8) +
                                    line(0x87000100, 0, 8) + "Wr-Cache[2]:\n" + line(0x87000200, 0, 0x10) +
                                    "Wr-Cache[3]:\n"));
}

// The ring 0x100 -> 0x200 -> 0x100 never returns to the head, so only the visited check can end
// it; the message names the first address met twice.
TEST_F(PageTableTest, ACyclicChainStopsWhereItComesBack) {
    RecordImage table = writeTable(4, 4);
    bucket(table, W.hashTable, 0, 0x87000000);
    setPage(0x87000000, 0, 0, 0x87000100);
    setPage(0x87000100, 0, 0, 0x87000200);
    setPage(0x87000200, 0, 0, 0x87000100);  // a ring that misses the head
    t().writeTable(table);
    EXPECT_EQ(run("ca_wcache", "0 0"), "LUN 0 LDA 0x0\nWr-Cache[0]: cache pg 0 sectors\n" + line(0x87000000, 0, 0) +
                                           line(0x87000100, 0, 0) + line(0x87000200, 0, 0) +
                                           "List walk stopped: 0x87000100 was already visited.\n");
}

// Five pages are linked, but the table's total of 3 caps the walk after three lines, with no
// message. The fifth page's link points at memory that was never placed.
TEST_F(PageTableTest, AChainLongerThanTheTablesPageCountStopsThere) {
    RecordImage table = writeTable(4, 3);
    bucket(table, W.hashTable, 0, 0x87000000);
    for (std::uint32_t k = 0; k < 5; ++k)
        setPage(0x87000000 + 0x100 * k, 0, 0, 0x87000100 + 0x100 * k);
    t().writeTable(table);
    EXPECT_EQ(run("ca_wcache", "0 0"), "LUN 0 LDA 0x0\nWr-Cache[0]: cache pg 0 sectors\n" + line(0x87000000, 0, 0) +
                                           line(0x87000100, 0, 0) + line(0x87000200, 0, 0));
}

// A page count no table can hold (more page headers than a 32-bit target has room for) is told
// once, however many chains it bounds, and the walks take the bound.
TEST_F(PageTableTest, APageCountBeyondWhatATableHoldsIsToldOnce) {
    // A total of 0xFFFFFFFF is replaced by the bound printed in the message. The message appears
    // once before the buckets even though two non-empty chains are walked.
    RecordImage table = writeTable(4, 0xFFFFFFFF);
    bucket(table, W.hashTable, 1, 0x87000000);
    bucket(table, W.hashTable, 2, 0x87000200);
    setPage(0x87000000, 0, 8, 0);
    setPage(0x87000200, 0, 0x10, 0);
    t().writeTable(table);
    EXPECT_THAT(run("ca_wcacheall"),
                ::testing::EndsWith("Hash table size = 4\n"
                                    "Count 4294967295 read from the target is more than the 48806446 this table holds; "
                                    "walking 48806446.\n"
                                    "Wr-Cache[0]:\nWr-Cache[1]:\n" + line(0x87000000, 0, 8) + "Wr-Cache[2]:\n" +
                                    line(0x87000200, 0, 0x10) + "Wr-Cache[3]:\n"));
}

// A break requested through the host's poll count must stop the all-buckets view between buckets
// and leave the sticky abort set.
TEST_F(PageTableTest, ABreakEndsTheBucketLoop) {
    RecordImage table = writeTable(131072);
    t().writeTable(table);
    // Both table loads poll before each full piece, the unit loop after each unit, the bucket loop
    // before each bucket: the break comes before bucket 5.
    std::uint32_t loadPolls = W.size / 1024;
    // Each table load polls once per full 1024-byte piece, which is why the division is an integer
    // one. Adding one poll per unit and five for buckets 0 to 4 makes the break land before bucket
    // 5.
    host.breakAfterPolls(2 * loadPolls + W.units.count + 5);
    EXPECT_THAT(run("ca_wcacheall"), ::testing::EndsWith("Hash table size = 131072\nWr-Cache[0]:\nWr-Cache[1]:\n"
                                                          "Wr-Cache[2]:\nWr-Cache[3]:\nWr-Cache[4]:\n"));
    // The abort stays recorded after the command returns.
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(PageTableTest, UnassignedPagesWithinAnLdaRange) {
    RecordImage table = writeTable(8);
    // Only unit 3's unassigned LRU is set, with head 0x87000000 and length 5, so any other unit
    // has no unassigned pages.
    testkit::setLru(table, W.units.offset + W.units.stride * 3 + P.unit.unassignedLru, 0x87000000, 5);
    const std::uint64_t ldas[] = {0x80, 0x100, 0x1ff, 0x200, 0x100000150ull};
    for (std::uint32_t i = 0; i < 5; ++i)
        setPage(0x87000000 + 0x100 * i, 3, ldas[i], i < 4 ? 0x87000100 + 0x100 * i : 0, i);
    t().writeTable(table);
    struct Case {
        const char* args;
        std::vector<std::uint32_t> shown;
    } cases[] = {{"3 -1", {0, 1, 2, 3, 4}}, {"3 0x100 0x1ff", {1, 2}}, {"3 0x200 0x100", {}}};
    for (const Case& c : cases) {
        std::string expected;
        for (std::uint32_t i : c.shown)
            expected += line(0x87000000 + 0x100 * i, 3, static_cast<std::uint32_t>(ldas[i]), i);
        EXPECT_EQ(run("ca_unasscache", c.args), expected) << c.args;
    }
    EXPECT_EQ(run("ca_unasscache", "4 -1"), "Could not find any unassigned pages for the specified parameters.\n");
    host.clearLogs();
    // LUN 2052 is rejected with the valid range 0 to 2051, and the empty read log after clearLogs
    // shows that no memory was read first.
    EXPECT_EQ(run("ca_unasscache", "0n2052 -1"), "Enter a value for unit between 0 and 2051\n");
    EXPECT_TRUE(host.reads.empty());
}

// A table address of 0 after a sound command: the views that go on do so with an empty copy, never
// with the table the earlier command read.
TEST_F(PageTableTest, NullTablesGoOnWithAnEmptyCopy) {
    const std::string noUnassigned = "Could not find any unassigned pages for the specified parameters.\n";
    const std::uint32_t kPage = 0x87000000, kZeroWord = 0x80500100;
    // The body runs once for each 32-bit target flavour. Its offsets come from Q, which is taken
    // inside each pass, not from the fixture's P.
    testkit::forEachTarget32Flavour([&](const brendl::Profile&) {
        const brendl::CachePageLayouts& Q = testkit::cachePageLayouts();
        RecordImage wtable = testkit::caWriteTableImage();
        wtable.set(Q.writeTable.hashTableSize, 1).set(Q.writeTable.totalPages, 100);
        testkit::setLru(wtable, Q.writeTable.units.offset + Q.writeTable.units.stride * 1 + Q.unit.unassignedLru, kPage,
                        1);
        wtable.element(Q.writeTable.hashTable, 0).set(brendl::u32(0), kPage);
        t().writeTable(wtable);
        testkit::cachePage(1, 0x80, 7, 0, 0xF0000000, 0x80000000, 0x9000007).place(host.memory, kPage);

        // A sound run first, so the table copy from it exists when the address is then zeroed.
        EXPECT_EQ(run("ca_unasscache", "1 -1"), line(kPage, 1, 0x80));
        t().word(PageTarget::kWriteTableSymbol, 0);
        // With a 0 table address the view reports NULL and finds no pages, instead of reusing the
        // page the previous run found.
        EXPECT_EQ(run("ca_unasscache", "1 -1"), "ca_write_cache_table=NULL\n" + noUnassigned);

        t().writeTable(wtable);
        EXPECT_THAT(run("ca_wcacheall"), ::testing::EndsWith("Hash table size = 1\nWr-Cache[0]:\n" + line(kPage, 1, 0x80)));
        t().word(PageTarget::kWriteTableSymbol, 0);
        // The all-buckets view goes on to read at address 0 and reports that read failing.
        EXPECT_EQ(run("ca_wcacheall"), "ca_write_cache_table=NULL\n" + readFailed("CA_WRITE_CACHE_TABLE", 0));

        RecordImage rtable = testkit::caReadTableImage();
        rtable.set(Q.readTable.totalPages, 300).set(Q.readTable.hashTableSize, 1024);
        testkit::setLru(rtable, Q.readTable.cacheLru, 0, 40);
        rtable.element(Q.readTable.exemptLru, 2051).set(Q.lru.queueLength, 5);
        rtable.element(Q.readTable.exemptLruLength, 3).set(brendl::u32(0), 6);
        t().readTable(rtable);
        EXPECT_EQ(run("ca_printrcache"),
                  "Read Cache Table\ntotal number of pages = 300\ncache LRU queue length = 40\n"
                  "Unit_lru[2051] queue length = 5\nexempt_lru length[3] = 6\nHash table size = 1024\n");
        // The printer reads the table address a second time and finds 0 there.
        host.forget("VERIDADOR!ca_read_cache_table");
        int asked = 0;
        host.memory.put32(kZeroWord, 0);
        host.moreExpressions = [&](const std::string& e) -> std::uint64_t {
            if (e != "VERIDADOR!ca_read_cache_table")
                return 0;
            return asked++ == 0 ? PageTarget::kReadTableSymbol : kZeroWord;
        };
        EXPECT_EQ(run("ca_printrcache"), "ca_read_cache_table=NULL\nRead Cache Table\ntotal number of pages = 0\n"
                                         "cache LRU queue length = 0\nHash table size = 0\n");
        // Restores normal resolution so the checks below see the real symbol.
        host.moreExpressions = nullptr;
        host.resolve("VERIDADOR!ca_read_cache_table", PageTarget::kReadTableSymbol);

        // With both table words at 0, each view prints only its own no-table message.
        t().word(PageTarget::kReadTableSymbol, 0);
        EXPECT_EQ(run("ca_rcacheall"), "ca_read_cache_table=NULL\n");
        EXPECT_EQ(run("ca_wcache", "1 2"), "ca_write_cache_table=NULL\nThere is no write cache\n");
        EXPECT_EQ(run("ca_rcache", "1 2"), "ca_read_cache_table=NULL\nThere is no read cache\n");
        EXPECT_EQ(run("ca_printwcache"), " No write cache table\n");
        EXPECT_EQ(run("printpeerwcache"), " No peer write cache table\n");
        EXPECT_EQ(run("ca_printrcache"), " No read cache table\n");
    });
}

TEST_F(PageTableTest, WriteTableSummaryAndPageSizeChecks) {
    RecordImage table = writeTable(64, 1000);
    // Every summary field gets a distinct value, so a field printed from the wrong offset shows up
    // in the comparison.
    table.set(W.unassignedPages, 900).set(W.maxPagesPerSp, 500).set(W.cachingLunsPerSp, 12);
    testkit::setLru(table, W.freelist, 0, 11);
    testkit::setLru(table, W.privateFreelist, 0, 12);
    testkit::setLru(table, W.cacheLru, 0, 13);
    table.set(W.forcedFlushesNeeded, 1).set(W.watermarkFlushesRunning, 2).set(W.flagWord1, 3);
    table.set(W.flagWord2, 4).set(W.flagWord3, 5).set(W.restartCmEvent, 6);
    // Unit 5 has pages, flush level, idle and performance set, and unit 7 has only running
    // flushes. These are the two units the printer lists.
    RecordImage unit = table.element(W.units, 5);
    unit.set(P.unit.pageCount, 9).set(P.unit.flushLevel, 2).set(P.unit.unitIdle, 1).set(P.unit.performance, 1);
    table.element(W.units, 7).set(P.unit.totalFlushes, 1);
    host.memory.put32(PageTarget::kDriverData + 88 * 7 + L.driverData.cacheDirty.offset, 1);
    t().writeTable(table);
    // The first case's four values pass every page-size check. In the second, each of the three
    // checks prints a MISMATCH line after the two value lines.
    struct Case {
        std::uint32_t size, shift, fed, pipeline;
        std::string checks;
    } cases[] = {
        {8, 3, 64, 12, ""},
        {16, 3, 32, 6,
         "MISMATCH ca_cache_page_size 16, ca_lda_shift_for_pagesize 3\n"
         "MISMATCH ca_max_fed_pages 32, size 16, CA_MAX_FED_XFER_COUNT 512\n"
         "MISMATCH ca_pipeline_pages 6, size 16, CA_PIPELINE_IO_SIZE 96\n"},
    };
    for (const Case& c : cases) {
        t().word(PageTarget::kPageSizeSymbol, c.size);
        t().word(PageTarget::kShiftSymbol, c.shift);
        t().word(PageTarget::kFedSymbol, c.fed);
        t().word(PageTarget::kPipelineSymbol, c.pipeline);
        EXPECT_EQ(run("ca_printwcache"),
                  "Total Number of pages = 1000\nTotal Unassigned pages = 900\nMax Pages per SP = 500\n"
                  "Caching LUNs per SP = 12\nFreelist LRU queue length = 11\nPrivate freelist LRU queue length = 12\n"
                  "Cache LRU queue length = 13\nForce Flushes needed flag = 1; watermark flush running count 2\n"
                  "Flags bits\n\tWatermark flushes running = 3\n"
                  "\tOK to enable cache flag = 4; cache initializing flag 5\nRestart CM flag/counter = 6\n"
                  "Hash table size = 64\n"
                  "Unit[5]\n\tUnit LRU queue length =\t0\n\tPage count = 9\n\ttotal flushes running =\t0\n"
                  "\tFlush level\t= 2\n\tUnit Idle Flag Set.\t\n\tWrite Cache Performance Flags : TRUE\n"
                  "Unit[7]\n\tUnit LRU queue length =\t0\n\tPage count = 0\n\ttotal flushes running =\t1\n"
                  "\tFlush level\t= 0\n\tWrite Cache Performance Flags : FALSE\n" +
                      f("ca_cache_page_size %d, ca_lda_shift_for_pagesize %d\n", c.size, c.shift) +
                      f("ca_max_fed_pages %d, ca_pipeline_pages %d\n", c.fed, c.pipeline) + c.checks);
    }
    // A 4-byte hole at offset 1024 of the table. While the peer symbol holds nothing, the peer
    // printer still reports no peer table. Once the symbol points at this table, the read failure
    // ends the peer printer.
    host.memory.failReads(PageTarget::kWriteTable + 1024, 4);
    EXPECT_EQ(run("printpeerwcache"), " No peer write cache table\n");
    host.memory.put32(PageTarget::kPeerWriteTableSymbol, PageTarget::kWriteTable);
    EXPECT_EQ(run("printpeerwcache"), readFailed("CA_WRITE_CACHE_TABLE", PageTarget::kWriteTable));
}

// A listed unit whose driver data cannot be read ends the printer after the unit's failure line, not
// the command: !ca_printwcache goes on with its page-size lines, !ca_wcacheall with its buckets.
// The older drivers' unit lines read no driver data.
TEST_F(PageTableTest, AnUnreadableDriverDataEndsOnlyThePrinter) {
    const std::uint32_t kPage = 0x87000000;
    // Older flavours are skipped.
    testkit::forEachTarget32Flavour([&](const brendl::Profile& p) {
        if (p.flavour == brendl::Flavour::o1 || p.flavour == brendl::Flavour::o2)
            return;
        const brendl::CachePageLayouts& Q = testkit::cachePageLayouts();
        const brendl::CacheDriverDataLayout& D = testkit::cacheLayouts().driverData;
        RecordImage table = testkit::caWriteTableImage();
        table.set(Q.writeTable.hashTableSize, 1).set(Q.writeTable.totalPages, 1000);
        table.element(Q.writeTable.units, 5).set(Q.unit.pageCount, 9).set(Q.unit.flushLevel, 2);
        // Unit 7's driver data is made unreadable below, so its lines stop after the flush level.
        // Unit 9, which has pages, is never reached.
        table.element(Q.writeTable.units, 7).set(Q.unit.totalFlushes, 1).set(Q.unit.flushLevel, 4);
        table.element(Q.writeTable.units, 9).set(Q.unit.pageCount, 3);
        table.element(Q.writeTable.hashTable, 0).set(brendl::u32(0), kPage);
        t().writeTable(table);
        // The same image is installed as the peer table, so the peer printer's output equals the
        // shared printer text.
        t().writeTable(table, PageTarget::kPeerWriteTable, PageTarget::kPeerWriteTableSymbol);
        testkit::cachePage(1, 0x80, 7, 0, 0xF0000000, 0x80000000, 0x9000007).place(host.memory, kPage);
        host.memory.put32(PageTarget::kDriverData + D.size * 5 + D.cacheDirty.offset, 1);
        const std::uint32_t unreadable = PageTarget::kDriverData + D.size * 7;
        // The whole driver-data record of unit 7 fails to read, at the address the failure line
        // names.
        host.memory.failReads(unreadable, D.size);
        t().word(PageTarget::kPageSizeSymbol, 8);
        t().word(PageTarget::kShiftSymbol, 3);
        t().word(PageTarget::kFedSymbol, 64);
        t().word(PageTarget::kPipelineSymbol, 12);
        const std::string printer =
            "Total Number of pages = 1000\nTotal Unassigned pages = 0\nMax Pages per SP = 0\n"
            "Caching LUNs per SP = 0\nFreelist LRU queue length = 0\nPrivate freelist LRU queue length = 0\n"
            "Cache LRU queue length = 0\nForce Flushes needed flag = 0; watermark flush running count 0\n"
            "Flags bits\n\tWatermark flushes running = 0\n"
            "\tOK to enable cache flag = 0; cache initializing flag 0\nRestart CM flag/counter = 0\n"
            "Hash table size = 1\n"
            "Unit[5]\n\tUnit LRU queue length =\t0\n\tPage count = 9\n\ttotal flushes running =\t0\n"
            "\tFlush level\t= 2\n\tWrite Cache Performance Flags : FALSE\n"
            "Unit[7]\n\tUnit LRU queue length =\t0\n\tPage count = 0\n\ttotal flushes running =\t1\n"
            "\tFlush level\t= 4\n" +
            readFailed("CACHE_DRIVER_DATA", unreadable);
        // After the failure, the command still prints its page-size lines.
        EXPECT_EQ(run("ca_printwcache"), printer +
                                             "ca_cache_page_size 8, ca_lda_shift_for_pagesize 3\n"
                                             "ca_max_fed_pages 64, ca_pipeline_pages 12\n")
            << p.name;
        // The all-buckets view still walks its single bucket after the shortened summary.
        EXPECT_EQ(run("ca_wcacheall"), printer + "Wr-Cache[0]:\n" + line(kPage, 1, 0x80)) << p.name;
        EXPECT_EQ(run("printpeerwcache"), printer) << p.name;
    });
    // A failed piece of the table still ends the command.
    host.memory.failReads(PageTarget::kWriteTable + 1024, 4);
    EXPECT_EQ(run("ca_printwcache"), readFailed("CA_WRITE_CACHE_TABLE", PageTarget::kWriteTable));
    EXPECT_EQ(run("ca_wcacheall"), readFailed("ca_write_cache_table", PageTarget::kWriteTable));
}

TEST_F(PageTableTest, ReadTableSummary) {
    RecordImage table = testkit::caReadTableImage();
    table.set(R.totalPages, 300).set(R.hashTableSize, 1024);
    testkit::setLru(table, R.cacheLru, 0, 40);
    table.element(R.exemptLru, 2051).set(P.lru.queueLength, 5);
    table.element(R.exemptLruLength, 3).set(brendl::u32(0), 6);
    t().readTable(table);
    EXPECT_EQ(run("ca_printrcache"),
              "Read Cache Table\ntotal number of pages = 300\ncache LRU queue length = 40\n"
              "Unit_lru[2051] queue length = 5\nexempt_lru length[3] = 6\nHash table size = 1024\n");
    // The read table takes a single load, R.size / 1024 polls, unlike the two loads of the write
    // test. Ten polls more lands inside the unit loop, so the output stops before the Unit_lru
    // line.
    host.breakAfterPolls(R.size / 1024 + 10);  // in the unit loop
    EXPECT_EQ(run("ca_printrcache"), "Read Cache Table\ntotal number of pages = 300\ncache LRU queue length = 40\n");
}

TEST_F(PageTableTest, PageNumbersAndAddressesThroughTheMemoryTables) {
    // In the expected results, 0x30c0 lies 0xc0 past the third write entry at 0x3000. That is two
    // steps of 0x60, and 2 * 4 + 2 gives page 0xa. Read page 9 is 9 = 1 * 8 + 1, which gives
    // 0x4000 + 0x40.
    testkit::placeEmmTable(host.memory, 0x8A000000, 4, 0x60, {0x1000, 0x2000, 0x3000});
    testkit::placeEmmTable(host.memory, 0x8B000000, 8, 0x40, {0x3000, 0x4000});
    t().word(PageTarget::kWriteDataSymbol, 0x8A000000);
    // With no read-data word set yet, the read half prints only its absence line.
    EXPECT_EQ(run("ca_findpagenum", "0x30c0"),
              "Write page number for page address 0x30c0: 0xa\n\nNo read data table.\n");
    t().word(PageTarget::kReadDataSymbol, 0x8B000000);
    EXPECT_EQ(run("ca_findpagenum", "0x3060"), "Write page number for page address 0x3060: 0x9\n\n"
                                              "Read page number for page address 0x3060: 0x1\n");
    EXPECT_EQ(run("ca_findaddr", "0"), "Write page address for page number 0x0 is: 0x1000\n\n"
                                       "Read page address for page number 0x0 is: 0x3000\n");
    EXPECT_EQ(run("ca_findaddr", "9"), "Write page address for page number 0x9 is: 0x3060\n\n"
                                       "Read page address for page number 0x9 is: 0x4040\n");
    // A table without header size counts as absent; one past its entries fails at the entry.
    host.memory.put32(0x8B000000 + P.emm.hdrSize.offset, 0);
    EXPECT_EQ(run("ca_findaddr", "4"), "Write page address for page number 0x4 is: 0x2000\n\nNo read data table.\n");
    t().word(PageTarget::kWriteDataSymbol, 0);
    // A 0 write-data word is reported the same way as the absent read table.
    EXPECT_EQ(run("ca_findaddr", "1"), "No write data table.\n\nNo read data table.\n");
    t().word(PageTarget::kWriteDataSymbol, 0x8A000000);
    // 0x9000 lies in no placed entry, so the search reads the slot after the three entries, 32 +
    // 24 * 3 past the table, where nothing was placed.
    EXPECT_EQ(run("ca_findpagenum", "0x9000"), readFailed("CA_EMM_TABLE_ENTRY", 0x8A000000 + 32 + 24 * 3));
}

TEST_F(PageTableTest, AnEmmSearchStopsAtTheWalkBound) {
    // The walk bound is lowered to 3, so the search gives up before it reaches the fifth entry,
    // which holds 0x1040.
    brendl::walkStepLimit = 3;
    const std::uint32_t table = 0x8A000000;
    testkit::placeEmmTable(host.memory, table, 1, 0x10, {0x1000, 0x1010, 0x1020, 0x1030, 0x1040});
    t().word(PageTarget::kWriteDataSymbol, table);
    EXPECT_EQ(run("ca_findpagenum", "0x1040"), "List walk stopped after 3 elements.\n");
}

}  // namespace
}  // namespace page_table_views_test
