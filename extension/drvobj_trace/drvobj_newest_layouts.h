// The driver-object and request records of the newest first-platform target. The flavours whose
// targets lay a record out otherwise start from a copy of these and change what differs.
#pragma once

#include "drvobj_trace/drvobj_layouts.h"

namespace brendl::newest {

// A disk's dead-information retry counters in the order shown.
inline constexpr DhCounterRow kDhCounters[] = {
    {u16(236), "\nDev busy count \t\t\t%d out of %d", 30, true},
    {u16(238), "\nDev reserved count \t\t%d out of %d", 100, true},
    {u16(240), "\nNot ready count \t\t%d out of %d", 5, true},
    {u16(242), "\nBecoming ready count \t\t%d out of %d", 140, true},
    {u16(244), "\nAborted command error count \t\t%d out of %d", 10, true},
    {u16(246), "\nGen firmware error count \t\t%d out of %d", 2, true},
    {u16(248), "\nHardware error no spare count \t\t%d out of %d", 1, true},
    {u16(250), "\nMedia error write error count \t\t%d out of %d", 1, true},
    {u16(252), "\nInvalid request error count \t\t%d out of %d", 2, true},
    {u16(254), "\nDev detected error count \t%d out of %d", 5, true},
    {u16(256), "\nhardware write fault count \t%d out of %d", 5, true},
    {u16(258), "\ninternal target failure count \t%d out of %d", 5, true},
    {u16(260), "\nScsi timeout count \t\t%d out of %d", 10, true},
    {u16(262), "\nBus reset count \t\t%d out of %d", 10, true},
    {u16(264), "\nScsi protocol count \t\t%d out of %d", 4, true},
    {u16(266), "\nScsi selection count \t\t%d out of %d", 4, true},
    {u16(268), "\nOther count \t\t\t%d", 0, false},
    {u16(272), "\nRemaps this request count \t%d out of %d", 8, true},
    {u16(270), "\nModify disk cache retry count \t%d out of %d", 10, true},
};

// The memory map's regions with a free region of their own.
inline constexpr MemFreeRegionRow kMemFreeRegions[] = {
    {0, u32(32), u32(36)},
    {1, u32(40), u32(44)},
    {4, u32(48), u32(52)},
};

// A HIQE's LU lines: source and destination for a data move, else the one LU.
void hiqeLunLines(const Record& hiqe);
// Links the declared hiqeLunLines into the body table. kDrvObj.bodies points at this table, so
// print_hiqe on a target with this layout prints a HIQE's LU lines through it.
inline constexpr DrvObjBodies kDrvObjBodies = {.hiqeLunLines = &hiqeLunLines};

// Offsets are bytes from each record's start, and u8, u16, u32 and u64 give a field's width. A
// triple such as waitingQ {56, 4, 4} gives an array's offset, stride and count: four heads at 56,
// 60, 64 and 68, just before reservedQ at 72. Likewise entryPoints {0, 4, 11} fills the 44-byte
// DEVICE_DRIVER. clock.shortLists must stay a power of two, because !clkevent masks with it: slot
// 120 and walked list 3 give (3 - 120) & 127 = 11.
inline constexpr DrvObjLayouts kDrvObj = {
    .irp =
        {.size = 112, .cancel = u8(36), .currentStackLocation = u32(96), .listEntry = 88, .stackSize = 36,
         .majorFunction = u8(0), .minorFunction = u8(1), .ioControlCode = u32(12), .systemBuffer = u32(12),
         .status = u32(24), .information = u32(28), .cancelRoutine = u32(56), .readLength = u32(4),
         .readByteOffset = u64(12)},
    .iopb =
        {
            .size = 392,
            .freeLink = u32(0),
            .allLink = u32(8),
            .hiqePtr = u32(16),
            .lun = u32(24),
            .cdb = 52,
            .cdbBytes = 16,
            .scsiCcMsg = u32(76),
            .scsiStatus = u32(80),
            .iopbFlags = u32(84),
            .phaseFlags = u32(88),
            .errorCode = u32(92),
            .scsiOperation = u32(124),
            .startingLda = u64(136),
            .transferCount = u32(144),
            .notifyFunction = u32(148),
            .notifyArg1 = u32(152),
            .notifyArg2 = u32(156),
            .sfeNextIopb = u32(192),
            .msgbPtr = u32(196),
            .state = u32(200),
            .crcFlag = u32(252),
            .direction = u32(256),
            .errorFlag = u32(260),
            .irp = u32(348),
            .allocTime = u32(352),
            .dcaStatus = u32(364),
            .dcaCallback = u32(368),
        },
    .itlq =
        {.size = 32, .cmdqHead = u32(0), .cmdqLength = u32(8), .cmdqMax = u32(12), .execqHead = u32(16),
         .execqLength = u32(24), .execqMax = u32(28)},
    .lunInfo =
        {.size = 32, .shutdownState = u32(0), .shutdownReqId = u32(4), .reqCount = u32(8), .maxReqCount = u32(12),
         .arrivals = u32(16), .departures = u32(20), .hijackedCnt = u32(24), .blackBox = u32(28)},
    .msgb =
        {.size = 68, .next = u32(4), .iopb = u32(24), .msgCode = u32(44), .addlMsgCode = u32(48), .lun = u32(52),
         .aepAbnormal = u8(60), .sfeAbnormal = u8(61), .timeoutId = u32(64)},
    .pools =
        {
            .poolQueueSize = 28,
            .poolQueueFirst = u32(16),
            .poolSize = 136,
            .name = u32(16),
            .next = u32(20),
            .entries = u32(28),
            .freeHead = u32(96),
            .freeTail = u32(100),
            .freeEntries = u32(104),
            .freeWatermark = u32(108),
            .inuseHead = u32(112),
            .inuseTail = u32(116),
            .inuseEntries = u32(120),
            .inuseWatermark = u32(124),
            .currentAddl = u32(128),
            .maxAddl = u32(132),
            .nameRoom = 96,
            .requestQueueSize = 8,
            .requestQueueHead = u32(0),
            .requestSize = 20,
            .requestNext = u32(0),
            .requestFunction = u32(8),
            .requestParam1 = u32(12),
            .requestParam2 = u32(16),
            .irpQueueSize = 128,
            .consumerHead = u32(120),
            .sharedHead = u32(56),
            .sharedTail = u32(60),
            .irpQueues = 3,
            .listEntrySize = 8,
            .listForward = u32(0),
            .listBackward = u32(4),
        },
    .aep = {.dbSize = 28, .targetQueue = u32(0)},
    .units = 2052,
    .scanGapStart = 1024,
    .scanGapEnd = 2048,
    .luEntries = 2086,
    .initiators = 1,
    .process =
        {.globalsSize = 24, .headNonPreempt = u32(8), .processChain = u32(16), .sptblSize = 116, .state = u32(0),
         .waitList = u32(20), .waitingOn = u32(24), .userPtbl = u32(48), .next = u32(56),
         .numUnschedules = u32(60), .currentPriority = u32(64), .preemptable = u32(76), .threadKey = u32(80),
         .nextNonPreempt = u32(88), .uptblSize = 36, .name = u32(0), .nameRoom = 64},
    .unitLog =
        {.cru = u16(0), .kind = u8(3), .statusByte = u8(4), .code = u16(6), .time = u32(8), .argument = u32(12),
         .status1 = u32(16), .status2 = u32(20), .pageSize = 516, .records = {0, 24, 21}, .pageIndex = u32(504),
         .pageStatus = u32(508), .pageAge = u32(512), .pages = 10, .nvImageSize = 86528, .nvNextRecord = 52,
         .nvRing = 56, .nvRecordSize = 20, .nvSlots = 8},
    .hptl =
        {.instances = 16, .entrySize = 12, .cthread = u32(0), .eventQueue = u32(4), .messageQueue = u32(8),
         .threadType = u32(4), .threadName = 20, .threadNameRoom = 32, .tail = u32(0), .count = u32(4), .ring = 8,
         .ringSlots = 1024, .eventSize = 8, .eventThread = u32(0), .eventCode = u8(4), .oldState = u8(5),
         .newState = u8(6), .messageSize = 16},
    .clock =
        {.headSize = 8, .headNext = u32(0), .headLast = u32(4), .eventSize = 32, .next = u32(0), .time = u32(8),
         .function = u32(12), .parm1 = u32(16), .parm2 = u32(20), .psptbl = u32(24), .eventId = u32(28),
         .shortLists = 128},
    .pipes =
        {.msgCtrlSize = 88, .pipeId = u32(0), .firstMessage = u32(4), .semValue = u32(12), .semListHead = u32(16),
         .status = u32(60), .openCount = u32(64), .name = u32(84), .pipes = 300, .nameRoom = 80,
         .scoreboardSize = 16, .mask = u32(0), .history = u32(4), .waiting = u32(12), .scoreboardNameRoom = 96},
    .device = {.size = 60, .name = {4, 32}},
    .lock =
        {.requestSize = 104, .qElement = u32(0), .sptbl = u32(8), .vid = u32(12), .lun = u32(16), .flags = u16(24),
         .start = u64(32), .midEnd = u64(40), .midStart = u64(48), .end = u64(56), .message = 64, .headerSize = 12,
         .headerFirst = u32(0), .units = 2086},
    .np =
        {.dataSize = 1636, .minor = {8, 4, 400}, .freeMsgCount = u32(1612), .totalMessages = u32(1616),
         .reloadMessages = u32(1620), .reloadCount = u32(1624), .npSize = u32(1628), .msgSizeInWords = u32(1632),
         .cntlSize = 240, .pipeName = {0, 40}, .process = u32(40), .processPending = u32(44), .readQueue = u32(176),
         .writeQueue = u32(184), .readIrp = u32(196), .devIndex = u32(224), .deviceObject = u32(228),
         .messageSize = 16, .flink = u32(0), .length = u32(4), .dataPtr = u32(8)},
    .devices =
        {.devices = 8034, .driver = u32(0), .type = u32(36), .mode = u32(40), .minor = u32(44),
         .openCount = u32(48), .registration = u32(52), .nextDevice = u32(56), .driverSize = 44,
         .entryPoints = {0, 4, 11}},
    .bm =
        {.groupSize = 64, .groupList = u32(8), .groupFree = u32(12), .reqHead = u32(20), .reqTail = u32(24),
         .desired = {28, 4, 3}, .count = {40, 4, 3}, .lowWater = {52, 4, 3}, .vectorSize = 32,
         .vectorFree = u32(0), .vectorList = u32(4), .isAllocated = u8(12), .priority = u8(13), .region = u8(14),
         .process = u32(16), .groupPtr = u32(20), .memoryPtr = u32(28), .requestSize = 72, .next = u32(0),
         .type = u32(12), .typeArgument = u32(16), .bytes = u32(20), .requestPriority = u16(24),
         .quantity = u32(28), .callback = u32(32), .arg1 = u32(36), .arg2 = u32(40), .requestProcess = u32(44),
         .origQuantity = u32(48), .origCallback = u32(52), .origArg1 = u32(56), .origArg2 = u32(60),
         .firstVector = u32(64), .ownerRoom = 80, .groups = kBmGroups, .controlGroups = kBmControlGroups,
         .idGroups = kBmIdGroups, .progressEvery = 100},
    .ddDevInfo =
        {.size = 304, .devId = u32(0), .ddFlags = u32(4), .capacity = u32(16), .alive = u32(24),
         .sparingSuggested = u32(28), .queueHold = u32(32), .logPtr = u32(40), .runningQ = u32(52),
         .waitingQ = {56, 4, 4}, .reservedQ = u32(72), .suspendedQ = u32(76), .waitingCount = u16(130),
         .runningCount = u16(132), .reservedCount = u16(134), .suspendedCount = u16(136),
         .recoveredErrors = u16(144), .unrecoveredErrors = u16(146), .writeFaultHealth = u32(148),
         .readHardErrors = u64(152), .deadDdrb = u32(160), .deadQueueStatus = u32(164), .deadFlags = u32(168),
         .deadExtStatus = u32(180), .deadReqState = u32(184), .deadOpcode = u32(232), .runningDepth = u32(280),
         .counters = kDhCounters, .counterRows = sizeof kDhCounters / sizeof kDhCounters[0],
         .writeFaultLimit = 7833000, .dhFrus = 240, .iosFrus = 120, .iosEmptyLines = true},
    .ddrb =
        {.size = 296, .fru = u32(0), .opcode = u32(8), .lba = u64(16), .blocks = u32(24), .flags = u32(28),
         .sender = u32(32), .reqId = u32(36), .buffer = u32(40), .priority = u32(48), .age = u32(52),
         .extra = u32(60), .scb = u32(64), .lastDhCode = u32(116), .reqTiming = u64(128), .scbTiming = u64(144),
         .sg = u32(180), .nextState = u32(272), .timer1 = u32(280), .timer2 = u32(284), .next = u32(288)},
    .scb =
        {.size = 120, .bus = u32(8), .target = u32(12), .cmiFlag = u32(16), .sgAddr = u32(20), .tagType = u8(24),
         .freeNext = u32(28), .direction = u32(32), .xferCt = u32(44), .xferFlag = u32(48), .xferTimeout = u32(52),
         .errorFlag = u32(56), .errorCode = u32(60), .badLba = u32(76), .notifyFunction = u32(84),
         .notifyArg1 = u32(88), .notifyArg2 = u32(92), .queueNext = u32(0), .tagNumber = u8(25),
         .devReset = u32(36), .driverFlags = u32(40), .tcbPtr = u32(108), .cdb = 64, .cdbBytes = 12},
    .memMap =
        {.dataSize = 396, .beginKernel = u32(0), .endKernel = u32(4), .beginNcExtended = u32(8),
         .endNcExtended = u32(12), .beginExtended = u32(24), .endExtended = u32(28), .regions = {72, 52, 6},
         .allocatedFirst = u32(0), .totalAllocations = u32(12), .freeSpaceFirst = u32(16),
         .freeSpaceChunks = u32(28), .freeListFirst = u32(32), .freeListChunks = u32(44),
         .allocatedDescriptors = u32(48), .freeRegions = kMemFreeRegions,
         .freeRegionRows = sizeof kMemFreeRegions / sizeof kMemFreeRegions[0], .linksSize = 12,
         .linkNext = u32(0), .linkElement = u32(8), .memorySize = 28, .start = u32(0), .end = u32(4),
         .size = u32(12), .mcbBuff = u32(180), .mcbPda = u32(248), .progressEvery = 100},
    .ntbe =
        {.contextSize = 1752, .contextOneRead = false, .pendingNext = u32(0), .allNext = u32(4), .inUse = u32(8),
         .pscb = u32(12), .dualSize = 128, .dualHead = {u32(120), u32(56)}, .buses = 10, .allDmrbsSize = 8,
         .ports = 10},
    .bodies = &kDrvObjBodies,
};

}  // namespace brendl::newest
