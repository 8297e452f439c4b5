// The extension's model of the cache queue elements (CAQEs): readers, array membership, links by
// name, the SG pool ranges, the in-use maps and tallies, and the list of all host-interface queue
// elements (HIQEs). State here lives while the extension stays loaded.
#pragma once

#include "cache/cache_layouts.h"
#include "cache/caqe_names.h"
#include "framework/abort.h"
#include "framework/record.h"

#include <cstdint>
#include <vector>

namespace brendl {

const CacheLayouts& cacheLayouts();

// A host copy of one CA_QUEUE_ELEMENT.
using CaqeBuffer = Record;
CaqeBuffer caqeBuffer();

// 328 bytes at address; "Read CA_QUEUE_ELEMENT @ ... failed." and false on failure.
bool ca_read_caqe(std::uint32_t address, CaqeBuffer& caqe);
// One word at address (a symbol's); on failure "CA_QUEUE_ELEMENT Pointer" is named and value kept.
bool ca_read_caqe_ptr(std::uint32_t address, std::uint32_t& value);
// The pointer word at a symbol (0 when it does not resolve or the read fails).
std::uint32_t ca_read_caqe_symbol(const char* symbol);
// A HI_QUEUE_ELEMENT; "HIQE" is named on failure.
bool hiqe_read(std::uint32_t address, Record& hiqe);

constexpr const char* kInternalArraySymbol = "VERIDADOR!ca_internal_caqe_array";
constexpr const char* kHostArraySymbol = "VERIDADOR!ca_caqe_array";
constexpr const char* kInternalPoolSymbol = "VERIDADOR!ca_internal_caqe_pool";
constexpr const char* kHostPoolSymbol = "VERIDADOR!ca_caqe_pool";

// The index of address in the array at base with count elements, or -1 when it is not the start
// of one of them.
std::int32_t caqe_array_index(std::uint32_t base, std::uint32_t count, std::uint32_t address);
bool caqe_is_internal(std::uint32_t address);
bool caqe_is_host(std::uint32_t address);
bool caqe_is_array_element(std::uint32_t address);
const char* caqe_kind_text(std::uint32_t address);

// "next_caqe" 1, "next_waiter" 2, "next_request_caqe" 3, "next_sync" 4, "prev_caqe" 5, else 0.
int caqe_link_index(const char* name);
// The link word of that index; 0 for any other index.
std::uint32_t caqe_link_field(const CaqeBuffer& caqe, int index);

// SG pools.
enum class SgPool { write, flush, read, prefetch };
void ca_load_sg_pool_ranges();
bool ca_in_write_sg_pool(std::uint32_t address);
bool ca_in_flush_sg_pool(std::uint32_t address);
bool ca_in_read_sg_pool(std::uint32_t address);
bool ca_in_prefetch_sg_pool(std::uint32_t address);
// The heap memory an SG list of n elements takes (unsigned 32-bit arithmetic).
std::uint32_t ca_sg_alloc_size(std::uint32_t n);

// The in-use maps: one entry per element, true when the element is not on its free pool.
struct CaqeInUseMaps {
    std::vector<std::uint8_t> internalInUse, hostInUse;  // sized by the layouts when built
    std::uint32_t internalCount = 0, hostCount = 0;
    std::uint32_t internalArray = 0, hostArray = 0;
    bool inUse(bool host, std::uint32_t index) const;
};
const CaqeInUseMaps& caqe_in_use_maps();

struct CaqeTallies {
    std::uint32_t readMinor[kCaqeMinorStateCounters] = {};
    std::uint32_t writeMinor[kCaqeMinorStateCounters] = {};
    std::uint32_t hostReads = 0, prefetches = 0, hostWrites = 0, flushes = 0, dataMovements = 0;
    std::uint32_t caqeCount = 0, pageSum = 0, missingPageSum = 0;  // the one-line table
};
CaqeTallies& caqe_tallies();

// The terse flag of ca_caqe.
extern bool caqe_terse;

// Rebuilds both maps and counts, clearing the tallies (but the line counters); progress lines
// on request. Returns false after a break.
bool ca_load_caqe_free_maps(bool progressLines = true);

// Visits every in-use CAQE of one array (by the maps) at base whose read succeeds, with
// flagCondition those with one of its bits set: visit(address, caqe). False after a break.
template <class Visit>
bool ca_for_each_in_use(std::uint32_t base, bool hostArray, std::uint32_t flagCondition, Visit visit) {
    const CacheLayouts& L = cacheLayouts();
    std::uint32_t count = hostArray ? L.hostCaqes : L.internalCaqes;
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    CaqeBuffer caqe = caqeBuffer();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (abortRequested())
            return false;
        if (!maps.inUse(hostArray, i))
            continue;
        std::uint32_t address = base + L.caqe.size * i;
        if (!ca_read_caqe(address, caqe))
            continue;
        if (flagCondition != 0 && (caqe.word(L.caqe.flags) & flagCondition) == 0)
            continue;
        visit(address, caqe);
    }
    return true;
}

// Each list (CaqeGroup) in turn: its array address read afresh, then heading(group), then its
// elements through ca_for_each_in_use. The address is read before the heading, so a failed read
// is told above it. False after a break.
template <class Heading, class Visit>
bool ca_for_each_group(Heading heading, Visit visit) {
    struct Pass {
        CaqeGroup group;
        bool hostArray;
        std::uint32_t flag;
    };
    constexpr Pass passes[] = {{CaqeGroup::additional, false, kAdditionalCaqe},
                               {CaqeGroup::flush, false, kFlushCaqe},
                               {CaqeGroup::host, true, 0}};
    for (const Pass& p : passes) {
        std::uint32_t base = ca_read_caqe_symbol(p.hostArray ? kHostArraySymbol : kInternalArraySymbol);
        heading(p.group);
        if (!ca_for_each_in_use(base, p.hostArray, p.flag, visit))
            return false;
    }
    return true;
}

// True when address is on the driver's list of all HIQEs (read once per load).
bool hiqe_in_all_pool(std::uint32_t address);

// The naming functions that count: the operation (short name in terse mode) and the minor state.
const char* caqe_op_name(std::uint32_t opcode, std::uint32_t hostId);
const char* caqe_minor_state_name(std::uint32_t state, std::int32_t tallyKind);

// The symbol text of the element's state routine without its module part, at most 99 characters.
constexpr std::uint32_t kCaqeStateTextRoom = 100;
void caqe_state_text(const CaqeBuffer& caqe, char* text);

}  // namespace brendl
