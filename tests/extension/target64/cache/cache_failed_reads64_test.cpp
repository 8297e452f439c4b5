// The 64-bit-target write-cache summary, page queues, fragmentation walk and page finders after a
// read that fails. Each case builds its scene, where the record that cannot be read follows a
// sound one with non-zero values, and gives the text its command prints.
#include "cache64_target.h"

#include <gtest/gtest.h>

namespace cache_failed_reads64_test {
namespace {

using namespace cache64test;

using ull = unsigned long long;

std::string hex(std::uint64_t value) { return fmt("0x%llx", static_cast<ull>(value)); }

// The next links a write page's detail lines name; the others are 0.
struct NextLinks {
    std::uint64_t set = 0, lru = 0, unit = 0, frag = 0;
};

class FailedReads64;
using Case = SceneCase<FailedReads64>;

class FailedReads64 : public CacheViews64, public testing::WithParamInterface<Case> {
public:
    // The summary ends at the private freelist it cannot read; the page-size lines follow.
    std::string summaryEndsAtAnLru()
    {
        auto t = summaryTable();
        host.memory.failReads(t.at("private_freelist"), typeSize("CA_CACHE_LRU"));
        geometry(16, 4);
        global32("VERIDADOR!ca_max_fed_pages", 32);
        global32("VERIDADOR!ca_pipeline_pages", 6);
        return summaryStart() + lruFailure(t, "private_freelist") +
               "ca_cache_page_size 16, ca_lda_shift_for_pagesize 4\nca_max_fed_pages 32, ca_pipeline_pages 6\n";
    }
    // The summary ends at the cache LRU; the hash size and every chain follow.
    std::string chainsFollowTheSummary()
    {
        auto t = summaryTable(2);
        t.set("hash_table[1]", page(0));
        writePage(0, 0x31, 5, 0x40).set("header.w.valid_sectors", 0x3).set("header.w.dirty_sectors", 0x1);
        host.memory.failReads(t.at("cache_lru"), typeSize("CA_CACHE_LRU"));
        return summaryStart() + "Private freelist LRU queue length = 2\n" + lruFailure(t, "cache_lru") +
               "Wr-Cache[0]:\nWr-Cache[1]:\n" + fmt("Pg addr: 0x%llx Pg#: 0x%x \n", ull(page(0)), 0x31) +
               "lun: 0x5 lda: 0x40 \n" + fmt("valid: 0x3 dirty: 0x1 addr: 0x%llx\n", ull(data(0)));
    }
    // Page 1's data address cannot be read: its lines end there and the walk goes on with page 2,
    // then the short queue is reported.
    std::string pageQueueGoesOnAfterAPage()
    {
        queue(4, 3);
        detailedPage(0, 0x80000000, 0x80000000);
        failBlock(1);
        return stats(4) + page0Dump() + headLine(1) + details(0, 0, {.lru = page(2)}) +
               fmt("Err reading CA_CACHE_PAGE field:block at %llx\n", ull(page(1))) + headLine(2) +
               details(0, 0) + dataLine(2) + "Possible queue problem: Linked list NULL before queue length (3)\n";
    }
    // The configuration cannot be read: every page's dump ends after its data address.
    std::string pageQueueAfterAnUnreadableConfiguration()
    {
        queue(2, 2);
        detailedPage(0, 0x80000000, 0x80000000);
        detailedPage(1, 0, 0x40000000);
        host.memory.failReads(rec("ADM_DATA", kAdmData).at("sys_config"), 4);
        const std::string failure = fmt("Err reading ADM_DATA field:sys_config at %llx\n", ull(kAdmData));
        return stats(2) + headLine(0) + details(0x80000000, 0x80000000, {.lru = page(1)}) + dataLine(0) + failure +
               headLine(1) + details(0, 0x40000000) + dataLine(1) + failure;
    }
    // Counting mode: page 1's one-line form cannot be read; it is still counted.
    std::string countingModeCountsAPageWhoseLineEnded()
    {
        queue(3, 3);
        for (unsigned i = 0; i < 3; ++i)
            rec("CA_CACHE_PAGE", page(i)).set("header.w.flags", kSpB | kWritePageFlag);
        host.memory.failReads(header(1), 16);
        const std::string locks = fmt("Locks(0x%x): SP-B \n", kSpB | kWritePageFlag);
        return stats(3) + "-> " + fmt("WC Pg 0x00000010: Lun 0x0005  Lda 0x00000080  ") + locks + "-> " +
               fmt("Err reading CA_READ_CACHE_PAGE_HEADER field:page_number at %llx\n", ull(header(1))) + "-> " +
               fmt("WC Pg 0x00000012: Lun 0x0005  Lda 0x00000090  ") + locks + "Found 3 pages owned by SP-B on the LRU\n";
    }
    // The fragmentation chain goes on after page 1, whose data address cannot be read.
    std::string fragmentationGoesOnAfterAPage()
    {
        writeTable(kWriteTable, 3);
        for (unsigned i = 0; i < 3; ++i)
            writePage(i, 0x10 + i, 5, 0x80 + 8 * i).set("header.w.next_frag", i < 2 ? page(i + 1) : 0);
        detailedPage(0, 0x80000000, 0x80000000);
        failBlock(1);
        auto title = [](unsigned i) { return fmt("\nPage 0x%x on the fragmentation list:\n", i); };
        return title(0) + headLine(0) + details(0x80000000, 0x80000000, {.frag = page(1)}) + dataLine(0) + sector0() +
               title(1) + headLine(1) + details(0, 0, {.frag = page(2)}) +
               fmt("Err reading CA_CACHE_PAGE field:block at %llx\n", ull(page(1))) + title(2) + headLine(2) +
               details(0, 0) + dataLine(2);
    }
    // A hash entry that cannot be read is reported and counts as an empty set.
    std::string lookupOfAnUnreadableReadEntry()
    {
        sets();
        host.memory.failReads(readEntry(), 8);
        return lookupWriteHalf() + "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\nHash Index 0xa002:\n\n" +
               entryFailure(readEntry()) + "Page address for hash 0xa002: 0x0\n";
    }
    std::string lookupOfAnUnreadableWriteEntry()
    {
        sets();
        host.memory.failReads(writeEntry(), 8);
        return "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n" + entryFailure(writeEntry()) +
               "ppage addr = 0x0\n" + lookupReadHalf();
    }
    std::string setWalkOfAnUnreadableReadEntry()
    {
        sets();
        host.memory.failReads(readEntry(), 8);
        return setWalkWriteHalf() + "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\nHash Index 0xa002:\n\n" +
               entryFailure(readEntry());
    }
    std::string setWalkOfAnUnreadableWriteEntry()
    {
        sets();
        host.memory.failReads(writeEntry(), 8);
        return "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n" + entryFailure(writeEntry()) +
               "ppage addr = 0x0\n" + "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\nHash Index 0xa002:\n\n" +
               fmt("Page #0 in chain: Addr: 0x%llx  Next: 0x0  Prev: 0x0\n", ull(page(2)));
    }
    // LUN 5's unit LRU holds pages 0 to 2; page 1's data address cannot be read: its lines end
    // there, page 2 follows, then the read half.
    std::string unitScanGoesOnAfterAPage()
    {
        unitPages();
        failBlock(1);
        return unitWriteHead() + unitPage0() + headLine(1) + details(0, 0, {.unit = page(2)}) +
               fmt("Err reading CA_CACHE_PAGE field:block at %llx\n", ull(page(1))) + headLine(2) + details(0, 0) +
               dataLine(2) + unitReadHalf();
    }
    // A word of page 1's sector data cannot be read: the write half ends there, the read half runs.
    std::string unitScanEndsAtAnUnreadableSectorWord()
    {
        unitPages();
        detailedPage(1, 0, 0x80000000);
        host.memory.put32(data(1), 0xB0);
        host.memory.failReads(data(1) + 4, 4);
        return unitWriteHead() + unitPage0() + headLine(1) + details(0, 0x80000000, {.unit = page(2)}) +
               dataLine(1) + fmt("     VL Sct  0: (%llx) 000000b0 ", ull(data(1))) +
               fmt("Read UINT_32 @ 0x%llx failed.\n", ull(data(1) + 4)) + unitReadHalf();
    }
    // The write set holds pages 0 to 2 of LUN 5 at LDA 0x20; page 1's page number cannot be read:
    // its printout ends there, page 2 follows, then the read set's page 3.
    std::string lookupGoesOnAfterAPage()
    {
        geometry(16, 4);
        writeTable(kWriteTable, 4, 65536).set("hash_table[40962]", page(0));
        for (unsigned i = 0; i < 3; ++i)
            writePage(i, 0x10 + i, 5, 0x20).set("header.w.next_in_set", i < 2 ? page(i + 1) : 0);
        detailedPage(0, 0x80000000, 0x80000000);
        readTable(4, 65536).set("hash_table[40962]", page(3));
        readPage(3, 0x13, 5, 0x20);
        host.memory.failReads(header(1), 4);
        return "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n" + headLine(0, 0x20) +
               details(0x80000000, 0x80000000, {.set = page(1)}) + dataLine(0) + sector0() +
               fmt("Err reading CA_READ_CACHE_PAGE_HEADER field:page_number at %llx\n", ull(header(1))) +
               headLine(2, 0x20) + details(0, 0) + dataLine(2) +
               "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\nHash Index 0xa002:\n\n" +
               fmt("ppage addr = 0x%llx\n", ull(page(3))) + readLines(3, 0x20);
    }

protected:
    void SetUp() override
    {
        CacheViews64::SetUp();
        pageData();
    }

    // ---- the write-cache summary ----
    testkit::RecordBuilder summaryTable(std::uint32_t hashSize = 8)
    {
        auto t = writeTable(kWriteTable, 100, hashSize);
        t.set("total_unassigned_pages", 5).set("max_pages_per_sp", 40).set("caching_luns_per_sp", 3);
        t.set("freelist.queue_length", 7).set("private_freelist.queue_length", 2).set("cache_lru.queue_length", 9);
        t.set("forced_flushes_needed", 1).set("unit[3].page_count", 5);
        return t;
    }
    static std::string summaryStart()
    {
        return "Total Number of pages = 100\nTotal Unassigned pages = 5\nMax Pages per SP = 40\n"
               "Caching LUNs per SP = 3\nFreelist LRU queue length = 7\n";
    }
    static std::string lruFailure(const testkit::RecordBuilder& t, const char* lru)
    {
        return fmt("Err reading CA_CACHE_LRU field:queue_length at %llx\n", ull(t.at(lru)));
    }

    // ---- pages ----
    // Pages 0 to n - 1 on the write cache's LRU (the walk at verbose 2 with "-w 2"), whose queue
    // length is length; page i: number 0x10 + i, LUN 5, LDA 0x80 + 8 i.
    void queue(std::uint32_t length, unsigned n)
    {
        auto t = writeTable(kWriteTable, 16);
        readTable();
        t.set("cache_lru.queue_length", length).set("cache_lru.head", page(0));
        for (unsigned i = 0; i < n; ++i)
            writePage(i, 0x10 + i, 5, 0x80 + 8 * i).set("header.w.next_in_cache_lru", i + 1 < n ? page(i + 1) : 0);
    }
    void detailedPage(unsigned i, std::uint32_t dirty, std::uint32_t valid)
    {
        rec("CA_CACHE_PAGE", page(i)).set("header.w.dirty_sectors", dirty).set("header.w.valid_sectors", valid);
    }
    void failBlock(unsigned i) { host.memory.failReads(rec("CA_CACHE_PAGE", page(i)).at("block"), 8); }
    static std::string stats(std::uint32_t length)
    {
        return "Currently on SP-A\n" + fmt("Queue statistics: queue length: %d Max queue length: 0\n", length) +
               "                  Arrivals: 0 Queue busy: 0\n";
    }
    static std::string headLine(unsigned i, std::uint32_t lda)
    {
        return fmt("WC Pg 0x%08x: Lun 0x0005  Lda 0x%08x  Locks(0x%x): SP-A \n", 0x10 + i, lda, kSpA | kWritePageFlag);
    }
    static std::string headLine(unsigned i) { return headLine(i, 0x80 + 8 * i); }
    // A write page's detail lines: every link 0 but the next ones named.
    static std::string details(std::uint32_t dirty, std::uint32_t valid, NextLinks next = {})
    {
        return "              : Act 0x00  CkN/PSet 00000000/00000000  PDirty 00000000\n" +
               fmt("              : Dirty 0x%x  Valid 0x%x   N/PSet: ", dirty, valid) + hex(next.set) + "/0x0\n" +
               "              : N/PCLru: " + hex(next.lru) + "/0x0  N/PULru: " + hex(next.unit) + "/0x0\n" +
               "              : N/PFrag: " + hex(next.frag) + "/0x0  CAQE: 0x0\n";
    }
    // A read page's lines, every link 0 and its masks 0.
    static std::string readLines(unsigned i, std::uint32_t lda)
    {
        return fmt("RC Pg 0x%08x: Lun 0x0005  Lda 0x%08x  Locks(0x%x): SP-A \n", 0x10 + i, lda, kSpA) +
               "              : Valid 0x0  SctLock 0x0  PFtchSct 0x0\n"
               "              : CAQE: 0x0  PFtchCAQE: 0x0\n"
               "              : N/PSet: 0x0/0x0  N/PCLru: 0x0/0x0x  NDSet: 0x0  NPDSet: 0x0\n" +
               dataLine(i);
    }
    static std::string dataLine(unsigned i) { return fmt("              : DataAddr %llx\n", ull(data(i))); }
    // Sector 0 of page 0, dirty and valid, with its four words.
    std::string sector0()
    {
        for (std::uint32_t k = 0; k < 4; ++k)
            host.memory.put32(data(0) + 4 * k, 0xA0 + k);
        return fmt("     DV Sct  0: (%llx) 000000a0 000000a1 000000a2 000000a3 \n", ull(data(0)));
    }
    std::string page0Dump()
    {
        return headLine(0) + details(0x80000000, 0x80000000, {.lru = page(1)}) + dataLine(0) + sector0();
    }

    // ---- the finders ----
    // LUN 5's write unit LRU: pages 0 to 2, page 0 with a dirty and valid sector; its read unit
    // LRU: page 3.
    void unitPages()
    {
        writeTable(kWriteTable, 4).set("unit[5].unit_lru.head", page(0)).set("unit[5].unit_lru.queue_length", 3);
        for (unsigned i = 0; i < 3; ++i)
            writePage(i, 0x10 + i, 5, 0x80 + 8 * i).set("header.w.next_in_unit_lru", i < 2 ? page(i + 1) : 0);
        detailedPage(0, 0x80000000, 0x80000000);
        readTable().set("unit_lru[5].head", page(3)).set("unit_lru[5].queue_length", 1);
        readPage(3, 0x13, 5, 0x98);
    }
    static std::string unitWriteHead()
    {
        return "\nFinding all pages for LUN 0x5 in Write Cache...\nFound 3 pages in the Write Cache.\n";
    }
    std::string unitPage0()
    {
        return headLine(0) + details(0x80000000, 0x80000000, {.unit = page(1)}) + dataLine(0) + sector0();
    }
    static std::string unitReadHalf()
    {
        return "\nFinding all pages for LUN 0x5 in Read Cache...\nFound 1 pages in the Read Cache.\n" +
               readLines(3, 0x98);
    }
    // LUN 5 at LDA 0x28 (16-sector pages, shift 4) falls into set 0xa002: page 0 in the write set,
    // page 2 in the read set.
    void sets()
    {
        geometry(16, 4);
        writeTable(kWriteTable, 4, 65536).set("hash_table[40962]", page(0));
        readTable(4, 65536).set("hash_table[40962]", page(2));
        writePage(0, 0x10, 5, 0x20);
        readPage(2, 0x12, 5, 0x20);
    }
    std::uint64_t writeEntry() { return rec("CA_WRITE_CACHE_TABLE", kWriteTable).at("hash_table[40962]"); }
    std::uint64_t readEntry() { return rec("CA_READ_CACHE_TABLE", kReadTable).at("hash_table[40962]"); }
    static std::string entryFailure(std::uint64_t entry)
    {
        return fmt("Error:Failed to Read address from 0x%llx for CA_CACHE_PAGE\n", ull(entry));
    }
    static std::string lookupWriteHalf()
    {
        return "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n" +
               fmt("WC Pg 0x00000010: Lun 0x0005  Lda 0x00000020  Locks(0x%x): SP-A \n", kSpA | kWritePageFlag) +
               details(0, 0) + dataLine(0);
    }
    static std::string lookupReadHalf()
    {
        return "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\nHash Index 0xa002:\n\n" + fmt("ppage addr = 0x%llx\n", ull(page(2))) +
               readLines(2, 0x20);
    }
    static std::string setWalkWriteHalf()
    {
        return "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n" +
               fmt("Page #0 in chain: Addr: 0x%llx  Next: 0x0  Prev: 0x0\n", ull(page(0)));
    }
};

TEST_P(FailedReads64, TheViewGoesOnAsItsCommandDoes)
{
    const Case& c = GetParam();
    const std::string want = (this->*c.scene)();
    EXPECT_EQ(testkit::run(c.command, c.args), want);
}

const Case kCases[] = {
    {"WriteSummaryEndsAtAnLru", "ca_printwcache", "", &FailedReads64::summaryEndsAtAnLru},
    {"EveryChainFollowsAnEndedSummary", "ca_wcacheall", "", &FailedReads64::chainsFollowTheSummary},
    {"PageQueueGoesOnAfterAPage", "ca_pgq", "-w 2", &FailedReads64::pageQueueGoesOnAfterAPage},
    {"PageQueueAfterAnUnreadableConfiguration", "ca_pgq", "-w 2",
     &FailedReads64::pageQueueAfterAnUnreadableConfiguration},
    {"CountingModeCountsAPageWhoseLineEnded", "ca_pgq", "-w", &FailedReads64::countingModeCountsAPageWhoseLineEnded},
    {"FragmentationGoesOnAfterAPage", "ca_frag", "0xfffff80020000000 1", &FailedReads64::fragmentationGoesOnAfterAPage},
    {"LookupOfAnUnreadableReadEntry", "ca_cfind", "5 40", &FailedReads64::lookupOfAnUnreadableReadEntry},
    {"LookupOfAnUnreadableWriteEntry", "ca_cfind", "5 40", &FailedReads64::lookupOfAnUnreadableWriteEntry},
    {"SetWalkOfAnUnreadableReadEntry", "ca_setwalk", "5 0x28", &FailedReads64::setWalkOfAnUnreadableReadEntry},
    {"SetWalkOfAnUnreadableWriteEntry", "ca_setwalk", "5 0x28", &FailedReads64::setWalkOfAnUnreadableWriteEntry},
    {"UnitScanGoesOnAfterAPage", "ca_cfindall", "5", &FailedReads64::unitScanGoesOnAfterAPage},
    {"UnitScanEndsAtAnUnreadableSectorWord", "ca_cfindall", "5", &FailedReads64::unitScanEndsAtAnUnreadableSectorWord},
    {"LookupGoesOnAfterAPage", "ca_cfind", "5 40", &FailedReads64::lookupGoesOnAfterAPage},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailedReads64, testing::ValuesIn(kCases), SceneCaseName());

}  // namespace
}  // namespace cache_failed_reads64_test
