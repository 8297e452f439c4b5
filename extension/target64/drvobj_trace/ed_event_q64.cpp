// !ed_event_q of the 64-bit-target flavour: the event dispatcher's queued messages as a table,
// read by type and field name, senders and receivers shown by their device's name.
#include "cache/message_types.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "msfmt/msfmt.h"
#include "target64/cache/device64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <string>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!ed_event_q\n   Print list of active ed requests\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kMessage = "MESSAGE";
// The device table holds device indexes 0 to 34003.
constexpr std::uint32_t kMaxDevices = 34004;

// Where the event queue names a type otherwise than the message decoder, or names one it does
// not know; every other name is the decoder's.
const NameRow kEdOwnTypeNames[] = {
    {26, "MSG_AEP_MSG/MSG_SM_MSG"},
    {116, "MSG_BE_DISCOVERY"},
};

// The name cell of the device at index: "[%15s]" with the name, empty when the index is outside
// the table or its entry or name cannot be read; only the offset text when DEVICE has no name.
void ed_print_device_name(std::uint32_t index) {
    char name[kDeviceNameBytes + 1] = {};
    std::uint64_t device = 0;
    if (index < kMaxDevices &&
        readQuad(host::getExpression("VERIDADOR!global_device_table") + std::uint64_t{index} * GetTypeSize("ULONG64"),
                 device) &&
        device != 0) {
        std::uint32_t offset = 0;
        if (!fieldOffset("DEVICE", "name", &offset))
            return;
        std::uint32_t done = 0;
        if (!host::readMemory(device + offset, name, kDeviceNameBytes, &done) || done != kDeviceNameBytes)
            name[0] = '\0';
    }
    out("[%15s]", name);
}

// The receiver's index: the 32-bit word at the message's m_tag; false when it cannot be read.
bool receiverOf(std::uint64_t message, std::uint32_t tagOffset, std::uint32_t& index) {
    std::uint32_t done = 0;
    index = 0;
    if (host::readMemory(message + tagOffset, &index, sizeof index, &done) && done == sizeof index)
        return true;
    index = 0;
    return false;
}

// One row; false after a failure text (the command ends).
bool printRow(std::int32_t number, std::uint64_t wrapper) {
    std::uint32_t offset = 0;
    if (!fieldOffset("internal_msg", "message", &offset))
        return false;
    const std::uint64_t message = wrapper + offset;
    std::uint64_t sender = 0, request = 0, type = 0;
    if (!readFieldBytes(message, kMessage, "sender", 4, sender) ||
        !readFieldBytes(message, kMessage, "request_id", 8, request) ||
        !readFieldBytes(message, kMessage, "msg_type", 4, type))
        return false;
    std::uint32_t tag = 0;
    if (!fieldOffset(kMessage, "m_tag", &tag))
        return false;
    out(" %2d | ", number);
    ed_print_device_name(static_cast<std::uint32_t>(sender));
    out(" | 0x%I64x |", request);
    const char* name = ed_msg_type_name(static_cast<std::uint32_t>(type));
    out("%43s", name ? name : msfmt::formatString("Unknown 0x%x", static_cast<std::uint32_t>(type)).c_str());
    out(" | ");
    std::uint32_t receiver = 0;
    if (receiverOf(message, tag, receiver))
        ed_print_device_name(receiver);
    else
        out("[%15s]", "");
    out(" | \n");
    return true;
}

}  // namespace

const char* ed_msg_type_name(std::uint32_t type) {
    const char* own = nameOf(kEdOwnTypeNames, type, nullptr);
    if (own)
        return own;
    const MsgType* decoded = msg_type(type);
    return decoded ? decoded->name : nullptr;
}

}  // namespace t64

namespace cmd {

void ed_event_q(const Call&) {
    using namespace t64;
    clearAbort();
    const std::uint64_t queue = host::getExpression("VERIDADOR!ED_event_q");
    out("Ed event queue is at: 0x%p\n", queue);
    std::uint64_t head = 0, count = 0;
    if (!readFieldBytes(queue, "ED_EVENT_QUEUE", "head", 8, head) ||
        !readFieldBytes(queue, "ED_EVENT_QUEUE", "count", 4, count))
        return;
    out("ed_event_queue count: 0x%x head: 0x%p ptr:0x%p\n", static_cast<std::uint32_t>(count), head, queue);
    if (count == 0)
        return;
    out("\nnum |       sender      |     request id     |                    type                    |      receiver     |\n");
    out("----|-------------------|--------------------|--------------------------------------------|-------------------|\n");
    // The rows end at the count or where the chain closes into a cycle; a null link short of the
    // count is read as a wrapper and its failure ends the command. A break or the spent budget
    // ends the command.
    WalkGuard walk;
    std::uint64_t at = head;
    for (std::uint64_t n = 1; n <= count; ++n) {
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        if (!printRow(static_cast<std::int32_t>(n), at) || !readFieldBytes(at, "INTERNAL_MSG", "next", 8, at))
            return;
    }
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
