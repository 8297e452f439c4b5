// The front end's records of the newest first-platform target. The other 32-bit-target flavours
// use the same layouts until their own differ.
#pragma once

#include "frontend/frontend_layouts.h"

namespace brendl::newest {

// Offsets and sizes of the newest first-platform target's data-movement, DCA, unit, non-volatile
// and remap records. The NV numbers depend on each other: listBytes 1140 is listSlots 95 times
// writeRecordSize 12. The 51 lists start at headerOffset 11572, so list 50 starts at 11572 + 50 ×
// 1140 = 68572 and ends at 69712, which is nextByteAfterWriteRecords. listLength 94 is one below
// listSlots, and a list walk stops at index 0. In the remap database, stateHistory's six 4-byte
// slots start at 84 and end at 108, where prevStateIndex lies.
constexpr FrontendLayouts kFrontend = {
    .dataMove =
        {
            .requestSize = 40,
            .next = u32(0),
            .prev = u32(4),
            .srcArg = u32(8),
            .dstArg = u32(12),
            .type = u32(16),
            .srcBlocksRemaining = u32(20),
            .dstBlocksRemaining = u32(24),
            .blocksTransferred = u32(28),
            .iopb = u32(32),
            .tag = u32(36),
            .argSize = 28,
            .link = u32(0),
            .argTag = u32(4),
            .argFlags = u32(8),
            .driver = u32(12),
            .handshakeCallback = u32(16),
            .assignedIrp = u32(20),
            .activeListSize = 8,
            .activeHead = u32(0),
            .readyQueueSize = 128,
            .readyHead = u32(120),
        },
    .dca =
        {
            .requestSize = 3140,
            .next = u32(0),
            .status = u32(8),
            .mcb = u32(20),
            .iopb = u32(24),
            .offset = u32(32),
            .sgPhysicalOffset = u32(40),
            .callback = u32(48),
            .context1 = u32(52),
            .sglType = u8(56),
            .sgList = 60,
        },
    .lu =
        {
            .size = 44,
            .flags = u32(16),
            .attachData = u32(20),
            .device = u32(28),
            .notificationIrps = u32(32),
            .pendingCapacityChange = u32(40),
        },
    .nv =
        {
            .writeRecordSize = 12,
            .statusRecordSize = 8,
            .normalRecords = 4440,
            .maxSize = 4740,
            .revisionOffset = 16,
            .assignWords = 228,
            .nextAvailableFreeByte = 8572,
            .headerOffset = 11572,
            .listLength = 94,
            .listBytes = 1140,
            .listSlots = 95,
            .hashTableSize = 51,
            .numLists = 51,
            .nextByteAfterWriteRecords = 69712,
            .lba = u32(0),
            .count = u16(4),
            .nextIndex = u8(6),
            .unitId = u32(8),
        },
    .remap =
        {
            .databaseSize = 120,
            .requestList = u32(4),
            .listCount = u32(12),
            .listFullCount = u32(16),
            .waitListFullCount = u32(32),
            .master = u32(52),
            .peerSyncing = u32(56),
            .peerInitted = u32(60),
            .state = u32(68),
            .activeRemapTs = u32(72),
            .stateHistory = {84, 4, 6},
            .prevStateIndex = u32(108),
            .sleepTimeTenths = u32(112),
            .requestSize = 104,
            .type = u32(0),
            .object = u32(4),
            .address = u64(8),
            .blocks = u32(16),
            .blocksRemaining = u32(24),
            .nextAddress = u64(32),
            .aborted = u32(40),
            .requestModified = u32(44),
            .currentAddress = u64(48),
            .currentBlocks = u32(56),
            .retryCount = u32(60),
            .progressCheckpoint = u64(64),
            .link = u32(96),
            .lunType = 1,
        },
};

}  // namespace brendl::newest
