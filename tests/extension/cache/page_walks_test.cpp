// The page header printer, the page walks and the finders.
#include "cache_fixture.h"
#include "cache_page_records.h"
#include "framework/abort.h"
#include "framework/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace page_walks_test {
namespace {

using namespace cachetest;
using testkit::PageTarget;
using testkit::run;

// The extension finds the adm block by resolving VERIDADOR!adm_data_ptr to kAdmPointer and reading
// the word there, which SetUp sets to kAdm.
constexpr std::uint32_t kAdmPointer = 0x80510000, kAdm = 0x8C000000;
// kSpA and kSpB are owner lock bits, printed as "SP-A" and "SP-B" and counted in the LRU summary;
// kWritePage makes a page print as "WC " instead of "RC ". A page with both owner bits counts and
// prints as SP-A only: the flags {A, B, A|B, A} used below give 3 for SP-A and 1 for SP-B.
constexpr std::uint32_t kSpA = 0x04000000, kSpB = 0x02000000, kWritePage = 0x00800000;

// Each test gets a fresh target whose adm pointer leads to a mapped 0x100-byte block, so reads
// through that pointer land in mapped memory.
class PageWalkTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        // The page target is built from host only after CacheTest::SetUp has prepared it, which is
        // why it is held in an optional.
        pages.emplace(host);
        host.resolve("VERIDADOR!adm_data_ptr", kAdmPointer);
        host.memory.put32(kAdmPointer, kAdm);
        host.memory.map(kAdm, 0x100);
    }
    PageTarget& t() { return *pages; }
    // P holds the field layouts the tests write records with; G is its cache page layout, used for
    // every page field set below.
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();
    const brendl::CachePageLayout& G = P.page;

    RecordImage page(std::uint32_t lun, std::uint32_t lda, std::uint32_t number, std::uint32_t flags) {
        return testkit::cachePage(lun, lda, number, flags);
    }
    // An LRU of the given pages linked both ways through next and prev.
    void lru(const std::vector<std::uint32_t>& at, brendl::Field next, brendl::Field prev,
             const std::vector<std::uint32_t>& flags) {
        // Page i gets number 0x10 + i, and the first page's prev and the last page's next are 0,
        // ending the list both ways. With four addresses, the page at at[2] gets next at[3], prev
        // at[1] and number 0x12.
        for (std::size_t i = 0; i < at.size(); ++i) {
            RecordImage p = page(1, 0, 0x10 + static_cast<std::uint32_t>(i), flags[i]);
            p.set(next, i + 1 < at.size() ? at[i + 1] : 0).set(prev, i > 0 ? at[i - 1] : 0);
            p.place(host.memory, at[i]);
        }
    }
    // Builds the first line every page printer writes: kind is "WC " or "RC ", and locks is the
    // list of set lock names, each followed by a space.
    static std::string header(const char* kind, std::uint32_t number, std::uint32_t lun, std::uint32_t lda,
                              std::uint32_t flags, const std::string& locks = "") {
        return std::string(kind) + f("Pg 0x%08x: Lun 0x%04x  Lda 0x%08x  Locks(0x%x): ", number, lun, lda, flags) +
               locks + "\n";
    }
    // The closing lines of an LRU walk: pages counted, the SP-A and SP-B counts, the address the
    // walk was given, the head it reached walking back (0 when the start had no previous page) and
    // the tail it reached.
    static std::string summary(std::uint32_t total, std::uint32_t spa, std::uint32_t spb, std::uint32_t start,
                               std::uint32_t first, std::uint32_t last) {
        return f("Found %d pages in LRU.\n", total) + f("Owned by SPA: %d\n", spa) + f("Owned by SPB: %d\n", spb) +
               f("Original LRU page: 0x%x\n", start) + f("First LRU page:    0x%x\n", first) +
               f("Last LRU page:     0x%x\n", last);
    }

    // Empty until SetUp emplaces it; t() dereferences it.
    std::optional<PageTarget> pages;
};

TEST_F(PageWalkTest, WritePageWithEveryLockBitAndItsSectorDump) {
    // at is where the page record goes and block is its sector data.
    const std::uint32_t at = 0x87000000, block = 0x89000000;
    // An LDA above 32 bits prints as its low 32 bits, 0x340, and all 32 lock bits set make every
    // lock name appear. Sector k is mask bit 31 - k, so dirty 0xC0000000 with valid 0x40000000
    // makes sector 0 dirty only, giving the error line, and sector 1 both, giving a plain DV line.
    RecordImage p = testkit::cachePage(0x12, 0x100000340ull, 0x2A, 0xFFFFFFFF, 0x40000000, 0xC0000000, block);
    // Distinct small values let each labelled field in the output be matched to its source, from
    // Act 3 through to CAQE 0xd.
    p.set(G.action, 3).set(G.checkNextInSet, 1).set(G.checkPrevInSet, 2).set(G.peersDirty, 4);
    p.set(G.nextInSet, 5).set(G.prevInSet, 6).set(G.nextInCacheLru, 7).set(G.prevInCacheLru, 8);
    p.set(G.nextInUnitLru, 9).set(G.prevInUnitLru, 10).set(G.nextFrag, 11).set(G.prevFrag, 12).set(G.caqePtr, 13);
    p.place(host.memory, at);
    // The page size in sectors is read from sysconfig in the adm block; 8 keeps both dumped
    // sectors inside the page.
    host.memory.put32(kAdm + P.sysconfig.offset + P.sysconfig.cachePageSize.offset, 8);
    // Sector 0's dump line shows its first four words; the loop fills eight, though only
    // 0x11110000 to 0x11110003 appear.
    for (std::uint32_t w = 0; w < 8; ++w)
        host.memory.put32(block + 4 * w, 0x11110000 + w);
    // Sectors are 520 bytes apart, so sector 1 starts at block + 520; only its first word is set,
    // and the mapping covers the 16 bytes its dump line reads, the rest reading as zero.
    host.memory.put32(block + 520, 0xAAAA0000);
    host.memory.map(block + 520, 16);
    std::string expected =
        header("WC ", 0x2A, 0x12, 0x340, 0xFFFFFFFF,
               "Flsh Wrte Read Bfil Rsvd SP-A SP-B Swap PreF Prio Exmt Finl FPrf Abrt PFPg Wtch SwpA SwIQ SortC SortU ") +
        "              : Act 0x03  CkN/PSet 00000001/00000002  PDirty 00000004\n"
        "              : Dirty 0xc0000000  Valid 0x40000000   N/PSet: 00000005/00000006\n"
        "              : N/PCLru: 00000007/00000008  N/PULru: 00000009/0000000a\n"
        "              : N/PFrag: 0000000b/0000000c  CAQE: 0000000d\n" +
        f("              : DataAddr %08x\n", block) + f("     DV Sct %2x: ", 0) +
        "*** ERROR: Sector Dirty but not valid!!\n" + f("(%8x) ", block) +
        "11110000 11110001 11110002 11110003 \n" + f("     DV Sct %2x: ", 1) + f("(%8x) ", block + 520) +
        "aaaa0000 00000000 00000000 00000000 \n";
    // Given an address, ca_ppg prints it and then the full write page detail.
    EXPECT_EQ(run("ca_ppg", f("0x%x", at)), f("page addr = 0x%x\n", at) + expected);
}

TEST_F(PageWalkTest, ReadPageDetailAndTheSectorMaskEnd) {
    const std::uint32_t at = 0x87000000, block = 0x89000000;
    // For a read page the sixth argument prints as SctLock, peersDirty as PFtchSct, prevFrag as
    // PFtchCAQE and the set check links as NDSet and NPDSet. Valid 0x1 is bit 0, which is sector
    // 31.
    RecordImage p = testkit::cachePage(2, 0x40, 3, kSpB, 0x1, 0x5, block);
    p.set(G.checkNextInSet, 0x21).set(G.checkPrevInSet, 0x22).set(G.peersDirty, 0x23).set(G.prevFrag, 0x24);
    p.place(host.memory, at);
    // 40 sectors a page: only the 32 of the mask can show.
    host.memory.put32(kAdm + P.sysconfig.offset + P.sysconfig.cachePageSize.offset, 40);
    // The whole 40-sector area is mapped so any sector read would succeed, yet only sector 31 is
    // dumped, at block + 520 * 31.
    host.memory.map(block, 520 * 40);
    EXPECT_EQ(run("ca_ppg", f("0x%x", at)),
              f("page addr = 0x%x\n", at) + header("RC ", 3, 2, 0x40, kSpB, "SP-B ") +
                  "              : Valid 0x00000001  SctLock 00000005  PFtchSct 00000023\n"
                  "              : CAQE: 00000000  PFtchCAQE: 00000024\n"
                  "              : N/PSet: 00000000/00000000  N/PCLru: 00000000/00000000  NDSet: 00000021  NPDSet: 00000022\n" +
                  f("              : DataAddr %08x\n", block) + f("     VL Sct %2x: ", 31) +
                  f("(%8x) ", block + 520 * 31) + "00000000 00000000 00000000 00000000 \n");
}

TEST_F(PageWalkTest, PageByNumberThroughEitherDataTable) {
    // The cases below fit a lookup of block number / 8 in the table's block list and slot number %
    // 8 at 0x58 bytes each: number 16 is block 2 slot 0, 0x87002000, and number 17 is block 2 slot
    // 1, 0x88002000 + 0x58.
    testkit::placeEmmTable(host.memory, 0x8A000000, 8, 0x58, {0x87000000, 0x87001000, 0x87002000});
    testkit::placeEmmTable(host.memory, 0x8B000000, 8, 0x58, {0x88000000, 0x88001000, 0x88002000});
    page(1, 0, 0x10, kWritePage).place(host.memory, 0x87002000);
    page(1, 0, 0x11, 0).place(host.memory, 0x88002058);
    host.memory.map(0, 1);  // the pages' data address
    // "w" and "-w" both pick the write table and "-r" the read table; extra spaces are skipped,
    // and the 0n prefix marks a decimal number.
    struct Case {
        const char* args;
        std::uint32_t address;
        const char* kind;
        std::uint32_t number, flags;
    } cases[] = {{"w 0n16", 0x87002000, "WC ", 0x10, kWritePage},
                 {"-w 0n16", 0x87002000, "WC ", 0x10, kWritePage},
                 {"-r  0n17", 0x88002058, "RC ", 0x11, 0}};
    t().word(PageTarget::kWriteDataSymbol, 0x8A000000);
    t().word(PageTarget::kReadDataSymbol, 0x8B000000);
    for (const Case& c : cases) {
        std::string out = run("ca_ppg", c.args);
        EXPECT_THAT(out, ::testing::StartsWith(f("page addr = 0x%x\n", c.address) +
                                                header(c.kind, c.number, 1, 0, c.flags)))
            << c.args;
    }
    // With the write-data symbol cleared the lookup finds nothing and prints only the zero
    // address.
    t().word(PageTarget::kWriteDataSymbol, 0);
    EXPECT_EQ(run("ca_ppg", "w 5"), "page addr = 0x0\n");
    host.memory.put32(0x8B000000 + P.emm.hdrsPerBlock.offset, 0);  // counts as absent
    EXPECT_EQ(run("ca_ppg", "r 5"), "page addr = 0x0\n");
}

TEST_F(PageWalkTest, CacheLruFromItsHeadAndInListMode) {
    const std::vector<std::uint32_t> at = {0x87000000, 0x87000100, 0x87000200, 0x87000300};
    lru(at, G.nextInCacheLru, G.prevInCacheLru, {kSpA, kSpB, kSpA | kSpB, kSpA});
    // Without -p only the summary is printed; starting at the head, the walk back finds no page,
    // so first is 0 and all four pages are counted forward to at[3].
    EXPECT_EQ(run("ca_walk_cache_lru", "0x87000000"), summary(4, 3, 1, at[0], 0, at[3]));
    // With -p each page gets a numbered line from the head forward, although the walk was given
    // at[2]; the third page carries both owner bits and shows as SP-A.
    EXPECT_EQ(run("ca_walk_cache_lru", "-p 0x87000200"),
              f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", 1, "SP-A", 0x10, at[0]) +
                  f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", 2, "SP-B", 0x11, at[1]) +
                  f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", 3, "SP-A", 0x12, at[2]) +
                  f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", 4, "SP-A", 0x13, at[3]) +
                  summary(4, 3, 1, at[2], at[0], at[3]));
}

TEST_F(PageWalkTest, UnitLruBreaksAndBadPages) {
    const std::vector<std::uint32_t> at = {0x87000000, 0x87000100, 0x87000200};
    lru(at, G.nextInUnitLru, G.prevInUnitLru, {kSpB, kSpB, kSpB});
    // The third page's prev now names an address that is not the second page, so reaching it
    // forward reports a break with the recorded and actual predecessors.
    host.memory.put32(at[2] + G.prevInUnitLru.offset, 0x87000F00);
    // From at[1] the walk goes back to at[0] and then forward from there; the broken third page is
    // reported and named as the tail but not counted, leaving a total of 2, both SP-B.
    EXPECT_EQ(run("ca_walk_unit_lru", "0x87000100"),
              "****************************\nWARNING! Break in LRU found!\n" +
                  f("PAGE: 0x%08x, hasPREV = 0x%08x, actualPREV = 0x%08x\n", at[2], 0x87000F00, at[1]) +
                  "****************************\n" + summary(2, 0, 2, at[1], at[0], at[2]));
    // Zero flags make at[0] invalid: given it directly, the walk prints only the invalid message;
    // reached walking back from at[1], it is reported as a bad address, first stays 0 and only
    // at[1] is counted.
    host.memory.put32(at[0] + G.flags.offset, 0);
    EXPECT_EQ(run("ca_walk_unit_lru", "0x87000000"), "Cache page is invalid.\n");
    EXPECT_EQ(run("ca_walk_unit_lru", "0x87000100"),
              f("Bad page address discovered: 0x%x\n", at[0]) + "****************************\n"
              "WARNING! Break in LRU found!\n" +
                  f("PAGE: 0x%08x, hasPREV = 0x%08x, actualPREV = 0x%08x\n", at[2], 0x87000F00, at[1]) +
                  "****************************\n" + summary(1, 0, 1, at[1], 0, at[2]));
    host.clearLogs();
    // A start of 0 prints nothing and reads no target memory.
    EXPECT_EQ(run("ca_walk_unit_lru", "0"), "");
    EXPECT_TRUE(host.reads.empty());
}

TEST_F(PageWalkTest, ABreakInAnLruWalkEndsItWithoutTheSummary) {
    const std::vector<std::uint32_t> at = {0x87000000, 0x87000100, 0x87000200};
    lru(at, G.nextInCacheLru, G.prevInCacheLru, {kSpA, kSpA, kSpA});
    host.breakAfterPolls(3);  // two pages back, then the head forward
    // The break comes after the first listed page, so the rest of the list and the summary are
    // never printed and the sticky abort flag is left at 1.
    EXPECT_EQ(run("ca_walk_cache_lru", "-p 0x87000200"),
              f("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%08x\n", 1, "SP-A", 0x10, at[0]));
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

// A two-page LRU closed into a ring: the walk back and the walk forward each stop where they
// come back to a page they took.
TEST_F(PageWalkTest, ACyclicLruStopsWhereEachWalkComesBack) {
    const std::vector<std::uint32_t> at = {0x87000000, 0x87000100};
    lru(at, G.nextInCacheLru, G.prevInCacheLru, {kSpA, kSpA});
    // These two stores close the ring: the second page's next and the first page's prev now point
    // at each other.
    host.memory.put32(at[1] + G.nextInCacheLru.offset, at[0]);
    host.memory.put32(at[0] + G.prevInCacheLru.offset, at[1]);
    // Each direction prints one stop message, and the summary names at[0] as start, head and tail.
    EXPECT_EQ(run("ca_walk_cache_lru", "0x87000000"), "List walk stopped: 0x87000100 was already visited.\n"
                                                      "List walk stopped: 0x87000100 was already visited.\n" +
                                                          summary(5, 5, 0, at[0], at[0], at[0]));
}

// Both cache tables start as images with 50 total pages; page size symbol 8 and shift symbol 3
// give the 8-sector pages the hash examples use, and address 0 is mapped for the pages' data
// address.
class HashWalkTest : public PageWalkTest {
protected:
    void SetUp() override {
        PageWalkTest::SetUp();
        write = testkit::caWriteTableImage();
        write.set(P.writeTable.totalPages, 50);
        read = testkit::caReadTableImage();
        read.set(P.readTable.totalPages, 50);
        t().word(PageTarget::kPageSizeSymbol, 8);
        t().word(PageTarget::kShiftSymbol, 3);
        host.memory.map(0, 1);
    }
    // Hands both images to the target, so tests edit write and read first and call place
    // afterwards.
    void place() {
        t().writeTable(write);
        t().readTable(read);
    }
    // Stores the page address at in bucket b of the given hash table, making it the first page of
    // that bucket's chain.
    void head(RecordImage& table, const brendl::Table& hash, std::uint32_t b, std::uint32_t at) {
        table.element(hash, b).set(brendl::u32(0), at);
    }
    // The same next link goes into both the set chain and the unit LRU, so one placed chain serves
    // the hash walks and the unit walks; every page gets number 1.
    void chainPage(std::uint32_t at, std::uint32_t lun, std::uint64_t lda, std::uint32_t next, std::uint32_t flags) {
        RecordImage p = testkit::cachePage(lun, lda, 1, flags);
        p.set(G.nextInSet, next).set(G.nextInUnitLru, next);
        p.place(host.memory, at);
    }
    // Placeholders, replaced by the table images in SetUp.
    RecordImage write{1}, read{1};
};

TEST_F(HashWalkTest, WalkKeyOfAnEmptyAndAFullBucket) {
    // Only bucket 5 of the write table has a chain, so the read half prints a zero page address.
    head(write, P.writeTable.hashTable, 5, 0x87000000);
    chainPage(0x87000000, 1, 0x28, 0x87000100, kWritePage);
    chainPage(0x87000100, 2, 0x30, 0, kWritePage);
    place();
    EXPECT_EQ(run("ca_walkkey", "5"),
              "\nFinding Hash Index 0x5 in Write Cache...\nppage addr = 0x87000000\n" +
                  f("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", 0, 0x87000000, 0x87000100, 0) +
                  f("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", 1, 0x87000100, 0, 0) +
                  "\nFinding Hash Index 0x5 in Read Cache...\nppage addr = 0x0\n");
    // With the write table symbol cleared, the write half prints only its heading and the read
    // half still runs.
    t().word(PageTarget::kWriteTableSymbol, 0);
    EXPECT_EQ(run("ca_walkkey", "5"),
              "\nFinding Hash Index 0x5 in Write Cache...\n\nFinding Hash Index 0x5 in Read Cache...\nppage addr = 0x0\n");
}

TEST_F(HashWalkTest, FindAlignsTheLdaButHashesItUnaligned) {
    // LUN 1, LDA 0x105 with 8-sector pages: bucket (0x105 >> 3) ^ (1 << 13), page LDA 0x100.
    const std::uint32_t b = (0x105 >> 3) ^ 0x2000;
    head(write, P.writeTable.hashTable, b, 0x87000000);
    // The first chain page, LDA 0x108, is passed over; the second matches the aligned LDA 0x100
    // and is printed in full.
    chainPage(0x87000000, 1, 0x108, 0x87000100, kWritePage);
    chainPage(0x87000100, 1, 0x100, 0, kWritePage);
    place();
    // The read table has no head in that bucket, so its half ends with the bucket's page address
    // of 0.
    EXPECT_EQ(run("ca_cfind", "1 0x105"),
              "\nFinding LUN 0x1 LDA 0x105 in Write Cache...\n" + f("Hash Index 0x%x:\n\n", b) +
                  "ppage addr = 0x87000100\n" + header("WC ", 1, 1, 0x100, kWritePage) +
                  "              : Act 0x00  CkN/PSet 00000000/00000000  PDirty 00000000\n"
                  "              : Dirty 0x00000000  Valid 0x00000000   N/PSet: 00000000/00000000\n"
                  "              : N/PCLru: 00000000/00000000  N/PULru: 00000000/00000000\n"
                  "              : N/PFrag: 00000000/00000000  CAQE: 00000000\n"
                  "              : DataAddr 00000000\n"
                  "\nFinding LUN 0x1 LDA 0x105 in Read Cache...\n" +
                  f("Hash Index 0x%x:\n\n", b) + f("Page address for hash 0x%x: 0x%x\n", b, 0));
}

TEST_F(HashWalkTest, TheReadHalfOfFindEndsWhereTheChainComesBack) {
    // (0x100 >> 3) ^ 0x2000 is 0x20 ^ 0x2000, bucket 0x2020, in both tables.
    const std::uint32_t b = (0x100 >> 3) ^ 0x2000;
    head(read, P.readTable.hashTable, b, 0x88000000);
    // The read chain loops back to its head and holds LDAs 0x200 and 0x208, neither of which is
    // 0x100.
    chainPage(0x88000000, 1, 0x200, 0x88000100, 0);
    chainPage(0x88000100, 1, 0x208, 0x88000000, 0);
    place();
    // The read half ends after its heading with no message, having stopped where the chain came
    // back.
    EXPECT_EQ(run("ca_cfind", "1 0x100"), "\nFinding LUN 0x1 LDA 0x100 in Write Cache...\n" +
                                              f("Hash Index 0x%x:\n\n", b) + "ppage addr = 0x0\n" +
                                              "\nFinding LUN 0x1 LDA 0x100 in Read Cache...\n" +
                                              f("Hash Index 0x%x:\n\n", b));
    // The head page is read once, so the loop is not followed a second time.
    EXPECT_EQ(std::count_if(host.reads.begin(), host.reads.end(),
                            [](const auto& r) { return r.address == 0x88000000; }),
              1);
}

TEST_F(HashWalkTest, SetWalkAndAllPagesOfAUnit) {
    // LUN 3 contributes 3 << 13 to the hash: (0x40 >> 3) ^ 0x6000 is bucket 0x6008.
    const std::uint32_t b = (0x40 >> 3) ^ (3 << 13);
    head(write, P.writeTable.hashTable, b, 0x87000000);
    // The chain page holds LUN 9 and LDA 0x999, yet setwalk lists it, so the set walk prints every
    // page in the bucket without matching them.
    chainPage(0x87000000, 9, 0x999, 0, kWritePage);
    // Unit 3's unit LRU lies at units.offset + 3 * stride + unitLru; its head is the same page and
    // its stored count is 7.
    testkit::setLru(write, P.writeTable.units.offset + P.writeTable.units.stride * 3 + P.unit.unitLru, 0x87000000, 7);
    place();
    EXPECT_EQ(run("ca_setwalk", "3 0x40"),
              "\nFinding LUN 0x3 LDA 0x40 in Write Cache...\n" + f("Hash Index 0x%x:\n\n", b) +
                  "ppage addr = 0x87000000\n" +
                  f("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", 0, 0x87000000, 0, 0) +
                  "\nFinding LUN 0x3 LDA 0x40 in Read Cache...\n" + f("Hash Index 0x%x:\n\n", b));
    // cfindall reports the LRU's stored count of 7 though only one page is placed, and prints that
    // page although it holds LUN 9.
    std::string all = run("ca_cfindall", "3");
    EXPECT_THAT(all, ::testing::StartsWith("\nFinding all pages for LUN 0x3 in Write Cache...\n"
                                           "Found 7 pages in the Write Cache.\n" +
                                           header("WC ", 1, 9, 0x999, kWritePage)));
    EXPECT_THAT(all, ::testing::EndsWith("\nFinding all pages for LUN 0x3 in Read Cache...\n"
                                         "Found 0 pages in the Read Cache.\n"));
    host.clearLogs();
    // 0n2052 is decimal 2052, one past the last unit, and -1 is below the range; neither run reads
    // the target.
    EXPECT_EQ(run("ca_cfindall", "0n2052"), "Enter a value for unit between 0 and 2051\n");
    EXPECT_EQ(run("ca_findpeer", "-1 0"), "Enter a value for unit between 0 and 2051\n");
    EXPECT_TRUE(host.reads.empty());
    // With the write table symbol cleared, the write half names the null table and the read half
    // still prints its bucket heading.
    t().word(PageTarget::kWriteTableSymbol, 0);
    EXPECT_EQ(run("ca_setwalk", "3 0x40"), "\nFinding LUN 0x3 LDA 0x40 in Write Cache...\nca_write_cache_table=NULL\n"
                                           "\nFinding LUN 0x3 LDA 0x40 in Read Cache...\n" +
                                               f("Hash Index 0x%x:\n\n", b));
}

TEST_F(HashWalkTest, PeerPageOfAnLda) {
    // Unit 4's LRU holds two pages, LDAs 0x10 and 0x18.
    testkit::setLru(write, P.writeTable.units.offset + P.writeTable.units.stride * 4 + P.unit.unitLru, 0x87000000, 2);
    chainPage(0x87000000, 4, 0x10, 0x87000100, kWritePage);
    chainPage(0x87000100, 4, 0x18, 0, kWritePage);
    // The write image is placed as the peer write table under its own symbol, which ca_findpeer
    // reads.
    t().writeTable(write, PageTarget::kPeerWriteTable, PageTarget::kPeerWriteTableSymbol);
    // LDA 0x1b is aligned down to 0x18 for 8-sector pages, so the heading shows 0x18 and the
    // second LRU page is printed.
    std::string out = run("ca_findpeer", "4 0x1b");
    EXPECT_THAT(out, ::testing::StartsWith("\nFinding LUN 0x4 LDA 0x18 in Write Cache...\n" +
                                           header("WC ", 1, 4, 0x18, kWritePage)));
    // LDA 0x20 matches no page on the LRU, so only the heading is printed.
    EXPECT_EQ(run("ca_findpeer", "4 0x20"), "\nFinding LUN 0x4 LDA 0x20 in Write Cache...\n");
}

TEST_F(HashWalkTest, ReadCacheLru) {
    // The read table's cache LRU gets head 0x88000000, length 2 and maximum 9, the two numbers in
    // the printed heading.
    testkit::setLru(read, P.readTable.cacheLru, 0x88000000, 2, 9);
    // Page a links forward to b, and b links back to a.
    RecordImage a = testkit::cachePage(1, 0, 1, 0);
    a.set(G.nextInCacheLru, 0x88000100).place(host.memory, 0x88000000);
    RecordImage b = testkit::cachePage(1, 0, 2, 0);
    b.set(G.prevInCacheLru, 0x88000000).place(host.memory, 0x88000100);
    place();
    EXPECT_EQ(run("ca_rwalklru"), "Starting Command\nCache LRU for the read cache table:\n (Q length: 2, Max Q length: 9)\n" +
                                      f("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", 0, 0x88000000,
                                        0x88000100, 0) +
                                      f("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", 1, 0x88000100, 0,
                                        0x88000000));
    // Clearing the read table symbol prints the null table and then the read error.
    t().word(PageTarget::kReadTableSymbol, 0);
    EXPECT_EQ(run("ca_rwalklru"), "Starting Command\nca_read_cache_table=NULL\nError reading in ca_read_cache_table.\n");
}

TEST_F(HashWalkTest, FragmentationChain) {
    // A start address of 0 is refused before any walk.
    EXPECT_EQ(run("ca_frag", "0 1"), "Could not find the first page at 0x0 to walk the fragmentation list.\n");
    RecordImage a = testkit::cachePage(1, 0x20, 1, kWritePage);
    a.set(G.nextFrag, 0x87000100).place(host.memory, 0x87000000);
    RecordImage b = testkit::cachePage(1, 0x28, 2, kWritePage);
    b.set(G.nextFrag, 0x87000000).place(host.memory, 0x87000100);  // loops back
    std::string pageLine = "Pg addr: 0x87000000 Pg#: 0x1 lun: 0x1 lda: 0x20 valid: 0x0 dirty: 0x0 addr: 0x0\n";
    // Mode 0 prints one short line per page, and the walk stops with a message when the loop leads
    // back to the first page.
    EXPECT_EQ(run("ca_frag", "0x87000000 0"),
              "\nPage 0x0 on the fragmentation list:\n" + pageLine +
                  "\nPage 0x1 on the fragmentation list:\n"
                  "Pg addr: 0x87000100 Pg#: 0x2 lun: 0x1 lda: 0x28 valid: 0x0 dirty: 0x0 addr: 0x0\n"
                  "List walk stopped: 0x87000000 was already visited.\n");
    // Mode 1 prints each page with the full page header instead.
    EXPECT_THAT(run("ca_frag", "0x87000000 1"),
                ::testing::StartsWith("\nPage 0x0 on the fragmentation list:\n" + header("WC ", 1, 1, 0x20, kWritePage) +
                                      "              : Act 0x00"));
}

}  // namespace
}  // namespace page_walks_test

namespace page_walks_test {
namespace {

// A break stops the walk that polls it and nothing after it in that half; a half that follows
// clears the flag and runs.
TEST_F(HashWalkTest, ABreakEndsEachWalk) {
    head(write, P.writeTable.hashTable, 5, 0x87000000);
    head(read, P.readTable.hashTable, 5, 0x88000000);
    chainPage(0x87000000, 0, 0x28, 0, kWritePage);
    chainPage(0x88000000, 0, 0x28, 0, 0);
    // The first unit entry's unassigned LRU holds the write page, giving ca_unasscache one page to
    // poll before.
    testkit::setLru(write, P.writeTable.units.offset + P.unit.unassignedLru, 0x87000000, 1);
    place();
    std::string readHalf = "\nFinding Hash Index 0x5 in Read Cache...\nppage addr = 0x88000000\n" +
                           f("Page #%d in chain: Addr: 0x%x  Next: 0x%x  Prev: 0x%x\n", 0, 0x88000000, 0, 0);
    // A break at the first poll lets the write half print its page address but stops it before the
    // first chain line; the read half then runs in full.
    host.breakAfterPolls(0);
    EXPECT_EQ(run("ca_walkkey", "5"), "\nFinding Hash Index 0x5 in Write Cache...\nppage addr = 0x87000000\n" + readHalf);
    host.breakAfterPolls(0);
    // With the break due at its first poll, ca_frag prints nothing and the sticky abort flag is
    // set.
    EXPECT_EQ(run("ca_frag", "0x87000000 0"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    // The table loads poll before each full piece; the unassigned walk polls before its page.
    host.breakAfterPolls(P.writeTable.size / 1024);
    EXPECT_EQ(run("ca_unasscache", "0 -1"), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
}

TEST_F(HashWalkTest, EveryFlavourFindsTheSameChain) {
    chainPage(0x87000000, 0, 0x28, 0, kWritePage);
    // Each 32-bit target flavour has its own table layout; the chain page is placed once, before
    // the loop.
    testkit::forEachTarget32Flavour([&](const brendl::Profile& profile) {
        // The bucket lies where the flavour's own table layout keeps its hash table.
        head(write, profile.target32.cache->pages.writeTable.hashTable, 5, 0x87000000);
        // place runs inside the loop so that each flavour's bucket is loaded with the image.
        place();
        EXPECT_THAT(testkit::runUnder(profile, "ca_walkkey", "5"),
                    ::testing::StartsWith("\nFinding Hash Index 0x5 in Write Cache...\nppage addr = 0x87000000\n"));
    });
}

}  // namespace
}  // namespace page_walks_test
