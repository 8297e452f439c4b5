// !cmm_find_addr of the 64-bit-target flavour: which allocation of the memory manager holds a
// physical address. User pools are searched first, system pools second.
#include "target64/cmm/cmm64.h"

#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_read.h"

#include <cstdio>
#include <string>

namespace brendl {
namespace t64::cmm {
namespace {

// Help text for !cmm_find_addr, tagged for the 64-bit-target flavour.
const HelpRecord kHelp[] = {
    {"!cmm_find_addr <physical address>\n"
     "  Finds the associated memory descriptor for a particular physical address for\n"
     "  memory that was allocated through CMM.  Displays information from that descriptor\n"
     "  such as the owning client, pool, and size\n",
     kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// Results of cmm_pool_has_addr. 255 marks a failed read and must be told apart from kNotHeld,
// because callers skip a pool on kNotHeld alone.
constexpr std::uint32_t kHeld = 1;
constexpr std::uint32_t kNotHeld = 0;
constexpr std::uint32_t kReadFailed = 255;

// A read of the holding test: false after its text.
bool holdingRead(std::uint64_t record, const char* type, const char* field, const char* text, std::uint64_t& value) {
    // These field texts carry no address; each text is passed as an argument to "%s", not used as
    // the format.
    if (readField(record, type, field, value))
        return true;
    out("%s", text);
    return false;
}

}  // namespace

// Address of segment entry index in the table that starts at poolMemory inside the common
// descriptor. It is 0 after the offset failure text, so callers then read at address 0.
std::uint64_t cmm_sgl_entry_addr(std::uint64_t common, std::uint32_t index) {
    std::uint32_t poolMemory = 0;
    if (GetFieldOffset(kCommon, "poolMemory", &poolMemory) != 0) {
        printFieldOffsetFailure("poolMemory", kCommon);
        return 0;
    }
    // Either name of the segment type answers; the product is taken in 32 bits.
    std::uint32_t size = GetTypeSize(kSglQualified);
    if (size == 0)
        size = GetTypeSize(kSgl);
    // For example, index 3 with a 16-byte segment type gives common + poolMemory + 48; index ×
    // size wraps at 32 bits before the 64-bit add.
    return common + poolMemory + static_cast<std::uint32_t>(index * size);
}

// Whether address lies in one of the pool's memory segments, reached through its common
// descriptor; kReadFailed after a read's text.
std::uint32_t cmm_pool_has_addr(std::uint64_t pool, std::uint64_t address) {
    std::uint64_t common = 0, unitSize = 0, units = 0;
    if (!holdingRead(pool, kPool, "commonDescriptorPtr",
                     "\nErr reading CMM_POOL_DESCRIPTOR field:commonDescriptorPtr \n", common) ||
        !holdingRead(common, kCommon, "allocationUnitSize",
                     "Err reading CMM_POOL_COMMON_DESCRIPTOR field:allocationUnitSize \n", unitSize) ||
        !holdingRead(common, kCommon, "totalAllocationUnits",
                     "Err reading CMM_POOL_COMMON_DESCRIPTOR field:totalAllocationUnits \n", units))
        return kReadFailed;
    // The pool's bytes bound how many segment lengths are summed; a pool of 0 bytes holds nothing
    // and reads no segment.
    std::uint64_t poolBytes = units * unitSize;
    if (poolBytes == 0)
        return kNotHeld;
    // Only the segments that fit the common descriptor after poolMemory; a zero-length one ends
    // the table.
    std::uint32_t poolMemory = 0;
    std::uint32_t sglSize = GetTypeSize(kSglQualified);
    std::uint32_t commonSize = GetTypeSize(kCommon);
    // room is how many entries fit between poolMemory and the end of the common descriptor. For
    // example, a 0x100-byte descriptor with poolMemory at 0xC0 and 16-byte segments gives 4.
    // sglSize uses the qualified name only; when it, the offset or the room is missing, one entry
    // is still tried.
    std::uint32_t room = 1;
    if (GetFieldOffset(kCommon, "poolMemory", &poolMemory) == 0 && sglSize != 0 && commonSize > poolMemory)
        room = (commonSize - poolMemory) / sglSize;
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < room; ++i) {
        std::uint64_t segment = cmm_sgl_entry_addr(common, i);
        std::uint64_t length = 0, start = 0;
        if (!holdingRead(segment, kSgl, "MemSegLength", "Err reading CMM_SGL field:MemSegLength \n", length) ||
            !holdingRead(segment, kSgl, "MemSegAddress", "Err reading CMM_SGL field:MemSegAddress \n", start))
            return kReadFailed;
        // Written as a difference so start + length is never formed; a zero-length segment never
        // matches. With start 0x1000 and length 0x200, 0x11FF is held and 0x1200 is not.
        if (start <= address && address - start < length)
            return kHeld;
        sum += length;
        // The scan stops once the summed lengths cover the pool's bytes.
        if (length == 0 || sum >= poolBytes)
            break;
    }
    return kNotHeld;
}

// Which in-use memory descriptor of pool spans address: the descriptor when found, with its
// client's name printed. It returns 0 when there is none or after an offset failure, and kFailed
// after a failed read or a cut walk.
std::uint64_t cmm_find_desc(std::uint64_t pool, std::uint64_t address) {
    std::uint64_t common = 0, unitSize = 0;
    if (!holdingRead(pool, kPool, "commonDescriptorPtr", "Err reading CMM_POOL_DESCRIPTOR field:commonDescriptorPtr \n",
                     common) ||
        !holdingRead(common, kCommon, "allocationUnitSize",
                     "Err reading CMM_POOL_COMMON_DESCRIPTOR field:allocationUnitSize \n", unitSize))
        return kFailed;
    std::uint64_t head = 0;
    // An offset failure here gives 0, not kFailed, so the caller goes on with its next client.
    if (!queueHead(common, kCommon, "inuseMemoryQueue", kPoolQueue, head))
        return 0;
    // Failures of the head's reads name the field, later ones the link address; returning false
    // makes the walk end as failed.
    auto failure = [](std::uint64_t link, const char* field, bool first) {
        if (first)
            out("Err reading CMM_POOL_DESCRIPTOR_LINKS field:%s \n", field);
        else
            out("Err reading CMM_POOL_DESCRIPTOR_LINKS field at %p\n", link);
        return false;
    };
    std::uint64_t found = 0;
    bool failed = false;
    // The in-use queue is walked with the pool-descriptor link type, each descriptor's own link
    // record taken at CMM_POOL_QUEUE's links offset.
    WalkEnd end = walk(head, kPoolLinks, {kPoolQueue, "links"}, failure, [&](std::uint64_t desc) {
        // One dot per descriptor looked at; markRowOpen records that the output row is unfinished.
        out(".");
        markRowOpen(true);
        std::uint64_t start = 0, units = 0;
        // A descriptor whose range cannot be read stops the walk without setting failed, so the
        // search ends with 0 and the caller goes on.
        if (!readField(desc, kDesc, "memoryAddress", start) || !readField(desc, kDesc, "allocationUnits", units)) {
            out("Err reading cmm field at %p\n", desc);
            return false;
        }
        // A descriptor spans units × unitSize bytes from start; for example, start 0x10000 with 4
        // units of 0x1000 covers 0x10000 through 0x13FFF.
        if (address < start || address - start >= units * unitSize)
            return true;
        std::uint64_t client = 0;
        if (!readField(desc, kDesc, "clientPtr", client)) {
            out("Err reading CMM_MEMORY_DESCRIPTOR field at %p\n", desc);
            failed = true;
            return false;
        }
        // The owner's name by name: a client whose name cannot be read ends the search.
        char name[kClientNameRoom] = {};
        // The name is read as a 65-byte field, not through readClientName; the zeroed 66th byte is
        // the terminator.
        if (GetFieldData(client, kClient, "clientName", kClientNameBytes, name) != 0) {
            out("Err reading CMM_CLIENT_DESCRIPTOR field at %p\n", client);
            failed = true;
            return false;
        }
        name[kClientNameRoom - 1] = '\0';
        out("\nClient Name:%s", name);
        // On a hit the walk stops with found set, and the dots' row is left open for the client
        // name already printed on it.
        found = desc;
        return false;
    });
    // Failed reads of the client are tracked by the flag, because a visit's false alone gives only
    // stopped.
    if (end == WalkEnd::failed || end == WalkEnd::cut || failed)
        return kFailed;
    // A stop without a hit and an offset failure both count as no descriptor in this pool.
    if (end == WalkEnd::noOffset || (end == WalkEnd::stopped && found == 0))
        return 0;
    if (found != 0)
        return found;
    // The dots' row; a stop line ended it already.
    if (!rowClosedByStop())
        out("\n");
    // After the newline the row counts as closed again.
    markRowOpen(false);
    return 0;
}

namespace {

// Outcome of one pass: a descriptor found, none, or ended after texts were printed or a break,
// which ends the command without further output.
enum class Search { found, none, ended };

// One pass over the pool queue: the pools of the pass's kind that hold the address, their
// clients' backing pools searched.
Search searchPass(std::uint64_t first, bool userPools, std::uint64_t address, std::uint64_t& desc,
                  std::uint64_t& backingCommon) {
    bool ended = false;
    WalkEnd end = walkFrom(first, kPoolLinks, {kPoolQueue, "links"}, endOnLinkFailure(kPoolLinks), [&](std::uint64_t pool) {
        std::uint64_t common = 0, user = 0;
        if (!readFieldOrReport(pool, kPool, "commonDescriptorPtr", common) ||
            !readFieldOrReport(pool, kPool, "isUserPool", user)) {
            ended = true;
            return Visit::stop;
        }
        // Only kNotHeld skips a pool; a pool whose holding test failed a read (kReadFailed) still
        // has its clients searched after that test's text.
        if ((user != 0) != userPools || cmm_pool_has_addr(pool, address) == kNotHeld)
            return Visit::next;
        std::uint64_t clients = 0;
        if (!queueHead(pool, kPool, "inuseClientQueue", kPoolQueue, clients)) {
            ended = true;
            return Visit::stop;
        }
        WalkEnd inner = walk(clients, kPoolLinks, {kPoolQueue, "links"}, endOnLinkFailure(kPoolLinks), [&](std::uint64_t client) {
            std::uint64_t backing = 0;
            // backingCommon is overwritten for every client. After a hit it still holds the hit
            // client's pool, because Visit::last ends the inner walk without another visit.
            if (!readFieldOrReport(client, kClient, "backingPoolId", backing) ||
                !readFieldOrReport(backing, kPool, "commonDescriptorPtr", backingCommon)) {
                ended = true;
                return Visit::stop;
            }
            desc = cmm_find_desc(backing, address);
            // A hit still steps to the next client; a failed read inside the search does not.
            return desc == 0 ? Visit::next : desc == kFailed ? Visit::stop : Visit::last;
        });
        // Failure ends of the client walk end the pass; a stopped walk (a hit or kFailed) falls
        // through to the checks below.
        if (inner == WalkEnd::failed || inner == WalkEnd::noOffset || inner == WalkEnd::cut)
            ended = true;
        // A failed read inside the search ends it after its own text.
        if (desc == kFailed)
            ended = true;
        // A hit still steps to the next pool.
        return ended ? Visit::stop : desc == 0 ? Visit::next : Visit::last;
    });
    // abortRequested is checked even after a normal end, so a break during the pass ends the
    // command without the not-found text.
    if (ended || end == WalkEnd::failed || end == WalkEnd::noOffset || end == WalkEnd::cut || abortRequested())
        return Search::ended;
    // desc holds the last cmm_find_desc result, nonzero only when a hit ended the walks.
    return desc != 0 ? Search::found : Search::none;
}

void findAddress(std::uint64_t address) {
    out("\nSearching...");
    markRowOpen(true);  // the first search's dots go on on this row
    std::uint64_t first = 0;
    if (!firstPoolLink(first))
        return;
    std::uint64_t desc = 0;
    std::uint64_t backingCommon = 0;
    Search result = Search::none;
    // User pools first; the system pass runs only when the user pass found nothing and did not
    // end.
    for (bool userPools : {true, false}) {
        result = searchPass(first, userPools, address, desc, backingCommon);
        if (result != Search::none)
            break;
    }
    // An ended search has printed its own texts already.
    if (result == Search::ended)
        return;
    if (result == Search::none) {
        out("\nA memory descriptor could not be found in any CMM pool for\n");
        out("the specified physical address.\n");
        return;
    }
    std::uint64_t virtualAddress = 0, units = 0, unitSize = 0, pool = 0, client = 0;
    // The size uses the unit size of the backing pool found by the search; the descriptor's
    // poolPtr is only printed.
    if (!readFieldOrReport(desc, kDesc, "virtualAddress", virtualAddress) ||
        !readFieldOrReport(desc, kDesc, "allocationUnits", units) ||
        !readFieldOrReport(backingCommon, kCommon, "allocationUnitSize", unitSize) ||
        !readFieldOrReport(desc, kDesc, "poolPtr", pool) || !readFieldOrReport(desc, kDesc, "clientPtr", client))
        return;
    out("\nMemory Descriptor: 0x%I64X\n", desc);
    out("Virtual Address:   0x%I64X\n", virtualAddress);
    // For example, 4 units of 0x1000 bytes print 16384.
    out("Allocation Size:   %I64u\n", units * unitSize);
    out("Client ID:         0x%I64X\n", client);
    out("Pool ID:           0x%I64X\n", pool);
}

}  // namespace
}  // namespace t64::cmm

namespace cmd {

void cmm_find_addr(const Call& call) {
    // Abort state is cleared before the search, whose passes end on abortRequested.
    clearAbort();
    unsigned int scanned = 0;
    // The scanned value only checks that the arguments begin with a hex number; the address itself
    // comes from getArgN64 with index 1, as 64 bits.
    if (call.args == nullptr || std::sscanf(call.args, "%x", &scanned) != 1) {
        out("Invalid number of args provided to cmm_find_addr command\n");
        return;
    }
    t64::cmm::findAddress(t64::getArgN64(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
