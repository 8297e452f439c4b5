// The 64-bit-target LRU and hash-key walks: !ca_walk_cache_lru, !ca_walk_unit_lru and !ca_walkkey
// over the fixture module's records.
#include "cache64_target.h"

#include <gmock/gmock.h>

namespace cache_walks64_test {
namespace {

using namespace cache64test;
using testing::HasSubstr;

using ull = unsigned long long;

// Formats a 64-bit value as 0x-prefixed lowercase hex, the form in which the commands print
// addresses.
std::string hex(std::uint64_t value) { return fmt("0x%llx", static_cast<ull>(value)); }

// Five write pages on both LRUs, head page 0 to tail page 4: owners SP-A, SP-B, both (counts as
// SP-A), SP-A, SP-B; page numbers 0x100 + i.
class LruWalks64 : public CacheViews64 {
protected:
    // Owner bits per page; the break test reuses them to restore header.w.flags before each case.
    static constexpr std::uint32_t kOwners[5] = {kSpA, kSpB, kSpA | kSpB, kSpA, kSpB};

    // Builds the write table for 5 pages and links pages 0..4 into a doubly linked list with null
    // ends, the same on both LRUs.
    void SetUp() override
    {
        CacheViews64::SetUp();
        writeTable(kWriteTable, 5);
        for (unsigned i = 0; i < 5; ++i) {
            auto p = writePage(i, 0x100 + i, 1, 0x10 * i, kOwners[i]);
            link(i, i == 0 ? 0 : page(i - 1), i == 4 ? 0 : page(i + 1));
        }
    }
    // Writes the same prev and next into the cache LRU and the unit LRU, so both walk commands see
    // one list and can share the expected rows.
    void link(unsigned i, std::uint64_t prev, std::uint64_t next)
    {
        rec("CA_CACHE_PAGE", page(i))
            .set("header.w.prev_in_cache_lru", prev)
            .set("header.w.next_in_cache_lru", next)
            .set("header.w.prev_in_unit_lru", prev)
            .set("header.w.next_in_unit_lru", next);
    }
    // Expected trailer; first and last are the ends the walk reports, which the rows show as 0
    // when the start page is itself that end and no -p listing is asked for.
    static std::string summary(unsigned pages, unsigned spa, unsigned spb, std::uint64_t start, std::uint64_t first,
                               std::uint64_t last)
    {
        return fmt("Found %d pages in LRU.\nOwned by SPA: %d\nOwned by SPB: %d\n", pages, spa, spb) +
               "Original LRU page: " + hex(start) + "\nFirst LRU page:    " + hex(first) +
               "\nLast LRU page:     " + hex(last) + "\n";
    }
    static std::string listing()
    {
        // Page 2 is owned by both sides yet is listed as SP-A, as the count of 3 SP-A pages also
        // shows.
        const char* owners[5] = {"SP-A", "SP-B", "SP-A", "SP-A", "SP-B"};
        std::string lines;
        for (unsigned i = 0; i < 5; ++i)
            lines += fmt("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%llx\n", i + 1, owners[i], 0x100 + i,
                         static_cast<ull>(page(i)));
        return lines;
    }
};

TEST_F(LruWalks64, AnIntactLruIsCountedFromAnyPageAndListedFromItsHead)
{
    struct Row {
        std::string args, want;
    };
    // -p with or without a space, and even p without the dash, turn on the listing.
    const Row rows[] = {
        {hex(page(2)), summary(5, 3, 2, page(2), page(0), page(4))},
        {hex(page(0)), summary(5, 3, 2, page(0), 0, page(4))},
        {hex(page(4)), summary(5, 3, 2, page(4), page(0), 0)},
        {"-p " + hex(page(2)), listing() + summary(5, 3, 2, page(2), page(0), page(4))},
        {"-p " + hex(page(0)), listing() + summary(5, 3, 2, page(0), page(0), page(4))},
        {"-p" + hex(page(4)), listing() + summary(5, 3, 2, page(4), page(0), page(4))},
        {"p " + hex(page(4)), listing() + summary(5, 3, 2, page(4), page(0), page(4))},
    };
    for (const char* command : {"ca_walk_cache_lru", "ca_walk_unit_lru"})
        for (const Row& row : rows)
            EXPECT_EQ(testkit::run(command, row.args.c_str()), row.want) << command << " " << row.args;
}

// forward: page 4's prev skips page 3, so the forward pass stops there, pages 0..3 are counted and
// page 4 is reported as last. bad page: page 1 loses its owner bits, so the backward pass ends
// before it and reports first as 0.
TEST_F(LruWalks64, ABrokenLinkOrABadPageEndsOnlyItsPass)
{
    const std::string stars = "****************************\nWARNING! Break in LRU found!\n";
    struct Row {
        const char* name;
        std::function<void()> breakIt;
        std::string want;
    };
    // backward: page 1 points forward to page 3, so walking back from page 2 stops at page 1; page
    // 1 is reported as first, but only pages 2..4 are counted, 2 SP-A and 1 SP-B.
    const Row rows[] = {
        {"backward", [&] { link(1, page(0), page(3)); },
         stars + "PAGE: " + hex(page(1)) + ", hasNEXT = " + hex(page(3)) + ", actualNext = " + hex(page(2)) + "\n" +
             "****************************\n" + summary(3, 2, 1, page(2), page(1), page(4))},
        {"forward", [&] { link(4, page(2), 0); },
         stars + "PAGE: " + hex(page(4)) + ", hasPREV = " + hex(page(2)) + ", actualPREV = " + hex(page(3)) + "\n" +
             "****************************\n" + summary(4, 3, 1, page(2), page(0), page(4))},
        {"bad page", [&] { rec("CA_CACHE_PAGE", page(1)).set("header.w.flags", kWritePageFlag); },
         "Bad page address discovered: " + hex(page(1)) + "\n" + summary(3, 2, 1, page(2), 0, page(4))},
        {"invalid start", [&] { rec("CA_CACHE_PAGE", page(2)).set("header.w.flags", 0); }, "Cache page is invalid.\n"},
    };
    // Restores all five pages before each row, since every breakIt leaves its change in memory.
    for (const Row& row : rows) {
        for (unsigned i = 0; i < 5; ++i) {
            rec("CA_CACHE_PAGE", page(i)).set("header.w.flags", kOwners[i] | kWritePageFlag);
            link(i, i == 0 ? 0 : page(i - 1), i == 4 ? 0 : page(i + 1));
        }
        row.breakIt();
        EXPECT_EQ(testkit::run("ca_walk_cache_lru", hex(page(2)).c_str()), row.want) << row.name;
    }
}

TEST_F(LruWalks64, ACircularLruStopsAtTheTablesPagesAndABreakEndsWithoutSummary)
{
    // Closes the list into a ring 0..4; the walk still ends and prints its summary.
    link(0, page(4), page(1));
    link(4, page(3), page(0));
    std::string out = testkit::run("ca_walk_cache_lru", hex(page(2)).c_str());
    EXPECT_THAT(out, HasSubstr("Original LRU page: " + hex(page(2)) + "\n"));
    // With a break on the first poll the command prints nothing, not even the summary.
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("ca_walk_cache_lru", hex(page(2)).c_str()), "");
}

class HashKeys64 : public CacheViews64 {
protected:
    static std::string chainLine(unsigned n, std::uint64_t at, std::uint64_t next, std::uint64_t prev)
    {
        return fmt("Page #%d in chain: Addr: 0x%llx  Next: 0x%llx  Prev: 0x%llx\n", n, static_cast<ull>(at),
                   static_cast<ull>(next), static_cast<ull>(prev));
    }
};

TEST_F(HashKeys64, BothTablesChainsOfOneIndex)
{
    // Both tables get 8 hash buckets, so the valid indexes are 0..7.
    auto w = writeTable(kWriteTable, 3, 8);
    auto r = readTable(3, 8);
    w.set("hash_table[3]", page(0));
    // Write chain 3 is page 0 then page 1; each page's prev is printed as stored.
    writePage(0, 0, 1, 0).set("header.w.next_in_set", page(1));
    writePage(1, 1, 1, 0).set("header.w.prev_in_set", page(0));
    r.set("hash_table[3]", page(2));
    // The read chain's prev pointer, page 9, is only printed and never followed.
    readPage(2, 2, 1, 0).set("header.r.prev_in_set", page(9));
    EXPECT_EQ(testkit::run("ca_walkkey", "3"),
              "\nFinding Hash Index 0x3 in Write Cache...\n" + chainLine(0, page(0), page(1), 0) +
                  chainLine(1, page(1), 0, page(0)) + "\nFinding Hash Index 0x3 in Read Cache...\n" +
                  chainLine(0, page(2), 0, page(9)));
    // An empty bucket prints only the two headings.
    EXPECT_EQ(testkit::run("ca_walkkey", "2"),
              "\nFinding Hash Index 0x2 in Write Cache...\n\nFinding Hash Index 0x2 in Read Cache...\n");
    // An index at or above the table's size is not read.
    EXPECT_EQ(testkit::run("ca_walkkey", "8"), "\nFinding Hash Index 0x8 in Write Cache...\n"
                                               "Enter a value for hash key between 0 and 7\n"
                                               "\nFinding Hash Index 0x8 in Read Cache...\n"
                                               "Enter a value for hash key between 0 and 7\n");
    // A write chain that loops stops where it comes back; a read chain is a ring and ends there
    // silently; a break ends only the write half.
    rec("CA_CACHE_PAGE", page(1)).set("header.w.next_in_set", page(0));
    // The loop is detected when page 0 comes up a second time, after two chain lines.
    const std::string loop = chainLine(0, page(0), page(1), 0) + chainLine(1, page(1), page(0), page(0)) +
                             fmt("List walk stopped: 0x%llx was already visited.\n", ull(page(0)));
    const std::string readHalf = "\nFinding Hash Index 0x3 in Read Cache...\n" + chainLine(0, page(2), 0, page(9));
    EXPECT_EQ(testkit::run("ca_walkkey", "3"), "\nFinding Hash Index 0x3 in Write Cache...\n" + loop + readHalf);
    host.breakAfterPolls(1);
    // With a break after one poll, the write half stops after its first page while the read half
    // still prints whole.
    EXPECT_EQ(testkit::run("ca_walkkey", "3"),
              "\nFinding Hash Index 0x3 in Write Cache...\n" + chainLine(0, page(0), page(1), 0) + readHalf);
}

}  // namespace
}  // namespace cache_walks64_test

namespace cache_walks64_test {
namespace {

// A sound write cache far larger than the command's walk budget: 250,000 pages on the cache LRU in
// page order and on the hash chains (page i in chain i mod 65,536), every 1000th page held by SP B.
class LargeCache64 : public CacheViews64 {
protected:
    // Example: with 65,536 chains over 250,000 pages, chain 0 holds 4 pages (0, 65536, 131072,
    // 196608) and chain 65,535 holds 3.
    static constexpr std::uint32_t kCount = 250000, kChains = 65536;
    static constexpr std::uint64_t kBig = 0xFFFFF80050000000ull;

    void SetUp() override
    {
        CacheViews64::SetUp();
        // Host logging is switched off for these tests, which read and print hundreds of thousands
        // of lines.
        host.logOutputCalls = false;
        host.logReads = false;
        global32("VERIDADOR!SimOddFlag", 0);
    }
    // Offset of a field path in CA_CACHE_PAGE; an unknown path fails the test, but its offset is
    // still returned.
    std::uint64_t field(const char* path) const
    {
        const testkit::Placement p = target->module("veridador").place("CA_CACHE_PAGE", path);
        EXPECT_TRUE(p.found) << path;
        return p.offset;
    }
    std::uint64_t at(std::uint32_t i) const { return kBig + std::uint64_t{stride} * i; }
    // Pages 999, 1999 and so on belong to SP B: 250 of 250,000.
    std::uint32_t owner(std::uint32_t i) const { return i % 1000 == 999 ? kSpB : kSpA; }

    // Written word by word: the record builder is too slow for a quarter million pages.
    void soundCache(std::uint32_t n, std::uint32_t chains)
    {
        stride = typeSize("CA_CACHE_PAGE");
        // Maps n pages of stride bytes at kBig before the word writes below.
        host.memory.map(kBig, std::uint64_t{stride} * n);
        const std::uint64_t wflags = field("header.w.flags"), rflags = field("header.r.flags"),
                            number = field("header.w.rec.page_number"), rnumber = field("header.r.page_number"),
                            lda = field("header.w.rec.lda"), next = field("header.w.next_in_cache_lru"),
                            prev = field("header.w.prev_in_cache_lru"), set = field("header.w.next_in_set");
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint64_t a = at(i);
            host.memory.put32(a + wflags, kWritePageFlag | owner(i));
            // The read-side header gets the same flags and number, so read-header views of a page
            // agree with the write side.
            host.memory.put32(a + rflags, kWritePageFlag | owner(i));
            host.memory.put32(a + number, i);
            host.memory.put32(a + rnumber, i);
            host.memory.put64(a + lda, std::uint64_t{i} << 3);
            host.memory.put64(a + next, i + 1 < n ? at(i + 1) : 0);
            host.memory.put64(a + prev, i > 0 ? at(i - 1) : 0);
            // Chain link to the page chains further on, null once past n; with 6 pages and 4
            // chains, chain 0 is page 0 then 4 and chain 1 is page 1 then 5.
            host.memory.put64(a + set, i + chains < n ? at(i + chains) : 0);
        }
        auto t = writeTable(kWriteTable, n, chains);
        readTable();
        // Queue length and head feed !ca_pgq, which reports a queue problem when the linked list
        // ends before that length.
        t.set("cache_lru.queue_length", n).set("cache_lru.head", at(0));
        const std::uint64_t hash = target->module("veridador").place("CA_WRITE_CACHE_TABLE", "hash_table").offset;
        // Bucket c's head is page c; buckets are 8-byte pointers from the hash_table offset, and
        // only the first min(chains, n) are set.
        for (std::uint32_t c = 0; c < chains && c < n; ++c)
            host.memory.put64(kWriteTable + hash + 8 * c, at(c));
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        // Searching resumes after each hit, so occurrences are counted without overlap.
        for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
            ++n;
        return n;
    }

    std::uint32_t stride = 0;
};

TEST_F(LargeCache64, ASoundCacheIsWalkedWholeByEveryPageWalk)
{
    soundCache(kCount, kChains);
    // 250 SP-B pages, which is also the number of -> WC lines that !ca_pgq -w prints.
    const std::uint32_t spb = kCount / 1000;

    std::string queue = testkit::run("ca_pgq", "-w");
    EXPECT_EQ(count(queue, "-> WC "), spb);
    EXPECT_THAT(queue, testing::EndsWith(fmt("Found %d pages owned by SP-B on the LRU\n", spb)));
    EXPECT_EQ(queue.find("Possible queue problem"), std::string::npos);
    EXPECT_EQ(queue.find("Interrupt"), std::string::npos);

    auto summary = [&](std::uint64_t start, std::uint64_t first) {
        return fmt("Found %d pages in LRU.\nOwned by SPA: %d\nOwned by SPB: %d\n", kCount, kCount - spb, spb) +
               "Original LRU page: " + hex(start) + "\nFirst LRU page:    " + hex(first) +
               "\nLast LRU page:     " + hex(at(kCount - 1)) + "\n";
    };
    // Started at the head, the walk reports the first page as 0, as in the small LRU test.
    EXPECT_EQ(testkit::run("ca_walk_cache_lru", hex(at(0)).c_str()), summary(at(0), 0));
    // Started in the middle with -p, the listing still runs from page 0 to the last page, all
    // 250,000 numbered lines.
    std::string listed = testkit::run("ca_walk_cache_lru", ("-p " + hex(at(kCount / 2))).c_str());
    EXPECT_EQ(count(listed, ">\tOwner: "), kCount);
    EXPECT_THAT(listed, testing::StartsWith(fmt("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%llx\n", 1, "SP-A", 0,
                                                static_cast<ull>(at(0)))));
    EXPECT_THAT(listed, testing::EndsWith(fmt("%08d>\tOwner: %s\t Num: 0x%08x Addr: 0x%llx\n", kCount, "SP-B",
                                              kCount - 1, static_cast<ull>(at(kCount - 1))) +
                                          summary(at(kCount / 2), at(0))));

    // One line per bucket and one per page; the absence of a List walk stopped line in any output
    // shows that no walk was cut short.
    std::string all = testkit::run("ca_wcacheall", "");
    EXPECT_EQ(count(all, "Wr-Cache["), kChains);
    EXPECT_EQ(count(all, "Pg addr: "), kCount);
    for (const std::string* out : {&queue, &listed, &all})
        EXPECT_EQ(out->find("List walk stopped"), std::string::npos);
}

// Every chain leads into the one chain of all pages: no more page lines than the table holds.
TEST_F(LargeCache64, ChainsThatAllLeadIntoOneChainPrintAtMostASoundListing)
{
    constexpr std::uint32_t n = 2000;
    soundCache(n, n);
    const std::uint64_t set = field("header.w.next_in_set");
    // Relinks every page to the next one, so bucket c's chain runs from page c to page 1999;
    // walking every chain in full would print 2000 + 1999 + ... + 1 = 2,001,000 page lines, yet
    // exactly 2000 are expected.
    for (std::uint32_t i = 0; i < n; ++i)
        host.memory.put64(at(i) + set, i + 1 < n ? at(i + 1) : 0);
    std::string all = testkit::run("ca_wcacheall", "");
    EXPECT_EQ(count(all, "Wr-Cache["), n);
    EXPECT_EQ(count(all, "Pg addr: "), n);
    EXPECT_EQ(all.find("List walk stopped"), std::string::npos);
}

// The first list closes into a cycle, the rest is sound: the stop line, then what the command
// prints where that list ends.
TEST_F(LargeCache64, ACyclicFirstListEndsOnlyThatList)
{
    soundCache(6, 4);
    const std::uint64_t set = field("header.w.next_in_set"), next = field("header.w.next_in_cache_lru");
    // Chain 0: page 0 -> 1 -> 2 -> 1; chains 1 and 2 empty; chain 3 page 3. The cache LRU: 0 -> 1 -> 0.
    host.memory.put64(at(0) + set, at(1));
    host.memory.put64(at(1) + set, at(2));
    host.memory.put64(at(2) + set, at(1));
    const std::uint64_t hash = target->module("veridador").place("CA_WRITE_CACHE_TABLE", "hash_table").offset;
    // Emptying buckets 1 and 2 leaves bucket 3, holding page 3, as the only sound chain after the
    // cycle.
    host.memory.put64(kWriteTable + hash + 8, 0);
    host.memory.put64(kWriteTable + hash + 16, 0);
    host.memory.put64(at(1) + next, at(0));
    struct Case {
        const char* command;
        const char* args;
        std::string tail;  // from the stop line on
    } cases[] = {
        {"ca_wcacheall", "",
         "List walk stopped: " + hex(at(1)) + " was already visited.\nWr-Cache[1]:\nWr-Cache[2]:\nWr-Cache[3]:\n" +
             fmt("Pg addr: 0x%llx Pg#: 0x3 \n", static_cast<ull>(at(3)))},
        {"ca_pgq", "-w",
         "List walk stopped: " + hex(at(0)) +
             " was already visited.\nPossible queue problem: Linked list NULL before queue length (2)\n"},
    };
    for (const Case& c : cases) {
        std::string out = testkit::run(c.command, c.args);
        EXPECT_NE(out.find(c.tail), std::string::npos) << c.command << "\n" << out;
        // Each command prints exactly one stop line, so the cycle ends only its own list.
        EXPECT_EQ(count(out, "List walk stopped"), 1u) << c.command;
    }
}

}  // namespace
}  // namespace cache_walks64_test
