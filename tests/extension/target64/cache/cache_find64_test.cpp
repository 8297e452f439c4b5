// The 64-bit-target page finders: !ca_setwalk, !ca_cfind, !ca_cfindall and !ca_findpeer over the
// fixture module's records, and with them !ca_unasscache where a damaged chain closes into a cycle.
#include "cache64_target.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace cache_find64_test {
namespace {

using namespace cache64test;

using ull = unsigned long long;

std::string hex(std::uint64_t value) { return fmt("0x%llx", static_cast<ull>(value)); }

// LUN 5 at LDA 0x20 (16-sector pages, shift 4) falls into set 0xa002 of both caches: the write set
// holds pages 0 and 1, the read set pages 2 and 3, whose last page leads back to the first.
class Finders64 : public CacheViews64 {
protected:
    static constexpr std::uint32_t kSet = 0xA002;

    void SetUp() override
    {
        CacheViews64::SetUp();
        geometry(16, 4);
        w = std::make_unique<testkit::RecordBuilder>(writeTable(kWriteTable, 4, 65536));
        r = std::make_unique<testkit::RecordBuilder>(readTable(4, 65536));
        w->set("hash_table[40962]", page(0));
        writePage(0, 0x10, 5, 0x20).set("header.w.next_in_set", page(1)).set("header.w.next_in_unit_lru", page(1));
        writePage(1, 0x11, 5, 0x30).set("header.w.prev_in_set", page(0));
        r->set("hash_table[40962]", page(2));
        readPage(2, 0x12, 5, 0x20).set("header.r.next_in_set", page(3));
        readPage(3, 0x13, 6, 0x20).set("header.r.next_in_set", page(2)).set("header.r.prev_in_set", page(2));
    }
    // A page at level 2 whose masks are 0: the head line, the detail lines and the data address.
    std::string writeDump(unsigned i, std::uint32_t number, std::uint32_t lda, std::uint64_t nextSet,
                          std::uint64_t prevSet, std::uint64_t nextUnit)
    {
        return fmt("WC Pg 0x%08x: Lun 0x%04x  Lda 0x%08x  Locks(0x%x): SP-A \n", number, 5, lda,
                   kSpA | kWritePageFlag) +
               "              : Act 0x00  CkN/PSet 00000000/00000000  PDirty 00000000\n"
               "              : Dirty 0x0  Valid 0x0   N/PSet: " +
               hex(nextSet) + "/" + hex(prevSet) + "\n" + "              : N/PCLru: 0x0/0x0  N/PULru: " + hex(nextUnit) +
               "/0x0\n" + "              : N/PFrag: 0x0/0x0  CAQE: 0x0\n" +
               fmt("              : DataAddr %llx\n", static_cast<ull>(data(i)));
    }
    std::string readDump(unsigned i, std::uint32_t number, std::uint32_t lun, std::uint64_t nextSet,
                         std::uint64_t prevSet)
    {
        return fmt("RC Pg 0x%08x: Lun 0x%04x  Lda 0x%08x  Locks(0x%x): SP-A \n", number, lun, 0x20, kSpA) +
               "              : Valid 0x0  SctLock 0x0  PFtchSct 0x0\n"
               "              : CAQE: 0x0  PFtchCAQE: 0x0\n"
               "              : N/PSet: " +
               hex(nextSet) + "/" + hex(prevSet) + "  N/PCLru: 0x0/0x0x  NDSet: 0x0  NPDSet: 0x0\n" +
               fmt("              : DataAddr %llx\n", static_cast<ull>(data(i)));
    }
    static std::string chainLine(unsigned n, std::uint64_t at, std::uint64_t next, std::uint64_t prev)
    {
        return "Page #" + std::to_string(n) + " in chain: Addr: " + hex(at) + "  Next: " + hex(next) +
               "  Prev: " + hex(prev) + "\n";
    }

    std::unique_ptr<testkit::RecordBuilder> w, r;
};

TEST_F(Finders64, TheLookupFindsThePageCoveringAnLdaInBothCaches)
{
    // LDA 40 (decimal) lies inside the page at 0x20; the read set ends back at its first page.
    EXPECT_EQ(testkit::run("ca_cfind", "5 40"),
              "\nFinding LUN 0x5 LDA 0x28 in Write Cache...\nHash Index 0xa002:\n\n" +
                  writeDump(0, 0x10, 0x20, page(1), 0, page(1)) +
                  "\nFinding LUN 0x5 LDA 0x28 in Read Cache...\nHash Index 0xa002:\n\n" + "ppage addr = " +
                  hex(page(2)) + "\n" + readDump(2, 0x12, 5, page(3), 0));
    // A set without a page of the LUN and LDA prints nothing after its heading.
    EXPECT_EQ(testkit::run("ca_cfind", "5 0x2f0"),
              "\nFinding LUN 0x5 LDA 0x2f0 in Write Cache...\nHash Index 0xa02f:\n\nppage addr = 0x0\n"
              "\nFinding LUN 0x5 LDA 0x2f0 in Read Cache...\nHash Index 0xa02f:\n\nPage address for hash 0xa02f: 0x0\n");
}

TEST_F(Finders64, TheSetWalkListsEachSetAndAReadRingOnce)
{
    const std::string read = "\nFinding LUN 0x5 LDA 0x100000028 in Read Cache...\nHash Index 0xa002:\n\n" +
                             chainLine(0, page(2), page(3), 0) + chainLine(1, page(3), page(2), page(2));
    EXPECT_EQ(testkit::run("ca_setwalk", "5 0x100000028"),
              "\nFinding LUN 0x5 LDA 0x100000028 in Write Cache...\nHash Index 0xa002:\n\n" +
                  chainLine(0, page(0), page(1), 0) + chainLine(1, page(1), 0, page(0)) + read);
    // An empty set: the write half says so, the read half prints nothing after its heading.
    EXPECT_EQ(testkit::run("ca_setwalk", "1 0"),
              "\nFinding LUN 0x1 LDA 0x0 in Write Cache...\nHash Index 0x2000:\n\nppage addr = 0x0\n"
              "\nFinding LUN 0x1 LDA 0x0 in Read Cache...\nHash Index 0x2000:\n\n");
    // A shift of 64 or more leaves the LUN alone; the set must lie inside the table's size.
    geometry(16, 64);
    w->set("hash_table_size", 0xA000);
    EXPECT_EQ(testkit::run("ca_setwalk", "5 0xffff"),
              "\nFinding LUN 0x5 LDA 0xffff in Write Cache...\nHash Index 0xa000:\n\nHash table size = 40960\n"
              "\nFinding LUN 0x5 LDA 0xffff in Read Cache...\nHash Index 0xa000:\n\n");
}

TEST_F(Finders64, EveryPageOfAUnitAndABreakEndsOnlyTheRunningHalf)
{
    w->set("unit[5].unit_lru.head", page(0)).set("unit[5].unit_lru.queue_length", 7);
    r->set("unit_lru[5].head", page(2)).set("unit_lru[5].queue_length", 1);
    const std::string readHalf = "\nFinding all pages for LUN 0x5 in Read Cache...\nFound 1 pages in the Read Cache.\n" +
                                 readDump(2, 0x12, 5, page(3), 0);
    EXPECT_EQ(testkit::run("ca_cfindall", "5"),
              "\nFinding all pages for LUN 0x5 in Write Cache...\nFound 7 pages in the Write Cache.\n" +
                  writeDump(0, 0x10, 0x20, page(1), 0, page(1)) + writeDump(1, 0x11, 0x30, 0, page(0), 0) +
                  readHalf);
    host.breakAfterPolls(0);
    EXPECT_EQ(testkit::run("ca_cfindall", "5"),
              "\nFinding all pages for LUN 0x5 in Write Cache...\nFound 7 pages in the Write Cache.\n" + readHalf);
    EXPECT_EQ(testkit::run("ca_cfindall", "0n4100"), "Enter a value for unit between 0 and 4099\n");
}

TEST_F(Finders64, ThePeersUnitLruGivesAtMostOnePage)
{
    auto peer = writeTable(kPeerTable, 4, 8);
    peer.set("unit[5].unit_lru.head", page(0));
    // Both pages hold the LDA: only the first is shown.
    rec("CA_CACHE_PAGE", page(1)).set("header.w.rec.lda", 0x20);
    EXPECT_EQ(testkit::run("ca_findpeer", "5 0x2c"),
              "\nFinding LUN 0x5 LDA 0x20 in Write Cache...\n" + writeDump(0, 0x10, 0x20, page(1), 0, page(1)));
    EXPECT_EQ(testkit::run("ca_findpeer", "0n4100 0"), "Enter a value for unit between 0 and 4099\n");
    global64("VERIDADOR!ca_peer_write_cache_table", 0);
    EXPECT_EQ(testkit::run("ca_findpeer", "5 0x2c"), "\nFinding LUN 0x5 LDA 0x20 in Write Cache...\n");
}

// Each finder's chain of pages 0 and 1 leads back to page 0: the walk stops there with one line
// that names it, and the command goes on to its other half where it has one. A table that counts
// pages by the thousand does not make the cycle print more.
TEST_F(Finders64, AChainThatComesBackStopsOnceAtThePageItMeetsAgain)
{
    w->set("total_number_of_pages", 100000).set("unit[5].unit_lru.head", page(0));
    r->set("total_number_of_pages", 100000);
    rec("CA_CACHE_PAGE", page(1)).set("header.w.next_in_set", page(0)).set("header.w.next_in_unit_lru", page(0));
    writeTable(kPeerTable, 100000, 8).set("unit[5].unit_lru.head", page(0));
    w->set("unit[5].unassigned_lru.head", page(0));
    const std::string stop = "List walk stopped: " + hex(page(0)) + " was already visited.\n";
    struct Row {
        const char* command;
        const char* args;
        const char* afterStop;  // what the command goes on with once the cycle is told
    };
    const Row rows[] = {
        {"ca_setwalk", "5 0x20", "\nFinding LUN 0x5 LDA 0x20 in Read Cache...\n"},
        {"ca_cfind", "5 0x20", "\nFinding LUN 0x5 LDA 0x20 in Read Cache...\n"},
        {"ca_cfindall", "5", "\nFinding all pages for LUN 0x5 in Read Cache...\n"},
        {"ca_findpeer", "5 0x70", ""},
        {"ca_unasscache", "5 -1 0", ""},
    };
    constexpr std::size_t kMostLines = 40;
    for (const Row& row : rows) {
        const std::string output = testkit::run(row.command, row.args);
        const std::size_t at = output.find(stop);
        ASSERT_NE(at, std::string::npos) << row.command << "\n" << output;
        EXPECT_EQ(output.find("List walk stopped", at + 1), std::string::npos) << row.command << "\n" << output;
        EXPECT_EQ(output.compare(at + stop.size(), std::strlen(row.afterStop), row.afterStop), 0)
            << row.command << "\n" << output;
        EXPECT_LE(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')), kMostLines)
            << row.command << "\n" << output;
    }
}

}  // namespace
}  // namespace cache_find64_test
