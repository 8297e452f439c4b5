// !cmdiplexpipedata: a diplex pipe's control record and both of its message queues.
#include "enclosure/diplex_dump.h"
#include "framework/flavour_sets.h"
#include "enclosure/lcc_layouts.h"
#include "enclosure/lcc_rb.h"
#include "framework/walk.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "msfmt/msfmt.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!cmdiplexpipedata [diplex pipe]\n  Display CM and Diplex pipe's data\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr std::uint32_t kReadQueue = kDiplexReadQueue, kWriteQueue = kDiplexWriteQueue;

// kind 4 is the read queue, any other the write queue.
void diplex_print_msg_queue(std::uint32_t head, std::uint32_t kind) {
    const DiplexLayout& L = target32().lcc->diplex;
    out("\n\nQueue Type : %s\n\n", kind == kReadQueue ? "Read (Diplex to CM)" : "Write (CM to Diplex)");
    if (head == 0) {
        out("\tQueue is Empty\n");
        return;
    }
    Record message(L.messageSize);
    // The first bytes are looked at whatever the count, so the buffer has room for them.
    std::vector<std::uint8_t> data(L.dataLimit < 8 ? 8 : L.dataLimit);
    // Each message's bytes end without a line end, so the next message's first line continues
    // that row, and a stop line ends it first.
    WalkGuard walk;
    for (std::uint32_t at = head; at != 0 && walk.next(at); at = message.word(L.messageNext)) {
        markRowOpen(false);
        if (!message.readOnce(at, "NP_INTERNAL_MSG"))
            return;
        std::uint32_t area = at + L.messageArea;
        // In front of the area, or far behind it, the offset exceeds the limit and no data is
        // marked as such.
        std::uint32_t offset = message.word(L.messageData) - area;
        std::uint64_t wanted = std::uint64_t{offset} + message.word(L.messageLength);
        auto count = static_cast<std::uint32_t>(wanted < L.dataLimit ? wanted : L.dataLimit);
        std::fill(data.begin(), data.end(), 0);
        std::uint32_t done = 0;
        if (count != 0 && !host::readMemory(area, data.data(), count, &done)) {
            out("\nCan't Read CM Diplex Pipe Data");
            return;
        }
        out("\tData Address       : 0x%08x\n", area);
        out("\tData Length        : %d\n", count);
        diplex_print_command(data, kind);
        diplex_print_data(data, count, offset);
        markRowOpen(true);
    }
    markRowOpen(false);
}

}  // namespace

namespace cmd {

void cmdiplexpipedata(const Call& call) {
    clearAbort();
    std::uint32_t pipe = getArgN(call.args, 1);
    const DiplexLayout& L = target32().lcc->diplex;
    if (pipe >= L.pipes) {
        out("\nEnter a value for diplex pipe between 0 and %d\n", L.pipes - 1);
        return;
    }
    const char* symbol = "VERIDADOR!npInternalData";
    std::uint64_t address = resolveSymbol(symbol);
    if (address == 0)
        return;
    Record internal(L.internalSize);
    if (!internal.readBlock(address, symbol))
        return;
    char wanted[16];
    msfmt::format(wanted, sizeof wanted, "dplx_%u", pipe);
    Record control(L.pipeSize);
    for (std::uint32_t i = 0; i < L.minors.count; ++i) {
        if (abortRequested())
            return;
        std::uint32_t at = internal.view().element(L.minors, i).word(u32(0));
        if (at == 0)
            continue;
        if (!control.readOnce(at, "NPIPE_CNTL"))
            return;
        std::string name = control.view().text(L.pipeName);
        if (strcasecmp(name.c_str(), wanted) != 0)
            continue;
        View c = control.view();
        out("\n\nPipe Name: %s   Device :(%d,%x)  hProc %08x  Pend: %d   rIRP: %x\n", name.c_str(), c.word(L.devIndex),
            c.word(L.deviceObject), c.word(L.process), c.word(L.processPending), c.word(L.readIrp));
        diplex_print_msg_queue(c.word(L.readQueue), kReadQueue);
        // A break or the spent walk budget ends the command; a queue that comes back on itself
        // ends only that queue.
        if (stickyAbort || walkBudgetSpent())
            return;
        diplex_print_msg_queue(c.word(L.writeQueue), kWriteQueue);
        if (walkBudgetSpent())
            return;
    }
    out("\n\n");
}

}  // namespace cmd
}  // namespace brendl
