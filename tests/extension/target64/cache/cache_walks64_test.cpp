// The 64-bit-target LRU and hash-key walks: !ca_walk_cache_lru, !ca_walk_unit_lru and !ca_walkkey
// over the fixture module's records.
#include "cache64_target.h"

#include <gmock/gmock.h>

namespace cache_walks64_test {
namespace {

using namespace cache64test;
using testing::HasSubstr;

using ull = unsigned long long;

std::string hex(std::uint64_t value) { return fmt("0x%llx", static_cast<ull>(value)); }

// Five write pages on both LRUs, head page 0 to tail page 4: owners SP-A, SP-B, both (counts as
// SP-A), SP-A, SP-B; page numbers 0x100 + i.
class LruWalks64 : public CacheViews64 {
protected:
    static constexpr std::uint32_t kOwners[5] = {kSpA, kSpB, kSpA | kSpB, kSpA, kSpB};

    void SetUp() override
    {
        CacheViews64::SetUp();
        writeTable(kWriteTable, 5);
        for (unsigned i = 0; i < 5; ++i) {
            auto p = writePage(i, 0x100 + i, 1, 0x10 * i, kOwners[i]);
            link(i, i == 0 ? 0 : page(i - 1), i == 4 ? 0 : page(i + 1));
        }
    }
    void link(unsigned i, std::uint64_t prev, std::uint64_t next)
    {
        rec("CA_CACHE_PAGE", page(i))
            .set("header.w.prev_in_cache_lru", prev)
            .set("header.w.next_in_cache_lru", next)
            .set("header.w.prev_in_unit_lru", prev)
            .set("header.w.next_in_unit_lru", next);
    }
    static std::string summary(unsigned pages, unsigned spa, unsigned spb, std::uint64_t start, std::uint64_t first,
                               std::uint64_t last)
    {
        return fmt("Found %d pages in LRU.\nOwned by SPA: %d\nOwned by SPB: %d\n", pages, spa, spb) +
               "Original LRU page: " + hex(start) + "\nFirst LRU page:    " + hex(first) +
               "\nLast LRU page:     " + hex(last) + "\n";
    }
    static std::string listing()
    {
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

TEST_F(LruWalks64, ABrokenLinkOrABadPageEndsOnlyItsPass)
{
    const std::string stars = "****************************\nWARNING! Break in LRU found!\n";
    struct Row {
        const char* name;
        std::function<void()> breakIt;
        std::string want;
    };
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
    link(0, page(4), page(1));
    link(4, page(3), page(0));
    std::string out = testkit::run("ca_walk_cache_lru", hex(page(2)).c_str());
    EXPECT_THAT(out, HasSubstr("Original LRU page: " + hex(page(2)) + "\n"));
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
    auto w = writeTable(kWriteTable, 3, 8);
    auto r = readTable(3, 8);
    w.set("hash_table[3]", page(0));
    writePage(0, 0, 1, 0).set("header.w.next_in_set", page(1));
    writePage(1, 1, 1, 0).set("header.w.prev_in_set", page(0));
    r.set("hash_table[3]", page(2));
    readPage(2, 2, 1, 0).set("header.r.prev_in_set", page(9));
    EXPECT_EQ(testkit::run("ca_walkkey", "3"),
              "\nFinding Hash Index 0x3 in Write Cache...\n" + chainLine(0, page(0), page(1), 0) +
                  chainLine(1, page(1), 0, page(0)) + "\nFinding Hash Index 0x3 in Read Cache...\n" +
                  chainLine(0, page(2), 0, page(9)));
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
    const std::string loop = chainLine(0, page(0), page(1), 0) + chainLine(1, page(1), page(0), page(0)) +
                             fmt("List walk stopped: 0x%llx was already visited.\n", ull(page(0)));
    const std::string readHalf = "\nFinding Hash Index 0x3 in Read Cache...\n" + chainLine(0, page(2), 0, page(9));
    EXPECT_EQ(testkit::run("ca_walkkey", "3"), "\nFinding Hash Index 0x3 in Write Cache...\n" + loop + readHalf);
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("ca_walkkey", "3"),
              "\nFinding Hash Index 0x3 in Write Cache...\n" + chainLine(0, page(0), page(1), 0) + readHalf);
}

}  // namespace
}  // namespace cache_walks64_test
