/*
 * Sizes the cache driver's record images from the 32-bit target profile, and sets up a fake-host
 * target for the cache driver. CacheTarget resolves the cache symbols to fixed addresses, points
 * the two CAQE array symbols at their arrays, and maps the queue headers and the arrays. Tests
 * then place CAQEs with put, chain free pools with freePool and write queue headers with queue,
 * all into memory the constructor mapped.
 */
#include "cache_records.h"

#include "framework/profile.h"

namespace testkit {

const brendl::CacheLayouts& cacheLayouts() { return *brendl::target32().cache; }

RecordImage caqeImage() { return RecordImage(cacheLayouts().caqe.size); }
RecordImage caQueueHeaderImage() { return RecordImage(cacheLayouts().queueHeader.size); }
RecordImage hiqeImage() { return RecordImage(cacheLayouts().hiqe.size); }
RecordImage cacheDriverDataImage() { return RecordImage(cacheLayouts().driverData.size); }
RecordImage bmMemoryVectorImage() { return RecordImage(cacheLayouts().sg.vectorSize); }
RecordImage bmSgElementImage() { return RecordImage(cacheLayouts().sg.elementSize); }
RecordImage cmiPhysicalSgElementImage() { return RecordImage(cacheLayouts().sg.cmiElementSize); }
RecordImage caHeapImage() { return RecordImage(cacheLayouts().sg.heapSize); }
RecordImage cacheMessageImage() { return RecordImage(cacheLayouts().messages.messageSize); }
RecordImage internalMsgImage() { return RecordImage(cacheLayouts().messages.internalSize); }
RecordImage edEventQueueImage() { return RecordImage(cacheLayouts().messages.edQueueSize); }
RecordImage cmiCmbImage() { return RecordImage(cacheLayouts().messages.cmbSize); }
RecordImage cmiVirtualSgElementImage() { return RecordImage(cacheLayouts().messages.virtualSgSize); }
RecordImage cmiMdbImage() { return RecordImage(cacheLayouts().messages.mdbSize); }
RecordImage caCacheRecordImage() { return RecordImage(cacheLayouts().messages.cacheRecordSize); }

CacheTarget::CacheTarget(FakeHost& h) : host(h) {
    const brendl::CacheLayouts& L = cacheLayouts();
    host.resolve("VERIDADOR!ca_internal_caqe_array", kInternalArraySymbol);
    host.resolve("VERIDADOR!ca_caqe_array", kHostArraySymbol);
    host.resolve("VERIDADOR!ca_internal_caqe_pool", kInternalPoolSymbol);
    host.resolve("VERIDADOR!ca_caqe_pool", kHostPoolSymbol);
    host.resolve("VERIDADOR!ca_cache_pools_p", kPoolsSymbol);
    host.resolve("VERIDADOR!sfeAllHiqes", kAllHiqesSymbol);
    host.resolve("VERIDADOR!VAULT_caqe", kVaultSymbol);
    host.resolve("VERIDADOR!ca_freeze_queue", kFreezeQueue);
    host.resolve("VERIDADOR!ca_request_queue", kRequestQueue);
    host.resolve("VERIDADOR!ca_sync_queue", kSyncQueue);
    // The pool heads and the HIQE list start at 0, which leaves each one empty until a test fills
    // it in.
    host.memory.put32(kInternalArraySymbol, kInternalBase);
    host.memory.put32(kHostArraySymbol, kHostBase);
    host.memory.put32(kInternalPoolSymbol, 0);
    host.memory.put32(kHostPoolSymbol, 0);
    host.memory.put32(kPoolsSymbol, kSgPoolBase);
    host.memory.put32(kAllHiqesSymbol, 0);
    // The vault symbol is given 16 mapped bytes.
    host.memory.map(kVaultSymbol, 16);
    host.memory.map(kFreezeQueue, L.queueHeader.size);
    // The request and sync queues get one header per unit. The freeze queue gets a single header.
    host.memory.map(kRequestQueue, std::uint64_t{L.queueHeader.size} * L.units);
    host.memory.map(kSyncQueue, std::uint64_t{L.queueHeader.size} * L.units);
    // Each array is sized as the CAQE record size times the count from the layout.
    host.memory.map(kInternalBase, std::uint64_t{L.caqe.size} * L.internalCaqes);
    host.memory.map(kHostBase, std::uint64_t{L.caqe.size} * L.hostCaqes);
}

// Element i lies at base + size * i. For example, a size of 0x40 and i = 3 gives base + 0xC0.
std::uint32_t CacheTarget::internal(std::uint32_t i) const { return kInternalBase + cacheLayouts().caqe.size * i; }
std::uint32_t CacheTarget::hostCaqe(std::uint32_t i) const { return kHostBase + cacheLayouts().caqe.size * i; }

void CacheTarget::freePool(bool hostPool, const std::vector<std::uint32_t>& elements) {
    const brendl::CaqeLayout& C = cacheLayouts().caqe;
    // An empty list writes 0 to the pool head, and the loop below then does nothing.
    host.memory.put32(hostPool ? kHostPoolSymbol : kInternalPoolSymbol, elements.empty() ? 0 : elements.front());
    // Each element's nextCaqe points to the following element, and the last gets 0. For example,
    // {A, B, C} links A to B, B to C and C to 0.
    for (std::size_t i = 0; i < elements.size(); ++i)
        host.memory.put32(elements[i] + C.nextCaqe.offset, i + 1 < elements.size() ? elements[i + 1] : 0);
}

void CacheTarget::put(std::uint32_t address, const RecordImage& caqe) { caqe.place(host.memory, address); }

void CacheTarget::queue(std::uint64_t header, std::uint32_t first, std::uint32_t length) {
    const brendl::CaQueueHeaderLayout& Q = cacheLayouts().queueHeader;
    RecordImage image = caQueueHeaderImage();
    // Only the first-element and length fields are set, and the image is placed at header as a
    // whole.
    image.set(Q.first, first).set(Q.queueLength, length);
    image.place(host.memory, header);
}

}  // namespace testkit
