// The cache-table section of !drt: the read and write cache tables copied whole, then a short
// summary of each, write table first. Nothing prints until both copies are over, and the copies
// live for this run only.
#include "cache/page_layouts.h"
#include "cache/page_records.h"
#include "cmdb/drt_sections.h"
#include "framework/output.h"
#include "framework/record.h"

#include <optional>

namespace brendl {
namespace {

// One line of a summary: one Output call with the word that field names in a Layout.
template <class Layout>
struct WordLine {
    const char* format;
    Field Layout::*field;
};

const WordLine<WriteCacheTableLayout> kWriteWords[] = {
    {" total_number_of_pages: 0x%x\n", &WriteCacheTableLayout::totalPages},
    {" total_unassigned_pages: 0x%x\n", &WriteCacheTableLayout::unassignedPages},
    {" max_pages_per_sp: 0x%x\n", &WriteCacheTableLayout::maxPagesPerSp},
    {" caching_luns_per_sp: 0x%x\n", &WriteCacheTableLayout::cachingLunsPerSp},
    {" first_dirty_unit: 0x%x\n", &WriteCacheTableLayout::firstDirtyUnit},
    {" dirty_unit_count: 0x%x\n", &WriteCacheTableLayout::dirtyUnitCount},
    {" forced_flushes_needed: 0x%x\n", &WriteCacheTableLayout::forcedFlushesNeeded},
    {" watermark_flushes_running: 0x%x\n", &WriteCacheTableLayout::watermarkFlushesRunning},
    {" restart_cm_event: 0x%x\n", &WriteCacheTableLayout::restartCmEvent},
    {" hash_table_size: 0x%x\n", &WriteCacheTableLayout::hashTableSize},
};

struct LruBlock {
    const char* heading;
    std::uint32_t WriteCacheTableLayout::*offset;
};

const LruBlock kWriteQueues[] = {
    {" Freelist:\n", &WriteCacheTableLayout::freelist},
    {" Private Freelist:\n", &WriteCacheTableLayout::privateFreelist},
    {" Cache LRU:\n", &WriteCacheTableLayout::cacheLru},
};

// Bit 0 of each flag word names one state.
const WordLine<WriteCacheTableLayout> kWriteFlags[] = {
    {"  watermark_flush_running\n", &WriteCacheTableLayout::flagWord1},
    {"  ok_to_enable_cache\n", &WriteCacheTableLayout::flagWord2},
    {"  cache_initializing\n", &WriteCacheTableLayout::flagWord3},
};

const WordLine<ReadCacheTableLayout> kReadWords[] = {
    {" total_number_of_pages: 0x%x\n", &ReadCacheTableLayout::totalPages},
    {" priority_lru_insertion_cnt: 0x%x\n", &ReadCacheTableLayout::priorityLruInsertionCnt},
    {" hash_table_size: 0x%x\n", &ReadCacheTableLayout::hashTableSize},
};

const WordLine<CacheLruLayout> kQueueWords[] = {
    {"  queue_length: 0x%x\n", &CacheLruLayout::queueLength},
    {"  max_queue_length: 0x%x\n", &CacheLruLayout::maxQueueLength},
    {"  arrivals: 0x%x\n", &CacheLruLayout::arrivals},
    {"  queue_busy: 0x%x\n", &CacheLruLayout::queueBusy},
};

void printQueue(const View& table, std::uint32_t offset) {
    const CacheLruLayout& Q = cachePageLayouts().lru;
    View lru = lruAt(table, offset);
    for (const auto& line : kQueueWords)
        out(line.format, lru.word(Q.*line.field));
}

enum class Fetch { loaded, missing, ended };

// The table address held at symbol, then the whole table (in 1024-byte pieces, a break test before
// each full one) into a copy of size bytes. A table address of 0 prints nullLine.
Fetch fetchTable(const char* symbol, const char* name, const char* nullLine, std::uint32_t size,
                 std::optional<Record>& copy) {
    std::uint32_t table = 0;
    if (!ca_symbol_word(symbol, table))
        return Fetch::ended;
    if (table == 0) {
        out("%s", nullLine);
        return Fetch::missing;
    }
    copy.emplace(size);
    return copy->readBlock(table, name) ? Fetch::loaded : Fetch::ended;
}

void printWriteTable(const View& table) {
    const WriteCacheTableLayout& W = cachePageLayouts().writeTable;
    for (const auto& line : kWriteWords)
        out(line.format, table.word(W.*line.field));
    for (const LruBlock& queue : kWriteQueues) {
        out("%s", queue.heading);
        printQueue(table, W.*queue.offset);
    }
    out(" Flags:\n");
    for (const auto& flag : kWriteFlags)
        if (table.word(W.*flag.field) & 1)
            out("%s", flag.format);
}

void printReadTable(const View& table) {
    const ReadCacheTableLayout& R = cachePageLayouts().readTable;
    for (const auto& line : kReadWords)
        out(line.format, table.word(R.*line.field));
    out(" Cache LRU:\n");
    printQueue(table, R.cacheLru);
}

}  // namespace

void drt_print_cache_tables() {
    const CachePageLayouts& P = cachePageLayouts();
    std::optional<Record> readCopy, writeCopy;
    Fetch read = fetchTable(kReadTableSymbol, "ca_read_cache_table", "ca_read_cache_table=NULL\n", P.readTable.size,
                            readCopy);
    if (read == Fetch::ended)
        return;
    Fetch write = fetchTable(kWriteTableSymbol, "ca_write_cache_table", "ca_write_cache_table=NULL\n",
                             P.writeTable.size, writeCopy);
    if (write == Fetch::ended)
        return;

    out("Write Cache:\n");
    if (write == Fetch::missing)
        out(" Could not retrieve the write cache table.\n");
    else
        printWriteTable(writeCopy->view());
    out("Read Cache:\n");
    if (read == Fetch::missing)
        out(" Could not retrieve the read cache table.\n");
    else
        printReadTable(readCopy->view());
}

}  // namespace brendl
