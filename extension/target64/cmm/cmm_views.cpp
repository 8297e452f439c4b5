// !cmm (every pool with its clients), !cmm_pool (one pool) and !cmm_client (one client) of the
// 64-bit-target flavour, over the memory manager's records read by name.
#include "target64/cmm/cmm64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "msfmt/msfmt.h"
#include "target64/args64.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cmm {
namespace {

// Help texts of the three views, each tagged for the 64-bit-target flavour.
const HelpRecord kHelp[] = {
    {"!cmm\n  Displays summary information for all CMM pools and the clients registered to those pools\n",
     kTarget64Flavour},
    {"!cmm_pool <poolID> <verbose>\n  Displays information for a specific CMM pool\n", kTarget64Flavour},
    {"!cmm_client <clientID> <verbose>\n  Displays information for a specific CMM client\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// Pool types up to 1 print CONTROL and larger ones DATA: 0 and 1 give CONTROL, 2 gives DATA.
constexpr std::uint64_t kControlTypes = 1;  // pool types 0 and 1
// A termOfUsage of 1 prints SHORT in the summary; any other value prints LONG.
constexpr std::uint64_t kShortTerm = 1;     // termOfUsage in the summary

const char* poolType(std::uint64_t type) { return type <= kControlTypes ? "CONTROL" : "DATA"; }

// The summary goes on after a failed read: its text, and the value 0.
std::uint64_t tolerant(std::uint64_t record, const char* type, const char* field, const char* text,
                       std::uint64_t shown) {
    std::uint64_t value = 0;
    // readField leaves 0 on failure, so the text is printed with shown and the caller goes on with
    // 0.
    if (!readField(record, type, field, value))
        out(text, shown);
    return value;
}
// Summary reads: the failure text shows the address of the record being read.
std::uint64_t poolsField(std::uint64_t record, const char* type, const char* field) {
    return tolerant(record, type, field, "Err reading cmmPools field at %p\n", record);
}

// One pool's summary line under its own two header rows, which are printed again for every pool.
// Sizes are units × unit size in bytes; for example, 256 units of 4096 give 1048576.
void cmm_print_pool_line(std::uint64_t pool, std::uint64_t common) {
    std::uint64_t term = poolsField(pool, kPool, "termOfUsage");
    std::uint64_t user = poolsField(pool, kPool, "isUserPool");
    std::uint64_t type = poolsField(common, kCommon, "type");
    std::uint64_t units = poolsField(common, kCommon, "totalAllocationUnits");
    std::uint64_t unitSize = poolsField(common, kCommon, "allocationUnitSize");
    std::uint64_t freeUnits = poolsField(common, kCommon, "freeAllocationUnits");
    out("%15s%10s%10s%15s%15s%15s\n", "Pool ID", "Type", "Term", "User/Sys", "Total Size", "Free");
    out("%15s%10s%10s%15s%15s%15s\n", "-------", "----", "----", "--------", "----------", "----");
    out("0x%I64x", pool);
    out("%10s", poolType(type));
    out("%10s", term == kShortTerm ? "SHORT" : "LONG");
    out("%15s", user != 0 ? "USER" : "SYSTEM");
    out("%15I64u", units * unitSize);
    out("%15I64u", freeUnits * unitSize);
    out("\n");
}

// One client row. Normal memory is units × the pool's unit size, and small allocations are bytes
// added on top: 3 units of 4096 plus 100 small give 12388, shown with (12288/100).
void cmm_print_client_line(std::uint64_t client, std::uint64_t unitSize) {
    const char* text = "Err reading currentPoolPtr field at %p\n";
    std::uint64_t memory = tolerant(client, kClient, "currentMemory", text, client);
    std::uint64_t small = tolerant(client, kClient, "currentSmallAlloc", text, client);
    char name[kClientNameRoom];
    // Every failure in this row prints the currentPoolPtr text with the client's address; a failed
    // name read leaves the name empty.
    if (!readClientNameField(client, name))
        out(text, client);
    std::uint64_t normal = memory * unitSize;
    char split[64];
    // The small count is cut to 32 bits for %lu.
    msfmt::format(split, sizeof split, "(%I64u/%lu)", normal, static_cast<std::uint32_t>(small));
    out("0x%I64x", client);
    out("%20I64u", normal + small);
    out("%20s", split);
    out("    %s", name);
    out("\n");
}

// False when an offset lookup ended the command.
bool cmm_print_pool_clients(std::uint64_t queue, std::uint64_t unitSize) {
    // queue is the address of the pool's inuseClientQueue field, read directly as a client link
    // record without adding a links offset.
    std::uint64_t first = tolerant(queue, kClientLinks, "nextPtr", "Err reading cmmPools field at %p\n", queue);
    // A first link of 0 is read as well: its element read fails like any other.
    std::uint64_t element = tolerant(first, kClientLinks, "element", "Err reading cmmPools field at %p\n", queue);
    out("%10s%25s%20s    %s\n", "Client ID", "Memory Alloc'd", "(Normal/Small)", "Client Name");
    out("%10s%25s%20s    %s\n", "---------", "--------------", "--------------", "-----------");
    // An empty queue still prints the headers and counts as success; this element read only serves
    // the test, and walkFrom reads it again.
    if (element == 0)
        return true;
    // Each failure prints its text and returns true, so the walk goes on with 0: a failed nextPtr
    // leads to a read at link 0, then to an element of 0 that ends the list.
    auto failure = [](std::uint64_t link, const char* field, bool) {
        out(std::string(field) == "nextPtr" ? "Err reading currentClientPtr field at %p\n"
                                            : "Err reading currentPoolPtr field at %p\n",
            link);
        return true;
    };
    // The walk reads the element's nextPtr at the client's own address.
    WalkEnd end = walkFrom(first, kClientLinks, {nullptr, nullptr}, failure, [&](std::uint64_t client) {
        cmm_print_client_line(client, unitSize);
        return true;
    });
    // Failed link reads were absorbed by the callback, so only an offset failure or a cut walk
    // gives false.
    return end != WalkEnd::noOffset && end != WalkEnd::cut;
}

// Walks the pool queue from the first pool link, each pool's address serving as its own link
// record. Every pool prints its line and its client table; failed reads print their texts and go
// on with 0.
void summary() {
    std::uint64_t first = 0;
    if (!firstPoolLink(first))
        return;
    // The root's first link names cmmPools in its failure text, later links currentPoolPtr;
    // returning true keeps the walk going with 0.
    auto failure = [first](std::uint64_t link, const char*, bool isFirst) {
        out(isFirst ? "Err reading cmmPools field at %p\n" : "Err reading currentPoolPtr field at %p\n", link);
        return true;
    };
    walkFrom(first, kPoolLinks, {nullptr, nullptr}, failure, [&](std::uint64_t pool) {
        std::uint64_t common = 0;
        // On failure common stays 0, so the reads below go to address 0 and print their own texts.
        if (!readField(pool, kPool, "commonDescriptorPtr", common))
            out("Err reading cmmPools field at %p\n", first);
        std::uint64_t unitSize = poolsField(common, kCommon, "allocationUnitSize");
        cmm_print_pool_line(pool, common);
        std::uint32_t clients = 0;
        // This offset failure ends the whole summary, not just this pool.
        if (GetFieldOffset(kPool, "inuseClientQueue", &clients) != 0) {
            printFieldOffsetFailure("inuseClientQueue", kPool);
            return false;
        }
        out("\n");
        // An offset failure, a break or the spent walk budget among the clients ends the summary.
        if (!cmm_print_pool_clients(pool + clients, unitSize) || stickyAbort != 0)
            return false;
        out("\n-----------------------------------------------------------------------------\n\n");
        return true;
    });
}

// A field the pool and client views cannot do without; false after its text.
bool need(std::uint64_t record, const char* type, const char* field, std::uint64_t& value) {
    return readFieldOrReport(record, type, field, value);
}

// Megabytes are whole mebibytes: 5000000 bytes print 4 MB.
void bytesLine(const char* label, std::uint64_t bytes) { out("%-25s%I64u (%I64u MB)\n", label, bytes, megabytes(bytes)); }

// The whole part and the hundredths of 2 × (entries − 1) / units, in integers.
void fragmentationLine(std::uint64_t entries, std::uint64_t units) {
    // A pool of no units has no ratio to show.
    if (units == 0) {
        out("%-25s%s\n", "Percent Fragmentation: ", "n/a");
        return;
    }
    // An entry count of 0 gives 0 rather than wrapping entries − 1. For example, 6 free entries
    // over 8 units give 2·5·100/8 = 125, printed as 1.25.
    std::uint64_t hundredths = entries == 0 ? 0 : 2 * (entries - 1) * 100 / units;
    out("%-25s%I64u.%02u%%%%\n", "Percent Fragmentation: ", hundredths / 100, static_cast<std::uint32_t>(hundredths % 100));
}

// One descriptor row of the pool view: range, size, virtual address, client and name; a failed
// read stops the row after its text.
void cmm_print_pool_desc_line(std::uint64_t desc, std::uint64_t unitSize) {
    std::uint64_t address = 0;
    std::uint64_t units = 0;
    if (!need(desc, kDesc, "memoryAddress", address) || !need(desc, kDesc, "allocationUnits", units))
        return;
    std::uint64_t size = units * unitSize;
    char range[64];
    // The range's end is address + size − 1; for example, 0x10000 with 0x2000 bytes gives
    // 0x10000-0x11FFF.
    msfmt::format(range, sizeof range, "0x%I64X-0x%I64X", address, address + size - 1);
    out("%25s", range);
    out("%15I64u", size);
    std::uint64_t virtualAddress = 0;
    if (!need(desc, kDesc, "virtualAddress", virtualAddress))
        return;
    out("%5s0x%p", " ", virtualAddress);
    std::uint64_t client = 0;
    if (!need(desc, kDesc, "clientPtr", client))
        return;
    out("%5s0x%p", " ", client);
    char name[kClientNameRoom];
    // readClientName fails only on the offset lookup; a name that cannot be read prints empty.
    if (!readClientName(client, name))
        return;
    out("    %s", name);
    out("\n");
}

// The in-use memory of a pool's (or a minimum pool's) common descriptor, descriptor by descriptor.
bool walkInuse(std::uint64_t common, const std::function<bool(std::uint64_t desc)>& visit) {
    std::uint64_t head = 0;
    // The head is common + the inuseMemoryQueue offset + the links offset of the descriptor queue;
    // each descriptor's own link record is its links field.
    if (!queueHead(common, kCommon, "inuseMemoryQueue", kDescQueue, head))
        return false;
    WalkEnd end = walk(head, kDescLinks, {kDesc, "links"}, endOnLinkFailure(kDescLinks), visit);
    // A visit's false gives stopped and still counts as true, so callers that must see a visit's
    // failure keep a flag of their own.
    return end == WalkEnd::done || end == WalkEnd::stopped;
}

// Prints one pool's full view. A failed required read stops the view after its text, leaving the
// lines before it printed.
void poolView(std::uint64_t pool, bool verbose) {
    std::uint64_t common = 0, unitSize = 0, units = 0, term = 0, type = 0, user = 0;
    if (!need(pool, kPool, "commonDescriptorPtr", common) || !need(common, kCommon, "allocationUnitSize", unitSize) ||
        !need(common, kCommon, "totalAllocationUnits", units) || !need(pool, kPool, "termOfUsage", term) ||
        !need(common, kCommon, "type", type) || !need(pool, kPool, "isUserPool", user))
        return;
    std::uint64_t poolBytes = units * unitSize;
    // A termOfUsage of 0 prints LONG TERM and any other value SHORT TERM.
    out("%-25s%s\n", "Term of use: ", term == 0 ? "LONG TERM" : "SHORT TERM");
    out("%-25s%s\n", "Pool Type: ", poolType(type));
    out("%-25s%s\n", "User/System: ", user != 0 ? "USER POOL" : "SYSTEM POOL");

    // The segments lie at poolMemory in the common descriptor, as the address search takes them.
    out("%-25s", "Address Range(s): ");
    std::uint32_t segments = 0;
    std::uint32_t poolMemory = 0;
    if (GetFieldOffset(kCommon, "poolMemory", &poolMemory) != 0) {
        printFieldOffsetFailure("poolMemory", kCommon);
        return;
    }
    // The segment size here comes from the unqualified name.
    std::uint64_t sglSize = GetTypeSize(kSgl);
    std::uint64_t commonSize = GetTypeSize(kCommon);
    // For example, a 0x100-byte common descriptor with poolMemory at 0xC0 and 16-byte segments
    // gives room 4; a missing size gives 1.
    std::uint64_t room = sglSize == 0 || commonSize <= poolMemory ? 1 : (commonSize - poolMemory) / sglSize;
    // A zero-length segment ends the table; so does its end inside the common descriptor.
    std::uint64_t sum = 0;
    // Segments are printed until their lengths cover the pool's bytes. A 2 MiB pool in two 1 MiB
    // segments prints the first range followed by ", " and the second followed by the newline.
    while (sum < poolBytes && segments < room) {
        std::uint64_t segment = common + poolMemory + segments * sglSize;
        std::uint64_t length = 0, start = 0;
        if (!need(segment, kSgl, "MemSegLength", length) || !need(segment, kSgl, "MemSegAddress", start))
            return;
        if (length == 0)
            break;
        ++segments;
        sum += length;
        out("0x%I64X-0x%I64X%s", start, start + length - 1, sum < poolBytes ? ", " : "\n");
    }
    // A table cut short by the guards above still ends its line.
    if (segments != 0 && sum < poolBytes)
        out("\n");

    std::uint64_t freeUnits = 0, largest = 0;
    if (!need(common, kCommon, "freeAllocationUnits", freeUnits))
        return;
    bytesLine("Total Pool Memory: ", poolBytes);
    bytesLine("Free Pool Memory: ", freeUnits * unitSize);
    out("%-25s%I64u\n", "Allocation Unit Size: ", unitSize);
    // maxContiguousFreeMemoryPtr is taken as a descriptor address; 0 leaves the size 0 without a
    // read.
    if (!need(common, kCommon, "maxContiguousFreeMemoryPtr", largest))
        return;
    std::uint64_t largestUnits = 0;
    if (largest != 0 && !need(largest, kDesc, "allocationUnits", largestUnits))
        return;
    bytesLine("Max Contiguous Free Mem: ", largestUnits * unitSize);
    std::uint32_t freeQueue = 0;
    if (GetFieldOffset(kCommon, "freeMemoryQueue", &freeQueue) != 0) {
        printFieldOffsetFailure("freeMemoryQueue", kCommon);
        return;
    }
    std::uint64_t entries = 0;
    // The entry count of the free queue record embedded in the common descriptor at
    // freeMemoryQueue.
    if (!need(common + freeQueue, kDescQueue, "numberOfEntries", entries))
        return;
    // Fragmentation divides by the pool's total units, not its free ones.
    fragmentationLine(entries, units);
    if (!verbose)
        return;
    out("\nMemory Allocation:\n");
    out("%25s%15s%20s%22s        %s\n", "Address Range", "Size", "Virtual Addr", "Client ID", "Client Name");
    out("%25s%15s%20s%22s        %s\n", "-------------", "----", "------------", "---------", "-----------");
    // Each in-use descriptor prints its row; the walk's result is not needed because the view ends
    // here either way.
    walkInuse(common, [&](std::uint64_t desc) {
        cmm_print_pool_desc_line(desc, unitSize);
        return true;
    });
}

// One descriptor row of the client view; location names the pool the memory came from.
void cmm_print_client_desc_line(std::uint64_t desc, const char* location, std::uint64_t unitSize) {
    std::uint64_t address = 0, units = 0, virtualAddress = 0;
    if (!need(desc, kDesc, "memoryAddress", address) || !need(desc, kDesc, "allocationUnits", units))
        return;
    std::uint64_t size = units * unitSize;
    char range[64];
    msfmt::format(range, sizeof range, "0x%I64X-0x%I64X", address, address + size - 1);
    out("%25s", range);
    out("%15I64u", size);
    if (!need(desc, kDesc, "virtualAddress", virtualAddress))
        return;
    out("%5s0x%p", " ", virtualAddress);
    out("%20s", location);
    out("\n");
}

// One deferred request row; numberOfBytes is shown cut to 32 bits.
void cmm_print_deferred_req_line(std::uint64_t request) {
    std::uint64_t callback = 0, bytes = 0, priv = 0;
    if (!need(request, kRequest, "callbackSGL", callback) || !need(request, kRequest, "numberOfBytes", bytes) ||
        !need(request, kRequest, "clientPrivate", priv))
        return;
    out("0x%08I64X", callback);
    out("%15lu", static_cast<std::uint32_t>(bytes));
    out("%10s", " ");
    out("0x%08I64X", priv);
    out("\n");
}

// Prints one client. The backing pool's unit size converts every unit count, the minimum pool's
// included; a failed required read stops the view after its text.
void clientView(std::uint64_t client, bool verbose) {
    std::uint64_t backing = 0, backingCommon = 0, unitSize = 0;
    if (!need(client, kClient, "backingPoolId", backing) ||
        !need(backing, kPool, "commonDescriptorPtr", backingCommon) ||
        !need(backingCommon, kCommon, "allocationUnitSize", unitSize))
        return;
    char name[kClientNameRoom];
    if (!readClientName(client, name))
        return;
    out("%-25s%s\n", "Name: ", name);
    out("%-25s0x%p\n", "Backing Pool ID: ", backing);
    std::uint64_t memory = 0, small = 0, maximum = 0;
    if (!need(client, kClient, "currentMemory", memory))
        return;
    bytesLine("Memory Alloc'd: ", memory * unitSize);
    if (!need(client, kClient, "currentSmallAlloc", small))
        return;
    out("%-25s%lu\n", "Small Memory Alloc'd: ", static_cast<std::uint32_t>(small));
    if (!need(client, kClient, "maximumMemory", maximum))
        return;
    // A maximumMemory of all ones means no limit and prints the symbolic name instead of a size.
    if (maximum == kUnlimited)
        out("%-25s%s\n", "Maximum Memory: ", "CMM_MAXIMUM_MEMORY");
    else
        bytesLine("Maximum Memory: ", maximum * unitSize);
    std::uint32_t minimumOffset = 0;
    if (GetFieldOffset(kClient, "minimumPoolCommon", &minimumOffset) != 0) {
        printFieldOffsetFailure("minimumPoolCommon", kClient);
        return;
    }
    // The minimum pool's common descriptor is embedded in the client, so its address is client +
    // offset, with no pointer read.
    std::uint64_t minimum = client + minimumOffset;
    std::uint64_t minUnits = 0, minFree = 0;
    if (!need(minimum, kCommon, "totalAllocationUnits", minUnits))
        return;
    bytesLine("Min Pool Size: ", minUnits * unitSize);
    if (!need(minimum, kCommon, "freeAllocationUnits", minFree))
        return;
    bytesLine("Min Pool Free Memory: ", minFree * unitSize);
    if (!verbose)
        return;

    out("\nAllocated Memory:\n");
    out("%25s%15s%20s%20s\n", "Address Range", "Size", "Virtual Addr", "Location");
    out("%25s%15s%20s%20s\n", "-------------", "----", "------------", "--------");
    // Minimum-pool memory comes first, then the backing pool's in-use memory filtered to this
    // client.
    if (!walkInuse(minimum, [&](std::uint64_t desc) {
            cmm_print_client_desc_line(desc, "Min Pool", unitSize);
            return true;
        }))
        return;
    // walkInuse counts a visit's false as success, so a failed clientPtr read is tracked here to
    // end the view.
    bool failed = false;
    if (!walkInuse(backingCommon, [&](std::uint64_t desc) {
            std::uint64_t owner = 0;
            if (!need(desc, kDesc, "clientPtr", owner)) {
                failed = true;
                return false;
            }
            if (owner == client)
                cmm_print_client_desc_line(desc, "Backing Pool", unitSize);
            return true;
        }) || failed)
        return;
    out("\nDeferred Requests:\n");
    out("%10s%15s%20s\n", "Callback", "Size", "Client Private");
    out("%10s%15s%20s\n", "--------", "----", "--------------");
    std::uint64_t head = 0;
    // The deferred request queue is embedded in the client; each request's own link record is its
    // clientLinks field.
    if (!queueHead(client, kClient, "deferredRequests", kRequestQueue, head))
        return;
    walk(head, kRequestLinks, {kRequest, "clientLinks"}, endOnLinkFailure(kRequestLinks), [](std::uint64_t request) {
        cmm_print_deferred_req_line(request);
        return true;
    });
}

// The pool and client views: the ID as the first word, the verbose switch as the second.
void idView(const Call& call, const char* what, void (*view)(std::uint64_t id, bool verbose)) {
    clearAbort();
    std::uint64_t id = getArgN64(call.args, 1);
    // An ID of 0 is taken as missing.
    if (id == 0) {
        out("Please provide %s ID\n", what);
        return;
    }
    // Verbose is decided by the second word, e.g. "0x1234 v".
    view(id, cmm_verbose_requested(call.args));
}

}  // namespace
}  // namespace t64::cmm

namespace cmd {

void cmm(const Call&) {
    // Abort state is cleared before the summary, whose client tables stop on stickyAbort.
    clearAbort();
    t64::cmm::summary();
}

// The pool view with the first argument as the pool's address.
void cmm_pool(const Call& call) { t64::cmm::idView(call, "pool", t64::cmm::poolView); }

// The client view with the first argument as the client's address.
void cmm_client(const Call& call) { t64::cmm::idView(call, "client", t64::cmm::clientView); }

}  // namespace cmd
}  // namespace brendl
