// !ed_event_q: the event dispatcher's queued messages as a table, devices shown by name.
#include "cache/cache_layouts.h"
#include "cache/caqe_records.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "msfmt/msfmt.h"

#include <string>

namespace brendl {
namespace {

// The command's only help record, which is limited to kTarget32Flavours.
const HelpRecord kHelp[] = {
    {"!ed_event_q\n   Print list of active ed requests\n", kTarget32Flavours},
};
// A namespace-scope object, so it is built from kHelp during static initialization rather than by
// any command.
const HelpRegistration registerHelp(kHelp);

// The message types the table names: 66 to 69. Any other value prints as "Unknown 0x..." in the
// type column.
const NameRow kEdMessageTypes[] = {
    {66, "MS_VD_REQ"},
    {67, "MS_VD_ACK"},
    {68, "MS_VD_READY"},
    {69, "MS_VD_MSG"},
};

// "[%15s]" with the name of the device of virtual device id vid, looked up in the device table.
void print_vid_device_name(std::uint32_t vid) {
    // The device table is an array of 32-bit DEVICE pointers, so entry vid sits 4 * vid bytes past
    // the table's base; for vid 3 that is base + 12.
    const DeviceNameLayout& D = drvObjLayouts().device;
    std::uint32_t place =
        static_cast<std::uint32_t>(host::getExpression("VERIDADOR!global_device_table")) + 4 * vid;
    std::uint32_t device = 0;
    // A failed read of either the pointer or the DEVICE prints nothing, so that row's column is
    // left out and the rest of the row shifts left.
    if (!readTargetRecord(place, "DEVICE*", &device, sizeof device))
        return;
    // The record is sized from the layout, so it covers the whole DEVICE and can be read through
    // its name field.
    Record record(D.size);
    if (!record.readOnce(device, "DEVICE"))
        return;
    // %15s right-aligns names shorter than 15 characters; a longer name widens the column rather
    // than being cut.
    out("[%15s]", record.view().text(D.name).c_str());
}

}  // namespace

namespace cmd {

// Reads the queue header, prints its address, count and head, then follows the chain of internal
// messages from the head, printing one table row per message.
void ed_event_q(const Call&) {
    clearAbort();
    const CacheMessageLayouts& M = cacheLayouts().messages;
    std::uint32_t q = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ED_event_q"));
    out("Ed event queue is at: 0x%x\n", q);
    Record queue(M.edQueueSize);
    if (!queue.readOnce(q, "ed_event_queue"))
        return;
    // Taken as signed so that a count such as 0xFFFFFFFF reads as -1 and stops at the check below,
    // instead of driving the loop about four billion times.
    auto count = static_cast<std::int32_t>(queue.word(M.edCount));
    out("ed_event_queue count: 0x%x head: 0x%x ptr:0x%x\n", count, queue.word(M.edHead), q);
    // With a count of zero or less, only the header line is printed and no table follows.
    if (count <= 0)
        return;
    out("\nnum |       sender      | request id |    type    |      receiver     |\n");
    out("----|-------------------|------------|------------|-------------------|\n");
    // One record is reused for every message; each read overwrites it, and the loop's advance
    // reads the next pointer from it after the row is printed.
    Record internal(M.internalSize);
    WalkGuard walk;
    std::uint32_t at = queue.word(M.edHead);
    for (std::int32_t n = 1; n <= count; ++n, at = internal.word(M.internalNext)) {
        // When the guard refuses an address, commandOver decides whether to end the whole command,
        // with no closing blank line, or only to leave the loop.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        // A chain shorter than its count leads to address 0, whose read fails and ends the command.
        if (!internal.readOnce(at, "INTERNAL_MSG"))
            return;
        // The message proper is embedded in the internal record at internalMessage and spans
        // messageSize bytes.
        View message = internal.view().part(M.internalMessage, M.messageSize);
        out(" %2d | ", n);
        // Only the low 16 bits of the sender are kept and then sign-extended: 0x00010005 becomes
        // vid 5, and 0xFFFF becomes 0xFFFFFFFF.
        print_vid_device_name(static_cast<std::uint32_t>(static_cast<std::int16_t>(message.word(M.sender))));
        out(" | 0x%8x |", message.word(M.requestId));
        std::uint32_t type = message.word(M.msgType);
        // The empty fallback marks a miss, so type 70, for example, prints as "Unknown 0x46".
        std::string typeText = nameOf(kEdMessageTypes, type, "");
        if (typeText.empty())
            typeText = msfmt::formatString("Unknown 0x%x", type);
        out("%11s", typeText.c_str());
        out(" | ");
        // The receiver's vid is the body field's word, used without the 16-bit narrowing the
        // sender gets.
        print_vid_device_name(message.word(u32(M.body)));
        out(" | \n");
    }
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
