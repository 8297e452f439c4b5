// The cache table section of the 64-bit-target drt: each table opened as a record and its words
// read by name, write table first. A table that cannot be opened still shows its lines (the reads
// give 0); a missing offset or unreadable flags end the section.
#include "target64/adm_tables/drt_cache_tables64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl::t64 {
namespace {

constexpr const char* kWriteType = "CA_WRITE_CACHE_TABLE";
constexpr const char* kReadType = "CA_READ_CACHE_TABLE";
constexpr const char* kLruType = "CA_CACHE_LRU";

// The words each record shows, one line " <name>: 0x%x\n" each, in this order.
constexpr const char* kWriteWords[] = {
    "total_number_of_pages", "total_unassigned_pages", "max_pages_per_sp",          "caching_luns_per_sp",
    "first_dirty_unit",      "dirty_unit_count",       "forced_flushes_needed",     "watermark_flushes_running",
    "restart_cm_event",      "hash_table_size",
};
constexpr const char* kReadWords[] = {"total_number_of_pages", "priority_lru_insertion_cnt", "hash_table_size"};
// A queue's words, indented one blank more.
constexpr const char* kQueueWords[] = {"queue_length", "max_queue_length", "arrivals", "queue_busy"};

// The write table's three queues. The cache LRU is opened before its heading.
struct LruBlock {
    const char* heading;
    const char* field;
    const char* openFailure;  // no line end
    bool headingFirst;
};
const LruBlock kWriteQueues[] = {
    {" Freelist:\n", "freelist", "Reading of (free) CA_CACHE_LRU at %p failed", true},
    {" Private Freelist:\n", "private_freelist", "Reading of (private_free) CA_CACHE_LRU at %p failed", true},
    {" Cache LRU:\n", "cache_lru", "Reading of (cache_lru) CA_CACHE_LRU at %p failed", false},
};
constexpr std::uint32_t kWriteQueueCount = sizeof kWriteQueues / sizeof kWriteQueues[0];

// Bit 0 of flag word k names one state.
constexpr const char* kFlagLines[] = {"  watermark_flush_running\n", "  ok_to_enable_cache\n", "  cache_initializing\n"};
constexpr std::uint32_t kFlagWords = sizeof kFlagLines / sizeof kFlagLines[0];

// The queue offsets, looked up once a load.
struct QueueOffsets {
    bool writeKnown = false;
    std::uint32_t write[kWriteQueueCount] = {};
    bool readKnown = false;
    std::uint32_t read = 0;
};
QueueOffsets offsets;
const ResetHook resetOffsets([] { offsets = QueueOffsets{}; });

void openRecord(std::uint64_t address, const char* type, const char* failure)
{
    if (GetShortField(address, type, kShortRecord) != 0)
        out(failure, address);
}

template <std::size_t N>
void printWords(const char* const (&names)[N], const char* format)
{
    for (const char* name : names)
        out(format, name, static_cast<std::uint32_t>(GetShortField(0, name, kShortField)));
}

void printQueue(std::uint64_t address, const char* failure)
{
    openRecord(address, kLruType, failure);
    printWords(kQueueWords, "  %s: 0x%x\n");
}

// False when the section ends.
bool printWriteTable(std::uint64_t table)
{
    openRecord(table, kWriteType, "Reading of CA_WRITE_CACHE_TABLE at %p failed");
    printWords(kWriteWords, " %s: 0x%x\n");
    for (std::uint32_t q = 0; q < kWriteQueueCount; ++q) {
        const LruBlock& block = kWriteQueues[q];
        if (block.headingFirst)
            out("%s", block.heading);
        if (!offsets.writeKnown) {
            for (std::uint32_t k = 0; k < kWriteQueueCount; ++k)
                if (!lookupOffset(kWriteType, kWriteQueues[k].field, &offsets.write[k]))
                    return false;
            offsets.writeKnown = true;
        }
        openRecord(table + offsets.write[q], kLruType, block.openFailure);
        if (!block.headingFirst)
            out("%s", block.heading);
        printWords(kQueueWords, "  %s: 0x%x\n");
    }
    out(" Flags:\n");
    std::uint32_t flags[kFlagWords] = {};
    if (GetFieldData(table, kWriteType, "flags", sizeof flags, flags) != 0) {
        printFieldDataFailure(kWriteType, "flags", table);
        return false;
    }
    for (std::uint32_t k = 0; k < kFlagWords; ++k)
        if (flags[k] & 1)
            out("%s", kFlagLines[k]);
    return true;
}

void printReadTable(std::uint64_t table)
{
    openRecord(table, kReadType, "Reading of CA_READ_CACHE_TABLE at %p failed");
    printWords(kReadWords, " %s: 0x%x\n");
    out(" Cache LRU:\n");
    if (!offsets.readKnown) {
        if (!lookupOffset(kReadType, "cache_lru", &offsets.read))
            return;
        offsets.readKnown = true;
    }
    printQueue(table + offsets.read, "Reading of (cache_lru) CA_CACHE_LRU at %p failed");
}

}  // namespace

void drt_print_cache_tables()
{
    const std::uint64_t readTable = readTargetPointer(host::getExpression("VERIDADOR!ca_read_cache_table"), kReadType);
    const std::uint64_t writeTable =
        readTargetPointer(host::getExpression("VERIDADOR!ca_write_cache_table"), kWriteType);
    out("Write Cache:\n");
    if (writeTable == 0)
        out(" Could not retrieve the write cache table.\n");
    else if (!printWriteTable(writeTable))
        return;
    out("Read Cache:\n");
    if (readTable == 0) {
        out(" Could not retrieve the read cache table.\n");
        return;
    }
    printReadTable(readTable);
}

}  // namespace brendl::t64
