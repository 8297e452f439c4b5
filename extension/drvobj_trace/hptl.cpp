// !hptl_driver and !hptl_show: the Fibre Channel port driver's event and message trace rings. The
// driver module whose traces are read is selected once and kept from one command to the next.
#include "drvobj_trace/drvobj_layouts.h"
#include "drvobj_trace/hptl_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/target.h"

#include <cstring>
#include <string>
#include <vector>

namespace brendl {
namespace {

// Each help line is registered with the flavour set kTarget32Flavours; registerHelp exists only so
// that its constructor records kHelp.
const HelpRecord kHelp[] = {
    {"!hptl_driver [fc_1_cmi|fc_3_rm]\n", kTarget32Flavours},
    {"!hptl_show [-a | -i | COUNT]\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Printed when a given name fails validDriverName, and by !hptl_driver with no argument when no
// default module yields instances.
constexpr const char* kDriverUsage =
    "!hptl_driver driver_name\n  For example, !hptl_driver FC_1_CMI, or !hptl_driver HPTL\n";
// A driver name goes into a symbol expression: letters, digits and "_" only, at most this long.
constexpr std::size_t kDriverNameMost = 63;
// The modules tried, in this order, when no driver is selected.
constexpr const char* kDefaultDrivers[] = {"FC_1_CMI", "HPTL", "FC_3_CMI", "FC_3_FE1"};
// The number of event rows !hptl_show prints with no argument; "-a" sets the limit to 0, which
// hptl_show_event_trace reads as no limit beyond the ring's own cap.
constexpr std::uint32_t kDefaultShowLimit = 64;

// One row of the target's instance table, holding three target addresses taken from fields
// H.cthread, H.eventQueue and H.messageQueue of an H.entrySize-byte entry.
struct InstanceEntry {
    std::uint32_t cthread, eventQueue, messageQueue;
};

// The selection kept between commands. count is the number of instance rows read, capped at
// H.instances, and 0 means no driver is selected; instance is set to 0 on every selection and
// nowhere else in this file; showLimit is rewritten by each !hptl_show.
struct Selection {
    std::string driver = "FC_1_CMI";
    std::uint32_t instance = 0;
    std::string device = "unknown";
    std::uint32_t count = 0;  // 0: no driver selected
    std::vector<InstanceEntry> table;
    std::uint32_t showLimit = 0;
};

Selection hptl_selection;
// A framework reset drops the selection, so the next command searches the default modules again.
const ResetHook resetSelection([] { hptl_selection = Selection{}; });

const HptlLayouts& layouts() { return drvObjLayouts().hptl; }

// The name is spliced into "&NAME!hptlJtraceCounter". "FC_1_CMI" passes, "fc-1" fails on the '-',
// and an empty name or a 64-character name fails on length.
bool validDriverName(const char* name) {
    std::size_t length = std::strlen(name);
    if (length == 0 || length > kDriverNameMost)
        return false;
    for (const char* c = name; *c != '\0'; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_'))
            return false;
    return true;
}

// The 32-byte thread name at a cthread, shown up to its NUL.
bool readThreadName(std::uint32_t cthread, std::string& name) {
    const HptlLayouts& H = layouts();
    // The buffer is one byte longer than the room and zero-filled, so a name that fills all
    // H.threadNameRoom bytes still ends in a NUL; assigning text.data() stops at the first NUL.
    std::vector<char> text(H.threadNameRoom + 1, '\0');
    std::uint32_t done = 0;
    if (!host::readMemory(std::uint64_t{cthread} + H.threadName, text.data(), H.threadNameRoom, &done))
        return false;
    name = text.data();
    return true;
}

// Only the host read's success is reported; the byte count in done is not checked.
bool readWord(std::uint64_t address, std::uint32_t& word) {
    std::uint32_t done = 0;
    return host::readMemory(address, &word, sizeof word, &done);
}

void hptl_print_selection() {
    const Selection& s = hptl_selection;
    if (s.count == 0)
        out("hptl -- no driver/instance selected\n");
    else
        out("hptl -- using driver %s, instance %d, device %s\n", s.driver.c_str(), s.instance, s.device.c_str());
}

// Every field is reset first, so any early return leaves count 0 (nothing selected) while keeping
// the new driver name. The steps are: resolve and read the counter, cap it, resolve the table,
// read count entries in one record, then take instance 0's thread name as the device.
void hptl_select_driver(const char* name) {
    const HptlLayouts& H = layouts();
    Selection& s = hptl_selection;
    s.driver = name;
    s.instance = 0;
    s.count = 0;
    s.device = "unknown";
    s.table.clear();
    std::string counter = "&" + s.driver + "!hptlJtraceCounter";
    std::uint64_t counterAt = host::getExpression(counter.c_str());
    // A zero address is taken as an unresolved symbol.
    if (counterAt == 0)
        return;
    std::uint32_t count = 0;
    if (!readTargetRecord(counterAt, counter.c_str(), &count, sizeof count))
        return;
    // The instance table holds what the target has up to its room.
    s.count = count < H.instances ? count : H.instances;
    std::string tableSymbol = "&" + s.driver + "!hptlJtraceTable";
    std::uint64_t tableAt = host::getExpression(tableSymbol.c_str());
    if (tableAt == 0) {
        s.count = 0;
        return;
    }
    s.table.assign(s.count, InstanceEntry{});
    // With a target count of 0 the table stays empty, so current below is a zeroed entry and the
    // name read goes to offset H.threadName from address 0.
    if (s.count != 0) {
        Record table(H.entrySize * s.count);
        if (!table.readOnce(tableAt, tableSymbol.c_str()))
            return;
        for (std::uint32_t i = 0; i < s.count; ++i) {
            // Entry i lies at bytes entrySize*i onward; with entrySize 12, entry 2 covers bytes 24
            // to 35.
            View entry = table.view().part(H.entrySize * i, H.entrySize);
            s.table[i] = {entry.word(H.cthread), entry.word(H.eventQueue), entry.word(H.messageQueue)};
        }
    }
    InstanceEntry current = s.instance < s.table.size() ? s.table[s.instance] : InstanceEntry{};
    std::string device;
    // A failed name read cancels the whole selection even though the table was read, so the next
    // command searches the defaults again.
    if (!readThreadName(current.cthread, device)) {
        out("unable to get cthread name\n");
        s.count = 0;
        return;
    }
    s.device = device;
    out("cthread name = %s\n", s.device.c_str());
}

// Returns the instance count. An existing selection is kept; otherwise each default module is
// tried in order, and the first with a nonzero count stays selected. If none has one, the last
// name tried remains as driver with count 0.
std::uint32_t hptl_check_driver() {
    Selection& s = hptl_selection;
    if (s.count != 0) {
        hptl_print_selection();
        return s.count;
    }
    for (const char* driver : kDefaultDrivers) {
        hptl_select_driver(driver);
        if (s.count != 0) {
            out("hptl_check_driver -- defaulting to %s\n", driver);
            hptl_print_selection();
            return s.count;
        }
    }
    return 0;
}

// A zeroed entry stands in when instance is past the table, so callers never index out of range.
InstanceEntry currentInstance() {
    const Selection& s = hptl_selection;
    return s.instance < s.table.size() ? s.table[s.instance] : InstanceEntry{};
}

// A ring's tail and count, each shown as read ("%s trace tail = %d\n", "%s trace count = %d\n" with
// the ring's kind); false after the failure line.
bool readRingHead(std::uint32_t queue, const char* kind, const char* countFailure, std::uint32_t& tail,
                  std::uint32_t& count) {
    const HptlLayouts& H = layouts();
    // The tail is read before the count. countFailure lets the event and message views print their
    // own failure line for the count.
    if (!readWord(queue + std::uint64_t{H.tail.offset}, tail)) {
        out("unable to get tail\n");
        return false;
    }
    out("%s trace tail = %d\n", kind, tail);
    if (!readWord(queue + std::uint64_t{H.count.offset}, count)) {
        out("%s", countFailure);
        return false;
    }
    out("%s trace count = %d\n", kind, count);
    return true;
}

// A break after a line ends the view with its own word.
bool brokenOff() {
    if (!abortRequested())
        return false;
    out("never mind\n");
    return true;
}

// Reads the ring head, picks the newest n entries before the tail, and for each entry reads the
// entry, then its thread's name and type, and prints the state and event names that type selects.
void hptl_show_event_trace() {
    const HptlLayouts& H = layouts();
    std::uint32_t queue = currentInstance().eventQueue;
    std::uint32_t tail = 0, count = 0;
    if (!readRingHead(queue, "event", "unable to get count\n", tail, count))
        return;
    // Indices wrap through mask, so ringSlots must be a power of two. n is capped at mask, so h
    // equals t only when n is 0. Example: slots 256, tail 300, count 1000, limit 64 gives n 64, t
    // 44, h 236; the loop visits 236 to 255, then 0 to 43.
    std::uint32_t slots = H.ringSlots, mask = slots - 1;
    std::uint32_t n = count < mask ? count : mask;
    std::uint32_t limit = hptl_selection.showLimit;
    // A limit of 0 (from "-a") leaves n at the ring cap.
    if (limit != 0 && limit < n)
        n = limit;
    std::uint32_t t = tail & mask, h = (t - n) & mask;
    out("count=%d, head=%d, tail=%d\n", n, h, t);
    if (n == 0) {
        out("all done\n");
        return;
    }
    out("EVENT TRACE QUEUE\n");
    out("[----] THREAD     OLD STATE           EVENT               NEW STATE\n");
    out("====== ========== =================== =================== ===================\n");
    // Rows go from oldest to newest, and i steps through mask so it wraps from the last slot to 0.
    for (std::uint32_t i = h; i != t; i = (i + 1) & mask) {
        std::uint32_t done = 0;
        std::vector<std::uint8_t> bytes(H.eventSize);
        if (!host::readMemory(queue + std::uint64_t{H.ring} + std::uint64_t{H.eventSize} * i, bytes.data(),
                              H.eventSize, &done)) {
            out("UNABLE TO READ ENTRY\n");
            return;
        }
        View e(bytes.data(), H.eventSize, 0);
        std::uint32_t cthread = e.word(H.eventThread);
        std::string name;
        if (!readThreadName(cthread, name)) {
            out("UNABLE TO READ THREAD NAME\n");
            return;
        }
        std::uint32_t type = 0;
        if (!readWord(std::uint64_t{cthread} + H.threadType.offset, type)) {
            out("UNABLE TO READ THREAD TYPE\n");
            return;
        }
        // A bracketed prefix and the blank after it are not shown.
        std::string shown = name;
        if (std::size_t bracket = name.find(']'); bracket != std::string::npos)
            shown = bracket + 2 <= name.size() ? name.substr(bracket + 2) : std::string();
        // Only the low byte of each code field is used, matching the uint8_t codes the name
        // lookups take.
        auto code = [&](Field f) { return static_cast<std::uint8_t>(e.word(f)); };
        out("[%04X] %-12s %-19s %-19s %-19s\n", i, shown.c_str(), hptl_state_name(code(H.oldState), type),
            hptl_event_name(code(H.eventCode), type), hptl_state_name(code(H.newState), type));
        if (brokenOff())
            return;
    }
    out("\n\n");
    out("all done\n");
}

// Unlike the event view, this ignores showLimit and stops on a zero count before printing the
// window. The head is masked, but the tail is printed as read.
void hptl_show_message_trace() {
    const HptlLayouts& H = layouts();
    std::uint32_t queue = currentInstance().messageQueue;
    std::uint32_t tail = 0, count = 0;
    if (!readRingHead(queue, "message", "unable to get mtq count\n", tail, count))
        return;
    if (count == 0) {
        out("INTERRUPT TRACE QUEUE IS EMPTY\n");
        return;
    }
    std::uint32_t mask = H.ringSlots - 1;
    std::uint32_t n = count < mask ? count : mask;
    // Example: tail 300, count 5, mask 255 gives t 44 and h 39, so five entries are shown.
    std::uint32_t t = tail & mask, h = (tail - n) & mask;
    out("INTERRUPT MESSAGE TRACE from head=%d to tail=%d\n", h, tail);
    for (std::uint32_t i = h; i != t; i = (i + 1) & mask) {
        std::uint32_t words[4] = {};
        std::uint32_t done = 0;
        // At most four words are read, so larger entries are cut to their first 16 bytes and
        // smaller ones leave the remaining words zero.
        std::uint32_t size = H.messageSize < sizeof words ? H.messageSize : sizeof words;
        if (!host::readMemory(queue + std::uint64_t{H.ring} + std::uint64_t{H.messageSize} * i, words, size,
                              &done)) {
            out("UNABLE TO READ ENTRY\n");
            return;
        }
        out("[%04X] ", i);
        hptl_print_mtq_entry(words);
        if (brokenOff())
            return;
    }
    out("\n\n");
}

}  // namespace

namespace cmd {

// With an argument, the name is validated and selected; without one, the current selection is kept
// or the defaults are tried. Then the selection and every instance row are printed.
void hptl_driver(const Call& call) {
    Selection& s = hptl_selection;
    if (call.args[0] != '\0') {
        if (!validDriverName(call.args)) {
            out("hptl_driver -- usage is %s\n", kDriverUsage);
            return;
        }
        out("hptl_driver -- selecting %s\n", call.args);
        hptl_select_driver(call.args);
    } else if (s.count != 0) {
        out("hptl_driver -- current driver\n");
    } else {
        if (hptl_check_driver() == 0) {
            out("hptl_driver -- usage is %s\n", kDriverUsage);
            return;
        }
        out("hptl_driver -- attempting to locate default\n");
    }
    hptl_print_selection();
    // Bounded by both count and the table size, so a shorter table is never overrun.
    for (std::uint32_t i = 0; i < s.count && i < s.table.size(); ++i) {
        out("instance %d:\n", i);
        out("  pCThread           = %08X\n", s.table[i].cthread);
        out("  pEventTraceQueue   = %08X\n", s.table[i].eventQueue);
        out("  pMessageTraceQueue = %08X\n", s.table[i].messageQueue);
    }
}

void hptl_show(const Call& call) {
    // Cleared first, so a break left over from an earlier command does not end this view at its
    // first row.
    clearAbort();
    Selection& s = hptl_selection;
    if (hptl_check_driver() == 0) {
        out("unable to identify hptl driver!\n");
        return;
    }
    // instance is always 0 here, so this only fails if count were 0, which hptl_check_driver has
    // already ruled out.
    if (s.instance >= s.count) {
        out("invalid instance of hptl driver!\n");
        return;
    }
    // "-a" shows the whole event window and then the message ring; "-i" shows only the message
    // ring; any other argument is parsed as the row limit; no argument keeps 64.
    s.showLimit = kDefaultShowLimit;
    bool messagesAfter = false;
    if (std::strcmp(call.args, "-a") == 0) {
        s.showLimit = 0;
        messagesAfter = true;
    } else if (std::strcmp(call.args, "-i") == 0) {
        hptl_show_message_trace();
        return;
    } else if (call.args[0] != '\0') {
        // If the parsed value is 0, the event view shows its full window, as with "-a", but
        // without the message ring.
        s.showLimit = getArgN(call.args, 1);
    }
    hptl_show_event_trace();
    if (messagesAfter)
        hptl_show_message_trace();
}

}  // namespace cmd
}  // namespace brendl
