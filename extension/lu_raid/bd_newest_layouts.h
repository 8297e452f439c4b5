// The on-disk database service, bind-driver and clean/dirty table records in the newest
// first-platform target. The flavours whose targets lay a record out otherwise start from a copy
// of these and change what differs.
#pragma once

#include "lu_raid/bd_layouts.h"

namespace brendl::newest {

// Offsets and sizes are in bytes, and the table triples add up as start, entry size and count. The
// manifest's 64 + 11 × 40 = 504 is where userDirectory starts in the 512-byte FRU_INFO, and DDE
// disks end at 44 + 16 × 4 = 108. The CLDUB table ends at 16 + 2086 × 4 = 8360, where cldts
// begins, and the ioctl records end at 8 + 24 × 24 = 584. The 2086 bind-driver units match the
// CLDUB and CLDTS counts. Designated initializers must follow each struct's declaration order, so
// a new field goes in at its declared place.
inline constexpr DiskServiceLayouts kDiskServices = {
    .odbs =
        {
            .odbs = {.size = 64, .vid = u32(16), .state = u32(20), .openCount = u32(24), .xorVid = u32(28),
                     .fruInfoTable = u32(36), .fruCount = u32(40), .frusIniting = u32(44),
                     .requestsSent = u32(48), .activeSet = u32(52), .busyQueue = u32(60)},
            .fruInfo = {.size = 512, .lastFru = 120, .state = u32(0), .diskHandle = u32(4), .flags = u32(8),
                        .lockSender = u32(12), .lockRequest = u32(16), .lockMessage = u32(20),
                        .revision = u32(24), .updateCount = u32(40), .manifestQuota = u32(52),
                        .manifestTypes = u32(56), .manifest = {64, 40, 11}, .manType = u32(0),
                        .manEntrySize = u32(4), .manEntries = u32(8), .manPrimary = u64(12),
                        .manSecondary = u64(20), .publicBind = u64(296), .userDirectory = u32(504),
                        .externalDirectory = u32(508)},
            .dde = {.size = 108, .revision = u32(0), .updateCount = u32(8), .dboType = u32(12),
                    .algorithm = u32(16), .entries = u32(20), .infoRev = u32(24), .infoBpe = u32(28),
                    .start = u64(32), .diskCount = u32(40), .disks = {44, 4, 16}},
            .set = {.setSize = 28, .first = u32(8), .count = u32(16), .nodeSize = 16, .next = u32(4),
                    .setNode = u32(8), .request = u32(12), .queueSize = 16, .queueFirst = u32(4),
                    .queueCount = u32(12), .elementSize = 16, .elementRequest = u32(0)},
            .request = {.id = u32(4), .opcode = u32(8), .flags = u32(12), .status1 = u32(16), .status2 = u32(20),
                        .errors = u32(24), .outSubreqs = u32(28), .subreqs = u32(32), .subReqArray = u32(36),
                        .state = u32(44), .bufId = u32(48), .addr = u64(56), .size = u32(64), .ioReqSize = 248,
                        .ioReqIorb = 72, .ioReqDde = 132, .subIoReqSize = 88, .fruIndex = u32(72),
                        .dboType = u32(80), .xferSize = u32(84), .fruIoReqSize = 144, .bmReqBlk = u32(72)},
            .iorb = {.size = 56, .opcode = u32(0), .lba = u64(8), .blocks = u32(16), .flags = u32(20),
                     .sender = u32(24), .requestId = u32(28), .buffer = u32(32), .priority = u32(40),
                     .age = u32(44), .status = u32(48), .extra = u32(52)},
        },
    .bind =
        {
            .gb = {.units = 2086, .freedQueue = 8348, .freedQueueSize = 20, .freedSubQueue = 2597040,
                   .pendingSub = 2597052, .pendingUserBuffer = 3244232, .pendingZeroFill = 3244244,
                   .pendingMemory = 3401992, .queueSize = 12, .head = u32(0), .tail = u32(4), .count = u32(8)},
            .db = {.size = 2060, .activeQueue = 4, .zeroMapTable = u32(28), .zeroMapTableSize = u32(32), .unit = u32(36),
                   .group = u32(44), .dataDrives = u32(48), .flags = u32(56), .ioctlLog = 64,
                   .chunkSize = u32(648), .zeroCheckpointLba = u64(656), .zeroCheckpointChunk = u32(664),
                   .totalChunks = u32(668), .uninitChunks = u32(672), .zeroMapLba = u64(688),
                   .zeroMapChunk = u32(696), .userDataLba = u64(704), .userDataChunk = u32(712), .stats = 716,
                   .bzRate = u32(2056)},
            .bdts = {.size = 632, .iorb = 32, .iorbOpcode = u32(32), .iorbLba = u64(40), .iorbBlocks = u32(48),
                     .iorbFlags = u32(52), .iorbSender = u32(56), .iorbRequestId = u32(60), .iorbBuffer = u32(64),
                     .iorbSize = 56, .algorithm = u32(88), .unit = u32(92), .group = u32(96),
                     .startLba = u64(104), .currentLba = u64(112), .count = u64(120), .remaining = u64(128),
                     .transferred = u64(136), .flags = u32(152), .error = u32(156), .lock = u32(176),
                     .udataLock = u32(180), .zmLock = u32(184), .subBdts = u32(188), .historyIndex = u32(588),
                     .history = {592, 4, 4}, .stamp = u64(616), .lockSize = 104, .lockStart = u64(32),
                     .lockMidend = u64(40), .lockMidstart = u64(48), .lockEnd = u64(56)},
            .zeroMap = {.pageSize = 68, .pageFlags = u8(24), .sectors = u32(32), .callbackHead = u32(44),
                        .callbackTail = u32(48), .callbackCount = u32(52), .sectorSize = 520, .sectorsPerPage = 8,
                        .bitmap = {4, 1, 508}},
            .logs = {.statsSize = 44, .counters = {0, 4, 11}, .ioctlLogSize = 584, .index = u32(0),
                     .records = {8, 24, 24}, .code = u32(0), .sender = u32(4), .lba = u64(8), .extra = u32(16)},
        },
    .cld =
        {
            .tableSize = 70432, .availableHead = u32(0), .cmVid = u32(8), .cldubs = {16, 4, 2086},
            .cldts = {8360, 16, 2086}, .memWaitCount = u32(70416), .freeHead = u32(70420),
            .freeTail = u32(70424), .freeCount = u32(70428), .cldubSize = 128, .vid = u32(0),
            .openCount = u32(4), .lu = u32(8), .firstActive = u32(12), .lastActive = u32(16), .state = u32(20),
            .cleanTimeout = u32(24), .memoryTs = u32(28), .fruCount = u16(32), .waitCount = u16(34),
            .frus = {36, 4, 16}, .lastAck = u8(100), .kludgeTimeout = u32(104), .kludgeCount = u32(108),
            .stopVid = u32(112), .stopRequest = u32(116), .stopFlags = u32(120), .fruSize = 288, .fru = u32(0),
            .hstart = u8(4), .vdAck = u8(5), .dhCode = u16(6), .odbRequest = u32(8), .tsSize = 16,
            .tsVid = u16(0), .tsFlags = u16(2), .tsRequest = u32(4), .tsBusyRequest = u32(8), .tsNext = u32(12),
            .memoryTsSize = 28, .memoryTsNext = u32(24),
        },
};

}  // namespace brendl::newest
