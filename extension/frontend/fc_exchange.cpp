// The Fibre Channel exchange views: the exchange manager's TCB and AIB queues searched by device,
// OX_ID, error status, pending freeze or requesting exchange, and the single-frame and inbound
// message queues scanned for one device or exchange. Read-only; the engineer gives the address of
// the database or queue.
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "frontend/fc_reads.h"
#include "frontend/frontend_layouts.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!fctcbfordevice   <addr exm gdb> <device handle>\n   Display active tcbs for a device\n", kTarget32Flavours},
    {"!fctcbpendingfreeze   <addr exm gdb>  \n   Display tcbs  pending api freeze\n", kTarget32Flavours},
    {"!fctcbforoxid  <exm gdb> <oxid>\n   Display tcbs on free fcp and targ list with oxid\n", kTarget32Flavours},
    {"!fctcberrors   <exm gdb> <status>\n   Display tcbs fcp init pool or target pool with a given error status\n",
     kTarget32Flavours},
    {"!fcaibfordevice   <addr exm gdb> <device handle>\n   Display free aibs for a device\n", kTarget32Flavours},
    {"!fcaibreqexch   <addr exm gdb> <tcb ptr>\n   Display free aibs for a requesting exchange\n",
     kTarget32Flavours},
    {"!fcframesforid   <sfq base ptr> <device id> <# of entries>\n   Display frames in sfq for a device\n",
     kTarget32Flavours},
    {"!fcframesforoxid   <tph> <oxid> \n   Display frames in sfq for a ox_id\n", kTarget32Flavours},
    {"!fcocmforxid   <imq head> <xid>\n   Display pointers to imq entries for XID\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kSourceIdMask = 0xFFFFFF;
constexpr std::uint32_t kOxIdShift = 16;
constexpr std::uint32_t kExchangeIdMask = 0xFFFF;

// How a queue walk ended: at its count, where it came back to a record it took,
// or after a break (no view here tests for a break of its own, so a break ends only the queue, and
// the sticky flag stops every later one at once); at a failed read; or with the command, once the
// command's walk budget is spent or a row ended the walk.
enum class WalkEnd { done, readFailed, commandOver };

// A queue of records chained through next, exactly its count long, under the walk guard: a link of
// 0 before the count is read like any other and fails. before(address) runs before each read,
// row(copy) after it and may end the command by returning false.
template <typename Before, typename Row>
WalkEnd walkQueue(std::uint32_t first, std::uint32_t count, std::uint32_t size, Field next, const char* name,
                  Before before, Row row) {
    WalkGuard walk;
    std::uint32_t address = first;
    for (std::uint32_t left = count; left != 0; --left) {
        if (!walk.next(address))
            return walkBudgetSpent() ? WalkEnd::commandOver : WalkEnd::done;
        before(address);
        Record record(size);
        if (!record.readBlock(address, name))
            return WalkEnd::readFailed;
        if (!row(record.view()))
            return WalkEnd::commandOver;
        address = record.word(next);
    }
    return WalkEnd::done;
}

template <typename Row>
WalkEnd walkQueue(const View& head, const FcQueue& queue, std::uint32_t size, Field next, const char* name, Row row) {
    return walkQueue(head.word(queue.first), head.word(queue.count), size, next, name, [](std::uint32_t) {},
                     [&](const View& record) {
                         row(record);
                         return true;
                     });
}

// The TCBs of a queue of the exchange manager's database that match.
template <typename Match>
WalkEnd listTcbs(const View& exm, const FcQueue& queue, const char* format, Match match) {
    const FcLayouts& L = fcLayouts();
    return walkQueue(exm, queue, L.tcbSize, L.tcbNext, "FC_TCB", [&](const View& tcb) {
        if (match(tcb))
            out(format, static_cast<std::uint32_t>(tcb.address()));
    });
}

// The initiator and target TCB queues, each TCB whose field equals value.
void listInitiatorAndTargetTcbs(const Call& call, Field field) {
    const FcLayouts& L = fcLayouts();
    Record exm(L.exmSize);
    if (!readFcArgument(call, exm, "FC_EXM_GDB"))
        return;
    std::uint32_t value = getArgN(call.args, 2);
    auto match = [&](const View& tcb) { return tcb.word(field) == value; };
    if (listTcbs(exm.view(), L.fcpInitTcbs, "INIT TCB PTR %x\n", match) != WalkEnd::done)
        return;
    listTcbs(exm.view(), L.targetTcbs, "TARG TCB PTR %x\n", match);
}

void listFreeAibs(const Call& call, Field field) {
    const FcLayouts& L = fcLayouts();
    Record exm(L.exmSize);
    if (!readFcArgument(call, exm, "FC_EXM_GDB"))
        return;
    std::uint32_t value = getArgN(call.args, 2);
    walkQueue(exm.view(), L.freeAibs, L.aibSize, L.aibNext, "FC_AIB", [&](const View& aib) {
        if (aib.word(field) == value)
            out("AIB PTR %x\n", static_cast<std::uint32_t>(aib.address()));
    });
}

// Entries of the single-frame queue that a kind bit of byte 7 keeps and keep(entry) matches;
// words of each printed by show. A failed read ends the scan.
template <typename Keep, typename Show>
void scanFrames(std::uint32_t base, std::uint32_t bytes, Keep keep, Show show) {
    const FcLayouts& L = fcLayouts();
    for (std::uint32_t i = 0; i < L.sfqEntries; ++i) {
        Record entry(bytes);
        if (!entry.readBlock(base + i * L.sfqStride, "FC_HEADER"))
            return;
        if ((entry.word(L.frameKind) & L.frameKept) == 0 || !keep(entry.view()))
            continue;
        out("Sfq index %d: ", i);
        show(entry.view());
        out("\n");
    }
}

}  // namespace

namespace cmd {

void fctcbfordevice(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record exm(L.exmSize);
    if (!readFcArgument(call, exm, "FC_EXM_GDB"))
        return;
    std::uint32_t device = getArgN(call.args, 2);
    auto match = [&](const View& tcb) { return tcb.word(L.tcbDevice) == device; };
    struct Listed {
        const char* heading;
        const FcQueue& queue;
    };
    const Listed queues[] = {
        {"EXM QUEUE:\n", L.exmTcbs},
        {"FCP INIT QUEUE:\n", L.fcpInitTcbs},
        {"XLS INIT QUEUE:\n", L.xlsInitTcbs},
        {"TARGET QUEUE:\n", L.targetTcbs},
    };
    for (const Listed& listed : queues) {
        out("%s", listed.heading);
        // A failed TCB read or a queue that comes back on itself ends that queue only.
        if (listTcbs(exm.view(), listed.queue, "TCB PTR %x\n", match) == WalkEnd::commandOver)
            return;
    }
}

void fctcbpendingfreeze(const Call& call) {
    const FcLayouts& L = fcLayouts();
    Record exm(L.exmSize);
    if (!readFcArgument(call, exm, "FC_EXM_GDB"))
        return;
    auto frozen = [&](const View& tcb) { return (tcb.word(L.tcbFlags) & L.pendingFreeze) != 0; };
    if (listTcbs(exm.view(), L.exmTcbs, "TCB PTR %x\n", frozen) != WalkEnd::done)
        return;
    // Each AIB's own TCBs, the texts of one AIB on one row, ended after its TCB queue. A TCB may be
    // on the exchange manager's queue and an AIB's both: each list has a guard of its own.
    walkQueue(
        exm.word(L.secondAibs.first), exm.word(L.secondAibs.count), L.aibSize, L.aibNext, "FC_AIB",
        [](std::uint32_t aib) {
            out("AIB_PTR: %x", aib);
            markRowOpen(true);
        },
        [&](const View& aib) {
            WalkEnd end = walkQueue(
                aib.word(L.aibTcbs.first), aib.word(L.aibTcbs.count), L.tcbSize, L.tcbNext, "FC_TCB",
                [](std::uint32_t tcb) {
                    out("TCB_PTR: %x", tcb);
                    markRowOpen(true);
                },
                [&](const View& tcb) {
                    if (frozen(tcb)) {
                        out("TCB PENDING FREEZE!!!!%x\n", static_cast<std::uint32_t>(tcb.address()));
                        markRowOpen(false);
                    }
                    return true;
                });
            if (end != WalkEnd::done)
                return false;
            // A stop line ended the row already.
            if (!rowClosedByStop())
                out("\n");
            markRowOpen(false);
            return true;
        });
}

void fctcbforoxid(const Call& call) { listInitiatorAndTargetTcbs(call, fcLayouts().oxId); }

void fctcberrors(const Call& call) { listInitiatorAndTargetTcbs(call, fcLayouts().errorStatus); }

void fcaibfordevice(const Call& call) { listFreeAibs(call, fcLayouts().aibDevice); }

void fcaibreqexch(const Call& call) { listFreeAibs(call, fcLayouts().requestingTcb); }

void fcframesforid(const Call& call) {
    const FcLayouts& L = fcLayouts();
    clearAbort();
    std::uint32_t device = getArgN(call.args, 2);
    scanFrames(
        getArgN(call.args, 1), L.sfqStride,
        [&](const View& entry) { return (entry.word(L.sourceId) & kSourceIdMask) == device; },
        [&](const View& entry) {
            for (std::uint32_t w = 0; w < L.sfqWords; ++w)
                out("%x,", entry.word(u32(4 * w)));
        });
}

void fcframesforoxid(const Call& call) {
    const FcLayouts& L = fcLayouts();
    clearAbort();
    std::uint32_t oxId = getArgN(call.args, 2) & kExchangeIdMask;
    scanFrames(
        getArgN(call.args, 1), 4 * L.sfqShortWords,
        [&](const View& entry) { return (entry.word(L.oxIdWord) >> kOxIdShift) == oxId; },
        [&](const View& entry) {
            auto w = [&](std::uint32_t i) { return entry.word(u32(4 * i)); };
            out("%x, %x, %x, %x, %x, %x, %x, %x", w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7));
        });
}

void fcocmforxid(const Call& call) {
    const FcLayouts& L = fcLayouts();
    clearAbort();
    std::uint32_t head = getArgN(call.args, 1);
    std::uint32_t xid = getArgN(call.args, 2);
    for (std::uint32_t i = 0; i < L.imqEntries; ++i) {
        Record entry(L.imqStride);
        if (!entry.readBlock(head + i * L.imqStride, "FC_TL_GENERIC_COMP_MSG"))
            return;
        if (entry.word(L.msgType) != 0 || (entry.word(L.exchangeId) & kExchangeIdMask) != xid)
            continue;
        out("Imq index %d: ", i);
        out("%x, %x, %x, %x\n", entry.word(u32(0)), entry.word(u32(4)), entry.word(u32(8)), entry.word(u32(12)));
        out("\n");
    }
}

}  // namespace cmd
}  // namespace brendl
