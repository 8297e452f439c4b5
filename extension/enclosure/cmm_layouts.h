// The common memory manager's records as a 32-bit-target flavour lays them out.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

struct CmmLayouts {
    // CMM_*_LINKS: every list of the manager is a chain of these.
    std::uint32_t linkSize;
    Field linkNext, linkElement;
    // CMM_POOLS, the root.
    std::uint32_t rootSize;
    Field rootFirstLink;
    // CMM_POOL_DESCRIPTOR.
    std::uint32_t poolSize;
    Field poolNextLink, isUserPool, termOfUsage, inuseClientQueue, commonDescriptor;
    // CMM_POOL_COMMON_DESCRIPTOR with its CMM_SGL segments.
    std::uint32_t commonSize;
    Table segments;
    Field segmentLength, segmentAddress;
    Field poolType, allocationUnitSize, totalAllocationUnits, freeAllocationUnits, maxContiguousFree,
        freeEntries, inuseMemoryQueue;
    // CMM_CLIENT_DESCRIPTOR with its embedded minimum pool.
    std::uint32_t clientSize;
    Field clientNextLink;
    TextField clientName;
    std::uint32_t minimumPool, minimumPoolCommon;
    Field currentSmallAlloc, currentMemory, maximumMemory, backingPool, deferredRequests;
    // CMM_MEMORY_DESCRIPTOR.
    std::uint32_t descriptorSize;
    Field descriptorNextLink, memoryAddress, virtualAddress, allocationUnits, descriptorPool, descriptorClient;
    // CMM_REQUEST.
    std::uint32_t requestSize;
    Field requestNextLink, callbackSgl, numberOfBytes, clientPrivate;
};

}  // namespace brendl
