// The front end's records of a 32-bit target as its views read them: the storage driver's
// non-volatile write-record lists and the remap thread's database. Each 32-bit-target profile
// points at one FrontendLayouts (frontend/frontend_newest_layouts.h for the newest first-platform
// target).
#pragma once

#include "framework/profile.h"
#include "framework/record.h"

#include <cstdint>

namespace brendl {

// The non-volatile image: the driver's defines (most only printed), the list tables' size and one
// NV_WRITE_RECORD (lba and count stored big-endian).
struct NvLayout {
    std::uint32_t writeRecordSize, statusRecordSize, normalRecords, maxSize;
    std::uint32_t revisionOffset, assignWords, nextAvailableFreeByte;
    std::uint32_t headerOffset;  // image offset of list 0
    std::uint32_t listLength;    // records a list holds at most: the bound of a list walk
    std::uint32_t listBytes;     // listSlots write records
    std::uint32_t listSlots;
    std::uint32_t hashTableSize;
    std::uint32_t numLists;  // words of each list table
    std::uint32_t nextByteAfterWriteRecords;
    Field lba, count, nextIndex, unitId;
};

// REMAP_DATABASE and REMAP_TS.
struct RemapLayout {
    std::uint32_t databaseSize;
    Field requestList, listCount, listFullCount, waitListFullCount, master, peerSyncing, peerInitted;
    Field state, activeRemapTs;
    Table stateHistory;
    Field prevStateIndex, sleepTimeTenths;
    std::uint32_t requestSize;
    Field type, object, address, blocks, blocksRemaining, nextAddress, aborted, requestModified;
    Field currentAddress, currentBlocks, retryCount, progressCheckpoint, link;
    std::uint32_t lunType;  // the Type of a request that names a unit
};

struct FrontendLayouts {
    NvLayout nv;
    RemapLayout remap;
};

inline const FrontendLayouts& frontendLayouts() { return *target32().frontend; }
inline const NvLayout& nvLayouts() { return frontendLayouts().nv; }
inline const RemapLayout& remapLayouts() { return frontendLayouts().remap; }

}  // namespace brendl
