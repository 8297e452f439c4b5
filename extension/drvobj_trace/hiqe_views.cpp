// !hiqe and !freehiqe: the host I/O queue elements in use, one of them, or those on the free list.
#include "drvobj_trace/hiqe_views.h"

#include "cache/caqe_records.h"
#include "drvobj_trace/drvobj_newest_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Every this many free HIQEs, a progress line.
constexpr std::int32_t kFreeProgressEvery = 30;

// The first HIQE of a list whose head word is at symbol; false after the read-failure message.
bool listHead(const char* symbol, std::uint32_t& first) {
    return readTargetRecord(host::getExpression(symbol), "HIQUEs *", &first, sizeof first);
}

}  // namespace

Record hiqeBuffer() { return Record(cacheLayouts().hiqe.size); }

namespace newest {

void hiqeLunLines(const Record& hiqe) {
    const HiqeLayout& L = cacheLayouts().hiqe;
    if (hiqe.word(L.sfeOpcode) == kSfeDataMoveOpcode) {
        out("    SRC LUN:                   %d\n", static_cast<std::int32_t>(hiqe.word(L.luNum)));
        out("    DST LUN:                   %d\n", static_cast<std::int32_t>(hiqe.word(L.dstLuNum)));
    } else {
        out("    LUN:                   %d\n", static_cast<std::int32_t>(hiqe.word(L.luNum)));
    }
}

}  // namespace newest

void print_hiqe(std::uint32_t address, const Record& hiqe) {
    const HiqeLayout& L = cacheLayouts().hiqe;
    out("HIQE 0x%x\n", address);
    out("    IOPB Ptr:              0x%x\n", hiqe.word(L.iopbPtr));
    std::uint32_t opcode = hiqe.word(L.sfeOpcode);
    drvObjLayouts().bodies->hiqeLunLines(hiqe);
    out("    SCSI Error Info:       0x%x\n", hiqe.word(L.scsiErrorInfo));
    out("    Auto Status Sent:      %s\n", trueFalse(hiqe.word(L.autoStatusSent) != 0));
    out("    SFE Specific Information:\n");
    out("        Opcode:            %s\n", sfe_opcode_name(opcode));
    out("        Flags:             0x%08x\n", hiqe.word(L.sfeFlags));
    printFlagBits(12, sfe_flag_name, hiqe.word(L.sfeFlags));
    out("        Starting LDA:      0x%x\n", hiqe.word(L.sfeStartingLda));
    out("        Current LDA:       0x%x\n", hiqe.word(L.sfeCurrentLda));
    out("        Transfer Count:    0x%x\n", hiqe.word(L.sfeTransferCount));
    out("        Block Remaining:   0x%x\n", hiqe.word(L.sfeBlocksRemaining));
    out("        MIN LDA:           0x%x\n", hiqe.word(L.sfeMinLda));
    out("        MAX LDA:           0x%x\n", hiqe.word(L.sfeMaxLda));
    out("    AEP Specific Information:\n");
    std::uint32_t state = hiqe.word(L.aepState);
    out("        State:             0x%x (%s)\n", state, aep_state_name(state));
    out("        Add'l CC Info:     0x%x\n", hiqe.word(L.aepAddlCcInfo));
    out("        CC Byte offset:    0x%x\n", hiqe.word(L.aepCcByteOffset));
    out("        Flags:             0x%08x\n", hiqe.word(L.aepFlags));
    printFlagBits(12, aep_flag_name, hiqe.word(L.aepFlags));
    out("    Status IOPB Ptr:       0x%x\n", hiqe.word(L.statusIopbPtr));
    out("\n");
}

namespace cmd {

void hiqe(const Call& call) {
    clearAbort();
    Record record = hiqeBuffer();
    if (call.args[0] != '\0') {
        std::uint32_t address = getArgN(call.args, 1);
        if (hiqe_read(address, record))
            print_hiqe(address, record);
        return;
    }
    std::uint32_t at = 0;
    if (!listHead("VERIDADOR!sfeAllHiqes", at))
        return;
    const HiqeLayout& L = cacheLayouts().hiqe;
    std::int32_t checked = 0, printed = 0;
    WalkGuard walk;
    while (at != 0) {
        // A list that closes into a cycle ends there, with its totals.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        // A HIQE that cannot be read has no link to follow: the walk ends there, uncounted.
        if (!hiqe_read(at, record))
            break;
        ++checked;
        if ((record.word(L.sfeFlags) & kSfeHiqeInvalid) == 0) {
            print_hiqe(at, record);
            ++printed;
        }
        at = record.word(L.allLink);
    }
    out("**** Searched for all ACTIVE HIQES %d checked, %d printed\n", checked, printed);
}

void freehiqe(const Call& call) {
    clearAbort();
    std::uint32_t unit = call.args[0] != '\0' ? getArgN(call.args, 1) : 0xFFFFFFFF;
    out("Iterate over all the FREELIST Hiqes for Target: %d \n", static_cast<std::int32_t>(unit));
    std::uint32_t at = 0;
    if (!listHead("VERIDADOR!sfeFreeHiqes", at))
        return;
    const HiqeLayout& L = cacheLayouts().hiqe;
    Record record = hiqeBuffer();
    std::int32_t found = 0, printed = 0;
    WalkGuard walk;
    while (at != 0) {
        // A list that closes into a cycle ends there, with its totals of the HIQEs taken.
        if (!walk.next(at)) {
            if (walk.commandOver())
                return;
            break;
        }
        // Found before it is read; one that cannot be read ends the walk.
        ++found;
        if (!hiqe_read(at, record))
            break;
        if (unit == 0xFFFFFFFF || (record.word(L.luNum) == unit && record.word(L.statusIopbPtr) != 0)) {
            ++printed;
            print_hiqe(at, record);
        }
        at = record.word(L.sfeNextHiqe);
        if (found % kFreeProgressEvery == 0)
            out("@record: #%d\n", found);
    }
    out("**** Searched ALL HIQES ON FREELIST: %d found, %d printed\n", found, printed);
}

}  // namespace cmd
}  // namespace brendl
