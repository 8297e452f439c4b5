// !cmdiplexpipedata of the 64-bit-target flavour: the control record of a diplex pipe found by its
// name in the driver's pipe table, and both of its message queues, read by type and field name.
#include "enclosure/diplex_dump.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmdiplexpipedata [diplex pipe]\n  Display CM and Diplex pipe's data\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::int32_t kLastPipe = 23;
constexpr std::uint32_t kMinors = 400;         // entries of np_minor
constexpr std::uint32_t kPipeNameBytes = 40;   // the target's pipeName
constexpr std::uint32_t kDataLimit = 256;      // bytes of a message shown
constexpr const char* kControlType = "NPIPE_CTRL";
constexpr const char* kMessageType = "NP_INTERNAL_MSG";

// A field of the message into 8 bytes; false after "Err reading %s field:%s at %p\n".
bool messageField(std::uint64_t message, const char* field, std::uint64_t& value) {
    value = 0;
    if (GetFieldData(message, kMessageType, field, sizeof value, &value) == 0)
        return true;
    printFieldDataFailure(kMessageType, field, message);
    return false;
}

void diplex_print_msg_queue(std::uint64_t queue, std::uint32_t kind) {
    out("\n\nQueue Type : %s\n\n", kind == kDiplexReadQueue ? "Read (Diplex to CM)" : "Write (CM to Diplex)");
    std::uint32_t headOffset = 0;
    if (!fieldOffset("ListOfNP_INTERNAL_MSG", "head", &headOffset))
        return;
    std::uint64_t message = 0;
    readQuad(queue + headOffset, message);
    if (message == 0) {
        out("\tQueue is Empty\n");
        return;
    }
    std::vector<std::uint8_t> data(kDataLimit);
    // Each message's bytes end without a line end, so the next message's first line continues
    // that row, and a stop line ends it first.
    WalkGuard walk;
    while (message != 0 && walk.next(message)) {
        markRowOpen(false);
        std::uint32_t dataOffset = 0;
        if (!fieldOffset(kMessageType, "dataPtr", &dataOffset))
            return;
        std::uint64_t payload = message + dataOffset + GetTypeSize("TEXT");
        // The header in front of the data: dataPtr's distance from the payload when it is
        // inside the bytes shown, else none.
        std::uint64_t dataPtr = 0;
        GetFieldData(message, kMessageType, "dataPtr", sizeof dataPtr, &dataPtr);
        std::uint64_t distance = dataPtr - payload;
        std::uint32_t header = distance < kDataLimit ? static_cast<std::uint32_t>(distance) : 0;
        std::uint64_t length = 0;
        if (!messageField(message, "length", length))
            return;
        std::uint64_t wanted = std::uint64_t{static_cast<std::uint32_t>(length)} + header;
        auto count = static_cast<std::uint32_t>(wanted < kDataLimit ? wanted : kDataLimit);
        std::fill(data.begin(), data.end(), 0);
        std::uint32_t done = 0;
        if (count != 0 && !host::readMemory(payload, data.data(), count, &done)) {
            out("\nCan't Read CM Diplex Pipe Data");
            return;
        }
        out("\tData Address       : 0x%p\n", payload);
        out("\tData Length        : %d\n", count);
        diplex_print_command(data, kind);
        diplex_print_data(data, done < count ? done : count, header);
        markRowOpen(true);
        if (!messageField(message, "flink", message))
            break;
    }
    markRowOpen(false);
}

void showPipes(std::uint32_t pipe) {
    std::uint64_t internal = host::getExpression("VERIDADOR!npInternalData");
    std::uint32_t minorOffset = 0;
    if (!fieldOffset("NP_INTERNAL_DATA", "np_minor", &minorOffset))
        return;
    // "dplx_" and one character: '0' plus the pipe number.
    char wanted[] = {'d', 'p', 'l', 'x', '_', static_cast<char>('0' + pipe), '\0'};
    std::uint64_t entrySize = GetTypeSize("ULONG64");
    for (std::uint32_t i = 0; i < kMinors; ++i) {
        if (abortRequested())
            return;
        std::uint64_t control = 0;
        readQuad(internal + minorOffset + i * entrySize, control);
        if (control == 0)
            continue;
        if (!startRecord(control, kControlType)) {
            out("Err in Reading NPIPE_CTRL at %p\n", control);
            return;
        }
        char name[kPipeNameBytes + 1] = {};
        if (GetFieldData(control, kControlType, "pipeName", kPipeNameBytes, name) != 0) {
            printFieldDataFailure(kControlType, "pipeName", control);
            return;
        }
        name[kPipeNameBytes] = '\0';
        if (strncasecmp(name, wanted, kPipeNameBytes) != 0)
            continue;
        startRecord(control, kControlType);
        out("\n\nPipe Name: %s   Device :(%d,%p)  hProc %p  Pend: %d   rIRP: %p\n", name, low32(fieldValue("npDevIndex")),
            fieldValue("deviceObject_p"), fieldValue("process"), low32(fieldValue("processPending")),
            fieldValue("readIrp_p"));
        std::uint32_t queueOffset = 0;
        if (!fieldOffset(kControlType, "readQueue", &queueOffset))
            return;
        diplex_print_msg_queue(control + queueOffset, kDiplexReadQueue);
        // A break or the spent walk budget in the read queue ends the command before the write
        // queue; a queue that comes back on itself ends only that queue.
        if (stickyAbort != 0 || walkBudgetSpent())
            return;
        if (!fieldOffset(kControlType, "writeQueue", &queueOffset))
            return;
        diplex_print_msg_queue(control + queueOffset, kDiplexWriteQueue);
        if (walkBudgetSpent())
            return;
    }
    out("\n\n");
}

}  // namespace
}  // namespace t64

namespace cmd {

void cmdiplexpipedata(const Call& call) {
    clearAbort();
    auto pipe = static_cast<std::int32_t>(getArgN(call.args, 1));
    if (pipe < 0 || pipe > t64::kLastPipe) {
        out("\nEnter a value for diplex pipe between 0 and %d\n", t64::kLastPipe);
        return;
    }
    t64::showPipes(static_cast<std::uint32_t>(pipe));
}

}  // namespace cmd
}  // namespace brendl
