// !genpool and !genreq of the 64-bit-target flavour: the driver's generic pools and its generic
// request queue, read by type and field name.
#include "target64/drvobj_trace/genpool64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/typed_lines.h"

#include <algorithm>
#include <string>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!genpool\n   Display info about all generic pools\n!genpool <pool pointer>\n"
     "  Display info about specified generic pool\n",
     kDrvObjViews64},
    {"!genreq\n   Report number of generic requests outstanding\n!genreq -1\n   Display info about all generic requests\n"
     "!genreq <request pointer>\n  Display info about specified generic request\n",
     kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kPool = "GENERIC_POOL";
constexpr const char* kRequest = "GENERIC_REQUEST_BLOCK";
// A pool's name: at most 96 bytes read, the last always its end (95 characters shown).
constexpr std::uint32_t kPoolNameRoom = 96;
constexpr std::uint64_t kAllRequests = ~0ull;  // -1

// The fields of a pool by name, in reading order; false after the first failure's text.
template <std::size_t N>
bool readPoolFields(const RecordCopy& pool, const char* const (&fields)[N], const std::uint32_t (&sizes)[N],
                    std::uint64_t (&values)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (!readFieldBytes(pool, fields[i], sizes[i], values[i]))
            return false;
    return true;
}

// The name of the pool whose blackbox is at offset box, read as 96 bytes whose last is always the
// end: empty, after its read-failure text, when the name or its address cannot be read, so that
// no other pool's name stands in for it.
std::string poolName(const RecordCopy& pool, std::uint32_t box) {
    std::uint64_t text = 0;
    if (!copiedBytes(pool, box, &text, sizeof text) &&
        !readBytes(pool.address + box, "GENERIC POOL NAME PTR", &text, sizeof text))
        return {};
    char name[kPoolNameRoom] = {};
    std::uint32_t done = 0;
    if (!host::readMemory(text, name, sizeof name, &done) || done == 0) {
        out("Read %s @ 0x%p failed.\n", "GENERIC POOL NAME", text);
        return {};
    }
    name[std::min<std::uint32_t>(done, kPoolNameRoom - 1)] = '\0';
    return name;
}

// One queue of a pool: head, tail, entries and watermark under its own title and watermark label.
bool printPoolQueue(const RecordCopy& pool, const char* title, const char* const (&fields)[4], const char* watermark) {
    const std::uint32_t sizes[4] = {8, 8, 4, 4};
    std::uint64_t v[4] = {};
    if (!readPoolFields(pool, fields, sizes, v))
        return false;
    out("%s", title);
    out("        Head Ptr:                 0x%p\n", v[0]);
    out("        Tail Ptr:                 0x%p\n", v[1]);
    out("        Current Entries:          %d\n", static_cast<std::uint32_t>(v[2]));
    out(watermark, static_cast<std::uint32_t>(v[3]));
    return true;
}

void genreq_print_request(std::uint64_t request) {
    out("GENERIC REQUEST: 0x%I64x\n", request);
    const char* const fields[2] = {"parameter1", "parameter2"};
    std::uint64_t values[2] = {};
    for (int i = 0; i < 2; ++i) {
        std::uint32_t offset = 0;
        if (!fieldOffset(kRequest, fields[i], &offset))
            return;
        // A parameter that cannot be read shows the bytes read, after its failure text.
        readBytesOrZero(request + offset, fields[i], &values[i], sizeof values[i]);
    }
    for (int i = 0; i < 2; ++i)
        out("        Parameter %d: 0x%08x\n", i + 1, static_cast<std::uint32_t>(values[i]));
    out("\n");
}

// One pool from its record read whole: the text genpool_print_pool prints.
void printPool(const RecordCopy& pool) {
    std::uint32_t box = 0;
    if (keptFieldOffset(kPool, "blackbox", &box) != 0) {
        printFieldOffsetFailure("blackbox", kPool);
        return;
    }
    out("GENERIC POOL: %s\n", poolName(pool, box).c_str());
    const char* const counts[3] = {"blackbox.numberOfEntries", "blackbox.currentAddlResources",
                                   "blackbox.maxAddlResources"};
    const std::uint32_t countSizes[3] = {4, 4, 4};
    std::uint64_t c[3] = {};
    if (!readPoolFields(pool, counts, countSizes, c))
        return;
    out("    Total   Entries:              %d\n", static_cast<std::uint32_t>(c[0]));
    out("    Current Add'l Entries:        %d\n", static_cast<std::uint32_t>(c[1]));
    out("    Max     Add'l Entries:        %d\n", static_cast<std::uint32_t>(c[2]));
    const char* const inuse[4] = {"blackbox.queues.inuseQueue.headPtr", "blackbox.queues.inuseQueue.tailPtr",
                                  "blackbox.queues.inuseQueue.queueEntries", "blackbox.queues.inuseQueue.watermark"};
    if (!printPoolQueue(pool, "    In Use Queue:\n", inuse, "        Entries High Watermark:   %d\n"))
        return;
    const char* const free[4] = {"blackbox.queues.freeQueue.headPtr", "blackbox.queues.freeQueue.tailPtr",
                                 "blackbox.queues.freeQueue.queueEntries", "blackbox.queues.freeQueue.watermark"};
    if (!printPoolQueue(pool, "    Free Queue:\n", free, "        Entries Low Watermark:    %d\n"))
        return;
    out("\n");
}

}  // namespace

void genpool_print_pool(std::uint64_t pool) {
    RecordCopy record;
    readRecord(record, pool, kPool);
    printPool(record);
}

}  // namespace t64

namespace cmd {

void genpool(const Call& call) {
    using namespace t64;
    clearAbort();
    if (call.args[0] != '\0') {
        genpool_print_pool(getArgN64(call.args, 1));
        return;
    }
    const std::uint64_t queue = host::getExpression("VERIDADOR!genericPoolQueue");
    std::uint32_t first = 0;
    if (!fieldOffset("GENERIC_POOL_QUEUE", "queue", &first))
        return;
    std::uint64_t pool = 0;
    if (!readBytes(queue + first, "GENERIC_POOL_QUEUE", &pool, sizeof pool))
        return;
    WalkGuard walk;
    RecordCopy record;
    while (pool != 0) {
        if (!walk.next(pool))
            return;
        readRecord(record, pool, kPool);
        printPool(record);
        if (!readFieldBytes(record, "blackbox.poolQueue.nextPtr", 8, pool))
            return;
    }
}

void genreq(const Call& call) {
    using namespace t64;
    clearAbort();
    const std::uint64_t selector = call.args[0] != '\0' ? getArgN64(call.args, 1) : 0;
    if (selector != 0 && selector != kAllRequests) {
        genreq_print_request(selector);
        return;
    }
    const std::uint64_t queue = host::getExpression("VERIDADOR!genericRequestQueue");
    std::uint32_t head = 0;
    if (!fieldOffset("GENERIC_REQUEST_QUEUE", "headPtr", &head))
        return;
    // A head that cannot be read leaves an empty queue after its failure text.
    std::uint64_t request = 0;
    if (!readBytes(queue + head, "GENERIC_REQUEST_QUEUE", &request, sizeof request))
        request = 0;
    std::int32_t count = 0;
    WalkGuard walk;
    while (request != 0) {
        // A queue that comes back ends there, as at its end: the count is of the requests on it.
        if (!walk.next(request)) {
            if (walk.walkOver())
                break;
            return;
        }
        ++count;
        if (selector == kAllRequests)
            genreq_print_request(request);
        if (!readFieldBytes(request, kRequest, "nextPtr", 8, request))
            return;
    }
    if (selector == 0)
        out("Number of generic requests outstanding: %d\n", count);
}

}  // namespace cmd
}  // namespace brendl
