// !emem, !findmcb, !findmcbnext and !findmcbrangenext of the 64-bit-target flavour: the driver's
// memory-allocation map by region, read by type and field name; the MCB finders are retired here.
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/backend64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kMemDataSymbol = "VERIDADOR!MemData";
// The type names differ between reads; each read uses the name it always had.
constexpr const char* kMemData = "MemData";
constexpr const char* kRegionType = "MALLOC_INFO_S";
constexpr const char* kRegionTag = "malloc_info_s";
constexpr const char* kInUseQueue = "memoryQueue";
constexpr const char* kQueue = "MEMORY_QUEUE";
constexpr const char* kLinks = "MEMORY_LINKS";
constexpr const char* kMemory = "MEMORY";

constexpr std::int32_t kAllRegions = -1;
// Regions 0-5 of the map's malloc_info_a.
constexpr std::uint32_t kRegions = 6;

const char* const kBoundFields[] = {
    "begin_kernel_memory",   "end_kernel_memory",   "begin_ncextended_memory",
    "end_ncextended_memory", "begin_extended_memory", "end_extended_memory",
};
const char* const kBoundFormats[] = {
    "begin_kernel_memory = %08I64p\n",   "end_kernel_memory =%08I64p\n",   "begin_ncextended_memory = %08I64p\n",
    "end_ncextended_memory = %08I64p\n", "begin_extended_memory = %08I64p\n", "end_extended_memory = %08I64p\n",
};
constexpr std::uint32_t kBounds = sizeof kBoundFields / sizeof kBoundFields[0];

struct FreeQueueRow {
    const char* field;
    const char* title;
};
const FreeQueueRow kFreeQueues[] = {
    {"free_list", "\n\nFree List Memory\n"},
    {"free_memory", "\n\nFree space\n"},
};

// The regions with a free region of their own, bounded by two MemData fields.
struct FreeRegionRow {
    std::uint32_t region;
    const char* begin;
    const char* end;
    const char* format;
};
const FreeRegionRow kFreeRegions[] = {
    {0, "user_mem_ptr", "sys_mem_ptr", "\n%08I64p  %08I64p   %9d Free Region\n"},
    {1, "extended_mem_ptr", "end_extended_mem_ptr", "\n%08I64p  %08I64p   %9d Free Region\n"},
    {4, "nc_extended_mem_ptr", "end_nc_extended_mem_ptr", "\n%08I64p  %08I64p   %9d  Free Region\n"},
};

void emem_columns() {
    out("\n   memctl             Start               End          Size       Name  \n");
    out("----------------- ------------------ ---------------- --------- ---------\n");
}

// A queue's entry count and its first link node with that node's descriptor (0: the queue's own
// node came first, or a null link ended it).
struct QueueStart {
    std::uint32_t entries = 0;
    std::uint64_t node = 0;
    std::uint64_t element = 0;
};

// The descriptor of the link node at node. A null node is read like any other: only an element
// of 0 ends a walk.
bool nodeElement(std::uint64_t node, std::uint64_t& element) {
    return readFieldReported(node, kLinks, "element", element);
}

// The queue's entry count and the place of its own link node.
int queueCount(std::uint64_t queue, const char* countType, QueueStart& q, std::uint64_t& ownNode) {
    if (!readFieldReported(queue, countType, "numberOfEntries", q.entries))
        return kEmemReadFailed;
    std::uint32_t links = 0;
    if (!fieldOffset(kQueue, "links", &links))
        return kEmemNoOffset;
    ownNode = queue + links;
    return kEmemDone;
}

// The first node after the queue's own node, and its descriptor.
int queueFirst(std::uint64_t ownNode, QueueStart& q) {
    if (!readFieldReported(ownNode, kLinks, "nextPtr", q.node) || !nodeElement(q.node, q.element))
        return kEmemReadFailed;
    return kEmemDone;
}

// The descriptors from q's first node until a node without one, each row ending with rowEnd. A
// queue that closes into a cycle short of its own node ends there, and the region goes on.
int emem_walk(const QueueStart& q, const char* rowEnd) {
    WalkGuard walk;
    for (std::uint64_t node = q.node, element = q.element; element != 0;) {
        if (!walk.next(node))
            return walk.walkOver() ? kEmemDone : kEmemStopped;
        std::uint64_t start = 0, end = 0;
        std::uint32_t size = 0;
        if (!readFieldReported(element, kMemory, "start_p", start) ||
            !readFieldReported(element, kMemory, "end_p", end) || !readFieldReported(element, kMemory, "size", size))
            return kEmemReadFailed;
        out("%08I64p  ", element);
        out("%08I64p   ", start);
        out("%08I64p ", end);
        out(rowEnd, size);
        if (!readFieldReported(node, kLinks, "nextPtr", node) || !nodeElement(node, element))
            return kEmemReadFailed;
    }
    return kEmemDone;
}

struct MemDataCopy {
    std::uint64_t address = 0;
    std::uint64_t bounds[kBounds] = {};
};

int emem_region(const MemDataCopy& data, std::uint32_t region) {
    std::uint32_t regions = 0, inUse = 0;
    if (!fieldOffset(kMemData, "malloc_info_a", &regions))
        return kEmemNoOffset;
    std::uint64_t record = data.address + regions + std::uint64_t{region} * GetTypeSize(kRegionType);
    std::uint32_t descriptors = 0;
    if (!readFieldReported(record, kRegionType, "mp_count", descriptors))
        return kEmemReadFailed;
    if (!fieldOffset(kRegionType, "inuse_memory", &inUse))
        return kEmemNoOffset;
    QueueStart allocated;
    std::uint64_t ownNode = 0;
    if (int status = queueCount(record + inUse, kInUseQueue, allocated, ownNode); status != kEmemDone)
        return status;
    if (int status = queueFirst(ownNode, allocated); status != kEmemDone)
        return status;

    out("\nMemory Allocation\n\nMemory pointer values\n");
    out("MemData_p:%08I64p\n", data.address);
    // Bounds of a MemData that could not be read show 0.
    for (std::uint32_t i = 0; i < kBounds; ++i)
        out(kBoundFormats[i], data.bounds[i]);
    out("\n");
    out("malloc_p:%08I64p\n", record);
    out("\nRegion %d\n", region);
    out("Total allocated descriptors: %d\n", descriptors);
    if (allocated.entries != 0) {
        out("\nAllocated space\n");
        out("---------------\n");
        out("Total allocations: %d\n", allocated.entries);
        emem_columns();
    }
    if (int status = emem_walk(allocated, "%9d  NULL\n"); status != kEmemDone)
        return status;

    for (const FreeQueueRow& row : kFreeQueues) {
        std::uint32_t offset = 0;
        if (!fieldOffset(kRegionTag, row.field, &offset))
            return kEmemNoOffset;
        QueueStart free;
        if (int status = queueCount(record + offset, kQueue, free, ownNode); status != kEmemDone)
            return status;
        // The heading comes before the walk reads the queue's first node.
        if (free.entries != 0) {
            out("%s", row.title);
            out("----------\n");
            out("Total free chunks: %d\n", free.entries);
            emem_columns();
        }
        if (int status = queueFirst(ownNode, free); status != kEmemDone)
            return status;
        if (int status = emem_walk(free, "%9d  Free Space\n"); status != kEmemDone)
            return status;
    }

    for (const FreeRegionRow& row : kFreeRegions) {
        if (row.region != region)
            continue;
        std::uint64_t begin = 0, end = 0;
        if (!readFieldReported(data.address, kMemData, row.begin, begin) ||
            !readFieldReported(data.address, kMemData, row.end, end))
            return kEmemReadFailed;
        out(row.format, begin, end, low32(end - begin));
    }
    return kEmemDone;
}

}  // namespace

int emem_print_regions(std::int32_t region) {
    MemDataCopy data;
    data.address = host::getExpression(kMemDataSymbol);
    if (GetShortField(data.address, kMemData, kShortRecord) != 0)
        out("Error in reading MemData at 0x%p\n", data.address);
    else
        for (std::uint32_t i = 0; i < kBounds; ++i)
            data.bounds[i] = fieldValue(kBoundFields[i]);
    std::uint32_t from = region == kAllRegions ? 0 : static_cast<std::uint32_t>(region);
    std::uint32_t to = region == kAllRegions ? kRegions : from + 1;
    for (std::uint32_t r = from; r < to; ++r)
        if (int status = emem_region(data, r); status != kEmemDone)
            return status;
    return kEmemDone;
}

}  // namespace t64

namespace cmd {

void emem(const Call& call) {
    auto region = static_cast<std::int32_t>(getArgN(call.args, 1));
    if (!checkNumber("region", region, t64::kAllRegions, static_cast<std::int32_t>(t64::kRegions) - 1))
        return;
    // The target is live: a map that failed may print whole on the next try. A break is not retried.
    for (int left = t64::kEmemTries - 1;; --left) {
        const int status = t64::emem_print_regions(region);
        if (status == t64::kEmemDone || status == t64::kEmemStopped)
            return;
        out("Retrying : Attempts left %d\n", left);
        if (left == 0)
            return;
    }
}

// The MCB finders have no body in this flavour.
void findmcb(const Call&) { out("This Macro is No more supported"); }
void findmcbnext(const Call& call) { findmcb(call); }
void findmcbrangenext(const Call& call) { findmcb(call); }

}  // namespace cmd
}  // namespace brendl
