// The back-end driver's records (lock manager, named pipes, device table, buffer manager) as a
// 32-bit-target flavour lays them out, with the table bounds the views check every target index
// against.
#pragma once

#include "framework/record.h"

#include <cstdint>

namespace brendl {

// LOCK_REQUEST and the per-unit QUEUE_HEADER arrays of the lock manager.
struct LockLayouts {
    std::uint32_t requestSize;
    Field qElement, sptbl, vid, lun, flags, start, midEnd, midStart, end;
    std::uint32_t message;  // the request's MESSAGE lies this far into it
    std::uint32_t headerSize;
    Field headerFirst;
    std::uint32_t units;  // queue headers of each array
};

// NP_INTERNAL_DATA, NPIPE_CNTL and NP_INTERNAL_MSG.
struct NpLayouts {
    std::uint32_t dataSize;
    Table minor;  // the open pipes' NPIPE_CNTL addresses
    Field freeMsgCount, totalMessages, reloadMessages, reloadCount, npSize, msgSizeInWords;
    std::uint32_t cntlSize;
    TextField pipeName;
    Field process, processPending, readQueue, writeQueue, readIrp, devIndex, deviceObject;
    std::uint32_t messageSize;
    Field flink, length, dataPtr;
};

// The global device table, DEVICE (size and name in DeviceNameLayout) and DEVICE_DRIVER.
struct DeviceTableLayouts {
    std::uint32_t devices;  // table entries examined (ids 0 to devices - 1)
    Field driver, type, mode, minor, openCount, registration, nextDevice;
    std::uint32_t driverSize;
    Table entryPoints;
};

// One row of the buffer manager's group table: the label as printed and the symbol of the word
// holding the group's address.
struct BmGroupRow {
    const char* label;
    const char* symbol;
};

// BM_MEMORY_GROUP, BM_MEMORY_VECTOR and BM_REQ_BLK_S, with the group table.
struct BmLayouts {
    std::uint32_t groupSize;
    Field groupList, groupFree, reqHead, reqTail;
    Table desired, count, lowWater;
    std::uint32_t vectorSize;
    Field vectorFree, vectorList, isAllocated, priority, region, process, groupPtr, memoryPtr;
    std::uint32_t requestSize;
    Field next, type, typeArgument, bytes, requestPriority, quantity, callback, arg1, arg2, requestProcess,
        origQuantity, origCallback, origArg1, origArg2, firstVector;
    std::uint32_t ownerRoom;  // characters of a request's owner name read one at a time
    const BmGroupRow* groups;
    std::uint32_t controlGroups, idGroups;  // the control rows, then the id rows
    std::uint32_t progressEvery;            // vectors between the search's progress lines
};

}  // namespace brendl
