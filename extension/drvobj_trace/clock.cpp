// !clk and !clkevent: the clock driver's timed events on its long, short, daemon, processed and
// free lists, each with the process that owns it.
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/process_table.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/target.h"
#include "framework/walk.h"

#include <string>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!clk\n  Display the Long, Short, Daemon, Processed Clock-Events from the\n  clock driver queues of clock events\n",
     kTarget32Flavours},
    {"!clkevent <event pointer>\n  Display information on the specified clock event\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// What the latest !clk read of the clock, and the short list it walked last; !clkevent dates a
// short-list event from it.
struct ClockSnapshot {
    std::uint32_t tick = 0;
    std::uint32_t slot = 0;
    std::uint32_t walkedSlot = 0;
};
ClockSnapshot clk_snapshot;
const ResetHook resetSnapshot([] { clk_snapshot = ClockSnapshot{}; });

const ClockLayouts& layouts() { return drvObjLayouts().clock; }

bool read_clk_event(std::uint32_t address, Record& event) { return event.readOnce(address, "CLK_EVENT"); }

// The two lines of an event already read.
void print_clk_event_copy(const Record& event) {
    const ClockLayouts& C = layouts();
    std::string owner;
    if (std::uint32_t sptbl = event.word(C.psptbl); sptbl != 0 && !process_owner_name(sptbl, owner))
        return;
    std::uint32_t time = event.word(C.time);
    if (time == 0)
        time = clk_snapshot.tick + ((clk_snapshot.walkedSlot - clk_snapshot.slot) & (C.shortLists - 1));
    out("CLK 0x%x ID 0x%x time 0x%x %s\n", static_cast<std::uint32_t>(event.address()), event.word(C.eventId), time,
        owner.c_str());
    out("   Event Func: %s Parm1 0x%x Parm2 0x%x\n", symbolName(event.word(C.function)), event.word(C.parm1),
        event.word(C.parm2));
}

// Reads the event itself into a copy of its own, so that no line shows another event's bytes.
void print_clk_event(std::uint32_t address) {
    Record event(layouts().eventSize);
    if (read_clk_event(address, event))
        print_clk_event_copy(event);
}

// The head line, then the events up to the head again; a list that closes into a cycle without
// passing its head ends there with its count. A printing walk prints each event from its own
// read and then reads it again for its link, so an unreadable event is told twice and ends the
// walk uncounted. False when a spent budget ends the command.
bool walk_clk_list(std::uint32_t head, bool print) {
    const ClockLayouts& C = layouts();
    Record list(C.headSize);
    if (!list.readOnce(head, "CLK_LIST_HEAD"))
        return true;
    out("0x%x, next = %x, last %x\n", head, list.word(C.headNext), list.word(C.headLast));
    std::int32_t count = 0;
    WalkGuard walk;
    for (std::uint32_t at = list.word(C.headNext); at != head;) {
        if (at == 0) {
            if (print)
                out("next_clk_event NULL\n");
            break;
        }
        if (!walk.next(at)) {
            // A break ends this list without its count; the later lists see the flag.
            if (walk.commandOver())
                return !walkBudgetSpent();
            break;
        }
        if (print)
            print_clk_event(at);
        Record event(C.eventSize);
        if (!read_clk_event(at, event))
            break;
        ++count;
        at = event.word(C.next);
    }
    if (count != 0)
        out("Num clk events %d\n", count);
    return true;
}

// A symbol's address as it comes: 0 when it does not resolve.
std::uint32_t symbolAddress(const char* symbol) { return static_cast<std::uint32_t>(host::getExpression(symbol)); }

bool readClockWord(const char* symbol, std::uint32_t& value) {
    std::uint64_t at = resolveSymbol(symbol);
    return at != 0 && readTargetRecord(at, symbol, &value, sizeof value);
}

}  // namespace

namespace cmd {

void clk(const Call&) {
    clearAbort();
    const ClockLayouts& C = layouts();
    if (!readClockWord("VERIDADOR!the_clock", clk_snapshot.tick) ||
        !readClockWord("VERIDADOR!short_timeout_index", clk_snapshot.slot))
        return;
    out("the_clock 0x%x\n", clk_snapshot.tick);
    out("Long = ");
    if (!walk_clk_list(symbolAddress("VERIDADOR!long_timeout_list_head"), true))
        return;
    std::uint32_t heads = symbolAddress("VERIDADOR!short_timeout_list_heads");
    out("\nCur-Short %d heads 0x%x\n", clk_snapshot.slot, heads);
    Record head(C.headSize);
    for (std::uint32_t i = 0; i < C.shortLists; ++i) {
        if (abortRequested())
            return;
        std::uint32_t at = heads + C.headSize * i;
        if (!head.readOnce(at, "CLK_LIST_HEAD"))
            return;
        if (head.word(C.headNext) == at)
            continue;
        out("Short[%d] = ", i);
        clk_snapshot.walkedSlot = i;
        if (!walk_clk_list(at, true))
            return;
    }
    out("\nDaemon = ");
    if (!walk_clk_list(symbolAddress("VERIDADOR!daemon_list_head"), true))
        return;
    out("\nProcessed = ");
    if (!walk_clk_list(symbolAddress("VERIDADOR!processed_list_head"), true))
        return;
    out("\nFree List = ");
    walk_clk_list(symbolAddress("VERIDADOR!free_list_head"), false);
}

void clkevent(const Call& call) { print_clk_event(getArgN(call.args, 1)); }

}  // namespace cmd
}  // namespace brendl
