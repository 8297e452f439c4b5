// !fabortmsgs (also !fabortmsg) and !fabortstats of the 64-bit-target flavour. The abort message
// block and the IOPB have no type names to read them by: they keep their fixed layout with 32-bit
// links, read as blocks.
#include "drvobj_trace/frontend_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/typed_lines.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!fabortmsgs\n  Display information on ALL Dravel SFE abort messages\n!fabortmsgs <messageNumber>\n"
     "  Display information on the specified Dravel SFE abort message\n  <messageNumber> is zero-relative\n",
     kDrvObjViews64},
    {"!fabortmsg\n  Alternate interface to \"!fabortmsgs\" for syntactic clarity.\n  See \"!fabortmsgs\" help.\n",
     kDrvObjViews64},
    {"!fabortstats\n  Display statistics about Dravel aborts\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::int32_t kAllBlocks = -1;

// The abort message block and the part of the IOPB read with it.
constexpr std::uint32_t kMsgbBytes = 68;
constexpr std::uint32_t kMsgbNext = 4;
constexpr std::uint32_t kMsgbIopb = 24;
constexpr std::uint32_t kMsgbCode = 44;
constexpr std::uint32_t kMsgbAddlCode = 48;
constexpr std::uint32_t kMsgbLun = 52;
constexpr std::uint32_t kMsgbAepAbnormal = 60;
constexpr std::uint32_t kMsgbSfeAbnormal = 61;
constexpr std::uint32_t kMsgbTimeoutId = 64;
constexpr std::uint32_t kIopbBytes = 224;
constexpr std::uint32_t kIopbIrp = 28;

std::uint32_t wordAt(const unsigned char* block, std::uint32_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

void fabort_print_msgbs(std::int32_t selected) {
    clearAbort();
    // The head is read at the symbol's whole address; the chain itself holds 32-bit addresses.
    std::uint64_t queue = host::getExpression("VERIDADOR!sfe_msgb_queue");
    std::uint32_t at = 0;
    if (!readBytes(queue, "FED MSGB PTR", &at, sizeof at))
        return;
    unsigned char msgb[kMsgbBytes];
    unsigned char iopb[kIopbBytes];
    WalkGuard walk;
    for (std::int32_t i = 0; at != 0; ++i, at = wordAt(msgb, kMsgbNext)) {
        if (!walk.next(at) || !readBytes(at, "FED MSGB", msgb, sizeof msgb))
            return;
        std::uint32_t iopbAddress = wordAt(msgb, kMsgbIopb);
        if (!readBytes(iopbAddress, "IOPB", iopb, sizeof iopb))
            return;
        if (selected != kAllBlocks && selected != i)
            continue;
        out("SFE ABORT MSGB %d (0x%x): \n", i, at);
        out("    IOPB Ptr:             0x%x\n", iopbAddress);
        out("        IRP:              0x%x\n", wordAt(iopb, kIopbIrp));
        out("    Msg Code:             0x%x\n", wordAt(msgb, kMsgbCode));
        out("    Add'l Msg Code:       0x%x\n", wordAt(msgb, kMsgbAddlCode));
        out("    LUN:                  %d\n", static_cast<std::int32_t>(wordAt(msgb, kMsgbLun)));
        out("    AEP Done w/ Abnormal: %s\n", trueFalse(msgb[kMsgbAepAbnormal] != 0));
        out("    SFE Done w/ Abnormal: %s\n", trueFalse(msgb[kMsgbSfeAbnormal] != 0));
        out("    Timeout ID:           0x%x\n", wordAt(msgb, kMsgbTimeoutId));
        out("\n");
    }
}

// In reading order: the front end's three, then the SFE's five.
const char* const kFrontEndCounters[] = {
    "VERIDADOR!ntfeCancelledIrpReqRcvd",
    "VERIDADOR!ntfeCancelledIrpReqGivenToSFE",
    "VERIDADOR!ntfeCancelledIrpReqRaced",
};
const char* const kSfeCounters[] = {
    "VERIDADOR!sfeUnstartedIopbCancelledCnt",
    "VERIDADOR!sfeExecqIopbCancelledBeforeCompletionCnt",
    "VERIDADOR!sfeExecqIopbCancelledAtCompletionCnt",
    "VERIDADOR!sfeExecqIopbCancelQueuedCnt",
    "VERIDADOR!sfeIopbGivenToAepCnt",
};

// Every counter of symbols into values; false at the first failed lookup or read.
template <std::size_t N>
bool readCounters(const char* const (&symbols)[N], std::int32_t (&values)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        std::uint64_t at = resolveSymbol(symbols[i]);
        if (at == 0 || !readBytes(at, symbols[i], &values[i], sizeof values[i]))
            return false;
    }
    return true;
}

}  // namespace
}  // namespace t64

namespace cmd {

void fabortmsgs(const Call& call) {
    t64::fabort_print_msgbs(call.args[0] == '\0' ? t64::kAllBlocks : static_cast<std::int32_t>(getArgN(call.args, 1)));
}

void fabortmsg(const Call& call) { fabortmsgs(call); }

void fabortstats(const Call&) {
    clearAbort();
    std::int32_t frontEnd[3] = {};
    if (!t64::readCounters(t64::kFrontEndCounters, frontEnd))
        return;
    fabort_print_frontend_stats(frontEnd);
    std::int32_t sfe[5] = {};
    if (!t64::readCounters(t64::kSfeCounters, sfe))
        return;
    fabort_print_sfe_stats(sfe);
}

}  // namespace cmd
}  // namespace brendl
