// !ntfe_dmrq, !ntfe_dmarg, !ntfe_dmirp of the 64-bit-target flavour: the front end's data-movement
// requests, the argument blocks of their source and destination halves, and the IRPs that carry
// the transfers, every record read by type and field name. Their help records and switch loop are
// shared with the 32-bit form.
#include "drvobj_trace/frontend_names.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "frontend/dm_switches.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kRequest = "NTFE_LU_DM_REQUEST";
constexpr const char* kArg = "DRAVEL_DM_ARG";
constexpr const char* kIrp = "IRP";
constexpr const char* kStack = "IO_STACK_LOCATION";
constexpr const char* kEntry = "LIST_ENTRY";

// The driver's private minor codes of a data movement's two halves.
constexpr std::uint32_t kDmSource = 21, kDmDestination = 22;
// NTFE_LU_DM_REQUEST dmType values.
constexpr std::uint64_t kMultiPartSource = 1, kMultiPartDestination = 2;
// DRAVEL_DM_ARG Flags bits.
constexpr std::uint64_t kCachePrefetching = 0x1, kBadBlockHandling = 0x2;
// A byte count or offset in 512-byte blocks.
constexpr unsigned kBlockShift = 9;
// What a request or argument printer gives after a field read failed: a walk ends there rather
// than read at it.
constexpr std::uint64_t kReadFailed = ~std::uint64_t{0};

// The pointer in field at record, a short read named after site; false after the offset failure.
bool pointerAt(std::uint64_t record, const char* type, const char* field, const char* site, std::uint64_t& value)
{
    std::uint32_t offset = 0;
    if (!fieldOffset(type, field, &offset))
        return false;
    value = readTargetPointer(record + offset, site);
    return true;
}

// A field read raw, 8 bytes or 4: false after the offset failure; a failed read gives 0.
bool rawField(std::uint64_t record, const char* type, const char* field, std::uint64_t& value, bool word = false)
{
    std::uint32_t offset = 0;
    if (!fieldOffset(type, field, &offset))
        return false;
    if (word)
        value = readWord(record + offset);
    else
        readQuad(record + offset, value);
    return true;
}

void ntfe_print_dm_irp(std::uint64_t irp)
{
    if (irp == 0)
        return;
    std::uint64_t stack = 0, minor = 0;
    if (!rawField(irp, "_IRP", "Tail.Overlay.CurrentStackLocation", stack))
        return;
    out("ioStackPtr: 0x%I64x\n", stack);
    if (!readFieldBytes(stack, kStack, "MinorFunction", 4, minor))
        return;
    const auto code = static_cast<std::uint32_t>(minor);
    if (code != kDmSource && code != kDmDestination) {
        out("IRP 0x%I64x:\n", irp);
        out("    \tMinor Function:\t%s\n", irp_minor_name(code));
        out("NOT A DATA MOVEMENT IRP REQUEST!\n");
        return;
    }
    std::uint64_t byteOffset = 0, transferred = 0, length = 0, cancel = 0, routine = 0, library = 0, status = 0;
    if (!rawField(stack, kStack, "Parameters.Read.ByteOffset.QuadPart", byteOffset) ||
        !rawField(irp, kIrp, "IoStatus.Information", transferred))
        return;
    out("DM Request IRP 0x%I64x:\n", irp);
    out("\tMinor Function:\t\t\t%s\n", irp_minor_name(code));
    if (!rawField(stack, kStack, "Parameters.Read.Length", length, true))
        return;
    const std::uint64_t lba = byteOffset >> kBlockShift;
    out("\tRequest size (blocks): \t0x%I64x\n", length >> kBlockShift);
    out("\tLBA Offset:\t\t\t\t0x%x%08x\n", static_cast<std::uint32_t>(lba >> 32), static_cast<std::uint32_t>(lba));
    if (!readFieldBytes(irp, kIrp, "Cancel", 1, cancel))
        return;
    out("\tCancelled:\t\t\t\t%s\n", cancel != 0 ? "TRUE" : "FALSE");
    if (!pointerAt(irp, kIrp, "CancelRoutine", kIrp, routine))
        return;
    out("\tCancel Routine:\t\t\t%s\n", symbolName(routine));
    if (!rawField(irp, kIrp, "AssociatedIrp.SystemBuffer", library))
        return;
    out("\tDM Request (library):\t0x%I64x\n", library);
    if (!rawField(irp, kIrp, "IoStatus.Status", status))
        return;
    out("\tStatus:\t\t\t\t\t%I64x\n\n", status);
    out("\tBlocks Transferred:\t\t0x%I64x\n", transferred >> kBlockShift);
}

// The arg's Link; 0 for address 0 and after an offset failure, kReadFailed after a failed field
// read. onlyWithIrp passes over an arg without an IRP silently.
std::uint64_t ntfe_print_dm_arg(std::uint64_t arg, bool deconstruct, bool onlyWithIrp)
{
    if (arg == 0)
        return 0;
    std::uint64_t irp = 0, link = 0, tag = 0, driver = 0, flags = 0, callback = 0;
    if (!pointerAt(arg, kArg, "DMContext1", kArg, irp))
        return 0;
    if (onlyWithIrp && irp == 0)
        return pointerAt(arg, kArg, "Link", kArg, link) ? link : 0;
    out("DM Request DRAVEL_DM_ARG 0x%I64x:\n", arg);
    if (!readFieldBytes(arg, kArg, "Tag", 4, tag))
        return kReadFailed;
    out("\tDM Tag: %d\n", static_cast<std::int32_t>(tag));
    if (!readFieldBytes(arg, kArg, "Driver", 4, driver))
        return kReadFailed;
    out("\tDriver: %d\n", static_cast<std::int32_t>(driver));
    out("\tDM Flags: \n");
    if (!readFieldBytes(arg, kArg, "Flags", 4, flags))
        return kReadFailed;
    if (flags & kCachePrefetching)
        out("\t\tDM Cache Prefetching ENABLED\n");
    if (flags & kBadBlockHandling)
        out("\t\tDM Bad Block Handling ENABLED\n");
    if (!pointerAt(arg, kArg, "DMHCCallback", kArg, callback))
        return 0;
    out("\tHandshake Callback: %s\n", symbolName(callback));
    if (irp == 0) {
        out("DM IRP: none assigned\n");
    } else if (deconstruct) {
        out("*** START IRP 0x%I64x DECONSTRUCT ***\n", irp);
        ntfe_print_dm_irp(irp);
        out("*** END IRP 0x%I64x DECONSTRUCT ***\n", irp);
    } else {
        std::uint64_t stack = 0, minor = 0;
        if (!rawField(irp, "_IRP", "Tail.Overlay.CurrentStackLocation", stack))
            return 0;
        out("ioStackPtr: 0x%I64x\n", stack);
        if (!readFieldBytes(stack, kStack, "MinorFunction", 4, minor))
            return kReadFailed;
        out("DM IRP: 0x%I64x\n", irp);
        out("\tMinor Function: %s\n", irp_minor_name(static_cast<std::uint32_t>(minor)));
    }
    if (!pointerAt(arg, kArg, "Link", kArg, link))
        return 0;
    if (link != 0)
        out("Next DRAVEL_DM_ARG: 0x%I64x\n", link);
    return link;
}

// A walk over printer results: it goes on while the result is neither 0 nor kReadFailed.
bool walkOn(std::uint64_t next) { return next != 0 && next != kReadFailed; }

// The two argument chains of a request: where each starts and how its args are named.
struct ArgChain {
    const char* first;
    const char* named;     // unexpanded: the first arg only
    const char* numbered;  // expanded: before each arg's view
};
constexpr ArgChain kChains[] = {
    {"srcDMArg", "  SRC DRAVEL_DM_ARG (%d): 0x%I64x\n", "  SRC DRAVEL_DM_ARG (%d):\n"},
    {"dstDMArg", "  DST DRAVEL_DM_ARG (%d): 0x%I64x\n", "  DST DRAVEL_DM_ARG (%d):\n"},
};

// False when the walk was stopped (a break or the spent walk budget); a chain that comes back to
// an arg it showed ends there and the request goes on.
bool printChain(const ArgChain& chain, std::uint64_t first, bool expand, bool deconstruct)
{
    WalkGuard walk;
    std::int32_t number = 1;
    for (std::uint64_t arg = first; walkOn(arg); ++number) {
        if (!walk.next(arg))
            return !walk.commandOver();
        if (!expand) {
            out(chain.named, number, arg);
            return true;
        }
        out(chain.numbered, number);
        arg = ntfe_print_dm_arg(arg, deconstruct, false);
        out("\n  *******************\n\n");
    }
    return true;
}

// The request's nextPtr; 0 for address 0, after an offset failure or a stopped chain walk,
// kReadFailed after a failed field read.
std::uint64_t ntfe_print_dmrq(std::uint64_t request, bool expand, bool deconstruct)
{
    if (request == 0)
        return 0;
    out("NTFE_LU_DM_REQUEST 0x%I64x:\n", request);
    std::uint64_t next = 0, prev = 0, iopb = 0, tag = 0, type = 0;
    if (!pointerAt(request, kRequest, "nextPtr", kRequest, next))
        return 0;
    out("  Next DMRQ: 0x%I64x\n", next);
    if (!pointerAt(request, kRequest, "prevPtr", kRequest, prev))
        return 0;
    out("  Prev DMRQ: 0x%I64x\n", prev);
    std::uint64_t counts[3] = {};
    if (!readFieldBytes(request, kRequest, "srcBlocksRemaining", 4, counts[0]) ||
        !readFieldBytes(request, kRequest, "dstBlocksRemaining", 4, counts[1]) ||
        !readFieldBytes(request, kRequest, "blocksTransferred", 4, counts[2]))
        return kReadFailed;
    out("  SRC Blocks Remaining: 0x%x\n", static_cast<std::uint32_t>(counts[0]));
    out("  DST Blocks Remaining: 0x%x\n", static_cast<std::uint32_t>(counts[1]));
    out("  Blocks Transferred: 0x%x\n", static_cast<std::uint32_t>(counts[2]));
    if (!pointerAt(request, kRequest, "iopbPtr", kRequest, iopb))
        return 0;
    out("  FED_IOPB address: 0x%I64x\n", iopb);
    if (!readFieldBytes(request, kRequest, "dmTag", 4, tag))
        return kReadFailed;
    out("  DM Request Tag: 0x%x\n", static_cast<std::uint32_t>(tag));
    if (!readFieldBytes(request, kRequest, "dmType", 4, type))
        return kReadFailed;
    if (type == kMultiPartSource)
        out("  *** MULTI-PART SOURCE *** \n\n");
    else if (type == kMultiPartDestination)
        out("  *** MULTI-PART DESTINATION *** \n\n");
    for (const ArgChain& chain : kChains) {
        std::uint64_t first = 0;
        if (!pointerAt(request, kRequest, chain.first, kRequest, first))
            return 0;
        if (!printChain(chain, first, expand, deconstruct))
            return 0;
    }
    return next;
}

}  // namespace
}  // namespace t64

namespace cmd {

void ntfe_dmrq(const Call& call)
{
    using namespace t64;
    const std::uint64_t address = getArgN64(call.args, 1);
    bool expand = false, deconstruct = false;
    const bool taken = readDmSwitches(call.args, "ai", [&](int letter) {
        if (letter == 'a')
            expand = true;
        else if (letter == 'i')
            expand = deconstruct = true;
    });
    if (!taken)
        return;
    if (address != 0) {
        ntfe_print_dmrq(address, expand, deconstruct);
        return;
    }
    std::uint64_t request = 0;
    if (!pointerAt(host::getExpression("VERIDADOR!ntfe_lu_dmrq_active_list"), "DLListOfDMRQ", "dHead", kRequest,
                   request))
        return;
    WalkGuard walk;
    while (walkOn(request) && walk.next(request))
        request = ntfe_print_dmrq(request, expand, deconstruct);
}

void ntfe_dmarg(const Call& call)
{
    using namespace t64;
    const std::uint64_t address = getArgN64(call.args, 1);
    bool deconstruct = false;
    if (!readDmSwitches(call.args, "i", [&](int letter) { deconstruct = deconstruct || letter == 'i'; }))
        return;
    if (address != 0) {
        ntfe_print_dm_arg(address, deconstruct, false);
        return;
    }
    std::uint64_t arg = 0;
    if (!readFieldBytes(host::getExpression("VERIDADOR!ntfe_lu_dm_arg_ready_Q"), "ListOfDM_ARG", "head", 8, arg))
        return;
    out("\nSearching for active DRAVEL_DM_ARG in ntfe_lu_dm_arg_ready_Q\n");
    WalkGuard walk;
    while (walkOn(arg) && walk.next(arg))
        arg = ntfe_print_dm_arg(arg, deconstruct, true);
}

void ntfe_dmirp(const Call& call)
{
    using namespace t64;
    const std::uint64_t address = getArgN64(call.args, 1);
    if (address != 0) {
        ntfe_print_dm_irp(address);
        return;
    }
    const std::uint64_t queue = host::getExpression("VERIDADOR!ntfe_lu_dm_irp_wait_Q");
    std::uint32_t list = 0, consumer = 0, head = 0;
    if (!fieldOffset("InterlockedListOfIRPs", "list", &list) ||
        !fieldOffset("InterlockedListOfLIST_ENTRY", "consumer", &consumer) ||
        !fieldOffset("LIST_ENTRYIFIFOHeader", "head", &head))
        return;
    std::uint64_t entry = readTargetPointer(queue + list + consumer + head, kEntry);
    out("Searching for DM IRPs in ntfe_lu_dm_irp_wait_Q\n");
    std::int32_t count = 0;
    WalkGuard walk;
    while (entry != 0) {
        // A queue that comes back on itself ends here and its total follows.
        if (!walk.next(entry)) {
            if (walk.commandOver())
                return;
            break;
        }
        ++count;
        std::uint64_t irp = 0;
        if (!pointerAt(entry, kEntry, "Blink", kEntry, irp))
            return;
        ntfe_print_dm_irp(irp);
        if (!pointerAt(entry, kEntry, "Flink", kEntry, entry))
            return;
    }
    out("\nTotal DM IRP(s) found: %d\n", count);
}

}  // namespace cmd
}  // namespace brendl
