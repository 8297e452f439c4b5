// The peer information block of the messaging interface on 64-bit targets, read by type and field
// name: !cmipib (the block and its four channels), !cmiqueues (both queues of every channel and the
// completion list) and !cmirequests (the outstanding-request list). Every queue and list walk polls
// for a break and stays within the command's bound. A queue is walked for its count: a zero link
// within it is read like any other and its failure ends that queue; the request list ends at a
// zero link.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "frontend/cmi_names.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/messaging/cmi_queues64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace brendl {
namespace t64 {
namespace {

constexpr FlavourSet kCmiQueues64 = flavourBit(Flavour::t64);

const HelpRecord kHelp[] = {
    {"!cmipib \n  Display CMI PIB info\n", kCmiQueues64},
    {"!cmiqueues \n  Display CMI queues\n", kCmiQueues64},
    {"!cmirequests [1]\n  Display CMI Requests count. 1 = Show live requests\n", kCmiQueues64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kPibSymbol = "VERIDADOR!CMI_pib";
constexpr const char* kRequestsSymbol = "VERIDADOR!cmi_all_rqes";
constexpr const char* kPib = "CMI_PIB";
constexpr const char* kQueue = "CMI_QUEUE";
constexpr const char* kCmb = "CMI_CMB";
constexpr const char* kCmbCtl = "CMI_CMB_CTL";
constexpr const char* kQueueElement = "CMI_QUEUE_ELEMENT";
constexpr const char* kVector = "BM_MEMORY_VECTOR";
constexpr const char* kRequestList = "ListOfCMI_OUTSTANDING_REQUEST_ELEMENT";
constexpr const char* kRequest = "CMI_OUTSTANDING_REQUEST_ELEMENT";
constexpr const char* kIoctlInfo = "CMI_TRANSMIT_MESSAGE_IOCTL_INFO";

// Words shown of a message or cache buffer.
constexpr std::uint32_t kBufferWords = 4;

std::uint64_t readField(const char* field) { return GetShortField(0, field, kShortField); }
std::uint32_t readWord(const char* field) { return static_cast<std::uint32_t>(readField(field)); }

// size bytes (at most 8) at address into a value that starts at 0; a failed read shows 0.
std::uint64_t readRaw(std::uint64_t address, std::uint32_t size)
{
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    if (!host::readMemory(address, &value, std::min<std::uint32_t>(size, sizeof value), &done))
        value = 0;
    return value;
}

// The field's offset in the block; false after the offset failure text.
bool pibOffset(const char* field, std::uint32_t& offset)
{
    if (GetFieldOffset(kPib, field, &offset) == 0)
        return true;
    printFieldOffsetFailure(field, kPib);
    return false;
}

// The first words of the buffer a CMB's scatter-gather id names (none for id 0 or a vector
// without memory). False after a failed read of the vector (reported): the walk ends.
bool printBuffer(std::uint64_t vector, const char* format)
{
    if (vector == 0)
        return true;
    std::uint64_t memory = 0;
    if (GetFieldData(vector, kVector, "memory_ptr", sizeof memory, &memory) != 0) {
        printFieldDataFailure(kVector, "memory_ptr", vector);
        return false;
    }
    if (memory == 0)
        return true;
    const std::uint64_t wordSize = GetTypeSize("ULONG");
    std::uint32_t words[kBufferWords] = {};
    for (std::uint32_t k = 0; k < kBufferWords; ++k)
        words[k] = static_cast<std::uint32_t>(readRaw(memory + k * wordSize, sizeof words[k]));
    out(format, memory, words[0], words[1], words[2], words[3]);
    return true;
}

// The CMB fields a queue walk shows, read from the record read last.
struct CmbFields {
    std::uint64_t reqId, flags, bmNum, msgSglId, cacheSglId, next;
};

CmbFields readCmb()
{
    return {readField("req_id"), readField("flags"), readField("bm_num"), readField("cur_msg_sgl_id"),
            readField("cur_cache_sgl_id"), readField("n_ptr")};
}

bool startRecord(std::uint64_t address, const char* type)
{
    if (GetShortField(address, type, kShortRecord) == 0)
        return true;
    out("Error reading %s at %p\n", type, address);
    return false;
}

// head_p and count of the queue read last.
struct QueueHead {
    std::uint64_t head;
    std::uint32_t count;
};

QueueHead readQueueHead() { return {readField("head_p"), readWord("count")}; }

const char* const kConduits[kCmiConduits] = {
    "Control Conduit",     "L1 cache Conduit",     "CM Conduit",           "Ostrel Conduit",
    "Heartbeat Conduit",   "RM Req Data Conduit",  "RM Resp Data Conduit", "RM Peer CMD Conduit",
    "RM Remote CMD Conduit", "L2 cache Conduit",   "BAD CONDUIT"};

}  // namespace

std::string cmi_conduit_name(std::uint32_t conduit)
{
    return conduit < kCmiConduits ? kConduits[conduit] : std::to_string(conduit);
}

void cmi_queue_print(std::uint64_t queue, const char* label)
{
    if (!startRecord(queue, kQueue))
        return;
    out("%s: %d elements (max %d) head: 0x%p, tail: 0x%p\n", label, readWord("count"), readWord("max_count"),
        readField("head_p"), readField("tail_p"));
}

void cmi_print_txmit_pending_queue(std::uint64_t queue, const char* label)
{
    if (!startRecord(queue, kQueue))
        return;
    cmi_queue_print(queue, label);
    const QueueHead q = readQueueHead();
    WalkGuard walk;
    std::uint64_t element = q.head;
    for (std::uint32_t k = 0; k < q.count; ++k) {
        if (!walk.next(element) || !startRecord(element, kCmb))
            return;
        const CmbFields cmb = readCmb();
        out("\t\t\tCMB: 0x%x req 0x%p, flags=0x%x, bm_num=%d, msg_sgl_id=0x%p, cache_sgl_id=0x%p\n",
            static_cast<std::uint32_t>(element), cmb.reqId, static_cast<std::uint32_t>(cmb.flags),
            static_cast<std::uint32_t>(cmb.bmNum), cmb.msgSglId, cmb.cacheSglId);
        if (!printBuffer(cmb.msgSglId, "\t\t\t\tmsg 0x%p: 0x%8x 0x%8x 0x%8x 0x%8x\n") ||
            !printBuffer(cmb.cacheSglId, "\t\t\t\tcsh 0x%p: 0x%8x 0x%8x 0x%8x 0x%8x\n"))
            return;
        element = cmb.next;
    }
}

void cmi_print_ack_waiting_queue(std::uint64_t queue, const char* label)
{
    cmi_queue_print(queue, label);
    if (!startRecord(queue, kQueue))
        return;
    const QueueHead q = readQueueHead();
    WalkGuard walk;
    std::uint64_t element = q.head;
    for (std::uint32_t k = 0; k < q.count; ++k) {
        if (!walk.next(element))
            return;
        std::uint64_t cmbAddress = 0;
        if (!readFieldBytes(element, kCmbCtl, "cmb_ptr", sizeof cmbAddress, cmbAddress))
            return;
        if (!startRecord(cmbAddress, kCmb))
            return;
        const CmbFields cmb = readCmb();
        out("\t\t\tCMB: 0x%I64x req 0x%I64x, flags=0x%x, bm_num=%d, msg_sgl_id=0x%I64x, cache_sgl_id=0x%I64x\n",
            cmbAddress, cmb.reqId, static_cast<std::uint32_t>(cmb.flags), static_cast<std::uint32_t>(cmb.bmNum),
            cmb.msgSglId, cmb.cacheSglId);
        if (!printBuffer(cmb.msgSglId, "\t\t\t\tmsg 0x%p: %8x %8x %8x %8x\n") ||
            !printBuffer(cmb.cacheSglId, "\t\t\t\tcsh 0x%p: %8x %8x %8x %8x\n"))
            return;
        if (!readFieldBytes(element, kQueueElement, "next_p", sizeof element, element))
            return;
    }
}

namespace {

// A per-channel array of the block: its field, the type of its elements and the size of the value
// an element is read into.
struct ChannelArray {
    const char* field;
    const char* elementType;
    std::uint32_t valueSize;
};

enum ArrayIndex {
    partialCmb, sysVid, state, closeMsgReqId, initSeqCntr, tarSeqCntr, outstandingRequests, maxOutstandingRequests,
    txmitPendingQueue, ackWaitingQueue, kArrays
};

// In the order their offsets are looked up.
const ChannelArray kArraysOfPib[kArrays] = {
    {"partial_cmb", "ULONG64", 8},        {"sys_vid", "INT_16", 4},
    {"state", "CMI_PIB_CHANNEL_STATE", 4}, {"close_msg_req_id", "ULONG_PTR", 8},
    {"init_seq_cntr", "UINT_32", 4},       {"tar_seq_cntr", "UINT_32", 4},
    {"outstanding_requests", "UINT_32", 4}, {"max_outstanding_requests", "UINT_32", 4},
    {"txmit_pending_queue", kQueue, 0},    {"ack_waiting_queue", kQueue, 0},
};

struct PibLine {
    const char* field;
    const char* format;
};

const PibLine kPibLines[] = {
    {"cmi_pipe_id", "\tcmi_pipe_id: 0x%x\n"},
    {"cm_pipe_id", "\tcm_pipe_id: 0x%x\n"},
    {"flags", "\tflags: 0x%x\n"},
    {"filter_error_logging", "\tfilter_error_logging: %d\n"},
    {"connection_status", "\tConnection_status: %d\n"},
    {"event_scheduled", "\tEvent scheduled: %d\n"},
};

std::uint64_t pibAddress() { return host::getExpression(kPibSymbol); }

}  // namespace
}  // namespace t64

namespace cmd {

void cmipib(const Call&)
{
    using namespace t64;
    const std::uint64_t pib = pibAddress();
    out("Reading in CMI_pib @0x%p, be patient...\n", pib);
    out("CMI_PIB:\n");
    if (!startRecord(pib, kPib))
        return;
    for (const PibLine& line : kPibLines)
        out(line.format, readWord(line.field));
    out("\tChannel Info:\n");
    std::uint32_t offsets[kArrays] = {};
    for (std::uint32_t a = 0; a < kArrays; ++a)
        if (!pibOffset(kArraysOfPib[a].field, offsets[a]))
            return;
    // Element c of array a, read unchecked into a zeroed value.
    auto element = [&](std::uint32_t a, std::uint32_t c) {
        const ChannelArray& array = kArraysOfPib[a];
        const std::uint64_t size = GetTypeSize(array.elementType);
        return readRaw(pib + offsets[a] + c * size, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, array.valueSize)));
    };
    auto queue = [&](std::uint32_t a, std::uint32_t c) {
        return pib + offsets[a] + std::uint64_t(c) * GetTypeSize(kQueue);
    };
    for (std::uint32_t c = 0; c < kCmiChannelNames; ++c) {
        out("\t\tChannel: %s\n", cmi_channel_name(c).c_str());
        out("\t\t\tsys_id: 0x%x\n", static_cast<std::uint32_t>(element(sysVid, c)));
        out("\t\t\tstate: %s\n", cmi_pib_state_name(static_cast<std::uint32_t>(element(state, c))).c_str());
        out("\t\t\tclose_msg_req_id: 0x%p\n", element(closeMsgReqId, c));
        out("\t\t\tinit_seq_cntr: %d\n", static_cast<std::uint32_t>(element(initSeqCntr, c)));
        out("\t\t\ttar_seq_cntr: %d\n", static_cast<std::uint32_t>(element(tarSeqCntr, c)));
        out("\t\t\tpartial cmb: 0x%p\n", element(partialCmb, c));
        out("\t\t\toutstanding reqs: %d\n", static_cast<std::uint32_t>(element(outstandingRequests, c)));
        out("\t\t\tmax outstanding reqs: %d\n", static_cast<std::uint32_t>(element(maxOutstandingRequests, c)));
        cmi_queue_print(queue(txmitPendingQueue, c), "\t\t\ttxmit_pending_queue");
        cmi_queue_print(queue(ackWaitingQueue, c), "\t\t\tack_waiting_queue");
    }
}

void cmiqueues(const Call&)
{
    using namespace t64;
    clearAbort();
    const std::uint64_t pib = pibAddress();
    out("Reading in CMI_pib @0x%p, be patient...\n", pib);
    std::uint32_t pending = 0, waiting = 0;
    if (!pibOffset("txmit_pending_queue", pending) || !pibOffset("ack_waiting_queue", waiting))
        return;
    const std::uint64_t stride = GetTypeSize(kQueue);
    out("CMI Queue DATA:\n");
    for (std::uint32_t c = 0; c < kCmiChannelNames; ++c) {
        out("\tChannel: %s\n", cmi_channel_name(c).c_str());
        cmi_print_txmit_pending_queue(pib + pending + c * stride, "\t\ttxmit_pending_queue");
        // The spent walk budget ends the command: the later queues were not read.
        if (walkBudgetSpent())
            return;
        cmi_print_ack_waiting_queue(pib + waiting + c * stride, "\t\tack_waiting_queue");
        if (walkBudgetSpent())
            return;
    }
    std::uint32_t completion = 0;
    if (!pibOffset("cmi_completion_list", completion))
        return;
    const std::uint64_t head = pib + completion;
    if (!startRecord(head, "LIST_ENTRY"))
        return;
    if (readField("Flink") != head)
        out("\n\tcompletion_list NOT EMPTY!\n");
}

void cmirequests(const Call& call)
{
    using namespace t64;
    const bool showLive = getArgN(call.args, 1) != 0;
    const std::uint64_t list = resolveSymbol(kRequestsSymbol);
    if (list == 0)
        return;
    std::uint32_t word = 0;
    if (!readTargetRecord(list, kRequestsSymbol, &word, sizeof word))
        return;
    std::uint32_t headOffset = 0;
    if (GetFieldOffset(kRequestList, "LIFOhead", &headOffset) != 0) {
        printFieldOffsetFailure("LIFOhead", kRequestList);
        return;
    }
    std::uint64_t element = readTargetPointer(list + headOffset, kRequest);
    std::uint32_t total = 0, outstanding = 0;
    WalkGuard walk;
    while (element != 0) {
        if (!walk.next(element)) {
            // A break or the spent walk budget ends the command; a list that comes back on itself
            // is counted up to there.
            if (walk.commandOver())
                return;
            break;
        }
        ++total;
        std::uint8_t mark = 0;
        if (GetFieldData(element, kRequest, "outstanding", sizeof mark, &mark) != 0) {
            printFieldDataFailure(kRequest, "outstanding", element);
            return;
        }
        if (mark == 1) {
            ++outstanding;
            if (showLive) {
                out("Request: 0x%p\n", element);
                std::uint64_t data = 0;
                if (!readPointerField(element, kRequest, "data_p", &data))
                    return;
                out("\tData P: 0x%p ", data);
                std::uint32_t infoOffset = 0;
                if (GetFieldOffset(kRequest, "ioctl_info", &infoOffset) != 0) {
                    printFieldOffsetFailure("ioctl_info", kRequest);
                    return;
                }
                const std::uint64_t info = element + infoOffset;
                std::uint32_t conduit = 0;
                if (GetFieldData(info, kIoctlInfo, "conduit_id", sizeof conduit, &conduit) != 0) {
                    printFieldDataFailure(kIoctlInfo, "conduit_id", info);
                    return;
                }
                out(conduit == kCmConduit ? "(CMI_RB)\n" : "(CMI_CMB_CTL)\n");
            }
        }
        if (!readPointerField(element, kRequest, "AllRqesLink", &element))
            return;
    }
    out("There are %d outstanding requests out of %d total\n", outstanding, total);
}

}  // namespace cmd
}  // namespace brendl
