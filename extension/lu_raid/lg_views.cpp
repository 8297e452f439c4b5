// !lgSystemLog, !lgminordevicetable, !lgunitactive, !lgtrace and !lglocjtrace: the log-RAID
// layer's global state, a unit's minor device table entry and the LGQEs active on it.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/service_names.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!lgSystemLog\n  Display Ze5 System Log Data \n", kTarget32Flavours},
    {"!lgminordevicetable <lun>\n  Display minor device table for a particular lun\n", kTarget32Flavours},
    {"!lgunitactive <lun>\n  Display  Active LGQEs for Lun <lun>\n", kTarget32Flavours},
    {"!lgtrace COUNT [LGQE]\n  Display COUNT LG_TRACE events for LUN or search for LGQE\n", kTarget32Flavours},
    {"!lglocjtrace COUNT [LGQE]\n  Display COUNT LG_LOCK_TRACE events for LUN or search for LGQE\n",
     kTarget32Flavours},
};
// A namespace-scope object, so its constructor receives kHelp when the module's statics are
// initialized.
const HelpRegistration registerHelp(kHelp);

const LogRaidLayouts& layouts() { return luRaidLayouts().services.lg; }

// The unit's minor device table entry, at VERIDADOR!lg_minor_device_tbl + unit × entry size (the
// unit only places the entry in target memory).
bool readMinorEntry(std::uint32_t lun, Record& entry) {
    std::uint64_t table = resolveSymbol("VERIDADOR!lg_minor_device_tbl");
    if (table == 0)
        return false;
    // lun * minorSize is computed in 32 bits and the sum is narrowed to a 32-bit target address;
    // an unresolved symbol gives false with no read.
    return entry.readOnce(static_cast<std::uint32_t>(table + lun * layouts().minorSize), "LG_MINOR_DEVICE_TABLE");
}

// One active queue; false when the command must end (a break, the walk bound, a failed read).
bool printActiveQueue(const char* label, std::uint32_t first, std::uint32_t count) {
    const LogRaidLayouts& G = layouts();
    out("\n");
    out("%s", label);
    // The count printed is the entry's own count; the walk below goes by the next links, so the
    // LGQEs shown may differ in number.
    out("%d active\n", count);
    out("\t-----------------------------\n");
    // A zero count returns true without reading first, even if first is nonzero.
    if (count == 0) {
        out("\n");
        return true;
    }
    WalkGuard walk;
    for (std::uint32_t address = first; address != 0;) {
        // When the walk guard stops, a stop that does not end the command lets the caller go on to
        // its next queue.
        if (!walk.next(address))
            return !walk.commandOver();
        Record lgqe(G.lgqeSize);
        if (!lgqe.readOnce(address, "LGQE"))
            return false;
        // The state word is printed through symbolName, and the type and minor state through the
        // lgqe_ name functions.
        const char* state = symbolName(lgqe.word(G.lgqeState));
        out("\t%s LGQE (0x%08x) - \n", lgqe_type_name(lgqe.word(G.lgqeType)), address);
        out("\t\tState        : %s\n", state);
        out("\t\tMinor_state  : %s\n", lgqe_minor_state_name(lgqe.word(G.lgqeMinorState)));
        out("\t\tSender Id    : 0x%08x\n", lgqe.word(G.lgqeSender));
        out("\t\tRequest Id   : 0x%08x\n", lgqe.word(G.lgqeRequestId));
        out("\t\tRequest count: %d\n", lgqe.word(G.lgqeRequestCount));
        out("\t\tFlags        : 0x%08x\n", lgqe.word(G.lgqeFlags));
        // A zero next link ends the queue normally.
        address = lgqe.word(G.lgqeNext);
    }
    return true;
}

}  // namespace

namespace cmd {

void lgSystemLog(const Call&) {
    const LogRaidLayouts& G = layouts();
    // An unresolved System_Log ends the command with nothing printed.
    std::uint64_t address = resolveSymbol("VERIDADOR!System_Log");
    if (address == 0)
        return;
    Record log(G.systemLogSize);
    if (!log.readOnce(address, "LG_SYSTEM_LOG"))
        return;
    // The header shows the symbol's address narrowed to 32 bits.
    out("\nSystem Log Data (0x%08x):", static_cast<std::uint32_t>(address));
    out("\n----------------\n");
    out("\nDev ID              : 0x%x\n", log.word(G.devId));
    // State, peer state, resource state and both CMI channels print through their name functions;
    // the rest print as numbers.
    out("\tState               : %s\n", lg_state_name(log.word(G.state)));
    out("\tCache State         : %d\n", log.word(G.cacheState));
    out("\tPeer State          : %s\n", lg_peer_state_name(log.word(G.peerState)));
    out("\tFlags               : 0x%08x\n", log.word(G.flags));
    out("\tOpen Count          : %d\n", log.word(G.openCount));
    out("\tRunning Count       : %d\n", log.word(G.runningCount));
    out("\tResource State      : %s\n", lg_resource_state_name(log.word(G.resourceState)));
    out("\tResource Size       : %d\n", log.word(G.resourceSize));
    out("\tCMI channel         : %s\n", lg_channel_name(log.word(G.cmiOpen)));
    out("\tCMI peer channel    : %s\n", lg_channel_name(log.word(G.cmiPeerOpen)));
    out("\tCMI reqs outstanding: %d\n", log.word(G.cmiOutstanding));
    out("\tActive Busys        : %d\n", log.word(G.activeBusys));
    out("\tMax Busy Depth      : %d\n", log.word(G.maxBusyDepth));
    out("\tReserve Queue       : ");
    // The reserve queue is a singly linked list of LG_RESERVE_ELEMENTs joined through reserveNext,
    // starting at this word of the log.
    std::uint32_t element = log.word(G.reserveQueue);
    if (element == 0) {
        out("EMPTY\n");
        return;
    }
    clearAbort();
    WalkGuard walk;
    // The loop ends on a zero link or when walk.next refuses the address; a failed element read
    // returns after the lines already printed.
    while (element != 0 && walk.next(element)) {
        Record e(G.reserveSize);
        if (!e.readOnce(element, "LG_RESERVE_ELEMENT"))
            return;
        // Each element's original and requesting VIDs print in decimal, its request id and LGQE
        // address in hex.
        out("\t\tElem: 0x%08x Orig VID: %d Req VID: %d ", element, e.word(G.reserveOrigVid), e.word(G.reserveReqVid));
        out("Req ID: 0x%08x LGQE: 0x%08x\n", e.word(G.reserveReqId), e.word(G.reserveLgqe));
        element = e.word(G.reserveNext);
    }
}

// The host looks a command up by its lower-cased name.
void lgsystemlog(const Call& call) { lgSystemLog(call); }

void lgminordevicetable(const Call& call) {
    const LogRaidLayouts& G = layouts();
    // The unit number only offsets into the minor table through readMinorEntry; a failed read
    // prints nothing.
    std::uint32_t lun = getArgN(call.args, 1);
    Record e(G.minorSize);
    if (!readMinorEntry(lun, e))
        return;
    out("\nMinor Device Table -> Lun: %d", lun);
    out("\n-----------------------------\n");
    // Fields print straight from the entry; only the resource state goes through a name function.
    out("\tGroup ID        : %d\n", e.word(G.minorGroupId));
    out("\tOpen count      : %d\n", e.word(G.minorOpenCount));
    out("\tSequence Number : %d\n", e.word(G.minorSequence));
    out("\tFlags           : 0x%08x\n", e.word(G.minorFlags));
    out("\tIdle            : %d Timer: 0x%08x\n", e.word(G.idle), e.word(G.timer));
    out("\tActive LGQEs    :\tIO: %d Internal: %d\n", e.word(G.ioActiveCount), e.word(G.internalActiveCount));
    out("\tRaid WaitQ      :\tR5: %d L2: %d\n", e.word(G.waitR5), e.word(G.waitL2));
    out("\tRaid Busy       :\tR5: %d L2: %d\n", e.word(G.busyR5), e.word(G.busyL2));
    out("\tResource State  : %s\n", lg_resource_state_name(e.word(G.minorResourceState)));
    out("\tResource Size   : %d\n", e.word(G.minorResourceSize));
    out("\tPeer Quiesce cmb: 0x%08x\n", e.word(G.peerQuiesce));
    out("\tShutdown Req    :\n");
    // The shutdown request's four words print on one indented line under their heading.
    out("\t\tSender: %d Req ID: 0x%08x status: 0x%x extra: 0x%x\n", e.word(G.shutdownSender), e.word(G.shutdownReqId),
        e.word(G.shutdownStatus), e.word(G.shutdownExtra));
}

void lgunitactive(const Call& call) {
    const LogRaidLayouts& G = layouts();
    std::uint32_t lun = getArgN(call.args, 1);
    Record e(G.minorSize);
    if (!readMinorEntry(lun, e))
        return;
    out("\nActive Q LGQEs for Lun: %d", lun);
    out("\n--------------------------\n");
    clearAbort();
    // One clearAbort covers both queues; the internal queue prints only when the IO queue's walk
    // did not end the command.
    if (!printActiveQueue("\tIO Active Q: ", e.word(G.ioActiveFirst), e.word(G.ioActiveCount)))
        return;
    printActiveQueue("\tInternal Active Q: ", e.word(G.internalActiveFirst), e.word(G.internalActiveCount));
}

// Both trace commands ignore their arguments and only print that tracing was not enabled.
void lgtrace(const Call&) { out("LG TRACE WAS NOT ENABLED! Sorry!\n"); }

void lglocjtrace(const Call&) { out("LG LOCK TRACE WAS NOT ENABLED! Sorry!\n"); }

}  // namespace cmd
}  // namespace brendl
