// The cache queue elements (CAQEs) of the 64-bit-target flavour: where the two element arrays lie,
// which elements are in use, element links by name, the freeze queue, the list of all HIQEs and the
// four SG pool ranges, all read by type and field name. The state here lives while the library
// stays loaded; the commands rebuild it as they need it.
#pragma once

#include "cache/caqe_names.h"
#include "framework/abort.h"
#include "framework/walk.h"
#include "target64/typed_read.h"

#include <array>
#include <cstdint>

namespace brendl::t64 {

constexpr const char* kCaqeType = "CA_QUEUE_ELEMENT";
constexpr const char* kCaqeFlagsType = "CA_CAQE_FLAGS";
constexpr const char* kCaqeHeaderType = "CA_QUEUE_HEADER";
constexpr const char* kInternalCaqeArray = "VERIDADOR!ca_internal_caqe_array";
constexpr const char* kHostCaqeArray = "VERIDADOR!ca_caqe_array";
constexpr const char* kInternalCaqePool = "VERIDADOR!ca_internal_caqe_pool";
constexpr const char* kHostCaqePool = "VERIDADOR!ca_caqe_pool";

// Room of the internal map: ca_internal_caqe_count for up to 960 FRUs. The host array's size.
constexpr std::uint32_t kInternalCaqeFlags = 3904;
constexpr std::uint32_t kHostCaqes = 1040;
// HIQEs of the all-HIQEs chain kept at most.
constexpr std::uint32_t kAllHiqes = 1040;
// Elements of one SG list.
constexpr std::uint32_t kSgListElements = 129;

struct CaqeInUseMaps {
    std::array<std::uint8_t, kInternalCaqeFlags> internalInUse{};
    std::array<std::uint8_t, kHostCaqes> hostInUse{};
    std::uint32_t internalCount = 0, hostCount = 0;
    std::uint64_t internalArraySymbol = 0, hostArraySymbol = 0, internalPoolSymbol = 0, hostPoolSymbol = 0;
    std::uint64_t internalFirst = 0, hostFirst = 0;  // element 0 of each array
    bool inUse(bool host, std::uint32_t index) const;
};
const CaqeInUseMaps& caqe_in_use_maps();

struct CaqeTallies {
    std::uint32_t readMinor[kCaqeMinorStateCounters] = {};
    std::uint32_t writeMinor[kCaqeMinorStateCounters] = {};
    std::uint32_t hostReads = 0, prefetches = 0, hostWrites = 0, flushes = 0, dataMovements = 0;
    std::uint32_t rows = 0, pages = 0, missingPages = 0;  // the one-line table
};
CaqeTallies& caqe_tallies();
void caqe_clear_line_totals();

// The terse form of ca_caqe; read by DeconstructCaqe and caqe_op_name.
extern bool caqe_terse;

// SG pools: WRITE, FLUSH, READ, PREFETCH as inclusive 64-bit ranges from the pool base.
struct SgRange {
    std::uint64_t start = 0, end = 0;
    bool holds(std::uint64_t id) const { return id >= start && id <= end; }
};
struct SgPoolRanges {
    std::uint64_t base = 0;  // 0: not loaded
    SgRange write, flush, read, prefetch;
};
const SgPoolRanges& sg_pool_ranges();
void ca_load_sg_pool_ranges();
bool ca_sg_in_write_pool(std::uint64_t id);
bool ca_sg_in_flush_pool(std::uint64_t id);
bool ca_sg_in_read_pool(std::uint64_t id);
bool ca_sg_in_prefetch_pool(std::uint64_t id);
// "FLUSH", "READ", "WRITE", "PREFETCH" or "Unknown", tested in that order.
const char* ca_sg_kind_name(std::uint64_t id);
// The heap memory of an SG list of sgLen + 1 elements with its vector: ((L + 1) S + V - 1) / V + 1
// vectors of V bytes, S and V the sizes of BM_SG_ELEMENT and BM_MEMORY_VECTOR; 0 when V is 0.
std::uint32_t ca_sg_memory_size(std::uint32_t sgLen);
// One SG list's bytes with its vector: 129 S + V.
std::uint64_t ca_sg_list_bytes();

// Rebuilds the in-use maps and clears the tallies but the one-line totals. False after a break
// (the maps then stay half built).
bool ca_load_caqe_free_maps();

// Element 0 of an array, read as a target pointer at its symbol (a short read is reported).
std::uint64_t caqe_array_first(const char* symbol);

// visit(element address) for each in-use element of the array whose element 0 is first, by the
// maps, with a break test before each index; visit returns false to end the command. False after
// a break or when visit ended it; no element at all for an element size of 0.
template <class Visit>
bool caqe_for_each_in_use(std::uint64_t first, std::uint32_t count, bool hostArray, Visit visit) {
    std::uint64_t size = GetTypeSize(kCaqeType);
    const CaqeInUseMaps& maps = caqe_in_use_maps();
    WalkGuard walk(count);
    for (std::uint32_t i = 0; i < count && size != 0; ++i) {
        if (!walk.next())
            return stickyAbort == 0;
        if (maps.inUse(hostArray, i) && !visit(first + i * size))
            return false;
    }
    return stickyAbort == 0;
}
bool caqe_is_internal_element(std::uint64_t address);
bool caqe_is_host_element(std::uint64_t address);
bool caqe_is_array_element(std::uint64_t address);
const char* caqe_kind_text(std::uint64_t address);

// "next_caqe" 1, "next_waiter" 2, "next_request_caqe" 3, "next_sync" 4, "prev_caqe" 5, else 0.
int caqe_link_index(const char* name);
// The address in that link of the element; 0 for any other index and on failure.
std::uint64_t caqe_follow_link(std::uint64_t element, int index);
// flag becomes 1 when the element waits on the freeze queue, else 0.
void caqe_on_freeze_queue(std::uint64_t element, int& flag);

// True when address is one of the HIQEs of the all-HIQEs chain. The pool is fixed when the driver
// starts: the chain is read at the first question and kept while the library stays loaded, so a
// short read in it is told once. A failed link-offset lookup or a break leaves it unread, and the
// next question reads it again.
bool hiqe_in_all_pool(std::uint64_t address);

// The naming functions that count in the tallies: the operation (opcode 1 a host read or a
// prefetch, 2 a host write or a flush, by hostXfer; 14 a data movement; the short name in terse
// form) and the minor state (tally 1 read, 2 write, others none).
const char* caqe_op_name(std::uint32_t opcode, std::uint64_t hostXfer);
const char* caqe_minor_state_name(std::uint32_t state, std::int32_t tally);

// Word n of args (1: the first; a leading blank makes it empty), at most kCaqeNameRoom - 1
// characters, after "evaluating...  %s \n" with the whole word.
constexpr std::uint32_t kCaqeNameRoom = 100;
void ca_arg_token(const char* args, int n, char* text);

}  // namespace brendl::t64
