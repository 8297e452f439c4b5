// !fabortmsgs (also !fabortmsg) and !fabortstats: the SFE abort message blocks and the front
// end's abort counters.
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/frontend_names.h"
#include "drvobj_trace/iopb_view.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

namespace brendl {
namespace {

// Three records; the second only points back to the first, since both commands share one handler.
const HelpRecord kHelp[] = {
    {"!fabortmsgs\n  Display information on ALL DRAVEL SFE abort messages\n!fabortmsgs <messageNumber>\n"
     "  Display information on the specified DRAVEL SFE abort message\n  <messageNumber> is zero-relative\n",
     kTarget32Flavours},
    {"!fabortmsg\n  Alternate interface to \"!fabortmsgs\" for syntactic clarity.\n  See \"!fabortmsgs\" help.\n",
     kTarget32Flavours},
    {"!fabortstats\n  Display statistics about DRAVEL aborts\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Blocks are numbered from 0, so -1 never equals an index and means "print every block".
constexpr std::int32_t kAllBlocks = -1;

// symbol is resolved to an address through the host, and name is the type text passed to
// readTargetRecord with it.
struct CounterRow {
    const char* symbol;
    const char* name;
};
// In reading order: the front end's three, then the SFE's five.
const CounterRow kFrontEndCounters[] = {
    {"VERIDADOR!ntfeCancelledIrpReqRcvd", "ULONG"},
    {"VERIDADOR!ntfeCancelledIrpReqGivenToSFE", "ULONG"},
    {"VERIDADOR!ntfeCancelledIrpReqRaced", "ULONG"},
};
// The index order here is what fabort_print_sfe_stats reads: queued is element 3, although it is
// printed before elements 1 and 2.
const CounterRow kSfeCounters[] = {
    {"VERIDADOR!sfeUnstartedIopbCancelledCnt", "UINT_32"},
    {"VERIDADOR!sfeExecqIopbCancelledBeforeCompletionCnt", "UINT_32"},
    {"VERIDADOR!sfeExecqIopbCancelledAtCompletionCnt", "UINT_32"},
    {"VERIDADOR!sfeExecqIopbCancelQueuedCnt", "UINT_32"},
    {"VERIDADOR!sfeIopbGivenToAepCnt", "UINT_32"},
};

// Reads every counter of rows into values; false at the first failed read.
template <std::size_t N>
bool readCounters(const CounterRow (&rows)[N], std::int32_t (&values)[N]) {
    // Each value is read as 4 bytes. On a failure, the elements after the failed one keep whatever
    // the caller had put there.
    for (std::size_t i = 0; i < N; ++i)
        if (!readTargetRecord(host::getExpression(rows[i].symbol), rows[i].name, &values[i], sizeof values[i]))
            return false;
    return true;
}

// Walks the singly linked list of SFE abort message blocks from the queue head, printing either
// every block or only the one whose zero-relative index is selected.
void fabort_print_msgbs(std::int32_t selected) {
    clearAbort();
    const DrvObjLayouts& D = drvObjLayouts();
    const FedMsgbLayout& M = D.msgb;
    std::uint32_t at = 0;
    // If the head pointer cannot be read, the command prints nothing at all.
    if (!readTargetRecord(host::getExpression("VERIDADOR!sfe_msgb_queue"), "FED MSGB PTR", &at, sizeof at))
        return;
    Record msgb(M.size);
    Record iopb = iopbBuffer();
    WalkGuard walk;
    // A null next pointer ends the walk. i counts every block, including skipped ones, so the
    // printed number matches the zero-relative index the help describes.
    for (std::int32_t i = 0; at != 0; ++i, at = msgb.word(M.next)) {
        if (!walk.next(at) || !msgb.readOnce(at, "FED MSGB"))
            return;
        // The IOPB is read even for blocks that are not selected, so an unreadable IOPB ahead of
        // the selected block ends the command before that block is shown.
        std::uint32_t iopbAddress = msgb.word(M.iopb);
        if (!iopb.readOnce(iopbAddress, "IOPB"))
            return;
        // continue still runs the loop's advance, which takes the next pointer from the block just
        // read.
        if (selected != kAllBlocks && selected != i)
            continue;
        out("SFE ABORT MSGB %d (0x%x): \n", i, at);
        out("    IOPB Ptr:             0x%x\n", iopbAddress);
        out("        IRP:              0x%x\n", iopb.word(D.iopb.irp));
        out("    Msg Code:             0x%x\n", msgb.word(M.msgCode));
        out("    Add'l Msg Code:       0x%x\n", msgb.word(M.addlMsgCode));
        out("    LUN:                  %d\n", static_cast<std::int32_t>(msgb.word(M.lun)));
        out("    AEP Done w/ Abnormal: %s\n", trueFalse(msgb.word(M.aepAbnormal) != 0));
        out("    SFE Done w/ Abnormal: %s\n", trueFalse(msgb.word(M.sfeAbnormal) != 0));
        out("    Timeout ID:           0x%x\n", msgb.word(M.timeoutId));
        out("\n");
    }
}

}  // namespace

namespace cmd {

void fabortmsgs(const Call& call) {
    // An empty argument string selects every block; otherwise the first numeric argument is the
    // index, so "!fabortmsgs 2" prints only the third block.
    fabort_print_msgbs(call.args[0] == '\0' ? kAllBlocks : static_cast<std::int32_t>(getArgN(call.args, 1)));
}

// An alias that passes the same call straight through.
void fabortmsg(const Call& call) { fabortmsgs(call); }

// If a front-end counter cannot be read, nothing is printed. If an SFE counter fails, the
// front-end block is already out and the SFE block is skipped.
void fabortstats(const Call&) {
    clearAbort();
    // The array sizes must equal the table sizes, since readCounters deduces N from both and will
    // not compile on a mismatch.
    std::int32_t frontEnd[3] = {};
    if (!readCounters(kFrontEndCounters, frontEnd))
        return;
    fabort_print_frontend_stats(frontEnd);
    std::int32_t sfe[5] = {};
    if (!readCounters(kSfeCounters, sfe))
        return;
    fabort_print_sfe_stats(sfe);
}

}  // namespace cmd
}  // namespace brendl
