// !np of the 64-bit-target flavour: the named-pipe driver's counters, then each pipe in use with
// its read and write queues, read by type and field name.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/typed_lines.h"

#include <cstring>
#include <iterator>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!np\n  Display np driver info\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kData = "NP_INTERNAL_DATA";
constexpr const char* kPipe = "NPIPE_CTRL";
constexpr const char* kMsg = "NP_INTERNAL_MSG";
constexpr std::uint32_t kPipeSlots = 400;
constexpr std::uint32_t kSlotBytes = 8;
// A pipe's name: 40 bytes held in its record, shown up to its first NUL and never beyond them.
constexpr std::uint32_t kPipeNameBytes = 40;

// In the order they are read and printed.
const struct {
    const char* field;
    const char* format;
} kCounters[] = {
    {"free_msg_count", "free_msg_count %d\n"}, {"total_messages", "total_messages %d\n"},
    {"reload_messages", "reload_messages %d\n"}, {"reload_count", "reload_count %d\n"},
    {"np_size", "np_size %d\n"}, {"msg_size_in_words", "msg_size_in_words %d\n"},
};

// The offsets of NPIPE_CTRL that the pipe line and its queues read, in lookup order.
struct PipeOffsets {
    std::uint32_t name = 0, readIrp = 0, process = 0, deviceObject = 0, readQueue = 0, writeQueue = 0;
};

bool pipeOffsets(PipeOffsets& o) {
    return fieldOffset(kPipe, "pipeName", &o.name) && fieldOffset(kPipe, "readIrp_p", &o.readIrp) &&
           fieldOffset(kPipe, "process", &o.process) && fieldOffset(kPipe, "deviceObject_p", &o.deviceObject) &&
           fieldOffset(kPipe, "readQueue", &o.readQueue) && fieldOffset(kPipe, "writeQueue", &o.writeQueue);
}

// Eight bytes at address; 0 when they cannot be read, so no earlier value stands in.
std::uint64_t quadOrZero(std::uint64_t address) {
    std::uint64_t value = 0;
    readQuad(address, value);
    return value;
}

void np_print_msg_queue(std::uint64_t first, const char* label) {
    out("%s", label);
    std::uint32_t flink = 0, data = 0;
    if (!fieldOffset(kMsg, "flink", &flink) || !fieldOffset(kMsg, "dataPtr", &data))
        return;
    // A queue that comes back to a message ends there as at its end; its stop line ended the line.
    WalkGuard walk;
    bool lineEnded = false;
    for (std::uint64_t at = first; at != 0;) {
        bool took = walk.nextOnRow(at, true, lineEnded);
        if (!took && walk.walkOver())
            break;
        if (!took)
            return;
        const std::uint64_t next = quadOrZero(at + flink);
        std::uint64_t length = 0;
        if (!readFieldBytes(at, kMsg, "length", 4, length))
            return;
        out("0x%I64x [%d,0x%I64x], ", at, static_cast<std::uint32_t>(length), quadOrZero(at + data));
        at = next;
    }
    if (!lineEnded)
        out("\n");
}

// One pipe's line and its two queues; false after a failure text (the command ends).
bool printPipe(std::uint32_t slot, std::uint64_t pipe, const PipeOffsets& o) {
    char name[kPipeNameBytes + 1] = {};
    std::uint32_t done = 0;
    if (!host::readMemory(pipe + o.name, name, kPipeNameBytes, &done) || done != kPipeNameBytes)
        std::memset(name, 0, sizeof name);
    std::uint64_t device = 0, pending = 0;
    if (!readFieldBytes(pipe, kPipe, "npDevIndex", 4, device))
        return false;
    const std::uint64_t deviceObject = quadOrZero(pipe + o.deviceObject);
    const std::uint64_t process = quadOrZero(pipe + o.process);
    if (!readFieldBytes(pipe, kPipe, "processPending", 4, pending))
        return false;
    out("NP%d %s Dev %d DevObj 0x%I64x hproc 0x%I64x pend %d rIRP 0x%I64x\n", slot, name,
        static_cast<std::uint32_t>(device), deviceObject, process, static_cast<std::uint32_t>(pending),
        quadOrZero(pipe + o.readIrp));
    np_print_msg_queue(quadOrZero(pipe + o.readQueue), "read");
    // A spent budget ends the command after its stop line.
    if (walkBudgetSpent())
        return false;
    np_print_msg_queue(quadOrZero(pipe + o.writeQueue), "write");
    return !walkBudgetSpent();
}

}  // namespace
}  // namespace t64

namespace cmd {

void np(const Call&) {
    using namespace t64;
    const std::uint64_t data = host::getExpression("VERIDADOR!npInternalData");
    std::uint64_t counters[std::size(kCounters)] = {};
    for (std::size_t i = 0; i < std::size(kCounters); ++i)
        if (!readFieldBytes(data, kData, kCounters[i].field, 4, counters[i]))
            return;
    for (std::size_t i = 0; i < std::size(kCounters); ++i)
        out(kCounters[i].format, static_cast<std::uint32_t>(counters[i]));
    std::uint32_t minor = 0;
    PipeOffsets offsets;
    if (!fieldOffset(kData, "np_minor", &minor) || !pipeOffsets(offsets))
        return;
    WalkGuard slots(kPipeSlots);
    for (std::uint32_t i = 0; slots.next(); ++i) {
        // A slot that cannot be read is named and passed over; no earlier slot's pipe stands in.
        std::uint64_t pipe = 0;
        if (!readBytes(data + minor + std::uint64_t{i} * kSlotBytes, "np_minor", &pipe, sizeof pipe))
            continue;
        if (pipe != 0 && !printPipe(i, pipe, offsets))
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
