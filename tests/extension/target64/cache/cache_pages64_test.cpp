// The 64-bit-target cache page printer and its views: !ca_ppg (a page by address or page number),
// !ca_pgq (a queue of pages) and !ca_frag (a fragmentation chain), over the fixture module's records.
#include "cache64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

namespace cache_pages64_test {
namespace {

using namespace cache64test;
using testing::StartsWith;

using ull = unsigned long long;

// Fixture for the page views: pageData() runs after the base setup, and the helpers both put
// records or words into host memory and build the exact text the commands should print for them.
class CachePages64 : public CacheViews64 {
protected:
    void SetUp() override
    {
        CacheViews64::SetUp();
        pageData();
    }
    // Sets ADM_DATA's sectors per page, which bounds how many masked sectors the dump shows.
    void pageSectors(std::uint32_t sectors) { rec("ADM_DATA", kAdmData).set("sys_config.cache_page_size", sectors); }
    // Sector s of page i: four words w, w + 1, w + 2, w + 3, four bytes apart.
    std::string sectorWords(unsigned i, unsigned s, std::uint32_t w)
    {
        // Sectors are 520 bytes apart in a page's data, so sector 2 of page i starts at data(i) +
        // 1040; the words are written before the line is returned, so callers must call this
        // before running the command.
        std::uint64_t at = data(i) + 520ull * s;
        for (std::uint32_t k = 0; k < 4; ++k)
            host.memory.put32(at + 4 * k, w + k);
        return fmt("(%llx) %08x %08x %08x %08x \n", static_cast<ull>(at), w, w + 1, w + 2, w + 3);
    }
    static std::string headLine(bool write, std::uint32_t number, std::uint32_t lun, std::uint64_t lda,
                                std::uint32_t flags, const char* locks)
    {
        // The LDA is printed as a 64-bit value with at least eight digits, so 0x123456789 shows in
        // full.
        return fmt("%s Pg 0x%08x: Lun 0x%04x  Lda 0x%08llx  Locks(0x%x): %s\n", write ? "WC" : "RC", number, lun,
                   static_cast<ull>(lda), flags, locks);
    }
    // The detail lines of a write page whose links are all 0 but the set links.
    static std::string writeDetails(std::uint32_t dirty, std::uint32_t valid, std::uint64_t next, std::uint64_t prev)
    {
        // The action and check values 7, 0x11, 0x12 and 0x13 are the ones detailedWritePage sets.
        return "              : Act 0x07  CkN/PSet 00000011/00000012  PDirty 00000013\n" +
               fmt("              : Dirty 0x%x  Valid 0x%x   N/PSet: 0x%llx/0x%llx\n", dirty, valid,
                   static_cast<ull>(next), static_cast<ull>(prev)) +
               "              : N/PCLru: 0x0/0x0  N/PULru: 0x0/0x0\n"
               "              : N/PFrag: 0x0/0x0  CAQE: 0x0\n";
    }
    testkit::RecordBuilder detailedWritePage(unsigned i, std::uint32_t dirty, std::uint32_t valid)
    {
        // Page number 0x35, LUN 5, LDA 0x40; the tests expect this page's flags to print as
        // 0x84800000 | kSpA with the Flsh lock word.
        auto p = writePage(i, 0x35, 5, 0x40, kSpA | 0x80000000);
        p.set("header.w.rec.action", 7)
            .set("header.w.rec.check_next_in_set_id", 0x11)
            .set("header.w.rec.check_prev_in_set_id", 0x12)
            .set("header.w.rec.peers_dirty_sectors", 0x13)
            .set("header.w.dirty_sectors", dirty)
            .set("header.w.valid_sectors", valid)
            .set("header.w.next_in_set", page(1))
            .set("header.w.prev_in_set", page(2));
        return p;
    }
    static std::string dataLine(unsigned i) { return fmt("              : DataAddr %llx\n", static_cast<ull>(data(i))); }
    static std::string pageLine(unsigned i, std::uint32_t number, std::uint32_t lun, std::uint32_t lda)
    {
        // The one-line page summary ca_frag prints: valid and dirty 0, and the data address cut to
        // 32 bits for %x.
        return fmt("Pg addr: 0x%llx Pg#: 0x%x lun: 0x%x lda: 0x%x valid: 0x%x dirty: 0x%x addr: 0x%x\n",
                   static_cast<ull>(page(i)), number, lun, lda, 0u, 0u, static_cast<std::uint32_t>(data(i)));
    }
};

TEST_F(CachePages64, AWritePageDumpsItsDirtyAndValidSectors)
{
    // Sector 0 dirty and valid, sector 2 dirty only, sector 1 valid only.
    detailedWritePage(0, 0xA0000000, 0xC0000000);
    // Masks run from bit 31 down: 0xA0000000 sets bits 31 and 29 (sectors 0 and 2 dirty),
    // 0xC0000000 bits 31 and 30 (sectors 0 and 1 valid).
    std::string s0 = sectorWords(0, 0, 0x100), s1 = sectorWords(0, 1, 0x200), s2 = sectorWords(0, 2, 0x300);
    // DV marks a dirty and valid sector, VL a valid one; a dirty sector without its valid bit gets
    // the error line before its words.
    std::string want = fmt("page addr = 0x%llx\n", static_cast<ull>(page(0))) +
                       headLine(true, 0x35, 5, 0x40, 0x84800000 | kSpA, "Flsh SP-A ") +
                       writeDetails(0xA0000000, 0xC0000000, page(1), page(2)) + dataLine(0) + "     DV Sct  0: " + s0 +
                       "     VL Sct  1: " + s1 + "     DV Sct  2: *** ERROR: Sector Dirty but not valid!!\n" + s2;
    EXPECT_EQ(testkit::run("ca_ppg", fmt("0x%llx", static_cast<ull>(page(0))).c_str()), want);
}

TEST_F(CachePages64, SectorMasksAndThePageSize)
{
    struct Row {
        const char* name;
        std::uint32_t dirty, valid, sectors;
        std::vector<unsigned> shown;
    };
    // 0xF8000000 sets bits 31 to 27, sectors 0 to 4, but a 4-sector page shows 0 to 3; 0x00000001
    // is sector 31, shown though the page claims 40 sectors; with a page size of 0 the set sector
    // 0 is not shown.
    const Row rows[] = {
        {"masks 0: the dump ends after the data address", 0, 0, 4, {}},
        {"only the page's sectors", 0, 0xF8000000, 4, {0, 1, 2, 3}},
        {"no more than 32 sectors", 0, 0x00000001, 40, {31}},
        {"a page size of 0", 0, 0x80000000, 0, {}},
    };
    for (const Row& row : rows) {
        // The page and page size are set again each row, since memory carries over from row to
        // row.
        detailedWritePage(0, row.dirty, row.valid);
        pageSectors(row.sectors);
        std::string want = fmt("page addr = 0x%llx\n", static_cast<ull>(page(0))) +
                           headLine(true, 0x35, 5, 0x40, 0x84800000 | kSpA, "Flsh SP-A ") +
                           writeDetails(row.dirty, row.valid, page(1), page(2)) + dataLine(0);
        // Sector numbers print as two hex digits, so sector 31 shows as 1f.
        for (unsigned s : row.shown)
            want += fmt("     VL Sct %2x: ", s) + sectorWords(0, s, 0x1000 * (s + 1));
        EXPECT_EQ(testkit::run("ca_ppg", fmt("0x%llx", static_cast<ull>(page(0))).c_str()), want) << row.name;
    }
}

TEST_F(CachePages64, AReadPageShowsItsOwnFieldsAndNeverADirtySector)
{
    // A read page: valid 0x40000000 is bit 30, so only sector 1 shows, marked VL and never DV; the
    // 0x20000000 flags print as the Read lock word.
    auto p = readPage(1, 0x44, 3, 0x123456789ull, 0x20000000);
    p.set("header.r.valid_sectors", 0x40000000)
        .set("header.r.sector_lock", 0x5)
        .set("header.r.caqe_ptr", 0xFFFFF80077000000ull)
        .set("header.r.next_in_set", page(2))
        .set("header.r.next_in_data_set", page(3));
    std::string s1 = sectorWords(1, 1, 0xABC);
    std::string want = fmt("page addr = 0x%llx\n", static_cast<ull>(page(1))) +
                       headLine(false, 0x44, 3, 0x123456789ull, 0x20000000, "Read ") +
                       "              : Valid 0x40000000  SctLock 0x5  PFtchSct 0x0\n"
                       "              : CAQE: 0xfffff80077000000  PFtchCAQE: 0x0\n" +
                       fmt("              : N/PSet: 0x%llx/0x0  N/PCLru: 0x0/0x0x  NDSet: 0x%llx  NPDSet: 0x0\n",
                           static_cast<ull>(page(2)), static_cast<ull>(page(3))) +
                       dataLine(1) + "     VL Sct  1: " + s1;
    EXPECT_EQ(testkit::run("ca_ppg", fmt("0x%llx", static_cast<ull>(page(1))).c_str()), want);
}

TEST_F(CachePages64, APageNumberIsConvertedThroughEachCachesMemoryTable)
{
    const std::uint64_t dataTable = 0xFFFFF80050000000ull, readEmm = 0xFFFFF80051000000ull;
    const std::uint64_t wStart = 0xFFFFF80060000000ull, rStart = 0xFFFFF80058000000ull;
    global64("VERIDADOR!ca_write_data_tbl", dataTable);
    global64("VERIDADOR!ca_read_data_tbl", readEmm);
    rec("CA_WR_CA_DATA_TBL", dataTable)
        .set("alloc_info.hdrs_per_block", 16)
        .set("alloc_info.hdr_size", 0x100)
        .set("alloc_info.table[0].start", wStart);
    rec("CA_EMM_TABLE", readEmm).set("hdrs_per_block", 4).set("hdr_size", 0x200).set("table[1].start", rStart);
    // Write table: 16 headers a block of 0x100 bytes, so page 7 is block 0 entry 7 at wStart +
    // 0x700. Read table: 4 a block of 0x200 bytes, so page 7 is block 1 entry 3 at table[1].start
    // + 0x600, here rStart.
    const std::uint64_t w7 = wStart + 7 * 0x100, r7 = rStart + 3 * 0x200;
    rec("CA_CACHE_PAGE", w7).set("header.w.rec.page_number", 7).set("header.w.flags", kWritePageFlag);
    // Only the page number is set, so the head line shows LUN 0, LDA 0, flags 0 and no lock word;
    // only the write page carries kWritePageFlag.
    rec("CA_CACHE_PAGE", r7).set("header.r.page_number", 7);
    struct Row {
        const char* args;
        std::uint64_t address;
        bool write;
    };
    // The cache letter may be glued to the number or stand apart, with or without a dash, and a
    // tab works as separator.
    const Row rows[] = {{"w7", w7, true}, {"-w 7", w7, true}, {"-r 7", r7, false}, {"r\t7", r7, false}};
    for (const Row& row : rows)
        EXPECT_THAT(testkit::run("ca_ppg", row.args),
                    StartsWith(fmt("page addr = 0x%llx\n", static_cast<ull>(row.address)) +
                               headLine(row.write, 7, 0, 0, row.write ? kWritePageFlag : 0, "")))
            << row.args;
    // Without a table the page address is 0 and nothing more is shown.
    global64("VERIDADOR!ca_read_data_tbl", 0);
    EXPECT_EQ(testkit::run("ca_ppg", "r7"), "page addr = 0x0\n");
}

class PageQueues64 : public CachePages64 {
protected:
    // Heading ca_pgq prints for a queue before any pages, with SP-A as the running side.
    static std::string stats(std::uint32_t length, std::uint32_t maxLength)
    {
        return "Currently on SP-A\n" +
               fmt("Queue statistics: queue length: %d Max queue length: %d\n", length, maxLength) +
               "                  Arrivals: 0 Queue busy: 0\n";
    }
};

TEST_F(PageQueues64, TheQueueIsTakenFromTheOptionOrTheAddress)
{
    auto t = writeTable();
    readTable();
    t.set("unit[5].unit_lru.queue_length", 1).set("unit[5].unit_lru.head", page(0));
    t.set("unit[0].unit_lru.max_queue_length", 9);
    writePage(0, 0x10, 5, 0x80);
    // A queue header at a 32-bit address typed short: it lies at the sign-extended address.
    rec("CA_CACHE_LRU", 0xFFFFFFFF80001000ull).set("max_queue_length", 3);
    struct Row {
        const char* args;
        std::string want;
    };
    // In -u5 2 the unit rides on the letter and 2 asks for the full page dump; -u 5 shows unit 0's
    // max length 9, so a unit after a space is not taken; 0x80001000 reads the queue header at the
    // sign-extended address, whose max is 3.
    const Row rows[] = {
        {"-u5 2", stats(1, 0) + headLine(true, 0x10, 5, 0x80, kWritePageFlag | kSpA, "SP-A ") +
                      "              : Act 0x00  CkN/PSet 00000000/00000000  PDirty 00000000\n"
                      "              : Dirty 0x0  Valid 0x0   N/PSet: 0x0/0x0\n"
                      "              : N/PCLru: 0x0/0x0  N/PULru: 0x0/0x0\n"
                      "              : N/PFrag: 0x0/0x0  CAQE: 0x0\n" +
                      dataLine(0)},
        {"-u 5", stats(0, 9)},
        {"0x80001000", stats(0, 3)},
        {"-u4100", "Enter a value for unit between 0 and 4099\n"},
        {"-x", "!ca_pgq [-f|-p|-w|-u<UNIT>|-U<UNIT>|-r|-R<UNIT>|-e<UNIT>] [VERBOSE]\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(testkit::run("ca_pgq", row.args), row.want) << row.args;
    // Without a write cache table every option form ends silently, an unknown letter too.
    global64("VERIDADOR!ca_write_cache_table", 0);
    EXPECT_EQ(testkit::run("ca_pgq", "-x"), "");
    EXPECT_EQ(testkit::run("ca_pgq", "-w"), "");
}

// In -w mode the cache LRU is walked from SP-A's side: only pages owned by SP-B are printed, after
// an arrow, and counted; page 2 with no owner is neither.
TEST_F(PageQueues64, CountingModeListsTheOtherSpsPagesAndReportsShortOrLongQueues)
{
    auto t = writeTable();
    readTable();
    t.set("cache_lru.queue_length", 3).set("cache_lru.head", page(0));
    writePage(0, 0, 1, 0, kSpA).set("header.w.next_in_cache_lru", page(1));
    writePage(1, 1, 1, 0, kSpB).set("header.w.next_in_cache_lru", page(2));
    writePage(2, 2, 1, 0, 0);
    const std::string spb = "-> " + headLine(true, 1, 1, 0, kWritePageFlag | kSpB, "SP-B ");
    EXPECT_EQ(testkit::run("ca_pgq", "-w"), stats(3, 0) + spb + "Found 1 pages owned by SP-B on the LRU\n");
    // A queue length beyond the list, and a list beyond the queue length.
    t.set("cache_lru.queue_length", 5);
    // Length 5: the three linked pages run out first, so the NULL line gives 3 and the SP-B count
    // still follows.
    EXPECT_EQ(testkit::run("ca_pgq", "-w"),
              stats(5, 0) + spb + "Possible queue problem: Linked list NULL before queue length (3)\n" +
                  "Found 1 pages owned by SP-B on the LRU\n");
    t.set("cache_lru.queue_length", 1);
    // Length 1: the walk stops after page 0 and names page 1, the next link, with no SP-B page or
    // count printed.
    EXPECT_EQ(testkit::run("ca_pgq", "-w"),
              stats(1, 0) + fmt("Possible queue problem: Linked list %llx queue length (1)\n", static_cast<ull>(page(1))));
    // A link value above 3: the illegal-link line after the first page, then a NULL link.
    t.set("cache_lru.queue_length", 3);
    // The queue header's address is the table's plus cache_lru's offset; the third argument, 4, is
    // the link value the message rejects.
    std::string lru = fmt("0x%llx", static_cast<ull>(kWriteTable + t.place("cache_lru").offset));
    EXPECT_EQ(testkit::run("ca_pgq", (lru + " 0 4").c_str()),
              stats(3, 0) +
                  "Illegal value link value of 4, should be 0 (cache LRU) or 1 (unit LRU) or 2 (peer cache LRU) or 3 "
                  "(peer unit LRU)\n"
                  "Possible queue problem: Linked list NULL before queue length (1)\n");
}

TEST_F(PageQueues64, ALoopingQueueStopsAtTheTablesPagesAndABreakSaysHowFarItGot)
{
    // A table of only two pages bounds the walk: the two-page loop, with a length of 1000, ends as
    // if NULL after 2 pages.
    auto t = writeTable(kWriteTable, 2);
    readTable();
    t.set("cache_lru.queue_length", 1000).set("cache_lru.head", page(0));
    writePage(0, 0, 1, 0, kSpA).set("header.w.next_in_cache_lru", page(1));
    writePage(1, 1, 1, 0, kSpA).set("header.w.next_in_cache_lru", page(0));
    // The table's two pages taken, the queue ends before its length.
    EXPECT_EQ(testkit::run("ca_pgq", "-w"), stats(1000, 0) + "Possible queue problem: Linked list NULL before queue length (2)\n");
    // One poll passes, the second breaks, and the message gives the pages scanned so far.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("ca_pgq", "-w"), stats(1000, 0) + "Interrupt, scanned 1\n");
}

TEST_F(CachePages64, TheFragmentationChainIsFollowedByItsNextLinkAndALoopStops)
{
    writeTable(kWriteTable, 3);
    writePage(0, 0x20, 4, 0x100).set("header.w.next_frag", page(1));
    writePage(1, 0x21, 4, 0x108).set("header.w.next_frag", page(2));
    writePage(2, 0x22, 4, 0x110);
    const std::string chain = "\nPage 0x0 on the fragmentation list:\n" + pageLine(0, 0x20, 4, 0x100) +
                              "\nPage 0x1 on the fragmentation list:\n" + pageLine(1, 0x21, 4, 0x108) +
                              "\nPage 0x2 on the fragmentation list:\n" + pageLine(2, 0x22, 4, 0x110);
    const std::string first = fmt("0x%llx", static_cast<ull>(page(0)));
    // A second argument of 0 or 2 prints the one-line summaries, 1 the full page dump; a first
    // page at 0 cannot be read.
    EXPECT_EQ(testkit::run("ca_frag", (first + " 0").c_str()), chain);
    EXPECT_EQ(testkit::run("ca_frag", (first + " 2").c_str()), chain);
    EXPECT_THAT(testkit::run("ca_frag", (first + " 1").c_str()),
                StartsWith("\nPage 0x0 on the fragmentation list:\n" +
                           headLine(true, 0x20, 4, 0x100, kWritePageFlag | kSpA, "SP-A ")));
    EXPECT_EQ(testkit::run("ca_frag", "0 1"), "Could not find the first page at 0x0 to walk the fragmentation list.\n");
    // The last page leads back to the first: the walk stops where it comes back.
    rec("CA_CACHE_PAGE", page(2)).set("header.w.next_frag", page(0));
    // The closing link from page 2 back to page 0 ends the walk after the full chain, with one
    // stop line naming page 0.
    EXPECT_EQ(testkit::run("ca_frag", (first + " 0").c_str()),
              chain + fmt("List walk stopped: 0x%llx was already visited.\n", static_cast<ull>(page(0))));
}

}  // namespace
}  // namespace cache_pages64_test
