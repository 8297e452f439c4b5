// The memory manager's records placed by path in a target over the CMM fixture module: rings of
// link records, pools with their common descriptors and segments, clients and descriptors, and
// one standard set that the in-process and console tests share.
#pragma once

#include "typed_target.h"

#include <string>
#include <utility>
#include <vector>

namespace cmmtest {

// Base address kept with the other placements; no record in this header is written at it.
constexpr unsigned long long kCmmBase = 0xFFFFF80002000000ull;
// Every record placed by the standard set lies at a fixed offset from this heap address, so the
// records never overlap. Pool and common pairs sit 0x400 apart, clients 0x1000 apart, and
// descriptors and requests 0x100 apart.
constexpr unsigned long long kHeap = 0xFFFFF80000500000ull;
constexpr unsigned long long kPool1 = kHeap + 0x1000, kCommon1 = kHeap + 0x1400;
constexpr unsigned long long kPool2 = kHeap + 0x2000, kCommon2 = kHeap + 0x2400;
constexpr unsigned long long kClient1 = kHeap + 0x3000, kClient2 = kHeap + 0x4000;
constexpr unsigned long long kDesc1 = kHeap + 0x5000, kDesc2 = kHeap + 0x5100, kDesc3 = kHeap + 0x5200;
constexpr unsigned long long kRequest1 = kHeap + 0x6000, kRequest2 = kHeap + 0x6100;
// Size in bytes of one allocation unit, which common() writes into every common descriptor.
constexpr unsigned long long kUnit = 0x1000;
constexpr unsigned long long kFourGiBUnits = 0x100000;  // × kUnit = 4 GiB


// Each helper writes through the typed target, so a record's fields land at the offsets the
// module's type information gives. Helpers that build rings rely on the addresses that the other
// helpers hand back through at().
struct CmmRecords {
    testkit::TypedTarget& t;
    // A default member initializer runs in declaration order, so t must stay declared above this
    // member. The value is the address of the inuse.links member of the module's global pool list,
    // and it serves as the head of the ring that pools() builds.
    unsigned long long poolHead = t.global("CMM!cmmPools", "CMM_POOLS").at("inuse.links");

    // Returns a builder for a record of the given type at the given address. Every helper goes
    // through it, so the same address can be reopened to add more fields.
    testkit::RecordBuilder rec(const char* type, unsigned long long address) { return t.record(type, address); }
    // A ring of link records of type: head, then each element's own link, back to the head.
    void ring(const char* type, unsigned long long head, const std::vector<std::pair<unsigned long long, unsigned long long>>& links)
    {
        // The head acts as the first "previous", so its nextPtr points at the first link. For head
        // H and links {(L1,E1),(L2,E2)} the result is H→L1→L2→H, with L1.element=E1, L2.element=E2
        // and H.element=0.
        unsigned long long previous = head;
        for (const auto& [link, element] : links) {
            rec(type, previous).set("nextPtr", link);
            rec(type, link).set("element", element);
            previous = link;
        }
        // With an empty list the loop does not run, and the head's nextPtr points back at the head
        // itself, which makes an empty ring.
        rec(type, previous).set("nextPtr", head);
        rec(type, head).set("element", 0);
    }
    // Fills a common descriptor with its type, unit count and free count, and makes its in-use
    // memory queue an empty ring. A later inuse() call on the same address rewrites that ring.
    void common(unsigned long long at, std::uint32_t type, unsigned long long units, std::uint32_t freeUnits)
    {
        rec("CMM_POOL_COMMON_DESCRIPTOR", at)
            .set("type", type)
            .set("allocationUnitSize", kUnit)
            .set("totalAllocationUnits", units)
            .set("freeAllocationUnits", freeUnits);
        inuse(at, {});
    }
    // Each descriptor is its own link and element, so the link record is placed at the
    // descriptor's address. The ring head is the inuseMemoryQueue.links member inside the common
    // descriptor at commonAt.
    void inuse(unsigned long long commonAt, const std::vector<unsigned long long>& descs)
    {
        std::vector<std::pair<unsigned long long, unsigned long long>> links;
        for (unsigned long long d : descs)
            links.push_back({d, d});
        ring("CMM_MEMORY_DESCRIPTOR_LINKS", rec("CMM_POOL_COMMON_DESCRIPTOR", commonAt).at("inuseMemoryQueue.links"), links);
    }
    void segment(unsigned long long commonAt, int i, unsigned long long start, unsigned long long length)
    {
        // Builds the member path for slot i, for example i=1 gives "poolMemory[1].MemSegAddress"
        // and "poolMemory[1].MemSegLength".
        const std::string s = "poolMemory[" + std::to_string(i) + "].";
        rec("CMM_POOL_COMMON_DESCRIPTOR", commonAt).set(s + "MemSegAddress", start).set(s + "MemSegLength", length);
    }
    // Writes the pool descriptor and links it to its common descriptor. It then threads the listed
    // clients into a ring headed at the pool's inuseClientQueue.links, with each client used as
    // its own link.
    void pool(unsigned long long at, unsigned long long commonAt, std::uint32_t term, bool user,
              const std::vector<unsigned long long>& clients)
    {
        rec("CMM_POOL_DESCRIPTOR", at).set("commonDescriptorPtr", commonAt).set("termOfUsage", term).set("isUserPool", user);
        std::vector<std::pair<unsigned long long, unsigned long long>> links;
        for (unsigned long long c : clients)
            links.push_back({c, c});
        ring("CMM_CLIENT_DESCRIPTOR_LINKS", rec("CMM_POOL_DESCRIPTOR", at).at("inuseClientQueue.links"), links);
    }
    // Besides the named fields, gives the client two empty rings. The first is the in-use memory
    // queue of the common descriptor embedded at minimumPoolCommon, which inuse() reads as a
    // CMM_POOL_COMMON_DESCRIPTOR at that address. The second is its deferredRequests queue.
    void client(unsigned long long at, const char* name, unsigned long long backing, unsigned long long memory, std::uint32_t small)
    {
        rec("CMM_CLIENT_DESCRIPTOR", at)
            .text("clientName", name)
            .set("backingPoolId", backing)
            .set("currentMemory", memory)
            .set("currentSmallAlloc", small);
        inuse(rec("CMM_CLIENT_DESCRIPTOR", at).at("minimumPoolCommon"), {});
        ring("CMM_REQUEST_LINKS", rec("CMM_CLIENT_DESCRIPTOR", at).at("deferredRequests.links"), {});
    }
    void desc(unsigned long long at, unsigned long long address, std::uint32_t units, unsigned long long owner, unsigned long long ownerPool)
    {
        // The virtual address is the memory address plus a fixed offset. For example, 0x10000000
        // becomes 0xFFFFFA8010000000.
        rec("CMM_MEMORY_DESCRIPTOR", at)
            .set("memoryAddress", address)
            .set("allocationUnits", units)
            .set("virtualAddress", 0xFFFFFA8000000000ull + address)
            .set("clientPtr", owner)
            .set("poolPtr", ownerPool);
    }
    // Threads the given pool descriptors, each used as its own link, into the ring headed at the
    // module's global pool list.
    void pools(const std::vector<unsigned long long>& list)
    {
        std::vector<std::pair<unsigned long long, unsigned long long>> links;
        for (unsigned long long p : list)
            links.push_back({p, p});
        ring("CMM_POOL_DESCRIPTOR_LINKS", poolHead, links);
    }

    // Pool 1: a 4 GiB user data pool of short term with two segments and clients alpha and beta,
    // both backed by pool 2. Pool 2: a 64 KiB system control pool with one segment, whose in-use
    // memory holds three descriptors, and client beta.
    void standard()
    {
        // Pool 1 has 0x100000 units of 0x1000 bytes each, with 0x80000 of them, half the total,
        // marked free.
        common(kCommon1, 2, kFourGiBUnits, 0x80000);
        // Both segments of pool 1 are 0x1000000 bytes (16 MiB) long.
        segment(kCommon1, 0, 0x10000000, 0x1000000);
        segment(kCommon1, 1, 0x30000000, 0x1000000);
        pool(kPool1, kCommon1, 1, true, {kClient1, kClient2});
        // Pool 2 has 16 units of 0x1000 bytes (64 KiB), all of them free, and its single segment
        // below is 0x10000 bytes, the same size.
        common(kCommon2, 1, 16, 16);
        segment(kCommon2, 0, 0x50000000, 0x10000);
        pool(kPool2, kCommon2, 0, false, {kClient2});
        // Alpha reports 3 for its current memory and 100 small allocations. Beta reports 0 for
        // both.
        client(kClient1, "alpha", kPool2, 3, 100);
        client(kClient2, "beta", kPool2, 0, 0);
        // The descriptors start at the first segments of the two pools: 0x10000000 and 0x30000000
        // in pool 1, and 0x50000000 in pool 2. They take 2, 1 and 4 units, and every one records
        // kPool2 as its pool.
        desc(kDesc1, 0x10000000, 2, kClient1, kPool2);
        desc(kDesc2, 0x30000000, 1, kClient1, kPool2);
        desc(kDesc3, 0x50000000, 4, kClient2, kPool2);
        // This call must come after common(kCommon2, ...), because common() resets this ring to
        // empty.
        inuse(kCommon2, {kDesc1, kDesc2, kDesc3});
        pools({kPool1, kPool2});
    }

};

}  // namespace cmmtest
