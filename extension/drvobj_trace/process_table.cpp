// !hproc and !monitor: the process table of the process layer and the priority monitor's counters.
#include "drvobj_trace/process_table.h"

#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/process_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/target_text.h"
#include "framework/walk.h"

#include <cstring>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!monitor\n  Display priority_monitor Monitor_Yields and Monitor_Ticks\n", kTarget32Flavours},
    {"!hproc [0xADDR | NAME]\n  Display Sovra process table [Search for 0xADDR or NAME]\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

const ProcessTableLayouts& layouts() { return drvObjLayouts().process; }

enum class Search { none, address, name };

// The parsed switches plus the kind of search; address holds the evaluated word only under
// Search::address.
struct HprocFilter {
    bool showAll = false;
    bool preemptOnly = false;
    Search search = Search::none;
    std::uint32_t address = 0;
    std::string word;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One process entry: read, filtered, printed. False when the command ends (a failed read).
// selectAll prints every entry (the non-preemptable chain).
bool hproc_entry(std::uint32_t at, const HprocFilter& filter, bool selectAll, Record& sptbl) {
    const ProcessTableLayouts& P = layouts();
    if (!sptbl_read(at, sptbl))
        return false;
    // Read as signed, so a negative state falls below 2 here and counts as out of range when
    // printed.
    auto state = static_cast<std::int32_t>(sptbl.word(P.state));
    // Outside -a and the non-preemptable chain, -p keeps only preemptable entries; with no switch
    // and no search, entries in state 0 or 1 or with fewer than 10 unschedules are skipped, so an
    // ACTIVE entry with 9 unschedules is hidden.
    if (!selectAll && !filter.showAll) {
        if (filter.preemptOnly) {
            if (sptbl.word(P.preemptable) == 0)
                return true;
        } else if (filter.search == Search::none &&
                   (state < 2 || static_cast<std::int32_t>(sptbl.word(P.numUnschedules)) < 10)) {
            return true;
        }
    }
    // An address search matches either the entry's own address or its thread key.
    if (!selectAll && filter.search == Search::address && at != filter.address &&
        sptbl.word(P.threadKey) != filter.address)
        return true;
    // Zero-filled so an entry without a UPTBL prints an empty name; the last byte stays the end
    // because process_name_block returns at most nameRoom - 1 characters.
    std::vector<char> name(P.nameRoom, '\0');
    if (std::uint32_t user = sptbl.word(P.userPtbl); user != 0) {
        Record uptbl = uptbl_record();
        if (!uptbl_read(user, uptbl))
            return false;
        std::string text = process_name_block(uptbl.word(P.name));
        std::memcpy(name.data(), text.data(), text.size());
        // The compare never goes beyond the name's room: a longer word matches no name.
        if (!selectAll && filter.search == Search::name &&
            (filter.word.size() >= P.nameRoom ||
             casecmp_n(name.data(), filter.word.c_str(), static_cast<std::uint32_t>(filter.word.size())) != 0))
            return true;
    }
    // An out-of-range state gets this extra line, and the row shows it as "*BAD*".
    if (state < 0 || state >= kProcessStates)
        out("Unknown state %d %x\n", state, state);
    out("%08x %08x %8s %08x P%d %d %9d %s\n", at, sptbl.word(P.threadKey), process_state_name(state),
        sptbl.word(P.waitingOn), sptbl.word(P.preemptable), sptbl.word(P.currentPriority),
        sptbl.word(P.numUnschedules), name.data());
    return true;
}

// A chain of entries from first through link; false when the command ends. A chain that comes
// back to an entry ends there as at its end.
bool hproc_chain(std::uint32_t first, Field link, const HprocFilter& filter, bool selectAll) {
    Record sptbl = sptbl_record();
    WalkGuard walk;
    // The link comes from the record hproc_entry just filled, which reads the entry before any
    // filter can skip it.
    for (std::uint32_t at = first; at != 0; at = sptbl.word(link)) {
        // When the guard refuses the next entry, walkOver() becomes the chain's result, and that
        // decides whether hproc goes on to the main table.
        if (!walk.next(at))
            return walk.walkOver();
        if (!hproc_entry(at, filter, selectAll, sptbl))
            return false;
    }
    return true;
}

}  // namespace

Record sptbl_record() { return Record(layouts().sptblSize); }
Record uptbl_record() { return Record(layouts().uptblSize); }

bool sptbl_read(std::uint32_t address, Record& sptbl) { return sptbl.readOnce(address, "SPTBL"); }
bool uptbl_read(std::uint32_t address, Record& uptbl) { return uptbl.readOnce(address, "UPTBL"); }

std::string process_name_block(std::uint32_t nameAddress) {
    std::uint32_t room = layouts().nameRoom;
    if (nameAddress == 0 || room == 0)
        return {};
    // Zero-filled and read in one piece; a failed read returns empty with no message.
    std::vector<char> text(room, '\0');
    std::uint32_t done = 0;
    if (!host::readMemory(nameAddress, text.data(), room, &done))
        return {};
    // Forces an end even when the name fills the room, so a room of 16 gives at most 15
    // characters; the string also stops at the first NUL.
    text[room - 1] = '\0';
    return text.data();
}

bool process_owner_name(std::uint32_t sptblAddress, std::string& name) {
    const ProcessTableLayouts& P = layouts();
    // Cleared first, so every failure and an entry without a UPTBL leave the name empty.
    name.clear();
    Record sptbl = sptbl_record();
    if (!sptbl_read(sptblAddress, sptbl))
        return false;
    std::uint32_t user = sptbl.word(P.userPtbl);
    if (user == 0)
        return true;
    Record uptbl = uptbl_record();
    if (!uptbl_read(user, uptbl))
        return false;
    name = process_name_block(uptbl.word(P.name));
    return true;
}

bool process_text(std::uint32_t address, const char* name, std::uint32_t room, std::string& text) {
    if (!readTargetText(address, name, room, text))
        return false;
    // The last byte of the room is always the text's end.
    if (room != 0 && text.size() >= room)
        text.resize(room - 1);
    return true;
}

namespace cmd {

void monitor(const Call&) {
    const char* yieldsSymbol = "VERIDADOR!Monitor_Yields";
    const char* ticksSymbol = "VERIDADOR!Monitor_Ticks";
    std::uint64_t yieldsAt = resolveSymbol(yieldsSymbol);
    std::uint32_t yields = 0;
    // A symbol that resolves to 0, or a failed read, ends the command before anything is printed
    // here.
    if (yieldsAt == 0 || !readTargetRecord(yieldsAt, yieldsSymbol, &yields, sizeof yields))
        return;
    std::uint64_t ticksAt = resolveSymbol(ticksSymbol);
    std::uint64_t ticks = 0;
    if (ticksAt == 0 || !readTargetRecord(ticksAt, ticksSymbol, &ticks, sizeof ticks))
        return;
    // The 64-bit tick count prints as two 32-bit hex halves: 0x100000002 shows as
    // 0000000100000002.
    out("Monitor_Yields %u, Ticks %08x%08x\n", yields, static_cast<std::uint32_t>(ticks >> 32),
        static_cast<std::uint32_t>(ticks));
}

void hproc(const Call& call) {
    clearAbort();
    const ProcessTableLayouts& P = layouts();
    const char* symbol = "VERIDADOR!SovraProcessGlobals";
    std::uint64_t globalsAt = resolveSymbol(symbol);
    if (globalsAt == 0)
        return;
    Record globals(P.globalsSize);
    if (!globals.readOnce(globalsAt, symbol))
        return;

    HprocFilter filter;
    const char* p = call.args;
    // hproc_switches expects its text to start at a switch or the word, so leading blanks are
    // skipped first.
    while (isBlank(*p))
        ++p;
    HprocSwitches switches = hproc_switches(p);
    filter.showAll = switches.showAll;
    filter.preemptOnly = switches.preemptOnly;
    filter.word = switches.word;
    if (!filter.word.empty()) {
        // A word starting with '0', such as "0x81234000", is evaluated as an address; any other
        // word, even "12", is a name search.
        if (filter.word[0] == '0') {
            filter.search = Search::address;
            filter.address = getArgN(filter.word.c_str(), 1);
        } else {
            filter.search = Search::name;
        }
    }

    // With no search and no -p, the non-preemptable chain prints first with every entry, then a
    // blank line; a failed read there ends the command before the main table.
    if (filter.search == Search::none && !filter.preemptOnly) {
        if (!hproc_chain(globals.word(P.headNonPreempt), P.nextNonPreempt, filter, true))
            return;
        out("\n");
    }
    out("%8s %8s %8s %8s Pr P %9s %s\n", "hproc", "th_key", "state", "waiting", "sched", "name");
    // The main process chain, filtered by the switches and the search.
    hproc_chain(globals.word(P.processChain), P.next, filter, false);
}

}  // namespace cmd
}  // namespace brendl
