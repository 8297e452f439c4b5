/*
 * Reads and walks the memory manager's records through the current profile's CmmLayouts and prints
 * their table lines. Every read goes through cmm_read_or_report, which cuts the address to 32 bits
 * and reads a whole record under a name. A list is a chain of link records: each link's element
 * field points at the element, and the next link's address is a field of that element. cmm_walk
 * reads the first link, then cmm_walk_from loops from link to element to next link. The loop stops
 * on a zero element, a failed read, a false visit or the walk guard. Byte figures are allocation
 * units times the pool's unit size.
 */
#include "enclosure/cmm_records.h"

#include "enclosure/cmm_layouts.h"
#include "framework/walk.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "msfmt/msfmt.h"

namespace brendl {
namespace {

const CmmLayouts& layouts() { return *target32().cmm; }

// "0x%010I64X-0x%010I64X" of a descriptor's range.
std::string rangeText(const View& desc, std::uint64_t unitSize) {
    const CmmLayouts& L = layouts();
    std::uint64_t start = desc.get(L.memoryAddress);
    // Size is units times the unit size and the end is inclusive: 4 units of 0x1000 at 0x200000
    // give 0x0000200000-0x0000203FFF.
    std::uint64_t size = desc.word(L.allocationUnits) * unitSize;
    // Two 16-digit values with their prefixes and the dash need 37 characters, so 48 leaves room
    // for the terminator.
    char text[48];
    msfmt::format(text, sizeof text, "0x%010I64X-0x%010I64X", start, start + size - 1);
    return text;
}

std::uint32_t descSize(const View& desc, std::uint64_t unitSize) {
    // Cut to 32 bits for the %lu size column.
    return static_cast<std::uint32_t>(desc.word(layouts().allocationUnits) * unitSize);
}

}  // namespace

bool cmm_read_or_report(std::uint64_t address, const char* name, Record& record) {
    // The address is cut to 32 bits, so any upper bits are dropped before the read.
    return record.readBlock(static_cast<std::uint32_t>(address), name);
}

bool cmm_read_pool(std::uint32_t address, const char* poolName, const char* commonName, Record& pool, Record& common) {
    // The common read follows only a successful pool read, since its address comes from the pool
    // record.
    return cmm_read_or_report(address, poolName, pool) &&
           cmm_read_or_report(pool.word(layouts().commonDescriptor), commonName, common);
}

bool cmm_walk(std::uint32_t firstLink, const char* linkName, const char* elementName, std::uint32_t elementSize,
              Field nextLink, const std::function<bool(const View& element)>& visit) {
    Record link(layouts().linkSize);
    return cmm_read_or_report(firstLink, linkName, link) &&
           cmm_walk_from(link, linkName, elementName, elementSize, nextLink, visit);
}

bool cmm_walk_from(Record& link, const char* linkName, const char* elementName, std::uint32_t elementSize,
                   Field nextLink, const std::function<bool(const View& element)>& visit) {
    const CmmLayouts& L = layouts();
    // One element record is reused, so each View given to visit is overwritten by the next
    // element.
    Record element(elementSize);
    WalkGuard walk;
    // A zero element pointer ends the list normally, with true.
    while (link.word(L.linkElement) != 0) {
        // When the walk guard refuses the next element, the walk counts as successful unless the
        // guard has ended the whole command.
        if (!walk.next(link.word(L.linkElement)))
            return !walk.commandOver();
        // Reads the element, visits it, then reads the next link from the element's own nextLink
        // field into the same link record. Any failed read or a false visit ends the walk with
        // false.
        if (!cmm_read_or_report(link.word(L.linkElement), elementName, element) || !visit(element.view()) ||
            !cmm_read_or_report(element.word(nextLink), linkName, link))
            return false;
    }
    return true;
}

std::uint64_t cmm_unit_size(const CmmPool& pool) { return pool.common.get(layouts().allocationUnitSize); }

std::uint64_t cmm_total_bytes(const CmmPool& pool) {
    return pool.common.word(layouts().totalAllocationUnits) * cmm_unit_size(pool);
}

void cmm_print_pool_summary(std::uint32_t id, const CmmPool& pool) {
    const CmmLayouts& L = layouts();
    out("%10s%10s%10s%15s%15s%15s\n", "Pool ID", "Type", "Term", "User/Sys", "Total Size", "Free");
    out("%10s%10s%10s%15s%15s%15s\n", "-------", "----", "----", "--------", "----------", "----");
    out("0x%08X", id);
    out("%10s", pool.common.flag(L.poolType) ? "DATA" : "CONTROL");
    // Only a term value of exactly 1 shows as SHORT.
    out("%10s", pool.pool.word(L.termOfUsage) == 1 ? "SHORT" : "LONG");
    out("%15s", pool.pool.flag(L.isUserPool) ? "USER" : "SYSTEM");
    out("%15I64u", cmm_total_bytes(pool));
    out("%15I64u", pool.common.word(L.freeAllocationUnits) * cmm_unit_size(pool));
    out("\n");
}

bool cmm_print_pool_clients(std::uint32_t clientQueue, std::uint64_t unitSize) {
    const CmmLayouts& L = layouts();
    Record first(L.linkSize);
    // The header is printed only once the first client link has been read.
    if (!cmm_read_or_report(clientQueue, "clientLinks", first))
        return false;
    out("%10s%20s%20s    %s\n", "Client ID", "Memory Alloc'd", "(Normal/Small)", "Client Name");
    out("%10s%20s%20s    %s\n", "---------", "--------------", "--------------", "-----------");
    return cmm_walk_from(first, "clientLinks", "currentClient", L.clientSize, L.clientNextLink, [&](const View& c) {
        cmm_print_client_line(static_cast<std::uint32_t>(c.address()), c, unitSize);
        return true;
    });
}

void cmm_print_client_line(std::uint32_t id, const View& client, std::uint64_t unitSize) {
    const CmmLayouts& L = layouts();
    // The total column adds the small allocations to the unit-based bytes: 3 units of 4096 and a
    // small count of 100 give 12388, with (12288/100) beside it.
    std::uint64_t normal = client.get(L.currentMemory) * unitSize;
    std::uint32_t small = client.word(L.currentSmallAlloc);
    char split[64];
    msfmt::format(split, sizeof split, "(%I64u/%lu)", normal, small);
    out("0x%08X", id);
    out("%20I64u", normal + small);
    out("%20s", split);
    out("    %s", client.text(L.clientName).c_str());
    out("\n");
}

bool cmm_print_pool_desc_line(const View& desc, std::uint64_t unitSize) {
    const CmmLayouts& L = layouts();
    std::uint32_t clientAddress = desc.word(L.descriptorClient);
    out("%25s", rangeText(desc, unitSize).c_str());
    out("%15lu", descSize(desc, unitSize));
    out("%5s0x%08X", " ", desc.word(L.virtualAddress));
    out("%5s0x%08X", " ", clientAddress);
    // The range, size and addresses are already printed when the client read is tried, so a
    // failure leaves the row unfinished and stops the listing.
    Record client(L.clientSize);
    if (!cmm_read_or_report(clientAddress, "client", client))
        return false;
    out("    %s", client.view().text(L.clientName).c_str());
    out("\n");
    return true;
}

void cmm_print_client_desc_line(const View& desc, const char* location, std::uint64_t unitSize) {
    out("%25s", rangeText(desc, unitSize).c_str());
    out("%15lu", descSize(desc, unitSize));
    out("%5s0x%08X", " ", desc.word(layouts().virtualAddress));
    out("%20s", location);
    out("\n");
}

void cmm_print_deferred_req_line(const View& request) {
    const CmmLayouts& L = layouts();
    out("0x%08X", request.word(L.callbackSgl));
    // The byte count is cut to 32 bits for the %lu column.
    out("%15lu", static_cast<std::uint32_t>(request.get(L.numberOfBytes)));
    out("%10s0x%08X", " ", request.word(L.clientPrivate));
    out("\n");
}

void cmm_fragmentation_line(std::uint32_t whole, std::uint32_t hundredths) {
    // Hundredths are zero-padded: 2 and 5 print as 2.05.
    out("%-25s%d.%02d%%%%\n", "Percent Fragmentation: ", whole, hundredths);
}

void cmm_fragmentation_unknown() { out("%-25s%s\n", "Percent Fragmentation: ", "n/a"); }

// A pool with zero total bytes holds nothing. Otherwise segments are checked in order until their
// lengths add up to the total, so any later table entries are ignored.
bool cmm_pool_has_addr(const CmmPool& pool, std::uint64_t address) {
    const CmmLayouts& L = layouts();
    std::uint64_t total = cmm_total_bytes(pool);
    if (total == 0)
        return false;
    std::uint64_t sum = 0;
    for (std::uint32_t s = 0; s < L.segments.count; ++s) {
        View segment = pool.common.element(L.segments, s);
        std::uint64_t start = segment.get(L.segmentAddress);
        std::uint64_t length = segment.get(L.segmentLength);
        // Subtracting start instead of adding it to the length avoids overflow: with start 0x1000
        // and length 0x800, 0x17FF is inside and 0x1800 is not.
        if (address >= start && address - start < length)
            return true;
        sum += length;
        if (sum >= total)
            return false;
    }
    return false;
}

// Prints one dot per descriptor walked and keeps the dots' row marked open.
CmmFind cmm_find_desc(const CmmPool& pool, std::uint64_t address) {
    const CmmLayouts& L = layouts();
    std::uint64_t unitSize = cmm_unit_size(pool);
    std::uint32_t found = 0;
    bool ok = cmm_walk(pool.common.word(L.inuseMemoryQueue), "memoryDescLinks", "memoryDesc", L.descriptorSize,
                       L.descriptorNextLink, [&](const View& desc) {
                           out(".");
                           markRowOpen(true);
                           std::uint64_t start = desc.get(L.memoryAddress);
                           if (address >= start && address - start < desc.word(L.allocationUnits) * unitSize)
                               found = static_cast<std::uint32_t>(desc.address());
                           // Returning false on a find stops the walk, which then reports false.
                           return found == 0;
                       });
    // The dots' row, unless a stop line ended it already or the spent walk budget ended the command.
    if (!rowClosedByStop() && !walkBudgetSpent())
        out("\n");
    markRowOpen(false);
    // ok is true when the walk completed or stopped because of a find; found is the descriptor's
    // address cut to 32 bits, or 0.
    return {ok || found != 0, found};
}

}  // namespace brendl
