/*
 * Answers which CAQEs of the internal and host arrays are in use by first marking every element in
 * use and then clearing each one found on that array's free chain. It also places the four SG pool
 * ranges from one base pointer, follows element links by name, tests freeze-queue membership and
 * caches the all-HIQEs chain. The naming functions count operations and minor states into the
 * tallies as they are called. The maps answer only after ca_load_caqe_free_maps, and the pool
 * tests only after ca_load_sg_pool_ranges. The reset hook returns maps, tallies, pools, the HIQE
 * cache and caqe_terse to their initial values.
 */
#include "target64/cache/caqe64.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/strings.h"
#include "framework/walk.h"
#include "target64/typed_lines.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace brendl::t64 {
namespace {

// Counts of SG lists in the WRITE and READ pools, each list ca_sg_list_bytes long, and the byte
// sizes of the FLUSH and PREFETCH pools.
constexpr std::uint32_t kWriteLists = 1536;
constexpr std::uint32_t kReadLists = 512;
constexpr std::uint64_t kFlushPoolBytes = 0x40000;
constexpr std::uint64_t kPrefetchPoolBytes = 0x18900;
// One-based, as caqe_follow_link takes it: 2 selects kLinkNames[1].
constexpr std::uint32_t kFreezeLink = 2;  // next_waiter
// Room for the copied argument text in ca_arg_token; snprintf cuts longer text to 1023 characters.
constexpr std::uint32_t kArgWork = 1024;

// The order fixes the link numbering: caqe_link_index returns i + 1 for kLinkNames[i], and
// caqe_follow_link maps it back.
const char* const kLinkNames[] = {"next_caqe", "next_waiter", "next_request_caqe", "next_sync", "prev_caqe"};

CaqeInUseMaps maps;
CaqeTallies tallies;
SgPoolRanges pools;

// Only the first count addresses are meaningful; loaded stays false until a walk finishes without
// a break or a spent budget.
struct HiqeAllPoolCache {
    std::array<std::uint64_t, kAllHiqes> addresses{};
    std::uint32_t count = 0;
    bool loaded = false;
} allHiqes;

// After this runs, the pool base is 0 again and the HIQE cache is unloaded, so both are read
// afresh on their next use.
const ResetHook resetCaqeState([] {
    maps = {};
    tallies = {};
    pools = {};
    allHiqes = {};
    caqe_terse = false;
});

// The index of address in the array whose element 0 is first, when it starts one of its count
// elements; -1 otherwise, and always for an element size of 0.
std::int64_t elementIndex(std::uint64_t first, std::uint32_t count, std::uint64_t address) {
    // The element size comes from type information on each call, so a size of 0 is caught here
    // rather than dividing by it.
    std::uint64_t size = GetTypeSize(kCaqeType);
    if (size == 0)
        return -1;
    // With size 0x100 and first 0x1000: address 0x1200 gives offset 0x200 and index 2; 0x1280 is
    // not on a boundary and gives -1; 0xF00 wraps, and offset / size is far above count, so it
    // gives -1.
    std::uint64_t offset = address - first;  // below element 0 wraps to a large offset
    if (offset % size != 0 || offset / size >= count)
        return -1;
    return static_cast<std::int64_t>(offset / size);
}

// Marks the elements of one free chain free. The chain ends at 0, a failed link read, an element
// met twice, after count elements and at the walk bound; false after a break.
bool walkFreeChain(std::uint64_t poolSymbol, std::uint64_t first, std::uint32_t count, std::uint8_t* inUse,
                   std::uint32_t& inUseCount, std::uint32_t nextOffset) {
    // The chain head is read at the pool symbol's address. With no free element the head is 0 and
    // the loop marks nothing.
    std::uint64_t element = 0;
    readQuad(poolSymbol, element);
    WalkGuard walk;
    // A free chain can free at most count elements, so the step bound also stops a chain that does
    // not end.
    for (std::uint32_t n = 0; element != 0 && n < count; ++n) {
        std::int64_t index = elementIndex(first, count, element);
        // With an element size of 0, every index is -1 and nothing could be cleared, so the walk
        // stops at once.
        if (GetTypeSize(kCaqeType) == 0)
            break;
        // An element of the array met again ends the chain silently, before the walk would say so.
        if (index >= 0 && !inUse[index])
            break;
        // A break or a spent command budget returns false; any other refusal, such as an element
        // met again, ends this chain with true.
        if (!walk.next(element))
            return !walk.commandOver();
        // Elements outside the array give index -1. They are still followed, but the in-use map
        // and count are not touched.
        if (index >= 0) {
            inUse[index] = 0;
            --inUseCount;
        }
        // A failed link read keeps the elements cleared so far.
        if (!readQuad(element + nextOffset, element))
            break;
    }
    return true;
}

// The map is set all in use before any lookup, so every early return leaves it in that state. A
// missing next_caqe offset sets offsetFailed and returns true, and no chain is walked.
bool loadMap(const char* arraySymbol, const char* poolSymbol, std::uint32_t count, std::uint8_t* inUse,
             std::uint32_t& inUseCount, std::uint64_t& arrayAt, std::uint64_t& poolAt, std::uint64_t& first,
             bool& offsetFailed) {
    std::fill(inUse, inUse + count, 1);
    inUseCount = count;
    arrayAt = host::getExpression(arraySymbol);
    poolAt = host::getExpression(poolSymbol);
    // Element 0 of the array comes from the array symbol. The pool head is read later, from
    // poolAt, inside walkFreeChain.
    readQuad(arrayAt, first);
    std::uint32_t nextOffset = 0;
    if (!fieldOffset(kCaqeType, "next_caqe", &nextOffset)) {
        offsetFailed = true;
        return true;
    }
    return walkFreeChain(poolAt, first, count, inUse, inUseCount, nextOffset);
}

}  // namespace

bool caqe_terse = false;

// An index beyond the map's room answers not in use rather than reading past the array. The room
// is 3904 internal and 1040 host entries.
bool CaqeInUseMaps::inUse(bool host, std::uint32_t index) const {
    if (host)
        return index < hostInUse.size() && hostInUse[index] != 0;
    return index < internalInUse.size() && internalInUse[index] != 0;
}

const CaqeInUseMaps& caqe_in_use_maps() { return maps; }
CaqeTallies& caqe_tallies() { return tallies; }
// Only the one-line table totals are cleared here. ca_load_caqe_free_maps clears the other
// tallies, so the two groups are reset by different commands.
void caqe_clear_line_totals() { tallies.rows = tallies.pages = tallies.missingPages = 0; }

const SgPoolRanges& sg_pool_ranges() { return pools; }

// With S = 16 and V = 32: 129 * 16 + 32 = 2096 bytes per list.
std::uint64_t ca_sg_list_bytes() {
    return kSgListElements * std::uint64_t{GetTypeSize("BM_SG_ELEMENT")} + GetTypeSize("BM_MEMORY_VECTOR");
}

void ca_load_sg_pool_ranges() {
    // Ranges are computed once per load, while the base is nonzero.
    if (pools.base != 0)
        return;
    // An unreadable pointer leaves the base 0; the next command reads it again.
    readQuad(host::getExpression("VERIDADOR!ca_cache_pools_p"), pools.base);
    std::uint64_t s = GetTypeSize("BM_SG_ELEMENT"), v = GetTypeSize("BM_MEMORY_VECTOR");
    std::uint64_t u = ca_sg_list_bytes();
    // The pools lie back to back, each range inclusive. With u = 2096, WRITE covers base to base +
    // 3219455 (1536 * 2096 - 1), and FLUSH starts at the next byte and spans 0x40000 bytes.
    pools.write = {pools.base, pools.base + kWriteLists * u - 1};
    pools.flush = {pools.write.end + 1, pools.write.end + kFlushPoolBytes};
    std::uint64_t read = pools.flush.end + 1 + 8 * s + 2 * v;  // a gap of no pool before READ
    pools.read = {read, read + kReadLists * u - 1};
    pools.prefetch = {pools.read.end + 1, pools.read.end + kPrefetchPoolBytes};
}

bool ca_sg_in_write_pool(std::uint64_t id) { return pools.write.holds(id); }
bool ca_sg_in_flush_pool(std::uint64_t id) { return pools.flush.holds(id); }
bool ca_sg_in_read_pool(std::uint64_t id) { return pools.read.holds(id); }
bool ca_sg_in_prefetch_pool(std::uint64_t id) { return pools.prefetch.holds(id); }

const char* ca_sg_kind_name(std::uint64_t id) {
    if (ca_sg_in_flush_pool(id))
        return "FLUSH";
    if (ca_sg_in_read_pool(id))
        return "READ";
    if (ca_sg_in_write_pool(id))
        return "WRITE";
    if (ca_sg_in_prefetch_pool(id))
        return "PREFETCH";
    return "Unknown";
}

// Whole vectors are rounded up and one more vector is added. With sgLen 128, S 16 and V 32: (129 *
// 16 + 31) / 32 = 65, then 66 vectors, giving 2112 bytes. The result is cut to 32 bits.
std::uint32_t ca_sg_memory_size(std::uint32_t sgLen) {
    std::uint64_t s = GetTypeSize("BM_SG_ELEMENT"), v = GetTypeSize("BM_MEMORY_VECTOR");
    if (v == 0)
        return 0;
    return static_cast<std::uint32_t>((((std::uint64_t{sgLen} + 1) * s + v - 1) / v + 1) * v);
}

bool ca_load_caqe_free_maps() {
    // Only the operation and minor-state tallies are cleared here. The one-line totals (rows,
    // pages, missingPages) keep their values.
    std::memset(tallies.readMinor, 0, sizeof tallies.readMinor);
    std::memset(tallies.writeMinor, 0, sizeof tallies.writeMinor);
    tallies.hostReads = tallies.prefetches = tallies.hostWrites = tallies.flushes = tallies.dataMovements = 0;

    // Both maps start all in use: a half-built map (break, failed lookup) never shows an element
    // of an earlier command's map as free.
    maps.hostInUse.fill(1);
    // The host count is set to the full array before the internal map is built, so a stop there
    // still leaves the host count consistent with its all-in-use map.
    maps.hostCount = kHostCaqes;
    bool offsetFailed = false;
    // The count read from the target is clamped to the map's room, so loadMap never writes past
    // internalInUse.
    std::uint32_t internal = std::min(ca_internal_caqe_count(), kInternalCaqeFlags);
    if (!loadMap(kInternalCaqeArray, kInternalCaqePool, internal, maps.internalInUse.data(), maps.internalCount,
                 maps.internalArraySymbol, maps.internalPoolSymbol, maps.internalFirst, offsetFailed))
        return false;
    // When the next_caqe offset is missing, the host map stays all in use and the command goes on
    // as if every host element were in use.
    if (offsetFailed)
        return true;
    return loadMap(kHostCaqeArray, kHostCaqePool, kHostCaqes, maps.hostInUse.data(), maps.hostCount,
                   maps.hostArraySymbol, maps.hostPoolSymbol, maps.hostFirst, offsetFailed);
}

// Each call resolves the symbol and reads the pointer afresh; no cached value is used.
std::uint64_t caqe_array_first(const char* symbol) { return readTargetPointer(host::getExpression(symbol), kCaqeType); }

// Only the position in the array is tested, not whether the element is in use. Each call re-reads
// element 0 of the array.
bool caqe_is_internal_element(std::uint64_t address) {
    return elementIndex(caqe_array_first(kInternalCaqeArray), ca_internal_caqe_count(), address) >= 0;
}

bool caqe_is_host_element(std::uint64_t address) {
    return elementIndex(caqe_array_first(kHostCaqeArray), kHostCaqes, address) >= 0;
}

bool caqe_is_array_element(std::uint64_t address) {
    return caqe_is_internal_element(address) || caqe_is_host_element(address);
}

const char* caqe_kind_text(std::uint64_t address) {
    if (!caqe_is_array_element(address))
        return "not a";
    if (caqe_is_internal_element(address))
        return "an \"Internal\"";
    if (caqe_is_host_element(address))
        return "a \"Host Request\"";
    return "an unknown type";
}

// The numbering is one-based so that 0 can stand for an unknown name.
int caqe_link_index(const char* name) {
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(name, kLinkNames[i]) == 0)
            return i + 1;
    return 0;
}

// For index 2, the offset of "next_waiter" is looked up by name and the pointer stored at element
// + offset is returned.
std::uint64_t caqe_follow_link(std::uint64_t element, int index) {
    if (index < 1 || index > 5)
        return 0;
    std::uint32_t offset = 0;
    if (!fieldOffset(kCaqeType, kLinkNames[index - 1], &offset))
        return 0;
    return readTargetPointer(element + offset, kCaqeType);
}

void caqe_on_freeze_queue(std::uint64_t element, int& flag) {
    // The flag is cleared first, so every early return reports the element as not frozen.
    flag = 0;
    std::uint64_t header = host::getExpression("VERIDADOR!ca_freeze_queue");
    std::uint32_t headOffset = 0;
    if (!fieldOffset(kCaqeHeaderType, "head", &headOffset))
        return;
    // A header that cannot be read: not frozen.
    if (!startRecord(header, kCaqeHeaderType))
        return;
    // The head and length come from the same opened header record, so both reads follow a single
    // startRecord.
    std::uint64_t at = fieldValue("head");
    if (fieldValue("queue_length") == 0)
        return;
    // Made once for every CAQE listed and printing nothing: off the command's budget, ended
    // silently where the queue comes back to an element, and at most as long as the elements that exist.
    VisitedSet taken;
    // The loop stops at a 0 link, a match, an address already taken, or after 4944 steps (3904 +
    // 1040).
    for (std::uint32_t n = 0; at != 0 && flag == 0 && n < kInternalCaqeFlags + kHostCaqes && taken.insert(at); ++n) {
        if (at == element) {
            flag = 1;
            break;
        }
        at = caqe_follow_link(at, kFreezeLink);
    }
}

bool hiqe_in_all_pool(std::uint64_t address) {
    std::uint32_t headOffset = 0;
    // A missing LIFOhead offset answers false before the cache is touched.
    if (!fieldOffset("FreeListOfHI_QUEUE_ELEMENT", "LIFOhead", &headOffset))
        return false;
    if (!allHiqes.loaded) {
        allHiqes.addresses.fill(0);
        allHiqes.count = 0;
        // The chain head is read at the sfeAllHiqes symbol plus the LIFOhead offset.
        std::uint64_t hiqe = readTargetPointer(host::getExpression("VERIDADOR!sfeAllHiqes") + headOffset,
                                               "HI_QUEUE_ELEMENT");
        std::uint32_t linkOffset = 0;
        if (!fieldOffset("HI_QUEUE_ELEMENT", "sfeAllHiqesLink", &linkOffset))
            return false;
        WalkGuard walk;
        // At most 1040 HIQEs are kept. A longer chain is cached with its first 1040, and later
        // addresses answer false.
        while (hiqe != 0 && allHiqes.count < kAllHiqes) {
            // A break or the spent budget leaves the cache unloaded; a list that comes back on
            // itself ends with the HIQEs taken so far.
            if (!walk.next(hiqe)) {
                if (walk.commandOver())
                    return false;
                break;
            }
            allHiqes.addresses[allHiqes.count++] = hiqe;
            hiqe = readTargetPointer(hiqe + linkOffset, "HI_QUEUE_ELEMENT");
        }
        // The cache is marked loaded after a 0 link, the cap, or an address met again. Only a
        // break or a spent budget leaves it unloaded.
        allHiqes.loaded = true;
    }
    for (std::uint32_t i = 0; i < allHiqes.count; ++i)
        if (allHiqes.addresses[i] == address)
            return true;
    return false;
}

const char* caqe_op_name(std::uint32_t opcode, std::uint64_t hostXfer) {
    // The counting happens even in terse mode. For example, opcode 1 with hostXfer 0 counts a
    // prefetch, and with a nonzero hostXfer counts a host read.
    if (opcode == 1)
        ++(hostXfer != 0 ? tallies.hostReads : tallies.prefetches);
    else if (opcode == 2)
        ++(hostXfer != 0 ? tallies.hostWrites : tallies.flushes);
    else if (opcode == 14)
        ++tallies.dataMovements;
    // In terse form, an opcode without a short name falls back to the long name.
    const char* shortName = caqe_terse ? caqe_op_short_name(opcode) : nullptr;
    return shortName ? shortName : ca_iorb_op_name(opcode);
}

const char* caqe_minor_state_name(std::uint32_t state, std::int32_t tally) {
    // Only named states below the counter count are tallied. A tally of -1, or any value other
    // than 1 or 2, names the state without counting it.
    if (caqe_minor_state_named(state) && state < kCaqeMinorStateCounters) {
        if (tally == 1)
            ++tallies.readMinor[state];
        else if (tally == 2)
            ++tallies.writeMinor[state];
    }
    return caqe_minor_state_long(state);
}

// For args "-l 0x1000 next_waiter" and n = 3, two words are skipped and text receives
// "next_waiter". The caller's text must hold kCaqeNameRoom bytes.
void ca_arg_token(const char* args, int n, char* text) {
    char work[kArgWork];
    // The work copy lets the word be cut off in place without changing args; a null args acts as
    // empty text.
    std::snprintf(work, sizeof work, "%s", args ? args : "");
    char* word = work;
    for (int i = 1; i < n; ++i)
        word = skipBlanks(skipToBlank(word));
    *skipToBlank(word) = '\0';
    out("evaluating...  %s \n", word);
    // The printed word is whole, but at most 99 characters are copied into text.
    std::size_t length = std::min<std::size_t>(std::strlen(word), kCaqeNameRoom - 1);
    std::memcpy(text, word, length);
    text[length] = '\0';
}

}  // namespace brendl::t64
