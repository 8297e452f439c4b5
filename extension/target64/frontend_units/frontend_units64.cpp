// !ntfelu, !ntfestats, !crccorrupt and !fedtracking of the 64-bit-target flavour: the front end's
// units read by type and field name, its counters and request queues, and its two switches on the
// rule the 32-bit targets share.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "frontend/ntfe_counters.h"
#include "frontend/switch_rule.h"
#include "target64/frontend_units/frontend_units64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

constexpr FlavourSet kFrontendUnits64 = flavourBit(Flavour::t64);

const HelpRecord kHelp[] = {
    {"!ntfelu\n  Display information on all NTFE LUs.\n!ntfelu <lun>\n  TDisplay information on the specified NTFE LU.\n\n",
     kFrontendUnits64},
    {"!ntfestats\n   Display NTFE stats information\n", kFrontendUnits64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kUnitsSymbol = "VERIDADOR!ntfeLuns";
constexpr const char* kQueuesSymbol = "VERIDADOR!ntfeRequestQueues";
constexpr const char* kUnit = "NTFE_LU_DATA_TYPE";
constexpr const char* kIrpList = "ListOfIRPs";
constexpr const char* kEntryList = "ListOfLIST_ENTRY";
constexpr const char* kListEntry = "_LIST_ENTRY";
constexpr const char* kQueue = "InterlockedListOfIRPs";
constexpr const char* kSharedList = "InterlockedListOfLIST_ENTRY";
constexpr const char* kFifo = "LIST_ENTRYIFIFOHeader";

constexpr std::uint32_t kUnits = 4100;  // units 0-4099
constexpr std::uint32_t kQueues = 3;

// NTFE_LU_DATA_TYPE flags and the first byte of attachData.
constexpr std::uint8_t kReadyForIo = 0x1;
constexpr std::uint8_t kAllowAttaching = 0x1, kDeleteOnLastAttach = 0x2;

// The offsets ntfelu_print keeps while the library is loaded; 0 is "not known yet", so a field
// at offset 0 is looked up on every use.
struct KeptOffset {
    const char* type;
    const char* field;
    std::uint32_t offset;
};
KeptOffset keptDevice{kUnit, "devicePtr", 0};
KeptOffset keptFlags{kUnit, "flags", 0};
KeptOffset keptAttach{kUnit, "attachData", 0};
KeptOffset keptNotifications{kUnit, "NotificationIrpList", 0};
KeptOffset keptIrpList{kIrpList, "list", 0};
KeptOffset keptHead{kEntryList, "head", 0};
KeptOffset keptFlink{kListEntry, "Flink", 0};

// The kept offset, looked up when not known yet; false after the offset failure text.
bool known(KeptOffset& kept) {
    if (kept.offset != 0)
        return true;
    std::uint32_t offset = 0;
    if (GetFieldOffset(kept.type, kept.field, &offset) != 0) {
        printFieldOffsetFailure(kept.field, kept.type);
        return false;
    }
    kept.offset = offset;
    return true;
}

// size bytes at address into a zeroed value; a failed read shows 0.
std::uint64_t rawRead(std::uint64_t address, std::uint32_t size) {
    std::uint64_t value = 0;
    std::uint32_t done = 0;
    if (!host::readMemory(address, &value, size, &done) || done != size)
        value = 0;
    return value;
}

// The link at address; false when it cannot be read whole.
bool readLink(std::uint64_t address, std::uint64_t* link) {
    const std::uint32_t width = std::min<std::uint32_t>(GetTypeSize("ULONG_PTR"), sizeof *link);
    std::uint32_t done = 0;
    *link = 0;
    return host::readMemory(address, link, width, &done) && done == width;
}

// The unit's notification IRPs, left on an open row; false after a break or the spent walk budget,
// which end the view. A list that comes back on itself ends there, its stop line ending the row.
bool printNotifications(std::uint64_t first) {
    out("    Notification Irps: ");
    markRowOpen(true);
    WalkGuard walk;
    for (std::uint64_t entry = first; entry != 0;) {
        if (!walk.next(entry)) {
            if (walk.commandOver())
                return false;
            break;
        }
        out("0x%I64x ", entry);
        if (!readLink(entry + keptFlink.offset, &entry))
            break;
    }
    return true;
}

// The state of queue i of the request queues at queues; false after an offset failure.
bool printQueue(std::uint64_t queues, std::uint32_t i) {
    const std::uint64_t queue = queues + static_cast<std::uint32_t>(i * GetTypeSize(kQueue));
    std::uint32_t list = 0, shared = 0, tail = 0, head = 0;
    const struct {
        const char* type;
        const char* field;
        std::uint32_t* offset;
    } offsets[] = {{kQueue, "list", &list}, {kSharedList, "shared", &shared}, {kFifo, "tail", &tail}, {kFifo, "head", &head}};
    for (const auto& o : offsets) {
        if (GetFieldOffset(o.type, o.field, o.offset) != 0) {
            printFieldOffsetFailure(o.field, o.type);
            return false;
        }
    }
    const std::uint64_t fifo = queue + list + shared;
    const std::uint64_t tailValue = readTargetPointer(fifo + tail, kListEntry);
    const std::uint64_t headValue = readTargetPointer(fifo + head, kListEntry);
    out("Q[%d] %4s\n", i, ntfeQueueState(tailValue, headValue));
    return true;
}

// The switch shown: a short read shows what arrived.
void showSwitch(const SwitchRow& s) {
    const std::uint64_t address = resolveSymbol(s.symbol);
    if (address == 0)
        return;
    std::uint32_t value = 0, done = 0;
    const std::uint32_t size = std::min<std::uint32_t>(GetTypeSize("BOOL"), sizeof value);
    host::readMemory(address, &value, size, &done);
    if (done != size)
        printPointerReadFailure(address, "\"BOOL\"");
    out(s.stateFormat, value != 0 ? "ENABLED" : "DISABLED");
}

}  // namespace

void ntfelu_print(std::uint32_t unit) {
    const std::uint64_t record = host::getExpression(kUnitsSymbol) + static_cast<std::uint32_t>(unit * GetTypeSize(kUnit));
    out("NTFE Logical Unit %d:\n", unit);
    if (!known(keptDevice))
        return;
    out("    Device Object:                0x%I64x\n", readTargetPointer(record + keptDevice.offset, "\"PDEVICE_OBJECT\""));
    out("    Data Flags:\n");
    if (!known(keptFlags))
        return;
    const auto flags = static_cast<std::uint8_t>(rawRead(record + keptFlags.offset, 1));
    out("        Ready for I/O:            %s\n", yesNo(flags & kReadyForIo));
    out("    Attach Data:\n");
    if (!known(keptAttach))
        return;
    const auto attach = static_cast<std::uint8_t>(rawRead(record + keptAttach.offset, 8));
    out("        Allow Attaching:          %s\n", yesNo(attach & kAllowAttaching));
    out("        Delete on Last Attach:    %s\n", yesNo(attach & kDeleteOnLastAttach));
    std::uint32_t pending = 0;
    if (GetFieldData(record, kUnit, "bPendingCapacityChange", sizeof pending, &pending) != 0) {
        printFieldDataFailure(kUnit, "bPendingCapacityChange", record);
        return;
    }
    out("    Pending Capacity Notify:      %s\n", yesNo(pending != 0));
    if (!known(keptNotifications) || !known(keptIrpList) || !known(keptHead))
        return;
    const std::uint64_t first =
        readTargetPointer(record + keptNotifications.offset + keptIrpList.offset + keptHead.offset, "\"NTFE_LU_DATA_TYPE\"");
    if (first != 0) {
        if (!known(keptFlink) || !printNotifications(first))
            return;
    }
    if (!rowClosedByStop())
        out("\n");
    markRowOpen(false);
}

}  // namespace t64

namespace cmd {

void ntfelu(const Call& call) {
    clearAbort();
    if (call.args[0] != '\0') {
        t64::ntfelu_print(getArgN(call.args, 1));
        return;
    }
    WalkGuard table(t64::kUnits);
    for (std::uint32_t unit = 0; table.next(); ++unit)
        t64::ntfelu_print(unit);
}

void ntfestats(const Call&) {
    if (!printNtfeCounters())
        return;
    const std::uint64_t queues = resolveSymbol(t64::kQueuesSymbol);
    if (queues == 0)
        return;
    for (std::uint32_t i = 0; i < t64::kQueues; ++i)
        if (!t64::printQueue(queues, i))
            return;
}

void crccorrupt(const Call& call) { runSwitch(kCrcCorruptSwitch, call.args, t64::showSwitch); }
void fedtracking(const Call& call) { runSwitch(kFedTrackingSwitch, call.args, t64::showSwitch); }

}  // namespace cmd
}  // namespace brendl
