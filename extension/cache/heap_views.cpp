// The SG heap and pool views: !ca_heap, !ca_heaps (!caheaps), !ca_waitsgl, !ca_waitsgls
// (!cawaitsgls) and !ca_sgls.
#include "cache/caqe_records.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Help for the five commands, offered for the kTarget32Flavours set only; the aliases caheaps and
// cawaitsgls have no entries of their own.
const HelpRecord kHelp[] = {
    {"!ca_heap <heap pointer>\n  Display information on the specified cache SGL heap\n", kTarget32Flavours},
    {"!ca_heaps\n  Display information on all cache SGL heaps\n", kTarget32Flavours},
    {"!ca_waitsgl <sgl wait list>\n  Display information on all CAQEs waiting on the specified SGL memory\n",
     kTarget32Flavours},
    {"!ca_waitsgls\n  Display information on all CAQEs waiting for each type of SGL memory\n", kTarget32Flavours},
    {"!ca_sgls\n  Display information on SG usage of all *IN USE* CAQEs\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Records printed on one line by the heap and wait-queue listings.
constexpr std::uint32_t kColumns = 4;

// Indexes both kPoolNames and the sums in ca_heaps; kPoolSlots is the number of slots, five.
enum Pool { kWrite, kRead, kFlush, kPrefetch, kUnknown, kPoolSlots };

// In the order the pools are tested: FLUSH, READ, WRITE, PREFETCH.
Pool poolOf(std::uint32_t address) {
    // The first range that holds the address wins, so an address in two ranges counts for the pool
    // tested earlier. Every command here loads the ranges before this is used.
    if (ca_in_flush_sg_pool(address))
        return kFlush;
    if (ca_in_read_sg_pool(address))
        return kRead;
    if (ca_in_write_sg_pool(address))
        return kWrite;
    if (ca_in_prefetch_sg_pool(address))
        return kPrefetch;
    return kUnknown;
}

// Indexed by Pool, so its order must follow the enum.
const char* const kPoolNames[kPoolSlots] = {"WRITE", "READ", "FLUSH", "PREFETCH", "Unknown"};

struct PoolRow {
    Pool pool;
    const char* title;
    const char* heapSymbol;
    const char* total;
    std::uint32_t layoutIndex;  // into the layouts' pool sizes (WRITE, FLUSH, READ, PREFETCH)
};

// Printed in this order. layoutIndex differs from the Pool value: the READ row is kRead (1) but
// takes pool size 2.
const PoolRow kPools[] = {
    {kWrite, "Write SG Pool: ", "VERIDADOR!ca_write_sg_pool", "Total Write Size: %d out of %d\n", 0},
    {kRead, "Read SG Pool: ", "VERIDADOR!ca_read_sg_pool", "Total Read Size: %d out of %d\n", 2},
    {kFlush, "Flush SG Pool: ", "VERIDADOR!ca_flush_sg_pool", "Total Flush Size: %d out of %d\n", 1},
    {kPrefetch, "Prefetch SG Pool: ", "VERIDADOR!ca_prefetch_sg_pool", "Total Prefecth Size: %d out of %d\n", 3},
};

struct WaitQueueRow {
    const char* title;
    const char* symbol;
};

// Only three queues are listed, with no prefetch entry.
const WaitQueueRow kWaitQueues[] = {
    {"Waiting for WRITE SGL queue: ", "VERIDADOR!ca_waiting_for_sgl_queue"},
    {"Waiting for READ SGL queue: ", "VERIDADOR!ca_waiting_read_sgl_queue"},
    {"Waiting for FLUSH SGL queue: ", "VERIDADOR!ca_waiting_for_flush_sgl_queue"},
};

// ", " between records, a line end after every fourth.
void nextColumn(std::uint32_t& column, bool more) {
    if (more)
        out(", ");
    // With four columns, the fourth record of a row prints its ", " and then the line end, and
    // column returns to 0 for the next row.
    if (++column == kColumns) {
        out("\n");
        column = 0;
    }
}

// Prints one heap chain; the sum of its free sizes. stopped: a break or the budget ended it (and
// the command); a cycle ends only the chain, whose totals follow.
std::uint32_t ca_print_heap(std::uint32_t address, bool& stopped) {
    const CacheSgLayouts& L = cacheLayouts().sg;
    out("CA HEAP: 0x%x\n", address);
    std::uint32_t total = 0, largest = 0, column = 0;
    Record heap(L.heapSize);
    // Watches the chain for a cycle and for the walk budget. When closed is set, the row was
    // already ended, so column is reset and no second line end follows.
    WalkGuard guard;
    stopped = false;
    while (address != 0) {
        bool closed = false;
        if (!guard.nextOnRow(address, column != 0, closed)) {
            if ((stopped = guard.commandOver()))
                return total;
            if (closed)
                column = 0;
            break;
        }
        // A failed read ends the chain but still prints the totals of the records read so far.
        if (!heap.readOnce(address, "CA_HEAP"))
            break;
        std::uint32_t size = heap.word(L.heapFreeSize);
        total += size;
        if (size > largest)
            largest = size;
        out("0x%08x: %5d", address, size);
        // Follows the heap's next link; a zero link ends the loop and leaves out the trailing ",
        // ".
        address = heap.word(L.heapNext);
        nextColumn(column, address != 0);
    }
    if (column != 0)
        out("\n");
    out("Total Free Size: %d, Max Free Size: %d\n", total, largest);
    return total;
}

// One SGL wait queue; false after a break or the budget (the command ends).
bool ca_print_sgl_wait_queue(std::uint32_t address) {
    const CacheLayouts& L = cacheLayouts();
    out("CA SGL Wait Queue: 0x%x\n", address);
    // smallest starts at 0xFFFFFFFF so the first size replaces it; for an empty queue it is
    // printed unchanged.
    std::uint32_t smallest = 0xFFFFFFFF, largest = 0, count = 0, column = 0;
    Record header(L.queueHeader.size);
    // A failed header read ends only this queue, so ca_waitsgls goes on with the next one.
    if (!header.readOnce(address, "CA_QUEUE_ELEMENT"))
        return true;
    CaqeBuffer caqe = caqeBuffer();
    WalkGuard guard;
    for (std::uint32_t at = header.word(L.queueHeader.first); at != 0;) {
        bool closed = false;
        if (!guard.nextOnRow(at, column != 0, closed)) {
            if (guard.commandOver())
                return false;
            if (closed)
                column = 0;
            break;
        }
        // Counted before the read, so an element whose read fails is still in the count.
        ++count;
        if (!ca_read_caqe(at, caqe))
            break;
        std::uint32_t size = ca_sg_alloc_size(caqe.word(L.caqe.sgLen));
        out("0x%08x: %5d", at, size);
        if (size < smallest)
            smallest = size;
        if (size > largest)
            largest = size;
        at = caqe.word(L.caqe.nextWaiter);
        nextColumn(column, at != 0);
    }
    if (column != 0)
        out("\n");
    out("Total CAQE count: %d\n", count);
    out("Min Wait Size: %d, Max Wait Size: %d\n", smallest, largest);
    return true;
}

void printSgId(const char* format, std::uint32_t id) {
    out(format, id);
    // A zero id prints no pool name, only the line end.
    if (id != 0)
        out("(%s)", kPoolNames[poolOf(id)]);
    out("\n");
}

}  // namespace

namespace cmd {

void ca_heap(const Call& call) {
    ca_load_sg_pool_ranges();
    bool stopped = false;
    // stopped is ignored, since this one heap is the whole command.
    ca_print_heap(getArgN(call.args, 1), stopped);
}

void ca_heaps(const Call&) {
    clearAbort();
    ca_load_sg_pool_ranges();
    // The maps are built here, not taken from an earlier command.
    if (!ca_load_caqe_free_maps(false))
        return;
    const CaqeLayout& C = cacheLayouts().caqe;
    // Per pool, the sum first gets the SG length of every CAQE id found in that pool, then the
    // heap's free total, so the printed figure is both together against the pool's size. A CAQE
    // with both ids set adds its size once for each, possibly to two pools; ids outside every
    // range add to kUnknown.
    std::uint32_t sums[kPoolSlots] = {};
    auto add = [&](std::uint32_t, const CaqeBuffer& caqe) {
        std::uint32_t size = ca_sg_alloc_size(caqe.word(C.sgLen));
        for (Field id : {C.dataSgId, C.cacheSgId})
            if (std::uint32_t address = caqe.word(id))
                sums[poolOf(address)] += size;
    };
    // The group callback does nothing here, since only the per-CAQE sums are needed. A failed walk
    // ends the command before any pool is printed.
    if (!ca_for_each_group([](CaqeGroup) {}, add))
        return;
    for (const PoolRow& row : kPools) {
        out("%s", row.title);
        bool stopped = false;
        sums[row.pool] += ca_print_heap(static_cast<std::uint32_t>(host::getExpression(row.heapSymbol)), stopped);
        // A stopped walk or a break ends the command before this pool's total is printed.
        if (stopped || abortRequested())
            return;
        out(row.total, sums[row.pool], cacheLayouts().sg.poolBytes[row.layoutIndex]);
        out("\n");
    }
    out("Total UNKNOWN Size: %d\n", sums[kUnknown]);
    out("\n");
}

// Alias that runs ca_heaps with the same call.
void caheaps(const Call& call) { ca_heaps(call); }

void ca_waitsgl(const Call& call) {
    ca_load_sg_pool_ranges();
    ca_print_sgl_wait_queue(getArgN(call.args, 1));
}

void ca_waitsgls(const Call&) {
    ca_load_sg_pool_ranges();
    for (const WaitQueueRow& row : kWaitQueues) {
        out("%s", row.title);
        // A queue walk that ended the command, or a break, stops the listing before the next
        // queue.
        if (!ca_print_sgl_wait_queue(static_cast<std::uint32_t>(host::getExpression(row.symbol))) || abortRequested())
            return;
        out("\n");
    }
}

void cawaitsgls(const Call& call) { ca_waitsgls(call); }

void ca_sgls(const Call&) {
    clearAbort();
    ca_load_sg_pool_ranges();
    if (!ca_load_caqe_free_maps(false))
        return;
    const CaqeLayout& C = cacheLayouts().caqe;
    auto block = [&](std::uint32_t address, const CaqeBuffer& caqe) {
        std::uint32_t data = caqe.word(C.dataSgId), cache = caqe.word(C.cacheSgId);
        // CAQEs with neither SG id set are skipped.
        if (data == 0 && cache == 0)
            return;
        out("CAQE: 0x%08x\n", address);
        printSgId("        Data  SG: 0x%08x ", data);
        printSgId("        Cache SG: 0x%08x ", cache);
        std::uint32_t size = ca_sg_alloc_size(caqe.word(C.sgLen));
        out("        Length:   %d (0x%x)\n", size, size);
    };
    // Each group prints its heading, then its CAQEs through block.
    ca_for_each_group([](CaqeGroup group) { out("%s", caqe_sgls_heading(group)); }, block);
}

}  // namespace cmd
}  // namespace brendl
