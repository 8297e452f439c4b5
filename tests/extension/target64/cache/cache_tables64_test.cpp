// The 64-bit-target cache tables (!ca_printwcache, !printpeerwcache, !ca_printrcache, !ca_wcache,
// !ca_wcacheall, !ca_rcache, !ca_rcacheall, !ca_unasscache), page numbers (!ca_findpagenum,
// !ca_findaddr), driver data (!ca_cadriver) and wait queues (!ca_queuestats) over the fixture
// module's records.
#include "cache64_target.h"

#include "framework/walk.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace cache_tables64_test {
namespace {

using namespace cache64test;
using testing::HasSubstr;
using testing::StartsWith;

// Fixture for the cache table commands: on top of CacheViews64 it adds helpers that build the
// expected text of write pages and summaries, and that plant chain links and driver-data fields in
// the target's records.
class CacheTables64 : public CacheViews64 {
protected:
    // The three lines of a write page on a hash chain or an unassigned LRU.
    std::string wpageLines(unsigned i, std::uint32_t number, std::uint32_t lun, std::uint32_t lda,
                           std::uint32_t valid = 0, std::uint32_t dirty = 0)
    {
        // The addresses come from page(i) and data(i), so the three lines match whatever writePage
        // planted at slot i; valid and dirty default to 0 for pages whose sector masks a test
        // leaves unset.
        return fmt("Pg addr: 0x%llx Pg#: 0x%x \n", static_cast<unsigned long long>(page(i)), number) +
               fmt("lun: 0x%x lda: 0x%x \n", lun, lda) +
               fmt("valid: 0x%x dirty: 0x%x addr: 0x%llx\n", valid, dirty, static_cast<unsigned long long>(data(i)));
    }
    // The summary lines before the unit blocks, all counters 0 but the pages and the hash size.
    static std::string summaryHead(std::uint32_t pages, std::uint32_t hashSize)
    {
        // Only the page total and the hash size vary; every other counter is 0. The same head is
        // expected from printpeerwcache and from ca_wcacheall, so both commands print the
        // write-table summary in this order.
        return fmt("Total Number of pages = %d\n", pages) + "Total Unassigned pages = 0\nMax Pages per SP = 0\n"
               "Caching LUNs per SP = 0\nFreelist LRU queue length = 0\nPrivate freelist LRU queue length = 0\n"
               "Cache LRU queue length = 0\nForce Flushes needed flag = 0; watermark flush running count 0\n"
               "Flags bits\n\tWatermark flushes running = 0\n\tOK to enable cache flag = 0; cache initializing flag 0\n"
               "Restart CM flag/counter = 0\n" +
               fmt("Hash table size = %d\n", hashSize);
    }
    // Links page i to page next. The default field follows a hash chain; ca_unasscache tests pass
    // next_in_unit_lru to build an unassigned LRU instead.
    void setNext(unsigned i, unsigned next, const char* field = "header.w.next_in_set")
    {
        rec("CA_CACHE_PAGE", page(i)).set(field, page(next));
    }
    void driverData(std::uint32_t unit, const char* field, std::uint64_t value)
    {
        // The driver data is an array of CACHE_DRIVER_DATA at VERIDADOR!ca_driver_data, so unit 7
        // lives at the base plus 7 times the type's size.
        rec("CACHE_DRIVER_DATA", symbol("VERIDADOR!ca_driver_data") + unit * typeSize("CACHE_DRIVER_DATA"))
            .set(field, value);
    }
};

TEST_F(CacheTables64, WriteSummaryShowsBusyUnitsAndEachPageSizeMismatch)
{
    // 100 pages and a hash size of 8, which reappear as the first and last summary lines of the
    // expected text.
    auto t = writeTable(kWriteTable, 100, 8);
    t.set("total_unassigned_pages", 5).set("max_pages_per_sp", 40).set("caching_luns_per_sp", 3);
    t.set("freelist.queue_length", 7).set("private_freelist.queue_length", 2).set("cache_lru.queue_length", 9);
    t.set("forced_flushes_needed", 1).set("watermark_flushes_running", 2);
    t.set("flags[0]", 2).set("flags[1]", 1).set("flags[2]", 0).set("restart_cm_event", 4);
    // Unit 3 is busy through its LRU length and page count; its flags[1] produces the "Unit Idle
    // Flag Set" line.
    t.set("unit[3].unit_lru.queue_length", 2).set("unit[3].page_count", 5).set("unit[3].flush_level", 6);
    t.set("unit[3].flags[1]", 1);
    // Dirty in the driver data, performance byte clear: the line says FALSE.
    t.set("unit[7].page_count", 1);
    // The dirty bit in unit 7's driver data alone does not set the performance line: it still
    // reads FALSE, because the unit's own performance flag byte is clear.
    driverData(7, "cache_dirty", 1);
    // Unit 4099 is the last unit the commands accept. One running flush makes it busy, and
    // flags[6] turns its performance line to TRUE.
    t.set("unit[4099].total_flushes_running", 1).set("unit[4099].flags[6]", 1);
    // Only a flush level: not a busy unit.
    t.set("unit[10].flush_level", 9);
    // Page size 16 with shift 4, echoed in the constants line after the units.
    geometry(16, 4);
    global32("VERIDADOR!ca_max_fed_pages", 32);
    // Five pipeline pages of 16 sectors do not make the 96 of CA_PIPELINE_IO_SIZE, so the MISMATCH
    // line closes the output.
    global32("VERIDADOR!ca_pipeline_pages", 5);
    std::string want =
        "Total Number of pages = 100\nTotal Unassigned pages = 5\nMax Pages per SP = 40\nCaching LUNs per SP = 3\n"
        "Freelist LRU queue length = 7\nPrivate freelist LRU queue length = 2\nCache LRU queue length = 9\n"
        "Force Flushes needed flag = 1; watermark flush running count 2\n"
        "Flags bits\n\tWatermark flushes running = 2\n\tOK to enable cache flag = 1; cache initializing flag 0\n"
        "Restart CM flag/counter = 4\nHash table size = 8\n"
        "Unit[3]\n\tUnit LRU queue length =\t2\n\tPage count = 5\n\ttotal flushes running =\t0\n\tFlush level\t= 6\n"
        "\tUnit Idle Flag Set. \n"
        "Unit[7]\n\tUnit LRU queue length =\t0\n\tPage count = 1\n\ttotal flushes running =\t0\n\tFlush level\t= 0\n"
        "\tWrite Cache Performance Flags : FALSE\n"
        "Unit[4099]\n\tUnit LRU queue length =\t0\n\tPage count = 0\n\ttotal flushes running =\t1\n"
        "\tFlush level\t= 0\n\tWrite Cache Performance Flags : TRUE\n"
        "ca_cache_page_size 16, ca_lda_shift_for_pagesize 4\nca_max_fed_pages 32, ca_pipeline_pages 5\n"
        "MISMATCH ca_pipeline_pages 5, size 16, CA_PIPELINE_IO_SIZE 96\n";
    EXPECT_EQ(testkit::run("ca_printwcache", ""), want);
    // The peer's copy is summed up the same way, without the constants.
    writeTable(kPeerTable, 12, 2);
    // The peer table gets its own page total and hash size, and its output stops after the
    // hash-size line: no unit blocks and no constants.
    EXPECT_EQ(testkit::run("printpeerwcache", ""), summaryHead(12, 2));
}

TEST_F(CacheTables64, AMissingTableIsSaidByEachCommand)
{
    geometry(16, 4);
    struct Row {
        const char* command;
        const char* args;
        const char* want;
    };
    // Each command names the table it lacks. ca_unasscache instead reports that it found no
    // unassigned pages.
    const Row rows[] = {
        {"ca_printwcache", "", " No write cache table\n"},
        {"printpeerwcache", "", " No peer write cache table\n"},
        {"ca_printrcache", "", " No read cache table\n"},
        {"ca_wcache", "1 2", "There is no write cache\n"},
        {"ca_rcache", "1 2", "There is no read cache\n"},
        {"ca_unasscache", "1 -1 0", "Could not find any unassigned pages for the specified parameters.\n"},
    };
    writeTable();
    // The write table record exists, but its global pointer is zeroed, so the commands must judge
    // presence by the pointer, not by memory contents.
    global64("VERIDADOR!ca_write_cache_table", 0);
    // The command name is streamed into a failure so a broken row can be told apart.
    for (const Row& row : rows)
        EXPECT_EQ(testkit::run(row.command, row.args), row.want) << row.command;
}

TEST_F(CacheTables64, ReadSummaryListsUnitAndExemptLengths)
{
    auto t = readTable(50, 4);
    // Only units whose LRU length is non-zero get a line: 5 and 4099 here, every other unit
    // staying silent.
    t.set("cache_lru.queue_length", 6).set("unit_lru[5].queue_length", 2).set("unit_lru[4099].queue_length", 1);
    // Exempt lengths are likewise listed only when non-zero, after the unit lines and before the
    // hash size.
    t.set("exempt_lru_length[6]", 3);
    const std::string head = "Read Cache Table\ntotal number of pages = 50\ncache LRU queue length = 6\n"
                             "Unit_lru[5] queue length = 2\nUnit_lru[4099] queue length = 1\n";
    EXPECT_EQ(testkit::run("ca_printrcache", ""), head + "exempt_lru length[6] = 3\nHash table size = 4\n");
    // An exempt array that cannot be read: its failure, no exempt lines, the size still shown.
    std::uint64_t exempt = t.at("exempt_lru_length");
    // 4100 entries of 4 bytes cover the whole exempt array, one per unit from 0 to 4099. The read
    // failure suppresses every exempt line, yet the command still goes on to print the hash size.
    host.memory.failReads(exempt, 4100 * 4);
    EXPECT_EQ(testkit::run("ca_printrcache", ""),
              head + fmt("Read exempt_lru_length @ 0x%llx failed.\n", static_cast<unsigned long long>(exempt)) +
                  "Hash table size = 4\n");
}

TEST_F(CacheTables64, WriteLookupHashesWithTheDriversShift)
{
    struct Row {
        std::uint32_t pageSize, shift;
        const char* args;
        std::uint32_t lun, lda, index;
    };
    // index is the slot the lookup must land on, e.g. 0x40 >> 6 = 1 and 0x18 >> 3 = 3 for the
    // first and third rows.
    const Row rows[] = {
        // 64-sector pages: the driver's shift 6, not 5 from a table of page sizes.
        {64, 6, "0 0x40", 0, 0x40, 1},
        {16, 4, "1 0x30", 1, 0x30, 3},
        // An LDA of 2^32 or more: its low 32 bits are hashed and shown.
        {8, 3, "0 0x100000018", 0, 0x18, 3},
    };
    for (const Row& row : rows) {
        auto t = writeTable();
        geometry(row.pageSize, row.shift);
        // writeTable is re-planted each row, but all 8 heads are cleared so a head left by an
        // earlier row cannot take the lookup elsewhere.
        for (unsigned slot = 0; slot < 8; ++slot)
            t.set("hash_table[" + std::to_string(slot) + "]", 0);
        t.set("hash_table[" + std::to_string(row.index) + "]", page(0));
        // The valid and dirty masks let the expected lines show that each page's own sector masks
        // are printed.
        writePage(0, 0x10, row.lun, row.lda).set("header.w.valid_sectors", 0xF0000000);
        // The second page lies one page further along the LUN, so both pages of the chain appear
        // under the one heading.
        writePage(1, 0x11, row.lun, row.lda + row.pageSize).set("header.w.dirty_sectors", 0x80000000);
        // The last page leads back to the head: the chain ends after it.
        setNext(0, 1);
        setNext(1, 0);
        // The LUN/LDA line echoes the parsed arguments; in the third row this is the truncated
        // 0x18, not the full value typed.
        std::string want = fmt("LUN %d LDA 0x%x\n", row.lun, row.lda) +
                           fmt("Wr-Cache[%d]: cache pg %d sectors\n", row.index, row.pageSize) +
                           wpageLines(0, 0x10, row.lun, row.lda, 0xF0000000, 0) +
                           wpageLines(1, 0x11, row.lun, row.lda + row.pageSize, 0, 0x80000000);
        EXPECT_EQ(testkit::run("ca_wcache", row.args), want) << row.args;
    }
}

TEST_F(CacheTables64, AnUnreadableHeadOrLinkEndsTheChainWithTheFieldReadText)
{
    geometry(16, 4);
    auto t = writeTable();
    // LUN 0 and LDA 0x10 fall into chain 1; page 0 leads to a page that is not there.
    t.set("hash_table[1]", page(0));
    writePage(0, 0x10, 0, 0x10);
    // Page 7 was never planted, so reading its header fails.
    setNext(0, 7);
    // Both error lines name this one header address: the failed page_number read is reported, then
    // the failed next_in_set read, and the chain ends there.
    const std::uint64_t h7 = header(7);
    const std::string start = "LUN 0 LDA 0x10\nWr-Cache[1]: cache pg 16 sectors\n" + wpageLines(0, 0x10, 0, 0x10);
    EXPECT_EQ(testkit::run("ca_wcache", "0 0x10"),
              start + fmt("Err reading CA_READ_CACHE_PAGE_HEADER field:page_number at %llx\n", static_cast<unsigned long long>(h7)) +
                  fmt("Err reading CA_WRITE_CACHE_PAGE_HEADER field:next_in_set at %llx\n", static_cast<unsigned long long>(h7)));
    const std::uint64_t entry = t.at("hash_table[1]");
    // With the bucket head itself unreadable, only the heading and a hash_table read error are
    // printed, and no page follows.
    host.memory.failReads(entry, 8);
    EXPECT_EQ(testkit::run("ca_wcache", "0 0x10"),
              "LUN 0 LDA 0x10\nWr-Cache[1]: cache pg 16 sectors\n" +
                  fmt("Err reading CA_WRITE_CACHE_TABLE field:hash_table at %llx\n", static_cast<unsigned long long>(entry)));
}

TEST_F(CacheTables64, AHashTableOfSizeZeroEndsTheLookupWithoutDividing)
{
    geometry(16, 4);
    writeTable(kWriteTable, 16, 0);
    readTable(16, 0);
    // Each command prints just the zero size and stops, so the mod-size step of the lookup is
    // never reached.
    EXPECT_EQ(testkit::run("ca_wcache", "1 2"), "Hash table size = 0\n");
    EXPECT_EQ(testkit::run("ca_rcache", "1 2"), "Hash table size = 0\n");
}

TEST_F(CacheTables64, ReadLookupHashesTheWholeLdaAndShowsTheIndexTwice)
{
    geometry(16, 4);
    auto t = readTable(16, 8);
    // ((0x100000040 >> 4) ^ (2 << 13)) mod 8 = 4
    t.set("hash_table[4]", page(2));
    // The read record keeps the full 64-bit LDA, and it is printed whole in both the heading and
    // the page line.
    readPage(2, 0x22, 2, 0x100000040).set("header.r.valid_sectors", 0xC0000000);
    std::string line = fmt("\tPg addr: 0x%llx Pg #: 0x%x lun %d lda 0x%llx valid 0x%x addr 0x%llx\n",
                           static_cast<unsigned long long>(page(2)), 0x22, 2, 0x100000040ull, 0xC0000000,
                           static_cast<unsigned long long>(data(2)));
    EXPECT_EQ(testkit::run("ca_rcache", "2 0x100000040"),
              "LUN 2 LDA 0x100000040\nRd-Cache[4]: cache pg 16 sectors\nRd-Cache[4]:\n" + line);
    // Every chain: only the non-empty ones get a heading.
    EXPECT_EQ(testkit::run("ca_rcacheall", ""),
              fmt("ca_read_cache_table: 0x%llx\n", static_cast<unsigned long long>(kReadTable)) +
                  "hash_table_size: 8\nRd-Cache[4]:\n" + line);
}

// A hash size from damaged memory is walked only as far as the table has bucket heads, with one
// line that says so: the module's own tables have room for 65,536 heads, as their type tells.
TEST_F(CacheTables64, AHashSizePastTheTablesRoomIsWalkedToItsRoom)
{
    geometry(16, 4);
    // 0xFFFFFFFF is printed as -1 in the hash_table_size line, yet the count warning shows it as
    // 4294967295.
    readTable(16, 0xFFFFFFFF);
    writeTable(kWriteTable, 3, 0xFFFFFFFF);
    std::string read = testkit::run("ca_rcacheall", "");
    EXPECT_THAT(read, HasSubstr("hash_table_size: -1\nCount 4294967295 read from the target is more than the 65536 "
                                "this table holds; walking 65536.\n"));
    std::string write = testkit::run("ca_wcacheall", "");
    EXPECT_THAT(write, HasSubstr("Count 4294967295 read from the target is more than the 65536 this table holds; "
                                 "walking 65536.\n"));
    // Walking stops at the table's room, so the last heading is for chain 65535.
    EXPECT_THAT(write, testing::EndsWith("Wr-Cache[65535]:\n"));
    // At most one line per chain plus a small summary: the walk did not go on for four billion
    // chains.
    EXPECT_LE(std::count(write.begin(), write.end(), '\n'), 65536 + 20);
}

TEST_F(CacheTables64, EveryWriteChainIsListedAndALoopStopsAtTheTablesPageCount)
{
    // Three pages in the table, which bounds any single chain walk to three pages.
    auto t = writeTable(kWriteTable, 3, 2);
    t.set("hash_table[0]", page(0));
    writePage(0, 0, 1, 0x10);
    writePage(1, 1, 1, 0x20);
    writePage(2, 2, 1, 0x30);
    // Page 2 leads back to page 1, not to the head.
    setNext(0, 1);
    setNext(1, 2);
    // Page 2 leads back to page 1, so following links would cycle forever. The walk stops after
    // the third page because that is the table's page count.
    setNext(2, 1);
    // Unlike ca_rcacheall, the write listing prints a heading for every chain, even empty chain 1.
    std::string want = summaryHead(3, 2) + "Wr-Cache[0]:\n" + wpageLines(0, 0, 1, 0x10) + wpageLines(1, 1, 1, 0x20) +
                       wpageLines(2, 2, 1, 0x30) + "Wr-Cache[1]:\n";
    EXPECT_EQ(testkit::run("ca_wcacheall", ""), want);
}

TEST_F(CacheTables64, UnassignedPagesAreShownByLdaRange)
{
    auto t = writeTable();
    t.set("unit[5].unassigned_lru.head", page(0));
    writePage(0, 0, 5, 0x10);
    writePage(1, 1, 5, 0x20);
    writePage(2, 2, 5, 0x30);
    // The unassigned LRU runs 0 → 1 → 2 through next_in_unit_lru, starting from the head in unit
    // 5's record.
    setNext(0, 1, "header.w.next_in_unit_lru");
    setNext(1, 2, "header.w.next_in_unit_lru");
    struct Row {
        const char* args;
        std::string want;
    };
    // The arguments are unit, start LDA and end LDA. A start of -1 shows every page. 0x18–0x30
    // keeps 0x20 and 0x30, so the end is inclusive. A start above the end prints nothing, not even
    // the not-found message. Unit 6 has an empty LRU, and unit 4100 is out of range.
    const Row rows[] = {
        {"5 -1 0", wpageLines(0, 0, 5, 0x10) + wpageLines(1, 1, 5, 0x20) + wpageLines(2, 2, 5, 0x30)},
        {"5 0x18 0x30", wpageLines(1, 1, 5, 0x20) + wpageLines(2, 2, 5, 0x30)},
        {"5 0x30 0x10", ""},
        {"6 -1 0", "Could not find any unassigned pages for the specified parameters.\n"},
        {"4100 -1 0", "Enter a value for unit between 0 and 4099\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(testkit::run("ca_unasscache", row.args), row.want) << row.args;
}

// The memory tables: the write cache's 16 headers of 0x40 bytes an entry, the read cache's 12 of
// 0x80, entries far apart.
class PageNumbers64 : public CacheViews64 {
protected:
    // Fixed addresses for the write data table and the read memory table; the entries are spaced
    // 0x100000 apart.
    static constexpr std::uint64_t kDataTable = 0xFFFFF80050000000ull;
    static constexpr std::uint64_t kReadEmm = 0xFFFFF80051000000ull;
    static std::uint64_t writeStart(unsigned k) { return 0xFFFFF80060000000ull + k * 0x100000ull; }
    static std::uint64_t readStart(unsigned k) { return 0xFFFFF80058000000ull + k * 0x100000ull; }

    void SetUp() override
    {
        CacheViews64::SetUp();
        tables();
    }
    // Plants both globals and both tables with four entries each. Each entry's phys_length is its
    // header count times its header size, e.g. 16 × 0x40 = 0x400 for the write entries.
    void tables()
    {
        global64("VERIDADOR!ca_write_data_tbl", kDataTable);
        global64("VERIDADOR!ca_read_data_tbl", kReadEmm);
        auto w = rec("CA_WR_CA_DATA_TBL", kDataTable);
        w.set("alloc_info.hdrs_per_block", 16).set("alloc_info.hdr_size", 0x40);
        auto r = rec("CA_EMM_TABLE", kReadEmm);
        r.set("hdrs_per_block", 12).set("hdr_size", 0x80);
        for (unsigned k = 0; k < 4; ++k) {
            std::string e = "table[" + std::to_string(k) + "]";
            w.set("alloc_info." + e + ".start", writeStart(k)).set("alloc_info." + e + ".phys_length", 16 * 0x40);
            r.set(e + ".start", readStart(k)).set(e + ".phys_length", 12 * 0x80);
        }
    }
    // Hex without a 0x prefix, so expected strings can add it where the commands do.
    static std::string hx(std::uint64_t value) { return fmt("%llx", static_cast<unsigned long long>(value)); }
};

TEST_F(PageNumbers64, PageNumberAndAddressConvertBothWaysWithEachCachesGeometry)
{
    // Page 35: write entry 2, header 3; read entry 2, header 11.
    const std::uint64_t w35 = writeStart(2) + 3 * 0x40, r35 = readStart(2) + 11 * 0x80;
    EXPECT_EQ(testkit::run("ca_findaddr", "0n35"),
              ("Write page address for page number 0x23 is: 0x" + hx(w35) + "\n\n") +
                  ("Read page address for page number 0x23 is: 0x" + hx(r35) + "\n"));
    // Each command tries both tables. The write address lies below every read entry, since the
    // read starts at 0x...58000000 sit below the write starts at 0x...60000000, so the read half
    // reports it outside.
    EXPECT_EQ(testkit::run("ca_findpagenum", ("0x" + hx(w35)).c_str()),
              ("Write page number for page address 0x" + hx(w35) + ": 0x23\n\n") +
                  ("Page address 0x" + hx(w35) + " lies outside the memory table.\n"));
    EXPECT_EQ(testkit::run("ca_findpagenum", ("0x" + hx(r35)).c_str()),
              ("Page address 0x" + hx(r35) + " lies outside the memory table.\n") +
                  ("Read page number for page address 0x" + hx(r35) + ": 0x23\n\n"));
    // An address at an entry's start + phys_length still lies in that entry; page 0 is the first start.
    const std::uint64_t end1 = writeStart(1) + 16 * 0x40;
    EXPECT_THAT(testkit::run("ca_findpagenum", ("0x" + hx(end1)).c_str()),
                StartsWith(("Write page number for page address 0x" + hx(end1) + ": 0x20\n\n")));
    // With no argument, the page number is 0, which maps to the first write entry's start.
    EXPECT_THAT(testkit::run("ca_findaddr", ""),
                StartsWith(("Write page address for page number 0x0 is: 0x" + hx(writeStart(0)) + "\n\n")));
}

TEST_F(PageNumbers64, BadGeometryAndAddressesOutsideTheTablesAreSaidNotDivided)
{
    struct Row {
        const char* name;
        std::function<void()> setUp;
        std::string command, args, want;
    };
    // 0x1000 past the last write entry's start, well beyond its 0x400 of headers and below no
    // other entry.
    const std::uint64_t past = writeStart(3) + 0x1000;
    const Row rows[] = {
        {"hdr_size 0", [&] { rec("CA_EMM_TABLE", kReadEmm).set("hdr_size", 0); }, "ca_findaddr", "7",
         ("Write page address for page number 0x7 is: 0x" + hx(writeStart(0) + 7 * 0x40) + "\n\n") +
             ("The memory table at 0x" + hx(kReadEmm) + " has hdr_size 0.\n")},
        // Below the first entry of the write table; no pages per entry in the read table.
        {"hdrs_per_block 0", [&] { rec("CA_EMM_TABLE", kReadEmm).set("hdrs_per_block", 0); }, "ca_findpagenum",
         ("0x" + hx(readStart(0))),
         ("Page address 0x" + hx(readStart(0)) + " lies outside the memory table.\n") +
             ("The memory table at 0x" + hx(kReadEmm) + " has hdrs_per_block 0.\n")},
        {"number past the read entries", [] {}, "ca_findaddr", "0n50",
         ("Write page address for page number 0x32 is: 0x" + hx(writeStart(3) + 2 * 0x40) + "\n\n") +
             "Page number 0x32 lies outside the memory table.\n"},
        {"address past every entry", [] {}, "ca_findpagenum", ("0x" + hx(past)),
         ("Page address 0x" + hx(past) + " lies outside the memory table.\n") +
             ("Page address 0x" + hx(past) + " lies outside the memory table.\n")},
        {"no write data table", [&] { global64("VERIDADOR!ca_write_data_tbl", 0); }, "ca_findaddr", "0n13",
         "No write data table.\n\n" + ("Read page address for page number 0xd is: 0x" + hx(readStart(1) + 0x80) + "\n")},
        {"no read data table", [&] { global64("VERIDADOR!ca_read_data_tbl", 0); }, "ca_findaddr", "1",
         ("Write page address for page number 0x1 is: 0x" + hx(writeStart(0) + 0x40) + "\n\n") + "No read data table.\n"},
    };
    for (const Row& row : rows) {
        // Rows damage the shared records, so the tables are rebuilt before each row.
        tables();
        row.setUp();
        EXPECT_EQ(testkit::run(row.command.c_str(), row.args.c_str()), row.want) << row.name;
    }
}

class DriverData64 : public CacheTables64 {
protected:
    // Expected text of one driver record. Its two queue addresses are the record address plus each
    // queue field's offset from the module layout, so they track the type's layout rather than
    // fixed numbers.
    std::string record(std::uint64_t d, std::uint32_t dev, std::uint32_t flags, const std::string& flagLines) const
    {
        const testkit::ModuleLayout& m = target->module("veridador");
        std::uint64_t ready = d + m.place("CACHE_DRIVER_DATA", "waiting_for_ready").offset;
        std::uint64_t cd = d + m.place("CACHE_DRIVER_DATA", "waiting_for_CD_q").offset;
        return fmt("CACHE_DRIVER_DATA: 0x%llx\n", static_cast<unsigned long long>(d)) +
               fmt("    Device ID:\t\t\t\t\t0x%x\n", dev) + "    Open Count:\t\t\t\t\t2\n" +
               "    CD Driver VID:\t\t\t\t0x0\n    Lower Driver Busy:\t\t\tYES\n" +
               fmt("    Waiting For Ready Q:\t\t\t0x%llx\n", static_cast<unsigned long long>(ready)) +
               "        Queue Length:\t\t\t\t3\n        Max Queue Length:\t\t\t4\n        Arrivals:\t\t\t\t\t5\n"
               "        Queue Busy:\t\t\t\t0\n" +
               fmt("    Waiting For CLN/DRTY Q:\t\t\t0x%llx\n", static_cast<unsigned long long>(cd)) +
               "        Queue Length:\t\t\t\t0\n        Max Queue Length:\t\t\t0\n        Arrivals:\t\t\t\t\t0\n"
               "        Queue Busy:\t\t\t\t0\n"
               "    Cache Dirty:\t\t\t\t\tNO\n    Dirty Outstanding:\t\t\t0\n    Clean Outstanding:\t\t\t0\n" +
               fmt("    Flags:\t\t\t\t\t\t0x%08x\n", flags) + flagLines + "\n";
    }
    void fill(std::uint64_t d, std::uint32_t dev, std::uint32_t flags)
    {
        rec("CACHE_DRIVER_DATA", d)
            .set("dev_id", dev)
            .set("open_count", 2)
            .set("lower_driver_busy", 1)
            .set("waiting_for_ready.queue_length", 3)
            .set("waiting_for_ready.max_queue_length", 4)
            .set("waiting_for_ready.arrivals", 5)
            .set("flags", flags);
    }
    std::uint64_t unit(std::uint32_t u) const
    {
        // Same indexing as driverData: base plus u times the type size.
        return target->symbol("VERIDADOR!ca_driver_data") + u * target->module("veridador").typeSize("CACHE_DRIVER_DATA");
    }
};

TEST_F(DriverData64, OneUnitTheSystemOrEveryUnit)
{
    // -1 selects this separate system record instead of an array element.
    const std::uint64_t system = symbol("VERIDADOR!sys_cache_data");
    fill(system, 0x51, 0x5);
    fill(unit(0), 0x10, 0);
    fill(unit(4099), 0x99, 0x8);
    // Flags 0x5 prints two named flags, while 0x8 on unit 4099 falls into the unknown-flag line.
    const std::string sys = record(system, 0x51, 5, "        CA_PERFORMANCE_ENABLED\n        CA_DRIVER_CLOSING\n");
    const std::string first = record(unit(0), 0x10, 0, "");
    const std::string last = record(unit(4099), 0x99, 8, "        Unknown CACHE_DRIVER_DATA flag\n");
    struct Row {
        const char* args;
        std::string want;
    };
    const Row rows[] = {
        {"-1", sys},
        {"0", first},
        {"  ", first},  // blanks are not an empty text: unit 0
        {"0n4099", last},
        {"0n4100", "Enter a value for unit between 0 and 4099\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(testkit::run("ca_cadriver", row.args), row.want) << row.args;
    // Empty arguments list every unit, from unit 0 through unit 4099.
    std::string all = testkit::run("ca_cadriver", "");
    EXPECT_THAT(all, StartsWith(first));
    EXPECT_THAT(all, testing::EndsWith(last));
}

TEST_F(DriverData64, AnUnresolvedDriverArrayEndsTheCommand)
{
    // Resolving to address 0 makes both the whole listing and a single unit stop at the same
    // failure line.
    host.resolve("VERIDADOR!ca_driver_data", 0);
    EXPECT_EQ(testkit::run("ca_cadriver", ""), "GetExpression(VERIDADOR!ca_driver_data) failed.\n");
    EXPECT_EQ(testkit::run("ca_cadriver", "3"), "GetExpression(VERIDADOR!ca_driver_data) failed.\n");
}

TEST_F(DriverData64, ABreakEndsTheListingOfEveryUnit)
{
    // With the break taking effect after two polls, the listing holds units 0 and 1 and stops
    // before unit 2.
    host.breakAfterPolls(2);
    std::string all = testkit::run("ca_cadriver", "");
    EXPECT_THAT(all, StartsWith(fmt("CACHE_DRIVER_DATA: 0x%llx\n", static_cast<unsigned long long>(unit(0)))));
    EXPECT_THAT(all, HasSubstr(fmt("CACHE_DRIVER_DATA: 0x%llx\n", static_cast<unsigned long long>(unit(1)))));
    EXPECT_THAT(all, testing::Not(HasSubstr(fmt("CACHE_DRIVER_DATA: 0x%llx\n", static_cast<unsigned long long>(unit(2))))));
}

TEST_F(CacheTables64, WaitQueueStatisticsOfBothCaches)
{
    const char* const names[] = {"ca_waiting_for_sgl_queue",       "ca_waiting_for_pages_queue",
                                 "ca_waiting_for_flush_sgl_queue", "ca_waiting_for_fed_queue",
                                 "ca_waiting_for_flushes_queue",   "ca_waiting_read_sgl_queue",
                                 "ca_waiting_for_read_cache_pages_queue"};
    std::string want = "Write cache related wait queue statistics\n";
    std::string writeGroup = want;
    for (unsigned i = 0; i < 7; ++i) {
        std::string symbolText = std::string("VERIDADOR!") + names[i];
        // Each queue header sits at its own symbol, with values derived from i so every block in
        // the output is distinct.
        rec("CA_QUEUE_HEADER", symbol(symbolText.c_str()))
            .set("queue_length", i)
            .set("max_queue_length", 10 + i)
            .set("arrivals", 20 + i)
            .set("queue_busy", i % 2);
        // The first five queues are the write group; the read heading comes before queue index 5.
        if (i == 5)
            want += "\n\nRead cache wait queue statistics\n";
        std::string block = fmt("\n%s \n", names[i]) +
                            fmt("\tCurrent Queue length: %d Max Queue length: %d Arrivals: %d Queue Busy: %d\n", i,
                                10 + i, 20 + i, i % 2);
        want += block;
        if (i < 5)
            writeGroup += block;
    }
    // The argument text is ignored; the output is the same as with no argument.
    EXPECT_EQ(testkit::run("ca_queuestats", "ignored"), want);
    // Read-cache queues that do not resolve: the first one fails at address 0.
    host.resolve("VERIDADOR!ca_waiting_read_sgl_queue", 0);
    host.resolve("VERIDADOR!ca_waiting_for_read_cache_pages_queue", 0);
    // The read group stops at the first unresolved queue: its queue_length read at address 0
    // fails, and the second read queue is never printed.
    EXPECT_EQ(testkit::run("ca_queuestats", ""), writeGroup + "\n\nRead cache wait queue statistics\n" +
                                                     "\nca_waiting_read_sgl_queue \n" +
                                                     "Err reading CA_QUEUE_HEADER field:queue_length at 0\n");
}

}  // namespace
}  // namespace cache_tables64_test
