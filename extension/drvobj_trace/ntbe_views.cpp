// !ntbescb, !ntbeactivescbs, !ntbedonescbs, !ntbeports and !ntbestats: the NT back end's SCBs on
// its pending and done queues, its SCSI-port-to-bus map and its request counters.
#include "drvobj_trace/backend_names.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/state.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <cstring>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ntbestats\n   Display NTBE I/O statistics\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// The one-line form of the queue commands; kept between commands, cleared by !ntbescb.
bool briefMode = false;
// The reset hook puts the queue commands back to the full form.
const ResetHook resetBrief([] { briefMode = false; });

const ScbLayout& scbLayout() { return drvObjLayouts().scb; }
const NtbeLayouts& ntbeLayouts() { return drvObjLayouts().ntbe; }

// Bytes first .. first + count - 1 of the CDB, most significant first.
std::uint32_t cdb_big_endian(const View& cdb, std::uint32_t first, std::uint32_t count) {
    std::uint32_t value = 0;
    for (std::uint32_t i = first; i < first + count; ++i)
        value = value << 8 | cdb.word(u8(i));
    return value;
}

// The SCB at address into scb; false after its read-failure message.
bool scb_read(std::uint32_t address, Record& scb) { return scb.readOnce(address, "SCB"); }

bool ntbeDeconstructScb(std::uint32_t address) {
    const ScbLayout& L = scbLayout();
    Record scb(L.size);
    if (!scb_read(address, scb))
        return false;
    View cdb = scb.view().part(L.cdb, L.cdbBytes);
    // Positions 2 to 5 and 7 to 8 are the LBA and transfer-length fields of a ten-byte SCSI read
    // or write CDB; for example, bytes 00 80 at positions 7 and 8 give 128 blocks.
    std::uint32_t diskAddress = cdb_big_endian(cdb, 2, 4), blocks = cdb_big_endian(cdb, 7, 2);
    std::uint32_t direction = scb.word(L.direction);
    // The brief form prints a single line: the SCB address, bus, target, short direction name,
    // disk address, block count and notify argument 2.
    if (briefMode) {
        out("%08x %d %2d %s %8x %6x  %8x\n", address, scb.word(L.bus), scb.word(L.target),
            scb_dir_name(direction, true), diskAddress, blocks, scb.word(L.notifyArg2));
        return true;
    }
    out("NTBE SCB 0x%x:\n", address);
    out("    Target Bus:       0x%x\n", scb.word(L.bus));
    out("    Target ID:        0x%x\n", scb.word(L.target));
    out("    CMI Flag:         0x%x\n", scb.word(L.cmiFlag));
    out("    Tag Type:         0x%x\n", scb.word(L.tagType));
    out("    Tag Number:       0x%x\n", scb.word(L.tagNumber));
    out("    Direction:        0x%x (%s)\n", direction, scb_dir_name(direction, false));
    std::uint32_t devReset = scb.word(L.devReset);
    out("    Dev Reset Flag:   0x%x (%s)\n", devReset, scb_dev_reset_name(devReset));
    std::uint32_t driverFlags = scb.word(L.driverFlags);
    out("    Driver Flags:     0x%08x\n", driverFlags);
    printFlagBits(8, scb_driver_flag_name, driverFlags);
    out("    Transfer Count:   0x%x\n", scb.word(L.xferCt));
    std::uint32_t xferFlag = scb.word(L.xferFlag);
    out("    Transfer Flag:    0x%x (%s)\n", xferFlag, scb_xfer_flag_name(xferFlag));
    out("    Transfer Timeout: 0x%x\n", scb.word(L.xferTimeout));
    out("    Error Flag:       0x%x\n", scb.word(L.errorFlag));
    std::uint32_t errorCode = scb.word(L.errorCode);
    out("    Error Code:       0x%x (%s)\n", errorCode, scb_error_name(errorCode));
    out("    CDB:\n");
    // The CDB bytes print four to a line, each preceded by its decimal index, and no comma follows
    // the last byte.
    for (std::uint32_t i = 0; i < L.cdbBytes; ++i) {
        if (i % 4 == 0)
            out("        ");
        out("%04d: 0x%02x", i, cdb.word(u8(i)));
        if (i + 1 < L.cdbBytes)
            out(", ");
        if (i % 4 == 3)
            out("\n");
    }
    out("        Disk Address:     0x%x\n", diskAddress);
    out("        Transfer Count:   0x%x\n", blocks);
    out("    Bad LBA:          0x%x\n", scb.word(L.badLba));
    out("    Notify Function:  %s\n", symbolName(scb.word(L.notifyFunction)));
    out("        Argument 1:   0x%x\n", scb.word(L.notifyArg1));
    out("        Argument 2:   0x%x\n", scb.word(L.notifyArg2));
    out("    TCB Ptr:          0x%x\n", scb.word(L.tcbPtr));
    out("\n");
    return true;
}

// The brief form is taken only for the exact text "-t".
void setBriefMode(const Call& call) { briefMode = std::strcmp(call.args, "-t") == 0; }

// The contexts from first along link; each context read whole, or a long one in pieces with the
// break test. False when a break, a spent budget or a failed read ends the command; a list that
// closes into a cycle ends there, and the command goes on.
template <class Visit>
bool ntbe_walk_contexts(std::uint32_t first, Field link, Visit visit) {
    const NtbeLayouts& L = ntbeLayouts();
    Record context(L.contextSize);
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0; at = context.word(link)) {
        if (!walk.next(at))
            return walk.walkOver();
        // contextOneRead picks a single whole read or readBlock's piecewise read; either failure
        // ends the command.
        if (!(L.contextOneRead ? context.readOnce(at, "Context") : context.readBlock(at, "Context")))
            return false;
        visit(context);
    }
    return true;
}

}  // namespace

namespace cmd {

void ntbescb(const Call& call) {
    clearAbort();
    // A single SCB always prints in full, and the setting stays in effect for later queue
    // commands.
    briefMode = false;
    ntbeDeconstructScb(getArgN(call.args, 1));
}

void ntbeactivescbs(const Call& call) {
    clearAbort();
    setBriefMode(call);
    const NtbeLayouts& L = ntbeLayouts();
    auto table = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!NTBEDualCpuPendingNTBE_IO_CONTEXT"));
    Record dual(L.dualSize);
    // For each pending context, its PScb value is printed first, and the SCB follows only when the
    // value is nonzero.
    auto printContext = [&](const Record& context) {
        std::uint32_t pscb = context.word(L.pscb);
        out("context.PScb = %x \n", pscb);
        if (pscb != 0)
            ntbeDeconstructScb(pscb);
    };
    for (std::uint32_t bus = 0; bus < L.buses; ++bus) {
        // Each bus has a dual record holding two list heads; a bus whose heads are both zero
        // prints nothing.
        std::uint32_t at = table + L.dualSize * bus;
        if (!dual.readOnce(at, "NTBEDualCpuPendingNTBE_IO_CONTEXT"))
            return;
        if (dual.word(L.dualHead[0]) == 0 && dual.word(L.dualHead[1]) == 0)
            continue;
        out("Pending NTBE SCBs for bus = %x pointer = %x \n", bus, at);
        for (std::uint32_t i = 0; i < 2; ++i) {
            std::uint32_t head = dual.word(L.dualHead[i]);
            out("contextPtr = %x  i = %x \n", head, i);
            if (!ntbe_walk_contexts(head, L.pendingNext, printContext))
                return;
        }
    }
    out("Active NTBE Context/SCBs:\n");
    const char* symbol = "VERIDADOR!NTBEAllDmrbs";
    std::uint64_t all = resolveSymbol(symbol);
    Record dmrbs(L.allDmrbsSize);
    if (all == 0 || !dmrbs.readOnce(all, symbol))
        return;
    // The first word of NTBEAllDmrbs heads the list of every context; only contexts that are in
    // use and have a nonzero PScb are decoded.
    bool done = ntbe_walk_contexts(dmrbs.word(u32(0)), L.allNext, [&](const Record& context) {
        if (context.word(L.inUse) != 0 && context.word(L.pscb) != 0)
            ntbeDeconstructScb(context.word(L.pscb));
    });
    // The closing blank line prints only when the walk finished or stopped at a cycle.
    if (done)
        out("\n");
}

void ntbedonescbs(const Call& call) {
    clearAbort();
    setBriefMode(call);
    const NtbeLayouts& L = ntbeLayouts();
    const ScbLayout& S = scbLayout();
    auto at = host::getExpression("VERIDADOR!NTBEDoneScbs");
    Record dual(L.dualSize);
    if (!dual.readOnce(at, "NTBEDoneScbs"))
        return;
    out("Pending Completion NTBE SCBs:\n");
    Record scb(S.size);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Each of the two done queues gets its own guard, so a cycle in the first still lets the
        // second print.
        WalkGuard walk;
        for (std::uint32_t scbAt = dual.word(L.dualHead[i]); scbAt != 0; scbAt = scb.word(S.queueNext)) {
            if (!walk.next(scbAt)) {
                // Only a break or a spent budget ends the command; a cycle ends just this queue.
                if (walk.commandOver())
                    return;
                break;
            }
            ntbeDeconstructScb(scbAt);
            // The link comes from a read of its own; an SCB that cannot be read ends its queue.
            if (!scb_read(scbAt, scb))
                break;
        }
    }
    out("\n");
}

void ntbeports(const Call&) {
    clearAbort();
    const NtbeLayouts& L = ntbeLayouts();
    out("NTBE SCSI Port to DRAVEL Bus mapping:\n");
    WalkGuard ports(L.ports);
    for (std::uint32_t port = 0; ports.next(); ++port) {
        // Entries are 4-byte signed values, one per port; port 3 is read at the base address + 12.
        // A value of -1 leaves the port unprinted.
        auto at = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!ntbeScsiPortToDravelBus")) + 4 * port;
        std::int32_t bus = 0;
        if (!readTargetRecord(at, "LONG", &bus, sizeof bus))
            return;
        if (bus != -1)
            out("    SCSI Port 0x%x maps to DRAVEL Bus 0x%x\n", port, bus);
    }
    // The trailing blank line is left off once stickyAbort is set.
    if (!stickyAbort)
        out("\n");
}

void ntbestats(const Call&) {
    clearAbort();
    static const struct {
        const char* symbol;
        const char* line;
    } kCounters[] = {
        {"VERIDADOR!IoOutstanding", "IoOutstanding         %10d\n"},
        {"VERIDADOR!IoSubmitted", "IoSubmitted           %10d\n"},
        {"VERIDADOR!IoCtlOutstanding", "IoCtlOutstanding      %10d\n"},
        {"VERIDADOR!IoCtlSubmitted", "IoCtlSubmitted        %10d\n"},
        {"VERIDADOR!DevResetOutstanding", "DevResetOutstanding   %10d\n"},
        {"VERIDADOR!DevResetSubmitted", "DevResetSubmitted     %10d\n"},
        {"VERIDADOR!ScbAbortOutstanding", "ScbAbortOutstanding   %10d\n"},
        {"VERIDADOR!ScbAbortSubmitted", "ScbAbortSubmitted     %10d\n"},
        {"VERIDADOR!ScbAbortErr", "ScbAbortErr           %10d\n"},
        {"VERIDADOR!AsyncEventOutstanding", "AsyncEventOutstanding %10d\n"},
        {"VERIDADOR!AsyncEventSubmitted", "AsyncEventSubmitted   %10d\n"},
    };
    // Eleven counters are listed.
    constexpr std::size_t kCount = sizeof kCounters / sizeof kCounters[0];
    std::int32_t values[kCount] = {};
    // All counters are read before any is printed, so a single failed read prints none of them.
    for (std::size_t i = 0; i < kCount; ++i)
        if (!readTargetRecord(host::getExpression(kCounters[i].symbol), "LONG", &values[i], sizeof values[i]))
            return;
    out("NTBE I/O Statistics:\n");
    for (std::size_t i = 0; i < kCount; ++i)
        out(kCounters[i].line, values[i]);
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
