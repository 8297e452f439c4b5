// !monitor and !hproc of the 64-bit-target flavour: the priority monitor's counters and the process
// table of the process layer, read by type and field name; the IOPB age and flag names that the
// front-end views use.
#include "drvobj_trace/frontend_names.h"
#include "drvobj_trace/process_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/drvobj64.h"
#include "target64/typed_read.h"

#include <cstring>
#include <string>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!monitor\n  Display priority_monitor Monitor_Yields and Monitor_Ticks\n", kDrvObjViews64},
    {"!hproc [0xADDR | NAME]\n  Display Sovra process table [Search for 0xADDR or NAME]\n", kDrvObjViews64},
};
const HelpRegistration registerHelp(kHelp);

// The symbol's address is the SOVRA_PROCESS_GLOBALS record. The non-preemptible list head and the
// process table are both found from it by field offsets of that type.
constexpr const char* kGlobalsSymbol = "VERIDADOR!SovraProcessGlobals";
constexpr const char* kGlobalsType = "SOVRA_PROCESS_GLOBALS";
// Entries 1 to 127 of the table; entry 0 is never used.
constexpr std::uint32_t kProcessTableEntries = 128;

// parseHproc picks the kind from the word: none when no word is given, address when the word
// starts with '0', and name otherwise.
enum class Search { none, address, name };

struct HprocFilter {
    bool showAll = false;
    bool preemptOnly = false;
    Search search = Search::none;
    std::uint64_t address = 0;
    std::string word;
};

HprocFilter parseHproc(const char* text) {
    HprocSwitches switches = hproc_switches(text);
    HprocFilter filter;
    filter.showAll = switches.showAll;
    filter.preemptOnly = switches.preemptOnly;
    filter.word = switches.word;
    if (filter.word.empty())
        return filter;
    // Only a leading '0' chooses the address form, so an address must be typed starting with 0,
    // and a name beginning with '0' is taken as an address.
    if (filter.word[0] != '0') {
        filter.search = Search::name;
        return filter;
    }
    filter.search = Search::address;
    // A 32-bit token is sign-extended, so a kernel address can be typed by its low half; a longer
    // one is taken whole.
    std::uint64_t typed = getArgN64(filter.word.c_str(), 1);
    // For example, 0x80001000 has no high half and becomes 0xFFFFFFFF80001000, while 0x1000 stays
    // 0x1000 and 0xFFFF800000001000 is kept whole.
    filter.address = typed >> 32 == 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(
                                            static_cast<std::int32_t>(static_cast<std::uint32_t>(typed))))
                                      : typed;
    return filter;
}

struct ProcessRow {
    std::uint64_t threadKey = 0;
    std::int32_t state = 0;
    std::uint64_t waitingOn = 0;
    std::uint32_t preemptable = 0;
    std::int32_t priority = 0;
    std::int32_t unschedules = 0;
    std::uint64_t userPtbl = 0;
};

// The fields of the opened SPTBL.
ProcessRow rowOfOpened() {
    // Every read passes address 0 with kShortField, as the callers do right after opening an SPTBL
    // with kShortRecord, so a row is valid only straight after that open.
    ProcessRow r;
    r.threadKey = GetShortField(0, "thread_key", kShortField);
    r.state = static_cast<std::int32_t>(GetShortField(0, "state", kShortField));
    r.waitingOn = GetShortField(0, "waiting_on", kShortField);
    r.preemptable = static_cast<std::uint32_t>(GetShortField(0, "preemptable", kShortField));
    r.priority = static_cast<std::int32_t>(GetShortField(0, "current_priority", kShortField));
    r.unschedules = static_cast<std::int32_t>(GetShortField(0, "num_unschedules", kShortField));
    r.userPtbl = GetShortField(0, "user_ptbl", kShortField);
    return r;
}

// The name of the process whose UPTBL is at user; false when the offset lookup fails (the command
// ends).
bool userName(std::uint64_t user, char* name) {
    // The UPTBL name field holds a pointer to the text, not the text itself; readProcessName then
    // reads the text it points to.
    std::uint32_t offset = 0;
    if (GetFieldOffset("UPTBL", "name", &offset) != 0) {
        printFieldOffsetFailure("name", "UPTBL");
        return false;
    }
    std::uint64_t text = 0;
    std::uint32_t done = 0;
    // A failed or short pointer read becomes 0, which readProcessName shows as an empty name; only
    // an offset lookup failure ends the command.
    if (!host::readMemory(user + offset, &text, sizeof text, &done) || done != sizeof text)
        text = 0;
    readProcessName(text, name);
    return true;
}

const char* stateText(std::int32_t state) {
    // An out-of-range state gets an extra warning line before its row, but its name is still asked
    // of process_state_name.
    if (state < 0 || state >= kProcessStates)
        out("Unknown state %d %x\n", state, static_cast<std::uint32_t>(state));
    return process_state_name(state);
}

// The non-preemptible list; false when the command ends.
bool nonPreemptible(std::uint64_t globals) {
    std::uint32_t offset = 0;
    if (GetFieldOffset(kGlobalsType, "head_non_preempt", &offset) != 0) {
        printFieldOffsetFailure("head_non_preempt", kGlobalsType);
        return false;
    }
    std::uint64_t at = 0;
    if (!readTargetRecord(globals + offset, kGlobalsSymbol, &at, sizeof at))
        return false;
    // A list that comes back to an entry ends there as at its end: its line end and the table follow.
    WalkGuard walk;
    while (at != 0) {
        if (!walk.next(at)) {
            // When the walk says the command is over, false makes hproc return before the table
            // header; any other stop only ends this list.
            if (walk.commandOver())
                return false;
            break;
        }
        char name[kProcessNameRoom] = {};
        if (GetShortField(at, "SPTBL", kShortRecord) != 0) {
            out("The Initing 1 of SPTBL at %p failed\n", at);
            return false;
        }
        std::uint64_t next = GetShortField(0, "next_non_preempt", kShortField);
        ProcessRow r = rowOfOpened();
        if (r.userPtbl != 0 && !userName(r.userPtbl, name))
            return false;
        out("%08I64p %08I64p %8s %08I64p P%d %d %9d %s\n", at, r.threadKey, stateText(r.state), r.waitingOn,
            r.preemptable, r.priority, r.unschedules, name);
        at = next;
    }
    out("\n");
    return true;
}

// Whether the opened entry at address passes the switches and the address search.
bool selected(const HprocFilter& filter, std::uint64_t at, const ProcessRow& r) {
    // With no switch and no search, only busy entries show: state at least 2 and at least 10
    // unschedules, so state 3 with 9 unschedules is hidden. showAll wins over preemptOnly.
    if (filter.showAll) {
        // every entry in use
    } else if (filter.preemptOnly) {
        if (r.preemptable == 0)
            return false;
    } else if (filter.search == Search::none && (r.state < 2 || r.unschedules < 10)) {
        return false;
    }
    // An address search keeps only the entry whose own address or thread key equals the typed
    // value; a name search is decided later, once the name is read.
    return filter.search != Search::address || filter.address == at || filter.address == r.threadKey;
}

void processTable(std::uint64_t globals, const HprocFilter& filter) {
    std::uint32_t entrySize = GetTypeSize("SPTBL");
    for (std::uint32_t k = 1; k < kProcessTableEntries; ++k) {
        std::uint32_t offset = 0;
        if (GetFieldOffset(kGlobalsType, "process_list", &offset) != 0) {
            printFieldOffsetFailure("process_list", kGlobalsType);
            return;
        }
        // With an SPTBL size of 0x40, entry 3 lies 0xC0 past the process_list field.
        std::uint64_t at = globals + offset + std::uint64_t{k} * entrySize;
        if (abortRequested())
            return;
        char name[kProcessNameRoom] = {};
        if (GetShortField(at, "SPTBL", kShortRecord) != 0) {
            out("The Initing of SPTBL at %p failed\n", at);
            return;
        }
        // State 0 entries are skipped under every filter, showAll included, before the row is
        // read.
        if (GetShortField(0, "state", kShortField) == 0)
            continue;
        ProcessRow r = rowOfOpened();
        if (!selected(filter, at, r))
            continue;
        if (r.userPtbl != 0) {
            if (!userName(r.userPtbl, name))
                return;
            // The compare stays inside the name's room: a longer word matches no name.
            if (filter.search == Search::name &&
                (filter.word.size() >= kProcessNameRoom ||
                 casecmp_n(name, filter.word.c_str(), static_cast<std::uint32_t>(filter.word.size())) != 0))
                continue;
        }
        out("%16I64p %16I64p %16s %16I64p P%d %d %9d %s\n", at, r.threadKey, stateText(r.state), r.waitingOn,
            r.preemptable, r.priority, r.unschedules, name);
    }
}

// This is the target's the_clock as read once; 0 means not yet read, so iopb_age keeps reading
// until it gets a nonzero value, and iopb_clock_reset forces a fresh read.
std::uint32_t clockCopy = 0;

}  // namespace

void readProcessName(std::uint64_t address, char* name) {
    std::memset(name, 0, kProcessNameRoom);
    std::uint32_t done = 0;
    // A failed or short read, or address 0, leaves an empty name rather than part of one.
    if (address == 0 || !host::readMemory(address, name, kProcessNameRoom, &done) || done != kProcessNameRoom) {
        std::memset(name, 0, kProcessNameRoom);
        return;
    }
    // A name that fills the block is cut to kProcessNameRoom - 1 characters and is always
    // terminated.
    name[kProcessNameRoom - 1] = '\0';
}

void iopb_clock_reset() { clockCopy = 0; }

std::uint32_t iopb_age(std::uint64_t iopb) {
    GetShortField(iopb, "FED_IOPB", kShortRecord);
    if (clockCopy == 0) {
        std::uint64_t at = host::getExpression("VERIDADOR!the_clock");
        std::uint32_t value = 0;
        std::uint32_t done = 0;
        if (at != 0 && host::readMemory(at, &value, sizeof value, &done) && done == sizeof value)
            clockCopy = value;
    }
    // The subtraction is unsigned, so a wrapped clock still gives the distance: clock 5 and
    // allocTime 0xFFFFFFFE give 7. Callers show the age in tenths, so 57 prints as 5.7.
    return clockCopy - static_cast<std::uint32_t>(GetShortField(0, "allocTime", kShortField));
}

const char* iopb_flag_name64(std::uint64_t bit) {
    // This flavour's IOPB has no logical-transfer flag.
    constexpr std::uint32_t kNoSuchFlag = 0x400000;
    // Only the low 32 bits are looked up, so any bit above 31, like 0x400000, is looked up as 0.
    auto low = static_cast<std::uint32_t>(bit);
    return low == kNoSuchFlag ? iopb_flag_name(0) : iopb_flag_name(low);
}

}  // namespace t64

namespace cmd {

void monitor(const Call&) {
    const char* yieldsSymbol = "VERIDADOR!Monitor_Yields";
    const char* ticksSymbol = "VERIDADOR!Monitor_Ticks";
    std::uint64_t yieldsAt = resolveSymbol(yieldsSymbol);
    std::uint32_t yields = 0;
    if (yieldsAt == 0 || !readTargetRecord(yieldsAt, yieldsSymbol, &yields, sizeof yields))
        return;
    std::uint64_t ticksAt = resolveSymbol(ticksSymbol);
    if (ticksAt == 0)
        return;
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    // Ticks is read in two halves and printed as one 16-digit hex number: HighPart 0x1 and LowPart
    // 0x2 print as 0000000100000002.
    if (t64::GetFieldData(ticksAt, "LARGE_INTEGER", "HighPart", sizeof high, &high) != 0) {
        t64::printFieldDataFailure("LARGE_INTEGER", "HighPart", ticksAt);
        return;
    }
    if (t64::GetFieldData(ticksAt, "LARGE_INTEGER", "LowPart", sizeof low, &low) != 0) {
        t64::printFieldDataFailure("LARGE_INTEGER", "LowPart", ticksAt);
        return;
    }
    out("Monitor_Yields %u, Ticks %08x%08x\n", yields, high, low);
}

void hproc(const Call& call) {
    clearAbort();
    std::uint64_t globals = resolveSymbol(t64::kGlobalsSymbol);
    if (globals == 0)
        return;
    t64::HprocFilter filter = t64::parseHproc(call.args);
    // The non-preemptible list is printed only for a plain or showAll call; a search or
    // preemptOnly goes straight to the table, and a list failure ends the command.
    if (filter.search == t64::Search::none && !filter.preemptOnly && !t64::nonPreemptible(globals))
        return;
    out("%16s %16s %16s %16s Pr P %9s %s\n", "hproc", "th_key", "state", "waiting", "sched", "name");
    t64::processTable(globals, filter);
}

}  // namespace cmd
}  // namespace brendl
