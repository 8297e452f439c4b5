// !genqueue of the 64-bit-target flavour: the front end's three pending-IRP queues, each IRP
// printed by the front end's IRP printer.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!genqueue \n  Display info on pending IRPs\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kIrpList = "InterlockedListOfIRPs";
constexpr std::uint32_t kRequestQueues = 3;

// The IRPs of one list from its head at head; false when the queue's listing ends (a break or
// the walk budget), without its count line. A list that comes back to an element ends there as at
// its end, and so does a link read short.
bool printIrpList(std::uint64_t head, std::uint32_t listEntry, std::int32_t& count) {
    std::uint64_t element = readTargetPointerOrZero(head, kIrpList);
    WalkGuard walk;
    while (element != 0) {
        if (!walk.next(element))
            return walk.walkOver();
        const std::uint64_t irp = element - listEntry;
        out("    Element: 0x%I64x, Irp: 0x%I64x\n", element, irp);
        print_irp(irp);
        element = readTargetPointerOrZero(element, "LIST_ENTRY");
        ++count;
    }
    return true;
}

void genqueue_print_queue(std::uint64_t queue) {
    out("Pending IRPs Queue 0x%I64x\n", queue);
    std::uint32_t listEntry = 0, consumer = 0, shared = 0;
    if (!fieldOffset("IRP", "Tail.Overlay.ListEntry", &listEntry) || !fieldOffset(kIrpList, "list.consumer.head", &consumer))
        return;
    std::int32_t count = 0;
    if (!printIrpList(queue + consumer, listEntry, count))
        return;
    if (!fieldOffset(kIrpList, "list.shared.head", &shared) || !printIrpList(queue + shared, listEntry, count))
        return;
    out("Count=%d\n", count);
}

}  // namespace
}  // namespace t64

namespace cmd {

void genqueue(const Call&) {
    using namespace t64;
    clearAbort();
    const std::uint32_t stride = GetTypeSize(kIrpList);
    const std::uint64_t queues = host::getExpression("VERIDADOR!ntfeRequestQueues");
    // A spent budget ends the command after its stop line; a break lets the later queues show
    // their headings.
    for (std::uint32_t i = 0; i < kRequestQueues && !walkBudgetSpent(); ++i) {
        out("ntfeRequestQueues[%d] ", i);
        genqueue_print_queue(queues + std::uint64_t{i} * stride);
    }
}

}  // namespace cmd
}  // namespace brendl
