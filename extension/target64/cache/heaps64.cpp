// The SG heap and pool views of the 64-bit-target flavour: !ca_heap, !ca_heaps (!caheaps),
// !ca_waitsgl, !ca_waitsgls (!cawaitsgls) and !ca_sgls, read by type and field name.
#include "target64/cache/heaps64.h"

#include "target64/cache/caqe64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/typed_lines.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {
namespace {

// Help texts for the five commands, each flagged for the 64-bit flavour only. registerHelp is
// constructed at static initialisation with this table.
const HelpRecord kHelp[] = {
    {"!ca_heap <heap pointer>\n  Display information on the specified cache SGL heap\n", flavourBit(Flavour::t64)},
    {"!ca_heaps\n  Display information on all cache SGL heaps\n", flavourBit(Flavour::t64)},
    {"!ca_waitsgl <sgl wait list>\n  Display information on all CAQEs waiting on the specified SGL memory\n",
     flavourBit(Flavour::t64)},
    {"!ca_waitsgls\n  Display information on all CAQEs waiting for each type of SGL memory\n",
     flavourBit(Flavour::t64)},
    {"!ca_sgls\n  Display information on SG usage of all *IN USE* CAQEs\n", flavourBit(Flavour::t64)},
};
const HelpRegistration registerHelp(kHelp);

// Records on one line of the heap and wait-queue listings.
constexpr std::uint32_t kColumns = 4;
// The write and read capacities count SG lists and are scaled by ca_sg_list_bytes in poolBytes;
// the flush and prefetch capacities are fixed byte counts. For example, with 4096-byte lists the
// write pool holds 1536 * 4096 = 6291456 bytes.
constexpr std::uint32_t kWriteLists = 1536;
constexpr std::uint32_t kReadLists = 512;
constexpr std::uint32_t kFlushPoolBytes = 262144;
constexpr std::uint32_t kPrefetchPoolBytes = 100608;

// kUnknown collects SG ids that fall in no pool range, and kPoolSlots sizes the sums array.
enum Pool { kWrite, kRead, kFlush, kPrefetch, kUnknown, kPoolSlots };

// In the order the pools are tested: FLUSH, READ, WRITE, PREFETCH.
Pool poolOf(std::uint64_t id) {
    // Because of this order, an id that lies in more than one range is counted in the first one
    // tested.
    if (ca_sg_in_flush_pool(id))
        return kFlush;
    if (ca_sg_in_read_pool(id))
        return kRead;
    if (ca_sg_in_write_pool(id))
        return kWrite;
    if (ca_sg_in_prefetch_pool(id))
        return kPrefetch;
    return kUnknown;
}

// Ties a pool slot to its heading, its free-heap symbol and the printf format of its
// used-against-capacity line.
struct PoolRow {
    Pool pool;
    const char* title;
    const char* heapSymbol;
    const char* total;
};

const PoolRow kPools[] = {
    {kWrite, "Write SG Pool: ", "VERIDADOR!ca_write_sg_pool", "Total Write Size: %d out of %d\n"},
    {kRead, "Read SG Pool: ", "VERIDADOR!ca_read_sg_pool", "Total Read Size: %d out of %d\n"},
    {kFlush, "Flush SG Pool: ", "VERIDADOR!ca_flush_sg_pool", "Total Flush Size: %d out of %d\n"},
    {kPrefetch, "Prefetch SG Pool: ", "VERIDADOR!ca_prefetch_sg_pool", "Total Prefecth Size: %d out of %d\n"},
};

// The product is truncated to 32 bits. The default branch serves kPrefetch, the only other pool
// that kPools lists.
std::uint32_t poolBytes(Pool pool) {
    std::uint64_t u = ca_sg_list_bytes();
    switch (pool) {
    case kWrite: return static_cast<std::uint32_t>(kWriteLists * u);
    case kRead: return static_cast<std::uint32_t>(kReadLists * u);
    case kFlush: return kFlushPoolBytes;
    default: return kPrefetchPoolBytes;
    }
}

struct WaitQueueRow {
    const char* title;
    const char* symbol;
    bool required;  // a symbol that does not resolve ends the command
};

// The write and read queue symbols are required. An unresolved flush queue symbol is passed on as
// address 0, and the command goes on.
const WaitQueueRow kWaitQueues[] = {
    {"Waiting for WRITE SGL queue: ", "VERIDADOR!ca_waiting_for_sgl_queue", true},
    {"Waiting for READ SGL queue: ", "VERIDADOR!ca_waiting_read_sgl_queue", true},
    {"Waiting for FLUSH SGL queue: ", "VERIDADOR!ca_waiting_for_flush_sgl_queue", false},
};

// A target pointer; a short read prints the cache views' text and gives what was read.
std::uint64_t readPointer(std::uint64_t address, const char* type, bool& complete) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    // The read width is the target's ULONG_PTR size, capped at 8 bytes, so a 4-byte pointer fills
    // only four bytes of the zeroed value.
    std::uint32_t width = std::min<std::uint32_t>(GetTypeSize("ULONG_PTR"), sizeof value);
    host::readMemory(address, &value, width, &done);
    // complete is false on a short read, and the partially read value is still returned.
    complete = done == width;
    if (!complete)
        printPointerReadFailure(type);
    return value;
}

// The offsets ca_heaps reads elements by.
struct ElementOffsets {
    // flagsSize caps the flags read at the 4-byte word that addElements tests against its mask.
    std::uint32_t flags = 0, dataSg = 0, cacheSg = 0, sgLen = 0, flagsSize = 0;
};

bool elementOffsets(ElementOffsets& o) {
    std::uint32_t flushBit = 0;
    o.flagsSize = std::min<std::uint32_t>(GetTypeSize(kCaqeFlagsType), 4);
    // The && chain stops at the first offset that does not resolve, and ca_heaps then returns
    // without printing anything.
    return fieldOffset(kCaqeType, "flags", &o.flags) && fieldOffset(kCaqeType, "data_sg_id", &o.dataSg) &&
           fieldOffset(kCaqeType, "cache_sg_id", &o.cacheSg) && fieldOffset(kCaqeType, "sg_len", &o.sgLen) &&
           fieldOffset(kCaqeFlagsType, "flush_caqe", &flushBit);
}

// Adds the SG memory of every in-use element of one array (those with a flag of mask set when mask
// is not 0) to the pools' totals; false after a break.
bool addElements(const char* arraySymbol, std::uint32_t count, bool hostArray, std::uint32_t mask,
                 const ElementOffsets& o, std::uint32_t (&sums)[kPoolSlots]) {
    return caqe_for_each_in_use(caqe_array_first(arraySymbol), count, hostArray, [&](std::uint64_t element) {
        // When mask is 0 every in-use element counts, as for host elements. Otherwise elements
        // with no bit of mask set in their flags word are skipped.
        if (mask != 0) {
            std::uint32_t flags = 0, done = 0;
            host::readMemory(element + o.flags, &flags, o.flagsSize, &done);
            if ((flags & mask) == 0)
                return true;
        }
        // Both SG ids of an element are counted, each with the element's sg_len converted by
        // ca_sg_memory_size; a zero id adds nothing.
        for (std::uint32_t offset : {o.dataSg, o.cacheSg}) {
            bool complete = true;
            std::uint64_t id = readPointer(element + offset, "BM_MEMORY_ID", complete);
            if (id != 0)
                sums[poolOf(id)] += ca_sg_memory_size(readWord(element + o.sgLen));
        }
        return true;
    });
}

// One SG id line of !ca_sgls.
void printSgIdLine(const char* format, std::uint64_t id) {
    // The pool kind is appended only for non-zero ids, and the line is closed in every case.
    out(format, id);
    if (id != 0)
        out("(%s)", ca_sg_kind_name(id));
    out("\n");
}

// The SG lines of one element; false after a failed field read (the command ends).
bool printSgLines(std::uint64_t element) {
    std::uint64_t dataSg = 0, cacheSg = 0;
    std::uint32_t sgLen = 0;
    const char* failed = nullptr;
    if (GetFieldData(element, kCaqeType, "data_sg_id", sizeof dataSg, &dataSg) != 0)
        failed = "data_sg_id";
    else if (GetFieldData(element, kCaqeType, "cache_sg_id", sizeof cacheSg, &cacheSg) != 0)
        failed = "cache_sg_id";
    if (failed) {
        printFieldDataFailure(kCaqeType, failed, element);
        return false;
    }
    // Elements with neither SG id are skipped silently, and sg_len is read only for elements that
    // are printed.
    if (dataSg == 0 && cacheSg == 0)
        return true;
    out("CAQE: 0x%16I64X\n", element);
    printSgIdLine("        Data  SG: 0x%I64x ", dataSg);
    printSgIdLine("        Cache SG: 0x%I64x ", cacheSg);
    if (GetFieldData(element, kCaqeType, "sg_len", sizeof sgLen, &sgLen) != 0) {
        printFieldDataFailure(kCaqeType, "sg_len", element);
        return false;
    }
    std::uint32_t size = ca_sg_memory_size(sgLen);
    out("        Length:   %d (0x%x)\n", size, size);
    return true;
}

// Element 0 of an array for !ca_sgls; false after the symbol's failure text.
bool sglsFirst(const char* symbol, std::uint64_t& first) {
    // A result of 0 from getExpression is treated as an unresolved symbol. Otherwise the pointer
    // stored at the symbol is read as element 0.
    std::uint64_t at = host::getExpression(symbol);
    if (at == 0) {
        out("GetExpression(%s) failed.\n", symbol);
        return false;
    }
    return readBytes(at, symbol, &first, sizeof first);
}

// One !ca_sgls group; false when the command ends.
bool sglsGroup(std::uint64_t first, std::uint32_t count, bool hostArray, const char* flag) {
    return caqe_for_each_in_use(first, count, hostArray, [&](std::uint64_t element) {
        // A null flag prints every in-use element. Otherwise only elements whose named
        // CA_CAQE_FLAGS bit field reads non-zero are printed, and a failed offset or field read
        // ends the command.
        if (flag) {
            std::uint32_t flagsOffset = 0, set = 0;
            if (!fieldOffset(kCaqeType, "flags", &flagsOffset))
                return false;
            if (GetFieldData(element + flagsOffset, kCaqeFlagsType, flag, sizeof set, &set) != 0) {
                printFieldDataFailure(kCaqeFlagsType, flag, element + flagsOffset);
                return false;
            }
            if (set == 0)
                return true;
        }
        return printSgLines(element);
    });
}

}  // namespace

// Follows the free-block chain, in which each block's first pointer-sized word links to the next,
// printing kColumns blocks per row. It returns the sum of the lengths, so blocks of 64 and 128
// give 192, with 128 as the largest. It returns 0 when the len offset fails.
std::uint32_t ca_print_heap(std::uint64_t address) {
    out("CA HEAP: 0x%I64X\n", address);
    std::uint32_t lenOffset = 0;
    if (!fieldOffset("CA_HEAP", "len", &lenOffset))
        return 0;
    std::uint32_t total = 0, largest = 0, blocks = 0;
    bool closed = false;  // the stop line closed the open row
    WalkGuard walk;
    while (address != 0) {
        // nextOnRow is told whether a row is open so its stop line can close it. closed records
        // that, so the final newline is not printed twice.
        if (!walk.nextOnRow(address, blocks % kColumns != 0, closed)) {
            // A stop that ends the whole command returns the partial total without the summary
            // line; a stop that ends only this chain still prints it.
            if (walk.commandOver())
                return total;
            break;
        }
        std::uint32_t length = readWord(address + lenOffset);
        total += length;
        largest = std::max(largest, length);
        out("0x%I64X: %5d", address, length);
        bool complete = true;
        std::uint64_t next = readPointer(address, "CA_HEAP", complete);
        // A link that cannot be read ends the chain rather than show this block again.
        address = complete ? next : 0;
        if (address != 0)
            out(", ");
        if (++blocks % kColumns == 0)
            out("\n");
    }
    if (blocks % kColumns != 0 && !closed)
        out("\n");
    out("Total Free Size: %d, Max Free Size: %d\n", total, largest);
    return total;
}

void ca_print_sgl_wait_queue(std::uint64_t header) {
    out("CA SGL Wait Queue:  0x%I64x\n", header);
    if (!startRecord(header, kCaqeHeaderType)) {
        out("Failed to initialize CA_QUEUE_HEADER at %I64X\n", header);
        return;
    }
    // smallest starts at 0xFFFFFFFF so that the first size replaces it; an empty queue prints it
    // unchanged.
    std::uint32_t smallest = 0xFFFFFFFF, largest = 0, count = 0;
    bool closed = false;  // the stop line closed the open row
    WalkGuard walk;
    // head is read once, before the loop, because opening each element replaces the header as the
    // open record.
    for (std::uint64_t at = fieldValue("head"); at != 0;) {
        if (!walk.nextOnRow(at, count % kColumns != 0, closed)) {
            if (walk.commandOver())
                return;
            break;
        }
        ++count;
        if (!startRecord(at, kCaqeType)) {
            out("Failed to initialize CA_QUEUE_ELEMENT at %I64X\n", at);
            return;
        }
        std::uint32_t size = ca_sg_memory_size(low32(fieldValue("sg_len")));
        out("0x%I64X: %5d\n", at, size);
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
        at = fieldValue("next_waiter");
        if (at != 0)
            out(", ");
        if (count % kColumns == 0)
            out("\n");
    }
    if (count % kColumns != 0 && !closed)
        out("\n");
    out("Total CAQE count: %d\n", count);
    out("Min Wait Size: %d, Max Wait Size: %d\n", smallest, largest);
}

}  // namespace t64

namespace cmd {

void ca_heap(const Call& call) {
    t64::ca_load_sg_pool_ranges();
    t64::ca_print_heap(t64::getArgN64(call.args, 1));
}

// Sums the in-use SG memory per pool from the internal elements flagged additional or flush and
// from every in-use host element. It then adds each pool's free heap total, so each totals line
// shows used plus free against capacity.
void ca_heaps(const Call&) {
    using namespace t64;
    clearAbort();
    ca_load_sg_pool_ranges();
    ElementOffsets offsets;
    if (!elementOffsets(offsets))
        return;
    // The maps are built here, not taken from an earlier command.
    if (!ca_load_caqe_free_maps())
        return;
    std::uint32_t sums[kPoolSlots] = {};
    std::uint32_t internal = ca_internal_caqe_count();
    // The internal array is passed twice, once per flag bit, and the host array once with no mask.
    // A break in any pass ends the command before any pool line.
    if (!addElements(kInternalCaqeArray, internal, false, kAdditionalCaqe, offsets, sums) ||
        !addElements(kInternalCaqeArray, internal, false, kFlushCaqe, offsets, sums) ||
        !addElements(kHostCaqeArray, kHostCaqes, true, 0, offsets, sums))
        return;
    for (const PoolRow& row : kPools) {
        out("%s", row.title);
        // The unknown slot gets no heap and is printed on its own after the pools.
        sums[row.pool] += ca_print_heap(host::getExpression(row.heapSymbol));
        // Checked after each heap, so a break or a spent walk budget ends the command before that
        // pool's totals line.
        if (abortRequested() || walkBudgetSpent())
            return;
        out(row.total, sums[row.pool], poolBytes(row.pool));
        out("\n");
    }
    out("Total UNKNOWN Size: %d\n", sums[kUnknown]);
    out("\n");
}

void caheaps(const Call& call) { ca_heaps(call); }

void ca_waitsgl(const Call& call) {
    t64::ca_load_sg_pool_ranges();
    t64::ca_print_sgl_wait_queue(t64::getArgN64(call.args, 1));
}

void ca_waitsgls(const Call&) {
    using namespace t64;
    ca_load_sg_pool_ranges();
    for (const WaitQueueRow& row : kWaitQueues) {
        out("%s", row.title);
        std::uint64_t header = host::getExpression(row.symbol);
        // Only rows marked required end the command on an unresolved symbol.
        if (row.required && header == 0) {
            out("Dravel Driver not loaded or Symbol files incorrect. Exiting..\n");
            return;
        }
        ca_print_sgl_wait_queue(header);
        if (abortRequested() || walkBudgetSpent())
            return;
        out("\n");
    }
}

void cawaitsgls(const Call& call) { ca_waitsgls(call); }

// Prints the groups in the order additional, flush, host, each under its heading. Element 0 of the
// internal array is read once and serves both internal groups, and a failure in any group ends the
// command.
void ca_sgls(const Call&) {
    using namespace t64;
    clearAbort();
    ca_load_sg_pool_ranges();
    if (!ca_load_caqe_free_maps())
        return;
    std::uint64_t first = 0;
    if (!sglsFirst(kInternalCaqeArray, first))
        return;
    std::uint32_t internal = ca_internal_caqe_count();
    out("%s", caqe_sgls_heading(CaqeGroup::additional));
    if (!sglsGroup(first, internal, false, "additional_caqe"))
        return;
    out("%s", caqe_sgls_heading(CaqeGroup::flush));
    if (!sglsGroup(first, internal, false, "flush_caqe"))
        return;
    if (!sglsFirst(kHostCaqeArray, first))
        return;
    out("%s", caqe_sgls_heading(CaqeGroup::host));
    // The host group has no flag filter, so every in-use host element with an SG id is printed.
    sglsGroup(first, kHostCaqes, true, nullptr);
}

}  // namespace cmd
}  // namespace brendl
