// The message pipes of the 64-bit-target flavour (the pipe printer of the shared !msgs) and
// !freemsgs: pipes, messages and waiting processes read by type and field name, each message
// printed by the flavour's message decoder.
#include "drvobj_trace/pipe_bodies.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/cache/message64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!freemsgs \n  Displays all free messages\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCtrl = "MSG_CTRL";
constexpr const char* kInternal = "INTERNAL_MSG";
// The pipes that "-1" lists.
constexpr std::uint32_t kPipes = 300;
// Pipe and process names: 80 TEXT characters, never more than the 80 bytes of the buffer, which
// keeps one more byte for the end of a name without one.
constexpr std::uint32_t kNameChars = 80;
using NameBuffer = char[kNameChars + 1];

// The name at address into name: what was read of it, empty when nothing could be read, so that
// no earlier pipe's or process's name stands in for it.
void readName(std::uint64_t address, NameBuffer& name) {
    std::memset(name, 0, sizeof name);
    if (address == 0)
        return;
    const std::uint32_t bytes = std::min<std::uint32_t>(kNameChars * GetTypeSize("TEXT"), kNameChars);
    std::uint32_t done = 0;
    if (!host::readMemory(address, name, bytes, &done))
        done = 0;
    std::memset(name + std::min(done, bytes), 0, sizeof name - std::min(done, bytes));
}

// The message at wrapper + offset of message in INTERNAL_MSG; false after the offset text.
bool messageOf(std::uint64_t wrapper, std::uint64_t& message) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kInternal, "message", &offset))
        return false;
    message = wrapper + offset;
    return true;
}

// The next wrapper of a chain; false after the offset text. Here, as for every pointer of these
// views, a read short counts as 0 after its text, so the chain ends there.
bool nextWrapper(std::uint64_t wrapper, std::uint64_t& next) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kInternal, "next", &offset))
        return false;
    next = readTargetPointerOrZero(wrapper + offset, kInternal);
    return true;
}

// The messages waiting on a pipe, from first; true when the chain ended at its null link or came
// back to a message (it ends there as at its end).
bool printPendingMessages(std::uint64_t ctrl) {
    std::uint32_t headOffset = 0;
    if (!fieldOffset(kCtrl, "head", &headOffset))
        return false;
    std::uint64_t at = readTargetPointerOrZero(ctrl + headOffset, "\"MSG_CTRL\"");
    WalkGuard walk;
    while (at != 0) {
        std::uint64_t message = 0;
        if (!walk.next(at))
            return walk.walkOver();
        if (!messageOf(at, message))
            return false;
        print_msg_record(message, false);
        if (!nextWrapper(at, at))
            return false;
    }
    return true;
}

// The processes waiting on the semaphore at sem; true when the chain ended at its null link or
// came back to a process.
bool printWaitingProcesses(std::uint64_t sem) {
    std::uint64_t process = 0;
    if (!readPointerFieldOrZero(sem, "SEMAPHORE", "list_head", &process))
        return false;
    WalkGuard walk;
    NameBuffer name;
    while (process != 0) {
        if (!walk.next(process))
            return walk.walkOver();
        std::uint64_t user = 0, text = 0;
        if (!readPointerFieldOrZero(process, "SPTBL", "user_ptbl", &user) ||
            !readPointerFieldOrZero(user, "UPTBL", "name", &text))
            return false;
        readName(text, name);
        out("\tMSG CTRL pending-process %s\n", name);
        if (!readPointerFieldOrZero(process, "SPTBL", "wait_list", &process))
            return false;
    }
    return true;
}

void msgs_print_pipe(std::uint32_t n) {
    // Any pipe number is taken at its place: it only computes a target address.
    const std::uint64_t ctrl = host::getExpression("VERIDADOR!msg_minor") + std::uint64_t{n} * GetTypeSize(kCtrl);
    std::uint64_t nameAt = 0;
    if (!readPointerFieldOrZero(ctrl, kCtrl, "name", &nameAt) || nameAt == 0)
        return;
    NameBuffer name;
    readName(nameAt, name);
    std::uint64_t id = 0, status = 0, open = 0;
    if (!readFieldBytes(ctrl, kCtrl, "pipe_id", 4, id) || !readFieldBytes(ctrl, kCtrl, "status", 4, status) ||
        !readFieldBytes(ctrl, kCtrl, "opencnt", 4, open))
        return;
    out("[%d]: name %s id 0x%x status 0x%x open %d\n", n, name, static_cast<std::uint32_t>(id),
        static_cast<std::uint32_t>(status), static_cast<std::uint32_t>(open));
    std::uint32_t semOffset = 0;
    if (!fieldOffset(kCtrl, "msg_count", &semOffset))
        return;
    const std::uint64_t sem = ctrl + semOffset;
    std::uint64_t raw = 0;
    if (!readFieldBytes(sem, "SEMAPHORE", "value", 4, raw))
        return;
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    bool ended = false;
    if (value >= 1) {
        out("\tMSG CTRL pending-msgs 0x%x\n", value);
        ended = printPendingMessages(ctrl);
    } else {
        ended = printWaitingProcesses(sem);
    }
    if (ended)
        out("\n\n");
}

std::uint32_t msgs_pipe_count() { return kPipes; }

}  // namespace

const PipeBodies kPipeBodies64 = {.printPipe = &msgs_print_pipe, .pipeCount = &msgs_pipe_count};

}  // namespace t64

namespace cmd {

void freemsgs(const Call&) {
    using namespace t64;
    clearAbort();
    const char* symbol = "VERIDADOR!free_msg_queue";
    const std::uint64_t queue = resolveSymbol(symbol);
    std::uint64_t at = 0;
    if (queue == 0 || !readBytes(queue, symbol, &at, sizeof at))
        return;
    WalkGuard walk;
    while (at != 0) {
        std::uint64_t message = 0, sender = 0;
        if (!walk.next(at) || !messageOf(at, message) || !readFieldBytes(message, "MESSAGE", "sender", 2, sender))
            return;
        if (sender != 0)
            print_msg_record(message, false);
        if (!nextWrapper(at, at))
            return;
    }
}

}  // namespace cmd
}  // namespace brendl
