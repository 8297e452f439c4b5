// The memory-manager commands: !cmm, !cmm_pool, !cmm_client and !cmm_find_addr.
#include "enclosure/cmm_layouts.h"
#include "enclosure/cmm_records.h"
#include "enclosure/variants.h"
#include "framework/flavour_sets.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <cstdio>
#include <string>

namespace brendl {
namespace {

// Each of the four commands is tied to kTarget32Flavours.
const HelpRecord kHelp[] = {
    {"!cmm\n  Displays summary information for all CMM pools and the clients registered to those pools\n",
     kTarget32Flavours},
    {"!cmm_pool <poolID>\n  Displays information for a specific CMM pool\n", kTarget32Flavours},
    {"!cmm_client <clientID>\n  Displays information for a specific CMM client\n", kTarget32Flavours},
    {"!cmm_find_addr <physical address>\n"
     "  Finds the associated memory descriptor for a particular physical address for\n"
     "  memory that was allocated through CMM.  Displays information from that descriptor\n"
     "  such as the owning client, pool, and size\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Symbol of the pool list's root record; it is also the name the root read reports under.
constexpr const char* kPools = "CMM!cmmPools";
// The all-ones value of a client's maximumMemory, shown as CMM_MAXIMUM_MEMORY instead of a byte
// count; multiplying it by the unit size would overflow.
constexpr std::uint64_t kMaximumMemory = ~std::uint64_t{0};

// Dereferenced without a check, so every command here needs a current target profile that supplies
// CMM layouts.
const CmmLayouts& layouts() { return *target32().cmm; }

// MB is bytes shifted right by 20 and truncated: 3,145,727 bytes show as 2 MB.
void bytesLine(const char* label, std::uint64_t bytes) { out("%-25s%I64u (%I64u MB)\n", label, bytes, bytes >> 20); }
void textLine(const char* label, const char* text) { out("%-25s%s\n", label, text); }

// The first link record of the pool list, behind the root; 0 after a failure.
bool readPoolRoot(Record& root) {
    std::uint64_t address = resolveSymbol(kPools);
    // An unresolved symbol gives address 0, and then no read is tried.
    return address != 0 && root.readBlock(address, kPools);
}

// Walks the pools with their common descriptors.
bool walkPools(const Record& root, const std::function<bool(const CmmPool&)>& visit) {
    const CmmLayouts& L = layouts();
    // One common record is reused for every pool, so the CmmPool passed to visit is valid only
    // during that call.
    Record common(L.commonSize);
    return cmm_walk(root.word(L.rootFirstLink), "poolLinks", "currentPool", L.poolSize, L.poolNextLink,
                    [&](const View& pool) {
                        // A failed common read ends the walk with false, as does visit returning
                        // false.
                        return cmm_read_or_report(pool.word(L.commonDescriptor), "currentPoolCommon", common) &&
                               visit({pool, common.view()});
                    });
}

// Walks the in-use memory descriptors of a pool.
bool walkDescriptors(const CmmPool& pool, const std::function<bool(const View&)>& visit) {
    const CmmLayouts& L = layouts();
    return cmm_walk(pool.common.word(L.inuseMemoryQueue), "memoryDescLinks", "memoryDesc", L.descriptorSize,
                    L.descriptorNextLink, visit);
}

// Shared across every pool and both passes of cmm_find_addr; once found or stopped is set, each
// caller ends its walk.
struct Search {
    std::uint32_t found = 0;        // the memory descriptor, once found
    std::uint64_t unitSize = 0;     // of the pool walked when it was found
    bool stopped = false;           // a failure or break ended the search
};

// Searches one pool that holds the address; true when the search is over (found or stopped).
bool searchPool(const CmmPool& pool, std::uint64_t address, Search& search) {
    const CmmLayouts& L = layouts();
    // Stores a cmm_find_desc result and reports whether the search is over; a walk that failed
    // without a find sets stopped.
    auto take = [&](CmmFind find) {
        search.found = find.found;
        search.stopped = !find.ok;
        search.unitSize = cmm_unit_size(pool);
        return search.found != 0 || search.stopped;
    };
    bool walked = cmm_walk(pool.pool.word(L.inuseClientQueue), "clientLinks", "currentClient", L.clientSize,
                           L.clientNextLink, [&](const View& client) {
                               CmmPool minimum{client.part(L.minimumPool, L.poolSize),
                                               client.part(L.minimumPoolCommon, L.commonSize)};
                               // Negated because the walk goes on only while the visitor returns
                               // true.
                               return !take(cmm_find_desc(minimum, address));
                           });
    // Tested before walked, because a walk ended by a find also returns false and must not be
    // taken as a failure.
    if (search.found != 0 || search.stopped)
        return true;
    // The client walk failed on its own, for example on a read error, so the search stops without
    // looking at the pool's own descriptors.
    if (!walked) {
        search.stopped = true;
        return true;
    }
    // The clients' minimum pools found nothing, so the pool's own in-use descriptors are searched
    // last.
    return take(cmm_find_desc(pool, address));
}

// Up to 16 segments while they add up to less than the pool's bytes.
void printRanges(const CmmPool& pool) {
    // Uses the same cumulative-length rule as cmm_pool_has_addr, so both look at the same
    // segments.
    const CmmLayouts& L = layouts();
    std::uint64_t total = cmm_total_bytes(pool);
    std::uint64_t sum = 0;
    out("%-25s", "Address Range(s): ");
    // Stops once the segment lengths reach the pool's total or the table ends: a 64 MB pool made
    // of two 32 MB segments prints only those two.
    for (std::uint32_t s = 0; sum < total && s < L.segments.count; ++s) {
        View segment = pool.common.element(L.segments, s);
        std::uint64_t start = segment.get(L.segmentAddress);
        std::uint64_t length = segment.get(L.segmentLength);
        // The end is inclusive: start 0x1000 with length 0x1000 prints 0x0000001000-0x0000001FFF.
        out("0x%010I64X-0x%010I64X", start, start + length - 1);
        sum += length;
        // A comma goes out only when another segment will be printed; otherwise the newline ends
        // the row.
        out("%s", sum < total && s + 1 < L.segments.count ? ", " : "\n");
    }
}

}  // namespace

// One hexadecimal argument, as the scan formats "%x" and "%I64x" read it.
bool newestCmmScanArgument(const char* args, const char* command, bool wide, std::uint64_t& value) {
    unsigned narrow = 0;
    unsigned long long full = 0;
    // Fails unless one value was converted, so an empty or non-hex argument prints the message; a
    // leading 0x is accepted and text after the number is ignored.
    if ((wide ? std::sscanf(args, "%llx", &full) : std::sscanf(args, "%x", &narrow)) != 1) {
        out("Invalid number of args provided to %s command\n", command);
        return false;
    }
    // The narrow form is zero-extended to 64 bits.
    value = wide ? full : narrow;
    return true;
}

// (2n - 2) / U and its hundredths; a pool without allocation units has no fragmentation figure.
void newestCmmFragmentation(std::uint32_t entries, std::uint32_t units) {
    // Tested before units, so a pool with no free entries prints 0.00 even when its unit count is
    // zero.
    if (entries == 0) {
        cmm_fragmentation_line(0, 0);
        return;
    }
    if (units == 0) {
        cmm_fragmentation_unknown();
        return;
    }
    // With 51 free entries over 40 units: fragments is 100, whole is 100 / 40 = 2, hundredths is
    // (100 % 40) * 100 / 40 = 50, printed as 2.50.
    std::uint32_t fragments = 2 * entries - 2;
    cmm_fragmentation_line(fragments / units, (fragments % units) * 100 / units);
}

namespace cmd {

// For each pool in list order, prints a summary, a client table and a 77-dash separator.
void cmm(const Call&) {
    clearAbort();
    Record root(layouts().rootSize);
    if (!readPoolRoot(root))
        return;
    walkPools(root, [](const CmmPool& pool) {
        std::uint64_t unitSize = cmm_unit_size(pool);
        // The pool ID shown is the pool record's target address, cut to 32 bits.
        cmm_print_pool_summary(static_cast<std::uint32_t>(pool.pool.address()), pool);
        out("\n");
        // A failed client listing returns false, which stops the pool walk, so no later pool is
        // printed.
        if (!cmm_print_pool_clients(pool.pool.word(layouts().inuseClientQueue), unitSize))
            return false;
        out("\n%s\n\n", std::string(77, '-').c_str());
        return true;
    });
}

// The pool ID is the address of its descriptor; cmm_read_pool reads the pool there and then its
// common descriptor.
void cmm_pool(const Call& call) {
    clearAbort();
    std::uint64_t scanned = 0;
    // Read through the flavour's scan hook in the narrow 32-bit form.
    if (!enclosureBodies().cmmScanArgument(call.args, "cmm_pool", false, scanned))
        return;
    auto id = static_cast<std::uint32_t>(scanned);
    const CmmLayouts& L = layouts();
    Record poolRecord(L.poolSize), common(L.commonSize);
    if (!cmm_read_pool(id, "pool", "poolCommon", poolRecord, common))
        return;
    CmmPool pool{poolRecord.view(), common.view()};
    std::uint64_t unitSize = cmm_unit_size(pool);
    textLine("Term of use: ", pool.pool.flag(L.termOfUsage) ? "SHORT TERM" : "LONG TERM");
    textLine("Pool Type: ", pool.common.flag(L.poolType) ? "DATA" : "CONTROL");
    textLine("User/System: ", pool.pool.flag(L.isUserPool) ? "USER POOL" : "SYSTEM POOL");
    printRanges(pool);
    bytesLine("Total Pool Memory: ", cmm_total_bytes(pool));
    bytesLine("Free Pool Memory: ", pool.common.word(L.freeAllocationUnits) * unitSize);
    out("%-25s%I64u\n", "Allocation Unit Size: ", unitSize);
    std::uint64_t largest = 0;
    // maxContiguousFree holds a descriptor address. A value of 0 leaves the figure at 0, and a
    // failed read of the descriptor ends the command before the rest of the report.
    if (std::uint32_t at = pool.common.word(L.maxContiguousFree)) {
        Record desc(L.descriptorSize);
        if (!cmm_read_or_report(at, "memoryDesc", desc))
            return;
        largest = desc.word(L.allocationUnits) * unitSize;
    }
    bytesLine("Max Contiguous Free Mem: ", largest);
    // The flavour's fragmentation hook gets the free-entry count and the total units.
    enclosureBodies().cmmFragmentation(pool.common.word(L.freeEntries), pool.common.word(L.totalAllocationUnits));
    out("\nMemory Allocation:\n");
    out("%25s%15s%15s%15s    %s\n", "Address Range", "Size", "Virtual Addr", "Client ID", "Client Name");
    out("%25s%15s%15s%15s    %s\n", "-------------", "----", "------------", "---------", "-----------");
    // Each line reads its client record; a failed read ends the listing there.
    walkDescriptors(pool, [&](const View& desc) { return cmm_print_pool_desc_line(desc, unitSize); });
}

// The client ID is the address of its descriptor.
void cmm_client(const Call& call) {
    clearAbort();
    std::uint64_t scanned = 0;
    if (!enclosureBodies().cmmScanArgument(call.args, "cmm_client", false, scanned))
        return;
    auto id = static_cast<std::uint32_t>(scanned);
    const CmmLayouts& L = layouts();
    Record client(L.clientSize), backingRecord(L.poolSize), backingCommon(L.commonSize);
    if (!cmm_read_or_report(id, "client", client) ||
        !cmm_read_pool(client.word(L.backingPool), "backingPool", "backingPoolCommon", backingRecord, backingCommon))
        return;
    View c = client.view();
    CmmPool backing{backingRecord.view(), backingCommon.view()};
    // These are views into the client record itself, so the embedded minimum pool needs no further
    // read.
    CmmPool minimum{c.part(L.minimumPool, L.poolSize), c.part(L.minimumPoolCommon, L.commonSize)};
    // The backing pool's unit size scales every byte figure below, including those for the minimum
    // pool.
    std::uint64_t unitSize = cmm_unit_size(backing);
    textLine("Name: ", c.text(L.clientName).c_str());
    out("%-25s0x%X\n", "Backing Pool ID: ", c.word(L.backingPool));
    bytesLine("Memory Alloc'd: ", c.get(L.currentMemory) * unitSize);
    out("%-25s%lu\n", "Small Memory Alloc'd: ", c.word(L.currentSmallAlloc));
    // The sentinel is tested on the raw value, before any multiplication.
    if (c.get(L.maximumMemory) == kMaximumMemory)
        textLine("Maximum Memory: ", "CMM_MAXIMUM_MEMORY");
    else
        bytesLine("Maximum Memory: ", c.get(L.maximumMemory) * unitSize);
    bytesLine("Min Pool Size: ", minimum.common.word(L.totalAllocationUnits) * unitSize);
    bytesLine("Min Pool Free Memory: ", minimum.common.word(L.freeAllocationUnits) * unitSize);

    out("\nAllocated Memory:\n");
    out("%25s%15s%15s%20s\n", "Address Range", "Size", "Virtual Addr", "Location");
    out("%25s%15s%15s%20s\n", "-------------", "----", "------------", "--------");
    // Every descriptor of the minimum pool is listed, but in the backing pool only those whose
    // client field equals the client ID.
    bool ok = walkDescriptors(minimum, [&](const View& desc) {
        cmm_print_client_desc_line(desc, "Min Pool", unitSize);
        return true;
    });
    // Runs only if the minimum-pool walk succeeded.
    ok = ok && walkDescriptors(backing, [&](const View& desc) {
        if (desc.word(L.descriptorClient) == id)
            cmm_print_client_desc_line(desc, "Backing Pool", unitSize);
        return true;
    });
    // If either walk fails, the deferred requests are skipped.
    if (!ok)
        return;
    out("\nDeferred Requests:\n");
    out("%10s%15s%20s\n", "Callback", "Size", "Client Private");
    out("%10s%15s%20s\n", "--------", "----", "--------------");
    // The walk's result is not checked, since nothing follows it.
    cmm_walk(c.word(L.deferredRequests), "deferredReqLinks", "deferredReq", L.requestSize, L.requestNextLink,
             [](const View& request) {
                 cmm_print_deferred_req_line(request);
                 return true;
             });
}

// User pools first, then system pools; in a pool holding the address, its clients' minimum pools
// first, then the pool's own descriptors.
void cmm_find_addr(const Call& call) {
    clearAbort();
    std::uint64_t wanted = 0;
    if (!enclosureBodies().cmmScanArgument(call.args, "cmm_find_addr", true, wanted))
        return;
    const CmmLayouts& L = layouts();
    out("searching");
    markRowOpen(true);  // the first search's dots go on on this row
    Record root(L.rootSize);
    if (!readPoolRoot(root))
        return;
    Search search;
    // Two passes over the same pool list: user pools first, then system pools.
    for (bool userPass : {true, false}) {
        bool walked = walkPools(root, [&](const CmmPool& pool) {
            // Pools of the other kind, or whose segments do not cover the address, are passed over
            // by returning true.
            if (pool.pool.flag(L.isUserPool) != userPass || !cmm_pool_has_addr(pool, wanted))
                return true;
            // searchPool returns true when the address was found or the search stopped, and either
            // way the walk ends.
            return !searchPool(pool, wanted, search);
        });
        // Checked before walked, because a walk cut short by a result also returns false.
        if (search.stopped || search.found != 0)
            break;
        // A pool walk that failed without a result ends the command with no further output.
        if (!walked)
            return;
    }
    // A failure or break during the search prints nothing further.
    if (search.stopped)
        return;
    if (search.found == 0) {
        out("A memory descriptor could not be found in any CMM pool for\n");
        out("the specified physical address.\n");
        return;
    }
    // The descriptor is read again by its address for the report.
    Record desc(L.descriptorSize);
    if (!cmm_read_or_report(search.found, "targetMemoryDesc", desc))
        return;
    out("Memory Descriptor: 0x%08X\n", search.found);
    out("Virtual Address:   0x%08X\n", desc.word(L.virtualAddress));
    // Sized with the unit size recorded when the descriptor was found.
    out("Allocation Size:   %I64u\n", desc.word(L.allocationUnits) * search.unitSize);
    out("Client ID:         0x%08X\n", desc.word(L.descriptorClient));
    out("Pool ID:           0x%08X\n", desc.word(L.descriptorPool));
}

}  // namespace cmd
}  // namespace brendl
