/*
 * Reads CAQEs and HIQEs from the target and answers membership questions from state cached here:
 * the four SG pool ranges, filled once from ca_cache_pools_p; the in-use maps, rebuilt by
 * ca_load_caqe_free_maps walking each free pool; the tallies, bumped by the naming functions; and
 * the HIQE address list, read on first use. Array membership is worked out from the array symbols
 * on every call, so it needs no earlier load, but the in-use maps and tallies mean something only
 * after ca_load_caqe_free_maps. The reset hook clears all of this, the terse flag included.
 */
#include "cache/caqe_records.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace brendl {
namespace {

// Inclusive bounds; an unloaded range {0,0} holds only address 0.
struct Range {
    std::uint32_t low = 0, high = 0;
    bool holds(std::uint32_t address) const { return address >= low && address <= high; }
};

// WRITE, FLUSH, READ, PREFETCH, in pool order.
Range sgPools[4];
CaqeInUseMaps maps;
CaqeTallies tallies;

struct AllHiqes {
    std::vector<std::uint32_t> addresses;
    // Stays false after a break, so the next call walks the list again.
    bool loaded = false;
} allHiqes;

const ResetHook resetCaqeState([] {
    for (Range& r : sgPools)
        r = {};
    maps = {};
    tallies = {};
    caqe_terse = false;
    allHiqes = {};
});

// Walks one free pool, marking its elements free. False after a break or the budget; a cycle
// ends only the pool's walk.
bool walkFreePool(const char* poolSymbol, std::uint32_t base, std::uint32_t elements, std::vector<std::uint8_t>& inUse,
                  std::uint32_t& count) {
    // Starts at 0 because ca_read_caqe_ptr keeps the value when its read fails, and a failed head
    // read must then end the walk at once.
    std::uint32_t element = 0;
    ca_read_caqe_ptr(static_cast<std::uint32_t>(host::getExpression(poolSymbol)), element);
    CaqeBuffer caqe = caqeBuffer();
    WalkGuard guard;
    while (element != 0) {
        // An element of the array met again: the pool runs in a circle, which ends the walk
        // before the guard would call it a cycle.
        std::int32_t index = caqe_array_index(base, elements, element);
        if (index >= 0 && !inUse[index])
            break;
        // The result is the negation of commandOver: false when the whole command is over, true
        // when only this pool's walk stops.
        if (!guard.next(element))
            return !guard.commandOver();
        // Addresses outside the array are still followed, but they are neither marked free nor
        // counted.
        if (index >= 0) {
            inUse[index] = 0;
            --count;
        }
        // A failed element read ends this pool's walk and keeps the marks made so far.
        if (!ca_read_caqe(element, caqe))
            break;
        element = caqe.word(cacheLayouts().caqe.nextCaqe);
    }
    return true;
}

}  // namespace

bool caqe_terse = false;

const CacheLayouts& cacheLayouts() { return *target32().cache; }

CaqeBuffer caqeBuffer() { return CaqeBuffer(cacheLayouts().caqe.size); }

bool ca_read_caqe(std::uint32_t address, CaqeBuffer& caqe) { return caqe.readOnce(address, "CA_QUEUE_ELEMENT"); }

bool ca_read_caqe_ptr(std::uint32_t address, std::uint32_t& value) {
    std::uint32_t word = 0;
    if (!readTargetRecord(address, "CA_QUEUE_ELEMENT Pointer", &word, sizeof word))
        return false;
    value = word;
    return true;
}

std::uint32_t ca_read_caqe_symbol(const char* symbol) {
    std::uint32_t value = 0;
    // Stays 0 when the symbol's read fails, which callers take as "no array".
    ca_read_caqe_ptr(static_cast<std::uint32_t>(host::getExpression(symbol)), value);
    return value;
}

bool hiqe_read(std::uint32_t address, Record& hiqe) { return hiqe.readOnce(address, "HIQE"); }

std::int32_t caqe_array_index(std::uint32_t base, std::uint32_t count, std::uint32_t address) {
    std::uint32_t size = cacheLayouts().caqe.size;
    // The subtraction is unsigned, so an address below base wraps and needs the explicit check.
    // With 328-byte elements at base 0x1000, address 0x1290 gives offset 656 and index 2, while
    // 0x1001 leaves a remainder and gives -1.
    std::uint32_t offset = address - base;
    if (address < base || offset % size != 0 || offset / size >= count)
        return -1;
    return static_cast<std::int32_t>(offset / size);
}

bool caqe_is_internal(std::uint32_t address) {
    // The array symbol is read afresh on each call.
    return caqe_array_index(ca_read_caqe_symbol(kInternalArraySymbol), cacheLayouts().internalCaqes, address) >= 0;
}

bool caqe_is_host(std::uint32_t address) {
    return caqe_array_index(ca_read_caqe_symbol(kHostArraySymbol), cacheLayouts().hostCaqes, address) >= 0;
}

bool caqe_is_array_element(std::uint32_t address) { return caqe_is_internal(address) || caqe_is_host(address); }

const char* caqe_kind_text(std::uint32_t address) {
    if (!caqe_is_array_element(address))
        return "not a";
    if (caqe_is_internal(address))
        return "an \"Internal\"";
    if (caqe_is_host(address))
        return "a \"Host Request\"";
    return "an unknown type";
}

int caqe_link_index(const char* name) {
    static const char* const kLinks[] = {"next_caqe", "next_waiter", "next_request_caqe", "next_sync", "prev_caqe"};
    // Indices are one-based, so 0 can mean an unknown name.
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(name, kLinks[i]) == 0)
            return i + 1;
    return 0;
}

std::uint32_t caqe_link_field(const CaqeBuffer& caqe, int index) {
    const CaqeLayout& L = cacheLayouts().caqe;
    // Same order as kLinks in caqe_link_index, so an index from that function selects the matching
    // field here.
    const Field links[] = {L.nextCaqe, L.nextWaiter, L.nextRequestCaqe, L.nextSync, L.prevCaqe};
    if (index < 1 || index > 5)
        return 0;
    return caqe.word(links[index - 1]);
}

void ca_load_sg_pool_ranges() {
    // A nonzero low bound means the ranges are loaded; after a failed read they stay 0, so the
    // next call tries again.
    if (sgPools[0].low != 0)
        return;
    std::uint64_t symbol = host::getExpression("VERIDADOR!ca_cache_pools_p");
    std::uint32_t base = 0;
    if (!readTargetRecord(symbol, "UINT_32", &base, sizeof base))
        return;
    std::uint32_t at = base;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t bytes = cacheLayouts().sg.poolBytes[i];
        // The pools lie back to back. With base 0x10000 and a first pool of 0x100 bytes, the write
        // pool covers 0x10000..0x100FF and the flush pool starts at 0x10100.
        sgPools[i] = {at, at + bytes - 1};
        at += bytes;
    }
}

bool ca_in_write_sg_pool(std::uint32_t address) { return sgPools[0].holds(address); }
bool ca_in_flush_sg_pool(std::uint32_t address) { return sgPools[1].holds(address); }
bool ca_in_read_sg_pool(std::uint32_t address) { return sgPools[2].holds(address); }
bool ca_in_prefetch_sg_pool(std::uint32_t address) { return sgPools[3].holds(address); }

// ((e n + e + 31) >> 5) + 1 blocks of 32 bytes for n elements of e bytes: 16 and 47, or 8 and 39.
std::uint32_t ca_sg_alloc_size(std::uint32_t n) {
    std::uint32_t e = cacheLayouts().sg.elementSize;
    // With e = 16 and n = 3: 48 + 16 + 31 = 95, 95 >> 5 = 2, plus 1 gives 3 blocks, which is 96
    // bytes.
    return 32u * (((e * n + e + 31u) >> 5) + 1u);
}

bool CaqeInUseMaps::inUse(bool host, std::uint32_t index) const {
    const std::vector<std::uint8_t>& map = host ? hostInUse : internalInUse;
    // An index past the map, as before any load, reads as not in use.
    return index < map.size() && map[index] != 0;
}

const CaqeInUseMaps& caqe_in_use_maps() { return maps; }

CaqeTallies& caqe_tallies() { return tallies; }

bool ca_load_caqe_free_maps(bool progressLines) {
    const CacheLayouts& L = cacheLayouts();
    // Only the minor-state counters and the five operation counts are cleared; caqeCount, pageSum
    // and missingPageSum keep their values.
    std::memset(tallies.readMinor, 0, sizeof tallies.readMinor);
    std::memset(tallies.writeMinor, 0, sizeof tallies.writeMinor);
    tallies.hostReads = tallies.prefetches = tallies.hostWrites = tallies.flushes = tallies.dataMovements = 0;

    // Every element starts in use and its count at the total; the pool walk clears the free ones
    // and decrements the count for each.
    maps.internalInUse.assign(L.internalCaqes, 1);
    if (progressLines)
        out("About to read in ca_internal_caqe_array.\n");
    maps.internalArray = ca_read_caqe_symbol(kInternalArraySymbol);
    if (progressLines)
        out("About to read in ca_internal_caqe_pool.\n");
    maps.internalCount = L.internalCaqes;
    // After a break here the host map is not rebuilt and keeps its previous contents.
    if (!walkFreePool(kInternalPoolSymbol, maps.internalArray, L.internalCaqes, maps.internalInUse, maps.internalCount))
        return false;

    maps.hostInUse.assign(L.hostCaqes, 1);
    maps.hostArray = ca_read_caqe_symbol(kHostArraySymbol);
    maps.hostCount = L.hostCaqes;
    return walkFreePool(kHostPoolSymbol, maps.hostArray, L.hostCaqes, maps.hostInUse, maps.hostCount);
}

bool hiqe_in_all_pool(std::uint32_t address) {
    const CacheLayouts& L = cacheLayouts();
    if (!allHiqes.loaded) {
        allHiqes.addresses.clear();
        std::uint32_t hiqe = 0;
        // A head that cannot be read is told once: the list stays empty while the library is loaded.
        if (!readTargetRecord(host::getExpression("VERIDADOR!sfeAllHiqes"), "All HIQUEs Pool", &hiqe, sizeof hiqe))
            hiqe = 0;
        Record record(L.hiqe.size);
        WalkGuard guard;
        bool broken = false;
        // The walk is capped at the layout's HIQE count.
        while (hiqe != 0 && allHiqes.addresses.size() < L.allHiqes) {
            if (!guard.next(hiqe)) {
                broken = guard.commandOver();
                break;
            }
            allHiqes.addresses.push_back(hiqe);
            // A failed read keeps the address already pushed and stops the walk.
            if (!hiqe_read(hiqe, record))
                break;
            hiqe = record.word(L.hiqe.allLink);
        }
        // A cycle or the budget still marks the list loaded, even though it is partial; only a
        // break makes the next call reread it.
        allHiqes.loaded = !broken;
    }
    if (address == 0)
        return false;
    for (std::uint32_t a : allHiqes.addresses)
        if (a == address)
            return true;
    return false;
}

const char* caqe_op_name(std::uint32_t opcode, std::uint32_t hostId) {
    // Each call counts, so naming the same element twice counts it twice. Opcode 1 is a host read
    // when hostId is nonzero and a prefetch otherwise, opcode 2 is a host write or a flush by the
    // same rule, and opcode 14 counts only when the layout has the data-movement form.
    if (opcode == 1)
        ++(hostId != 0 ? tallies.hostReads : tallies.prefetches);
    else if (opcode == 2)
        ++(hostId != 0 ? tallies.hostWrites : tallies.flushes);
    else if (opcode == 14 && cacheLayouts().forms.dataMovement)
        ++tallies.dataMovements;
    const char* shortName = caqe_terse ? caqe_op_short_name(opcode) : nullptr;
    // Falls back to the long name when terse mode has no short name for the opcode.
    return shortName ? shortName : ca_iorb_op_name(opcode);
}

const char* caqe_minor_state_name(std::uint32_t state, std::int32_t tallyKind) {
    // Only named states are counted: tallyKind 1 counts as a read, 2 as a write, and any other
    // value counts nothing.
    if (caqe_minor_state_named(state)) {
        if (tallyKind == 1)
            ++tallies.readMinor[state];
        else if (tallyKind == 2)
            ++tallies.writeMinor[state];
    }
    return caqe_minor_state_long(state);
}

void caqe_state_text(const CaqeBuffer& caqe, char* text) {
    const char* symbol = symbolName(caqe.word(cacheLayouts().caqe.state));
    // Everything up to the first '!' is dropped; text must hold kCaqeStateTextRoom bytes, and
    // longer names are cut to 99 characters.
    const char* bang = std::strchr(symbol, '!');
    const char* from = bang ? bang + 1 : symbol;
    std::size_t n = std::min<std::size_t>(std::strlen(from), kCaqeStateTextRoom - 1);
    std::memcpy(text, from, n);
    text[n] = '\0';
}

}  // namespace brendl
