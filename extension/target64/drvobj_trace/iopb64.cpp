// !iopb of the 64-bit-target flavour: the front end's IOPBs in use or all, one terse row or field by
// field, with the two free pools counted, read by type and field name.
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/typed_lines.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kIopbType = "FED_IOPB";
constexpr const char* kListType = "LIFOListOfFED_IOPB";
constexpr std::uint32_t kCdbBytes = 16;

// The terse form of print_iopb: cleared by every !iopb, set by its -t.
bool iopbTerse = false;
const ResetHook resetIopbMode([] { iopbTerse = false; });

// The option bits of the CDB and their lines, in print order.
struct CdbBitRow {
    const char* field;
    const char* line;
};
const CdbBitRow kCdbBits[] = {
    {"relativeAddress", "        Relative Address:     %s\n"},
    {"immediate", "        Immediate:            %s\n"},
    {"forceUnitAccess", "        Force Unit Access:    %s\n"},
    {"disablePageOut", "        Disable Page Out:     %s\n"},
};

struct FreePoolRow {
    const char* symbol;
    const char* countLine;
};
const FreePoolRow kFreePools[] = {
    {"VERIDADOR!fedHighPriFreeIopbPool", "%4d HighPriority Free IOPBs\n"},
    {"VERIDADOR!fedFreeIopbPool", "%4d Free IOPBs\n"},
};

const char* phaseFlagName(std::uint64_t bit) { return iopb_phase_flag_name(low32(bit)); }

// The first IOPB of the list at symbol; false after the field failure text.
bool listHead(const char* symbol, std::uint64_t& first) {
    std::uint64_t list = host::getExpression(symbol);
    first = 0;
    if (GetFieldData(list, kListType, "LIFOhead", sizeof first, &first) == 0)
        return true;
    printFieldDataFailure(kListType, "LIFOhead", list);
    return false;
}

// Opens a walk's next IOPB; false, after the failure text, when it cannot be read. Such an IOPB
// is counted with its fields as read (0 where unread) and ends its list: its link is 0.
bool openIopb(std::uint64_t iopb) {
    if (startRecord(iopb, kIopbType))
        return true;
    out("Read %s @ 0x%p failed.\n", kIopbType, iopb);
    return false;
}

void printTerse(std::uint64_t iopb) {
    std::uint64_t hiqe = fieldValue("hiqe_ptr");
    std::uint64_t irp = fieldValue("irp_p");
    std::uint32_t op = low32(fieldValue("scsi_operation"));
    std::uint32_t lun = low32(fieldValue("lun"));
    std::uint64_t lda = fieldValue("starting_lda");
    std::uint32_t count = low32(fieldValue("transfer_count"));
    out("0x%p, 0x%p, 0x%p, %s %4d, ", iopb, hiqe, irp, scsi_op_short_name(op), lun);
    out("%16I64x, %8x, %4d\n", lda, count, iopb_age(iopb));
}

// The CDB's bytes and option bits; false, after the failure text, when the printout ends there.
bool printCdb(std::uint64_t iopb) {
    out("    SCSI CDB:           ");
    std::uint32_t offset = 0;
    if (GetFieldOffset(kIopbType, "scsi_cdb", &offset) != 0) {
        printFieldOffsetFailure("scsi_cdb", kIopbType);
        return false;
    }
    std::uint64_t cdb = iopb + offset;
    for (std::uint32_t i = 0; i < kCdbBytes; ++i) {
        // The byte reads are not tested: an unread byte shows 0, and no text breaks the line.
        std::uint8_t byte = 0;
        std::uint32_t done = 0;
        if (!host::readMemoryUnreported(cdb + i, &byte, sizeof byte, &done) || done != sizeof byte)
            byte = 0;
        out("0x%02x ", byte);
    }
    out("\n");
    startRecord(cdb, "NTFE_BYTE16");
    for (const CdbBitRow& row : kCdbBits)
        if (fieldValue(row.field) != 0)
            out(row.line, "TRUE");
    return true;
}

void printFields(std::uint64_t iopb) {
    out("IOPB 0x%p\n", iopb);
    if (fieldValue("allocTime") != 0)
        out("    100ms Intervals:    %u\n", iopb_age(iopb));
    std::uint64_t phase = fieldValue("phase_flags");
    out("    Phase Flags:        0x%08x\n", low32(phase));
    printFlagBits64(8, phaseFlagName, phase);
    std::uint64_t flags = fieldValue("iopb_flags");
    out("    IOPB Flags:         0x%08x\n", low32(flags));
    printFlagBits64(8, iopb_flag_name64, flags);
    std::uint64_t hiqe = fieldValue("hiqe_ptr");
    std::uint32_t ccMsg = low32(fieldValue("scsi_cc_msg"));
    out("    HIQE Ptr:           0x%p\n", hiqe);
    out("    SCSI CC Msg:        0x%x\n", ccMsg);
    if (!printCdb(iopb))
        return;
    startRecord(iopb, kIopbType);
    out("    LUN:                %d\n", low32(fieldValue("lun")));
    out("    SCSI Operation:     %s\n", scsi_op_name(low32(fieldValue("scsi_operation"))));
    out("    SCSI Status:        0x%x\n", low32(fieldValue("scsi_status")));
    out("    Error Code:         0x%x\n", low32(fieldValue("ErrorCode")));
    out("    Starting LDA:       0x%I64x\n", fieldValue("starting_lda"));
    out("    Transfer Count:     0x%x\n", low32(fieldValue("transfer_count")));
    out("    SFE CC Message Ptr: 0x%x\n", low32(fieldValue("msgb_ptr")));
    out("    State:              0x%x\n", low32(fieldValue("state")));
    out("    CRC:                %s\n", trueFalse(fieldValue("CrcFlag") != 0));
    out("    Direction:          0x%x\n", low32(fieldValue("Direction")));
    out("    Error Flag:         0x%x\n", low32(fieldValue("ErrorFlag")));
    out("    IRP Ptr:            0x%p\n", fieldValue("irp_p"));
    out("    sfe_next_iopb       0x%p\n", fieldValue("sfe_next_iopb"));
    out("\n");
}

// Counts one free pool; false when the command ends (failed head read, break, spent budget). A
// pool that closes into a cycle is counted up to there.
bool countFreePool(const FreePoolRow& pool) {
    std::uint64_t at = 0;
    if (!listHead(pool.symbol, at))
        return false;
    std::int32_t count = 0;
    WalkGuard walk;
    for (; at != 0; ++count) {
        if (!walk.next(at)) {
            if (walk.commandOver())
                return false;
            break;
        }
        at = openIopb(at) ? fieldValue("p_ptr") : 0;
    }
    out(pool.countLine, count);
    return true;
}

}  // namespace

void print_iopb(std::uint64_t iopb) {
    startRecord(iopb, kIopbType);
    if (iopbTerse)
        printTerse(iopb);
    else
        printFields(iopb);
}

}  // namespace t64

namespace cmd {

void iopb(const Call& call) {
    clearAbort();
    t64::iopbTerse = false;
    t64::iopb_clock_reset();
    bool showAll = false;
    std::uint64_t irpFilter = 0;
    std::uint32_t unitFilter = 0xFFFFFFFF;
    // Only the first token can be an address; -a and -i ask for the list instead.
    std::uint64_t single = t64::getArgN64(call.args, 1);
    // An unknown switch, a missing value or a lone "-" is passed over; the scan goes on.
    for (int option; (option = strOpt(call.args, "ai:tu:v")) != -1;) {
        switch (option) {
        case 'a':
            showAll = true;
            single = 0;
            break;
        case 'i':
            irpFilter = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(getArgN(optValue, 1))));
            single = 0;
            break;
        case 't':
            t64::iopbTerse = true;
            break;
        case 'v':
            t64::iopbTerse = false;
            break;
        case 'u':
            unitFilter = getArgN(optValue, 1);
            irpFilter = ~0ULL;
            break;
        default:
            break;
        }
    }
    if (t64::iopbTerse)
        out("%18s  %18s  %18s  %4s %4s  %16s  %8s  %4s\n", "IOPB", "HIQE", "Irp", "Cmd", "LUN", "Lda", "Count", "Age");
    if (single != 0) {
        t64::print_iopb(single);
        return;
    }
    std::uint64_t at = 0;
    if (!t64::listHead("VERIDADOR!fedAllIOPBsList", at))
        return;
    std::int32_t count = 0, shown = 0;
    WalkGuard walk;
    for (; at != 0; ++count) {
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        const bool read = t64::openIopb(at);
        std::uint64_t irp = t64::fieldValue("irp_p");
        bool matches = irpFilter == 0 || irp == irpFilter || t64::fieldValue("lun") == unitFilter;
        bool inUse = t64::fieldValue("allocTime") != 0 || t64::fieldValue("iopb_flags") != 0;
        std::uint64_t next = read ? t64::fieldValue("allIOPBsLink") : 0;
        if (showAll || (matches && inUse)) {
            t64::print_iopb(at);
            ++shown;
        }
        at = next;
    }
    out("%4d IOPBs (%d shown)\n", count, shown);
    if (!showAll)
        return;
    for (const t64::FreePoolRow& pool : t64::kFreePools)
        if (!t64::countFreePool(pool))
            return;
}

}  // namespace cmd
}  // namespace brendl
