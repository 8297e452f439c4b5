// !hiqe, !freehiqe, !aep and !aepaa of the 64-bit-target flavour: the host I/O queue elements in
// use, on the free list or on the auto-assign chain, and the units with an auto-assign outstanding,
// read by type and field name.
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/frontend64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl {
namespace t64 {
namespace {

constexpr const char* kHiqeType = "HI_QUEUE_ELEMENT";
constexpr const char* kFreeListType = "FreeListOfHI_QUEUE_ELEMENT";
constexpr std::uint64_t kAllUnits = ~0ULL;
// Every this many free HIQEs, a progress line.
constexpr std::int32_t kFreeProgressEvery = 30;
// The auto-assign tables are looked at for units 0 to 4133.
constexpr std::uint32_t kAutoAssignUnits = 4134;

// The first element of a HIQE list whose FreeListOfHI_QUEUE_ELEMENT is at symbol; false after the
// field failure text.
bool listHead(const char* symbol, std::uint64_t& first) {
    std::uint64_t list = host::getExpression(symbol);
    first = 0;
    if (GetFieldData(list, kFreeListType, "LIFOhead", sizeof first, &first) == 0)
        return true;
    printFieldDataFailure(kFreeListType, "LIFOhead", list);
    return false;
}

// Opens the walk's next element; false, after the failure text, when it cannot be read. Such an
// element is shown with its fields as read (0 where unread) and ends the walk: its link is 0.
bool openElement(std::uint64_t hiqe) {
    if (startRecord(hiqe, kHiqeType))
        return true;
    out("Read %s @ 0x%p failed.\n", kHiqeType, hiqe);
    return false;
}

// A number of size bytes (at most 8) at address; false when the size is unknown or the read fails
// or comes back short.
bool readSized(std::uint64_t address, std::uint32_t size, std::uint64_t& value) {
    value = 0;
    std::uint32_t done = 0;
    size = std::min<std::uint32_t>(size, sizeof value);
    if (size != 0 && host::readMemory(address, &value, size, &done) && done == size)
        return true;
    value = 0;
    return false;
}

}  // namespace

void print_hiqe(std::uint64_t hiqe) {
    out("HIQE 0x%I64x\n", hiqe);
    startRecord(hiqe, kHiqeType);
    out("    IOPB Ptr:    0x%I64x\n", fieldValue("iopb_ptr"));
    if (low32(fieldValue("sfe_opcode")) == kSfeDataMoveOpcode) {
        out("    SRC LUN:                   %d\n", low32(fieldValue("lu_num")));
        out("    DST LUN:                   %d\n", low32(fieldValue("dst_lu_num")));
    } else {
        out("    LUN:                   %d\n", low32(fieldValue("lu_num")));
    }
    out("    SCSI Error Info:       0x%x\n", low32(fieldValue("scsi_error_info")));
    out("    Auto Status Sent:      %s\n", trueFalse(fieldValue("auto_status_sent") != 0));
    out("    SFE Specific Information:\n");
    out("        Opcode:            %s\n", sfe_opcode_name(low32(fieldValue("sfe_opcode"))));
    std::uint32_t sfeFlags = low32(fieldValue("sfe_flags"));
    out("        Flags:             0x%08x\n", sfeFlags);
    printFlagBits(12, sfe_flag_name, sfeFlags);
    out("        Starting LDA:      0x%x\n", low32(fieldValue("sfe_starting_lda")));
    out("        Current LDA:       0x%x\n", low32(fieldValue("sfe_current_lda")));
    out("        Transfer Count:    0x%x\n", low32(fieldValue("sfe_transfer_count")));
    out("        Block Remaining:   0x%x\n", low32(fieldValue("sfe_blocks_remaining")));
    out("        MIN LDA:           0x%x\n", low32(fieldValue("sfe_min_lda")));
    out("        MAX LDA:           0x%x\n", low32(fieldValue("sfe_max_lda")));
    out("    AEP Specific Information:\n");
    std::uint32_t state = low32(fieldValue("aep_state"));
    out("        State:             0x%x (%s)\n", state, aep_state_name(state));
    out("        Add'l CC Info:     0x%x\n", low32(fieldValue("aep_addl_cc_info")));
    out("        CC Byte offset:    0x%x\n", low32(fieldValue("aep_cc_byte_offset")));
    std::uint32_t aepFlags = low32(fieldValue("aep_flags"));
    out("        Flags:             0x%08x\n", aepFlags);
    printFlagBits(12, aep_flag_name, aepFlags);
    out("    Status IOPB Ptr:       0x%p\n", fieldValue("statusIopbPtr"));
    out("\n");
}

}  // namespace t64

namespace cmd {

void hiqe(const Call& call) {
    clearAbort();
    if (call.args[0] != '\0') {
        t64::print_hiqe(t64::getArgN64(call.args, 1));
        return;
    }
    std::uint64_t at = 0;
    if (!t64::listHead("VERIDADOR!sfeAllHiqes", at))
        return;
    std::int32_t checked = 0, printed = 0;
    WalkGuard walk;
    while (at != 0) {
        // A list that closes into a cycle ends there, with its totals.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        ++checked;
        const bool read = t64::openElement(at);
        bool inUse = (t64::low32(t64::fieldValue("sfe_flags")) & kSfeHiqeInvalid) == 0;
        std::uint64_t next = read ? t64::fieldValue("sfeAllHiqesLink") : 0;
        if (inUse) {
            ++printed;
            t64::print_hiqe(at);
        }
        at = next;
    }
    out("**** Searched for all ACTIVE HIQES %d checked, %d printed\n", checked, printed);
}

void freehiqe(const Call& call) {
    clearAbort();
    std::uint64_t unit = call.args[0] != '\0' ? t64::getArgN64(call.args, 1) : t64::kAllUnits;
    out("Iterate over all the FREELIST Hiqes for Target: %d \n", t64::low32(unit));
    std::uint64_t at = 0;
    if (!t64::listHead("VERIDADOR!sfeFreeHiqes", at))
        return;
    std::int32_t found = 0, printed = 0;
    WalkGuard walk;
    while (at != 0) {
        // A list that closes into a cycle ends there, with its totals.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        ++found;
        const bool read = t64::openElement(at);
        bool selected = unit == t64::kAllUnits ||
                        (t64::fieldValue("lu_num") == unit && t64::fieldValue("statusIopbPtr") != 0);
        std::uint64_t next = read ? t64::fieldValue("sfe_next_hiqe") : 0;
        if (selected) {
            ++printed;
            t64::print_hiqe(at);
        }
        at = next;
        if (found % t64::kFreeProgressEvery == 0)
            out("@record: #%d\n", found);
    }
    out("**** Searched ALL HIQES ON FREELIST: %d found, %d printed\n", found, printed);
}

void aep(const Call&) {
    clearAbort();
    std::uint64_t db = host::getExpression("VERIDADOR!AEP_DB");
    std::uint32_t queueOffset = 0;
    if (!t64::fieldOffset("AEP_DB_TYPE", "target_q_ptr", &queueOffset))
        return;
    // The head, the states and the links are raw reads. A head that fails is an empty chain after
    // its text; a state or link that fails ends the walk at its text.
    std::uint64_t at = 0;
    if (!t64::readBytes(db + queueOffset, "AEP_DB_TYPE", &at, sizeof at))
        at = 0;
    out("AEP-Target:\n");
    std::uint32_t stateOffset = 0;
    if (!t64::fieldOffset(t64::kHiqeType, "aep_state", &stateOffset))
        return;
    WalkGuard walk;
    while (at != 0) {
        if (!walk.next(at))
            return;
        std::uint32_t state = 0;
        if (!t64::readBytes(at + stateOffset, t64::kHiqeType, &state, sizeof state))
            return;
        out("\tAEP-HIQE: 0x%I64x state 0x%x (%s)\n", at, state, aep_state_name(state));
        std::uint32_t nextOffset = 0;
        if (!t64::fieldOffset(t64::kHiqeType, "aep_next", &nextOffset) ||
            !t64::readBytes(at + nextOffset, t64::kHiqeType, &at, sizeof at))
            return;
    }
}

void aepaa(const Call&) {
    out("AEP Outstanding Auto-Assignments:\n");
    std::uint32_t pointerSize = t64::GetTypeSize("HI_QUEUE_ELEMENT*");
    std::uint32_t boolSize = t64::GetTypeSize("BOOL");
    std::uint32_t entrySize = t64::GetTypeSize("ULONG64");
    std::uint64_t active = host::getExpression("VERIDADOR!AEP_auto_active");
    std::uint64_t complete = host::getExpression("VERIDADOR!AEP_auto_assign_complete");
    WalkGuard walk(t64::kAutoAssignUnits);
    for (std::uint32_t unit = 0; unit < t64::kAutoAssignUnits; ++unit) {
        if (!walk.next())
            return;
        // An entry that cannot be read, or whose completion cannot, is left out rather than shown.
        std::uint64_t hiqe = 0, done = 0;
        if (!t64::readSized(active + std::uint64_t{unit} * pointerSize, entrySize, hiqe) || hiqe == 0 ||
            !t64::readSized(complete + std::uint64_t{unit} * boolSize, boolSize, done))
            continue;
        out("LU: %d, HIQE: 0x%I64x, Complete: %s\n", unit, hiqe, yesNo(done != 0));
    }
}

}  // namespace cmd
}  // namespace brendl
