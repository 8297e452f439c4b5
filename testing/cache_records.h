// Builders of the cache driver's records, laid out by the active flavour's profile, and a cache
// target for the fake host: the two CAQE arrays with their free pools and the driver's queues at
// fixed addresses.
#pragma once

#include "cache/cache_layouts.h"
#include "fake_host.h"
#include "framework/record.h"
#include "framework/record_image.h"

#include <cstdint>
#include <vector>

namespace testkit {

// The layouts of the profile in force.
const brendl::CacheLayouts& cacheLayouts();

using brendl::RecordImage;

// Records of their flavour size.
RecordImage caqeImage();
RecordImage caQueueHeaderImage();
RecordImage hiqeImage();
RecordImage cacheDriverDataImage();
RecordImage bmMemoryVectorImage();
RecordImage bmSgElementImage();
RecordImage cmiPhysicalSgElementImage();
RecordImage caHeapImage();
RecordImage cacheMessageImage();
RecordImage internalMsgImage();
RecordImage edEventQueueImage();
RecordImage cmiCmbImage();
RecordImage cmiVirtualSgElementImage();
RecordImage cmiMdbImage();
RecordImage caCacheRecordImage();

// The CAQE machinery at fixed addresses: the symbols of both arrays, both free pools, the SG pool
// base, the all-HIQE list, the freeze queue and the per-unit request and sync queues resolve, and
// the arrays are mapped (all elements zero, both pools empty).
struct CacheTarget {
    static constexpr std::uint64_t kInternalArraySymbol = 0x80100000, kHostArraySymbol = 0x80100004,
                                   kInternalPoolSymbol = 0x80100008, kHostPoolSymbol = 0x8010000C,
                                   kPoolsSymbol = 0x80100010, kAllHiqesSymbol = 0x80100014,
                                   kVaultSymbol = 0x80100020, kFreezeQueue = 0x80100100,
                                   kRequestQueue = 0x80200000, kSyncQueue = 0x80300000;
    static constexpr std::uint32_t kInternalBase = 0x81000000, kHostBase = 0x82000000, kSgPoolBase = 0x90000000;

    explicit CacheTarget(FakeHost& host);

    std::uint32_t internal(std::uint32_t i) const;
    std::uint32_t hostCaqe(std::uint32_t i) const;
    // Chains the elements (addresses) through next_caqe from the pool head; the last ends with 0.
    // Each element's other bytes are kept.
    void freePool(bool hostPool, const std::vector<std::uint32_t>& elements);
    // A CAQE at address: the image's bytes replace what was there.
    void put(std::uint32_t address, const RecordImage& caqe);
    // The queue header of the freeze queue, or of unit u of the request or sync queue.
    void queue(std::uint64_t header, std::uint32_t first, std::uint32_t length);

    FakeHost& host;
};

}  // namespace testkit
