// !iopb: the front end's IOPBs, in use or all, with the two free pools counted.
#include "drvobj_trace/iopb_view.h"

#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/state.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// The target's current time for iopb_age, read at most once while the cache stays nonzero.
constexpr const char* kClockSymbol = "VERIDADOR!the_clock";

// 0 means not yet read. It is cleared by each !iopb and by a framework reset; a clock that reads 0
// is read again on every call.
std::uint32_t clockCache = 0;
const ResetHook resetIopbState([] {
    clockCache = 0;
    iopb_terse = false;
});

// CDB byte 1 bits and their lines, in print order.
struct CdbBitRow {
    std::uint8_t bit;
    const char* line;
};
// Byte 1's bit 0x04 has no row and is never printed.
const CdbBitRow kCdbBits[] = {
    {0x01, "        Relative Address:     %s\n"},
    {0x02, "        Immediate:            %s\n"},
    {0x08, "        Force Unit Access:    %s\n"},
    {0x10, "        Disable Page Out:     %s\n"},
};

struct FreePoolRow {
    const char* symbol;
    const char* name;
    const char* countLine;
};
// Counted in this order after an "-a" listing.
const FreePoolRow kFreePools[] = {
    {"VERIDADOR!fedHighPriFreeIopbPool", "HighPri Free IOPBs Pool", "%4d HighPriority Free IOPBs\n"},
    {"VERIDADOR!fedFreeIopbPool", "Free IOPBs Pool", "%4d Free IOPBs\n"},
};

// The first IOPB of a list whose head word is at symbol; false after the read-failure message.
bool listHead(const char* symbol, const char* name, std::uint32_t& first) {
    return readTargetRecord(host::getExpression(symbol), name, &first, sizeof first);
}

// An IOPB counts as in use when it has an allocation time or any IOPB flag set.
bool inUse(const Record& iopb) {
    const IopbLayout& L = drvObjLayouts().iopb;
    return iopb.word(L.allocTime) != 0 || iopb.word(L.iopbFlags) != 0;
}

// Counts one free pool; false when the command ends (failed head read, break, spent budget). A
// pool that closes into a cycle, or whose next IOPB cannot be read, is counted up to there.
bool countFreePool(const FreePoolRow& pool) {
    std::uint32_t at = 0;
    if (!listHead(pool.symbol, pool.name, at))
        return false;
    Record iopb = iopbBuffer();
    std::int32_t count = 0;
    WalkGuard walk;
    // count rises only when a pass completes, so a stop on a cycle or a failed read leaves the
    // IOPB there uncounted. Example: a pool of three IOPBs whose last freeLink is 0 counts 3.
    for (; at != 0; ++count) {
        if (!walk.next(at)) {
            if (walk.commandOver())
                return false;
            break;
        }
        if (!iopb_read(at, iopb))
            break;
        at = iopb.word(drvObjLayouts().iopb.freeLink);
    }
    out(pool.countLine, count);
    return true;
}

// The columns follow the header printed by !iopb with "-t".
void printTerse(std::uint32_t address, const Record& iopb) {
    const IopbLayout& L = drvObjLayouts().iopb;
    out("0x%08x, 0x%08x, 0x%08x, %s %4d, ", address, iopb.word(L.hiqePtr), iopb.word(L.irp),
        scsi_op_short_name(iopb.word(L.scsiOperation)), static_cast<std::int32_t>(iopb.word(L.lun)));
    out("%16I64x, %8x, %4d\n", iopb.get(L.startingLda), iopb.word(L.transferCount), iopb_age(iopb));
}

void printFields(std::uint32_t address, const Record& iopb) {
    const IopbLayout& L = drvObjLayouts().iopb;
    out("IOPB 0x%x\n", address);
    // The age is printed only for an IOPB with an allocation time.
    if (iopb.word(L.allocTime) != 0)
        out("    100ms Intervals:    %u\n", iopb_age(iopb));
    out("    Phase Flags:        0x%08x\n", iopb.word(L.phaseFlags));
    printFlagBits(8, iopb_phase_flag_name, iopb.word(L.phaseFlags));
    out("    IOPB Flags:         0x%08x\n", iopb.word(L.iopbFlags));
    printFlagBits(8, iopb_flag_name, iopb.word(L.iopbFlags));
    if (std::uint32_t notify = iopb.word(L.notifyFunction)) {
        out("    Notify Function:    %s ( 0x%x, 0x%x )", symbolName(notify), iopb.word(L.notifyArg1),
            iopb.word(L.notifyArg2));
        out("\n");
    }
    out("    HIQE Ptr:           0x%x\n", iopb.word(L.hiqePtr));
    out("    SCSI CC Msg:        0x%x\n", iopb.word(L.scsiCcMsg));
    out("    SCSI CDB:           ");
    // The CDB's cdbBytes bytes, where u8(i) picks byte i.
    View cdb = iopb.view().part(L.cdb, L.cdbBytes);
    for (std::uint32_t i = 0; i < L.cdbBytes; ++i)
        out("0x%02x ", cdb.word(u8(i)));
    out("\n");
    // Only set bits of CDB byte 1 print a line, and always with "TRUE".
    std::uint32_t byte1 = cdb.word(u8(1));
    for (const CdbBitRow& row : kCdbBits)
        if (byte1 & row.bit)
            out(row.line, "TRUE");
    out("    LUN:                %d\n", static_cast<std::int32_t>(iopb.word(L.lun)));
    out("    SCSI Operation:     %s\n", scsi_op_name(iopb.word(L.scsiOperation)));
    out("    SCSI Status:        0x%x\n", iopb.word(L.scsiStatus));
    out("    Error Code:         0x%x\n", iopb.word(L.errorCode));
    out("    Starting LDA:       0x%I64x\n", iopb.get(L.startingLda));
    out("    Transfer Count:     0x%x\n", iopb.word(L.transferCount));
    out("    SFE CC Message Ptr: 0x%x\n", iopb.word(L.msgbPtr));
    out("    State:              0x%x\n", iopb.word(L.state));
    out("    CRC:                %s\n", trueFalse(iopb.word(L.crcFlag) != 0));
    out("    Direction:          0x%x\n", iopb.word(L.direction));
    out("    Error Flag:         0x%x\n", iopb.word(L.errorFlag));
    out("    IRP Ptr:            0x%x\n", iopb.word(L.irp));
    if (std::uint32_t callback = iopb.word(L.dcaCallback))
        out("    DCA Callback:       %s, Status 0x%x\n", symbolName(callback), iopb.word(L.dcaStatus));
    out("    sfe_next_iopb       0x%x\n", iopb.word(L.sfeNextIopb));
    out("\n");
}

}  // namespace

bool iopb_terse = false;

Record iopbBuffer() { return Record(drvObjLayouts().iopb.size); }

bool iopb_read(std::uint32_t address, Record& iopb) { return iopb.readOnce(address, "IOPB"); }

void iopb_clock_reset() { clockCache = 0; }

// The age is the clock minus the allocation time in unsigned arithmetic. Example: clock 5000 and
// allocTime 4800 give 200.
std::uint32_t iopb_age(const Record& iopb) {
    if (clockCache == 0) {
        std::uint32_t clock = 0;
        if (readTargetRecord(host::getExpression(kClockSymbol), "UINT_32", &clock, sizeof clock))
            clockCache = clock;
    }
    return clockCache - iopb.word(drvObjLayouts().iopb.allocTime);
}

void iopb_print(std::uint32_t address, const Record& iopb) {
    if (iopb_terse)
        printTerse(address, iopb);
    else
        printFields(address, iopb);
}

namespace cmd {

// The clock cache is cleared so ages use this command's clock, and terse output is off unless "-t"
// is given. A nonzero first argument shows just the IOPB at that address; "-a" and "-i" cancel
// that and walk the whole list instead.
void iopb(const Call& call) {
    clearAbort();
    iopb_clock_reset();
    iopb_terse = false;
    bool showAll = false;
    std::uint32_t irpFilter = 0;
    std::int32_t unitFilter = -1;
    std::uint32_t single = getArgN(call.args, 1);
    for (int option; (option = strOpt(call.args, "ai:tu:v")) != -1;) {
        switch (option) {
        case 'a':
            showAll = true;
            single = 0;
            break;
        case 'i':
            irpFilter = getArgN(optValue, 1);
            single = 0;
            break;
        case 't':
            iopb_terse = true;
            break;
        case 'v':
            iopb_terse = false;
            break;
        // Setting irpFilter to 0xFFFFFFFF turns off the "no filter" case, so the unit (or an IRP
        // of 0xFFFFFFFF) decides the match.
        case 'u':
            unitFilter = static_cast<std::int32_t>(getArgN(optValue, 1));
            irpFilter = 0xFFFFFFFF;
            break;
        default:
            // An unknown switch, a missing value or a lone "-" is passed over.
            break;
        }
    }
    if (iopb_terse)
        out("%10s  %10s  %10s  %4s %4s  %16s  %8s  %4s\n", "IOPB", "HIQE", "Irp", "Cmd", "LUN", "Lda", "Count", "Age");
    Record record = iopbBuffer();
    if (single != 0) {
        if (iopb_read(single, record))
            iopb_print(single, record);
        return;
    }
    std::uint32_t at = 0;
    if (!listHead("VERIDADOR!fedAllIOPBsList", "All IOPBs Pool", at))
        return;
    const IopbLayout& L = drvObjLayouts().iopb;
    std::int32_t count = 0, shown = 0;
    WalkGuard walk;
    // Follows allLink through every IOPB. count covers each IOPB read; shown covers those printed.
    for (; at != 0; ++count) {
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        // A failed read leaves nothing to show and no link to follow: the walk ends uncounted there.
        if (!iopb_read(at, record))
            break;
        // With no filter every IOPB matches; "-i" matches by IRP and "-u" by LUN.
        bool matches = irpFilter == 0 || irpFilter == record.word(L.irp) ||
                       unitFilter == static_cast<std::int32_t>(record.word(L.lun));
        // "-a" prints every IOPB regardless of filters or in-use state.
        if (showAll || (matches && inUse(record))) {
            iopb_print(at, record);
            ++shown;
        }
        at = record.word(L.allLink);
    }
    out("%4d IOPBs (%d shown)\n", count, shown);
    if (!showAll)
        return;
    // Free pools are counted only with "-a"; a pool whose head cannot be read, or a break, skips
    // the pools after it.
    for (const FreePoolRow& pool : kFreePools)
        if (!countFreePool(pool))
            return;
}

}  // namespace cmd
}  // namespace brendl
