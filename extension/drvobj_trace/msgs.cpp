// The message pipes with their queued messages or waiting processes (the pipe printer of the shared
// !msgs), !freemsgs over the free-message pool, and four exports that do nothing.
#include "cache/cache_layouts.h"
#include "cache/caqe_records.h"
#include "cache/message_decoder.h"
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/pipe_bodies.h"
#include "drvobj_trace/process_table.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <string>

namespace brendl {
namespace {

// These help records are shown only for 32-bit target flavours; four of the five commands have
// empty bodies below.
const HelpRecord kHelp[] = {
    {"!freemsgs \n  Displays all free messages\n", kTarget32Flavours},
    {"!hptl_instance [0-2]\n", kTarget32Flavours},
    {"!lgactive \n  Display Ze5 System Log Data \n", kTarget32Flavours},
    {"!lgshowsegment <group> <seg-number>\n  Display segment information \n", kTarget32Flavours},
    {"!msgfind <msg_type>\n  Displays all free messages of a specified type\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

const PipeLayouts& layouts() { return drvObjLayouts().pipes; }

// The queued messages of a pipe, from first; false when the pipe's listing ends.
void msgs_print_queue(std::uint32_t first) {
    // Each INTERNAL_MSG copy supplies both the embedded message that is printed and the link to
    // the next one; a failed read or a stopped walk ends the list without further output.
    const CacheMessageLayouts& M = cacheLayouts().messages;
    Record internal(M.internalSize);
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0; at = internal.word(M.internalNext)) {
        if (!walk.next(at) || !internal.readOnce(at, "INTERNAL_MSG"))
            return;
        print_msg_record(internal.view().part(M.internalMessage, M.messageSize), false);
    }
}

// The processes waiting on a pipe's semaphore, from first.
void msgs_print_waiting(std::uint32_t first) {
    // Each waiting process is an SPTBL linked to the next by waitList; its UPTBL, found through
    // userPtbl, holds the name pointer, read up to nameRoom bytes. Any failed read ends the list.
    const ProcessTableLayouts& P = drvObjLayouts().process;
    const PipeLayouts& L = layouts();
    Record sptbl = sptbl_record();
    Record uptbl = uptbl_record();
    WalkGuard walk;
    for (std::uint32_t at = first; at != 0; at = sptbl.word(P.waitList)) {
        if (!walk.next(at) || !sptbl_read(at, sptbl) || !uptbl_read(sptbl.word(P.userPtbl), uptbl))
            return;
        std::string name;
        if (!process_text(uptbl.word(P.name), "UPTBL.name", L.nameRoom, name))
            return;
        out("\tMSG CTRL pending-process %s\n", name.c_str());
    }
}

void msgs_print_pipe(std::uint32_t n) {
    const PipeLayouts& L = layouts();
    // Pipe n's MSG_CTRL sits in an array at msg_minor. For example, pipe 3 with a control size of
    // 0x40 is read at msg_minor + 0xC0.
    std::uint32_t at = static_cast<std::uint32_t>(host::getExpression("VERIDADOR!msg_minor")) + L.msgCtrlSize * n;
    Record ctrl(L.msgCtrlSize);
    if (!ctrl.readOnce(at, "MSG_CTRL"))
        return;
    std::uint32_t nameAt = ctrl.word(L.name);
    // A zero name pointer prints nothing for this pipe.
    if (nameAt == 0)
        return;
    std::string name;
    if (!process_text(nameAt, "msg_ctrl_p.name", L.nameRoom, name))
        return;
    out("[%d]: name %s id 0x%x status 0x%x open %d\n", n, name.c_str(), ctrl.word(L.pipeId), ctrl.word(L.status),
        ctrl.word(L.openCount));
    // The semaphore value is read as signed. A positive value is printed as the pending count and
    // the message queue is listed; zero or below lists the processes on the semaphore's list
    // instead.
    auto value = static_cast<std::int32_t>(ctrl.word(L.semValue));
    if (value > 0) {
        out("\tMSG CTRL pending-msgs 0x%x\n", value);
        msgs_print_queue(ctrl.word(L.firstMessage));
    } else {
        msgs_print_waiting(ctrl.word(L.semListHead));
    }
}

// The pipe count comes from the layout; !msgs -1 uses it as its walk budget.
std::uint32_t msgs_pipe_count() { return layouts().pipes; }

}  // namespace

// Plugs this file's printer and count into the shared !msgs for the 32-bit profile.
const PipeBodies kPipeBodies32 = {.printPipe = &msgs_print_pipe, .pipeCount = &msgs_pipe_count};

namespace cmd {

void freemsgs(const Call&) {
    clearAbort();
    const CacheMessageLayouts& M = cacheLayouts().messages;
    const char* symbol = "VERIDADOR!free_msg_queue";
    std::uint64_t queue = resolveSymbol(symbol);
    // The free queue's head is a single 4-byte word stored at the symbol.
    std::uint32_t head = 0;
    if (queue == 0 || !readTargetRecord(queue, symbol, &head, sizeof head))
        return;
    Record internal(M.internalSize);
    WalkGuard walk;
    for (std::uint32_t at = head; at != 0; at = internal.word(M.internalNext)) {
        if (!walk.next(at) || !internal.readOnce(at, "INTERNAL_MESSAGE"))
            return;
        View message = internal.view().part(M.internalMessage, M.messageSize);
        // Messages whose sender word is zero are skipped, so only messages with a sender are
        // listed.
        if (message.word(M.sender) != 0)
            print_msg_record(message, false);
    }
}

// Kept for their help records; they do nothing.
void hptl_instance(const Call&) {}
void lgactive(const Call&) {}
void lgshowsegment(const Call&) {}
void msgfind(const Call&) {}

}  // namespace cmd
}  // namespace brendl
