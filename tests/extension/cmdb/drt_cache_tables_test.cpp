// The cache-table section of the configuration dump: both summaries, missing tables, the flag
// names, a break while copying and each failure, which ends the section before any summary.
#include "cache_page_records.h"
#include "cmdb/drt_sections.h"
#include "cmdb_fixture.h"
#include "framework/abort.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cmdbtest {
namespace {

// Each variable holds a pointer to its table. locateTables sets both pointers to 0, which the
// section reports as NULL.
constexpr std::uint32_t kReadVariable = 0x80600000, kWriteVariable = 0x80600004;
constexpr std::uint32_t kReadTable = 0xA0000000, kWriteTable = 0xA1000000;

class DrtCacheTablesTest : public CmdbTest {
public:
    // Offsets and sizes of both tables and their LRU queues, shared by the builders and the byte
    // counts.
    const brendl::CachePageLayouts& P = testkit::cachePageLayouts();

    void SetUp() override {
        CmdbTest::SetUp();
        // Every test starts with both symbols resolved and both tables missing until placeRead or
        // placeWrite fills in a pointer.
        locateTables();
    }
    // Both table variables, holding 0.
    void locateTables() {
        host.resolve("VERIDADOR!ca_read_cache_table", kReadVariable);
        host.resolve("VERIDADOR!ca_write_cache_table", kWriteVariable);
        host.memory.put32(kReadVariable, 0);
        host.memory.put32(kWriteVariable, 0);
    }
    std::string section() {
        // Captures only what drt_print_cache_tables prints.
        return printed([] { brendl::drt_print_cache_tables(); });
    }
    // Writes one LRU queue's four counters into the sub-record at offset within the table.
    void lru(brendl::RecordImage& table, std::uint32_t offset, std::uint32_t length, std::uint32_t max,
             std::uint32_t arrivals, std::uint32_t busy) {
        const brendl::CacheLruLayout& Q = P.lru;
        table.part(offset).set(Q.queueLength, length).set(Q.maxQueueLength, max).set(Q.arrivals, arrivals).set(Q.queueBusy, busy);
    }
    // The defaults set bit zero in words 1 and 3 but not in word 2, so the flag list is
    // watermark_flush_running then cache_initializing.
    void placeWrite(std::uint32_t flag1 = 1, std::uint32_t flag2 = 0xFFFFFFFE, std::uint32_t flag3 = 3) {
        const brendl::WriteCacheTableLayout& W = P.writeTable;
        brendl::RecordImage t = testkit::caWriteTableImage();
        t.set(W.totalPages, 0x100).set(W.unassignedPages, 0x20).set(W.maxPagesPerSp, 0x80).set(W.cachingLunsPerSp, 0x10);
        t.set(W.firstDirtyUnit, 7).set(W.dirtyUnitCount, 2).set(W.forcedFlushesNeeded, 3);
        t.set(W.watermarkFlushesRunning, 1).set(W.restartCmEvent, 0).set(W.hashTableSize, 0x20000);
        lru(t, W.freelist, 1, 2, 3, 4);
        lru(t, W.privateFreelist, 0x11, 0x12, 0x13, 0x14);
        lru(t, W.cacheLru, 0x21, 0x22, 0x23, 0x24);
        t.set(W.flagWord1, flag1).set(W.flagWord2, flag2).set(W.flagWord3, flag3);
        // The table is placed first and its variable pointed at it afterwards. The section reaches
        // the table only through that pointer.
        t.place(host.memory, kWriteTable);
        host.memory.put32(kWriteVariable, kWriteTable);
    }
    void placeRead() {
        const brendl::ReadCacheTableLayout& R = P.readTable;
        brendl::RecordImage t = testkit::caReadTableImage();
        t.set(R.totalPages, 0x200).set(R.priorityLruInsertionCnt, 0x44).set(R.hashTableSize, 0x10000);
        lru(t, R.cacheLru, 5, 6, 7, 8);
        t.place(host.memory, kReadTable);
        host.memory.put32(kReadVariable, kReadTable);
    }
};

// Ends at the " Flags:" heading. Each test appends the flag names it expects, then the read
// summary.
const char* const kWriteSummary =
    "Write Cache:\n"
    " total_number_of_pages: 0x100\n"
    " total_unassigned_pages: 0x20\n"
    " max_pages_per_sp: 0x80\n"
    " caching_luns_per_sp: 0x10\n"
    " first_dirty_unit: 0x7\n"
    " dirty_unit_count: 0x2\n"
    " forced_flushes_needed: 0x3\n"
    " watermark_flushes_running: 0x1\n"
    " restart_cm_event: 0x0\n"
    " hash_table_size: 0x20000\n"
    " Freelist:\n"
    "  queue_length: 0x1\n"
    "  max_queue_length: 0x2\n"
    "  arrivals: 0x3\n"
    "  queue_busy: 0x4\n"
    " Private Freelist:\n"
    "  queue_length: 0x11\n"
    "  max_queue_length: 0x12\n"
    "  arrivals: 0x13\n"
    "  queue_busy: 0x14\n"
    " Cache LRU:\n"
    "  queue_length: 0x21\n"
    "  max_queue_length: 0x22\n"
    "  arrivals: 0x23\n"
    "  queue_busy: 0x24\n"
    " Flags:\n";

const char* const kReadSummary =
    "Read Cache:\n"
    " total_number_of_pages: 0x200\n"
    " priority_lru_insertion_cnt: 0x44\n"
    " hash_table_size: 0x10000\n"
    " Cache LRU:\n"
    "  queue_length: 0x5\n"
    "  max_queue_length: 0x6\n"
    "  arrivals: 0x7\n"
    "  queue_busy: 0x8\n";

// The read table is placed first, but the write summary is printed first.
TEST_F(DrtCacheTablesTest, BothSummariesWriteTableFirst) {
    placeRead();
    placeWrite();
    EXPECT_EQ(section(), std::string(kWriteSummary) + "  watermark_flush_running\n  cache_initializing\n" + kReadSummary);
}

// Word 1 0xFFFFFFFE and word 3 0x10 both have bit zero clear, so only word 2's bit gives a name:
// ok_to_enable_cache. With all words zero, no name follows " Flags:".
TEST_F(DrtCacheTablesTest, OnlyBitZeroOfEachFlagWordNamesItsState) {
    placeRead();
    placeWrite(0xFFFFFFFE, 1, 0x10);
    EXPECT_EQ(section(), std::string(kWriteSummary) + "  ok_to_enable_cache\n" + kReadSummary);
    placeWrite(0, 0, 0);
    EXPECT_EQ(section(), std::string(kWriteSummary) + kReadSummary);
}

// With both pointers 0, the section prints the NULL lines read-first, then the two summaries
// write-first, each saying its table could not be retrieved.
TEST_F(DrtCacheTablesTest, MissingTablesAreSaidBeforeAndInTheSummaries) {
    EXPECT_EQ(section(),
              "ca_read_cache_table=NULL\n"
              "ca_write_cache_table=NULL\n"
              "Write Cache:\n"
              " Could not retrieve the write cache table.\n"
              "Read Cache:\n"
              " Could not retrieve the read cache table.\n");
    // Only the read table is missing, so only one NULL line appears and the write summary is
    // complete.
    placeWrite();
    EXPECT_EQ(section(), std::string("ca_read_cache_table=NULL\n") + kWriteSummary +
                             "  watermark_flush_running\n  cache_initializing\n"
                             "Read Cache:\n Could not retrieve the read cache table.\n");
}

// The tenth poll falls inside the copying. Nothing at all is printed, and stickyAbort is left at
// 1.
TEST_F(DrtCacheTablesTest, ABreakWhileCopyingEndsTheSectionSilently) {
    placeRead();
    placeWrite();
    host.breakAfterPolls(10);
    EXPECT_EQ(section(), "");
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(section(), "");  // the flag stays set: the next copy stops at its first test
}

struct FailureCase {
    const char* what;
    std::function<void(testkit::FakeHost&)> fail;
    const char* printed;
};

TEST_F(DrtCacheTablesTest, EveryFailureEndsTheSectionBeforeAnySummary) {
    // A one-byte failure at the read table's start, or deep inside the write table, names the
    // table's base address in the message, because each table is copied as a whole.
    const FailureCase cases[] = {
        {"read symbol", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!ca_read_cache_table", 0); },
         "GetExpression(VERIDADOR!ca_read_cache_table) failed.\n"},
        {"read variable", [](testkit::FakeHost& h) { h.memory.failReads(kReadVariable, 4); },
         "Read VERIDADOR!ca_read_cache_table @ 0x80600000 failed.\n"},
        {"first piece of the read table", [](testkit::FakeHost& h) { h.memory.failReads(kReadTable, 1); },
         "Read ca_read_cache_table @ 0xa0000000 failed.\n"},
        {"write symbol", [](testkit::FakeHost& h) { h.resolve("VERIDADOR!ca_write_cache_table", 0); },
         "GetExpression(VERIDADOR!ca_write_cache_table) failed.\n"},
        {"write variable", [](testkit::FakeHost& h) { h.memory.failReads(kWriteVariable, 4); },
         "Read VERIDADOR!ca_write_cache_table @ 0x80600004 failed.\n"},
        {"last piece of the write table",
         [](testkit::FakeHost& h) { h.memory.failReads(kWriteTable + 741827, 1); },
         "Read ca_write_cache_table @ 0xa1000000 failed.\n"},
    };
    for (const FailureCase& c : cases) {
        // Clearing memory and re-resolving both symbols undoes the previous case's failure or
        // zeroed symbol, so each case sees only its own fault.
        host.memory.clear();
        locateTables();
        placeRead();
        placeWrite();
        c.fail(host);
        // The output is exactly the one failure line, even for failures in the write table after
        // the read table was copied without error.
        EXPECT_EQ(section(), c.printed) << c.what;
    }
}

TEST_F(DrtCacheTablesTest, TheTablesAreCopiedWholeInPiecesEveryRun) {
    placeRead();
    placeWrite();
    // Two runs check that the second copies both tables again rather than reusing the first copy.
    for (int run = 0; run < 2; ++run) {
        host.clearLogs();
        section();
        std::uint64_t readBytes = 0, writeBytes = 0;
        for (const testkit::MemoryRead& r : host.reads) {
            // No single read is larger than 1024 bytes, so each table arrives in several pieces
            // whose sizes add up to the table size.
            EXPECT_LE(r.size, 1024u);
            if (r.address >= kReadTable && r.address < kReadTable + P.readTable.size)
                readBytes += r.size;
            if (r.address >= kWriteTable && r.address < kWriteTable + P.writeTable.size)
                writeBytes += r.size;
        }
        EXPECT_EQ(readBytes, P.readTable.size);
        EXPECT_EQ(writeBytes, P.writeTable.size);
    }
}

}  // namespace
}  // namespace cmdbtest
