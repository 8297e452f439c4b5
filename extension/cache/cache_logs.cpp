// The cache state-machine log !ca_csm (!csm) and the read change log !ca_rcl, oldest entry first,
// with an estimate of each entry's wall-clock time on request.
#include "cache/cache_log_names.h"
#include "cache/caqe_records.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/time_fields.h"

#include <cstring>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_csm [-T]\n  Display the Cache state machine log.\n", kTarget32Flavours},
    {"!ca_rcl [-T]  Display the Read Cache change log.\n    -t Display System Time\n", kNewerSourceLevel},
};
const HelpRegistration registerHelp(kHelp);

// The kernel's shared user data: the system time, low word then high word.
constexpr std::uint64_t kSystemTime = 0xFFDF0014;
constexpr std::uint64_t kTicksPerClockUnit = 1000000;  // 100-ns units in a tenth of a second

// Resolves symbol and reads size bytes there; false after its message.
bool readSymbol(const char* symbol, void* buffer, std::int32_t size) {
    std::uint64_t address = resolveSymbol(symbol);
    return address != 0 && readTargetBlockAt(address, symbol, buffer, size);
}

struct Clock {
    bool on = false;
    std::uint32_t clock = 0;  // the driver clock now, tenths of a second
    std::uint64_t now = 0;    // the system time now
};

// With "-T": the driver clock and the system time. False when the command ends.
bool readClock(const char* args, Clock& c) {
    if (std::strcmp(args, "-T") != 0)
        return true;
    if (!readSymbol("VERIDADOR!the_clock", &c.clock, sizeof c.clock))
        return false;
    std::uint32_t words[2] = {};
    std::uint32_t done = 0;
    // A failed read turns the date column off without a message.
    c.on = host::readMemory(kSystemTime, words, sizeof words, &done) && done == sizeof words;
    c.now = (std::uint64_t{words[1]} << 32) | words[0];
    return true;
}

void ca_print_filetime(std::uint64_t time) {
    // Times beyond the signed range do not convert.
    if (static_cast<std::int64_t>(time) < 0)
        return;
    TimeFields t = timeToTimeFields(static_cast<std::int64_t>(time));
    out("%02d/%02d %02d:%02d:%02d.%d ", t.month, t.day, t.hour, t.minute, t.second, t.milliseconds / 100);
}

void printEstimate(const Clock& c, std::uint32_t time) {
    std::uint32_t d = c.clock - time;
    std::uint32_t e = d + d / 11;
    ca_print_filetime(c.now - std::uint64_t{e} * kTicksPerClockUnit);
}

void printTitles(const Clock& c, const char* titles, const char* rule) {
    if (c.on)
        out("MM/DD HH:MM:SS.T ");
    out("%s", titles);
    if (c.on)
        out("----- ---------- ");
    out("%s", rule);
}

void printClosing(const Clock& c) {
    if (c.on) {
        ca_print_filetime(c.now);
        out("%7d.%1d last live time\n", c.clock / 10, c.clock % 10);
        out("System time estimates, decreasing accuracy of older entries\n");
    }
    out("\n\n");
}

bool emptySlot(std::uint32_t value) { return value == 0 || value == 0xFFFFFFFF; }

}  // namespace

namespace cmd {

void ca_csm(const Call& call) {
    clearAbort();
    const std::uint32_t entries = cacheLayouts().smLogEntries;
    std::uint32_t index = 0;
    std::vector<std::uint32_t> log(entries), times(entries);
    const std::int32_t bytes = static_cast<std::int32_t>(entries * sizeof(std::uint32_t));
    if (!readSymbol("VERIDADOR!ca_sm_index", &index, sizeof index) ||
        !readSymbol("VERIDADOR!ca_sm_log", log.data(), bytes) ||
        !readSymbol("VERIDADOR!ca_sm_time", times.data(), bytes))
        return;
    Clock c;
    if (!readClock(call.args, c))
        return;
    std::uint32_t slot = index + 1 >= entries ? 0 : index + 1;
    printTitles(c, "TimeInSec  WC State  State Machine Event     Peer State    HW State\n",
                "--------- --------- ---------------------- -------------- ----------\n");
    for (std::uint32_t n = 0; n < entries; ++n, slot = (slot + 1) % entries) {
        std::uint32_t entry = log[slot];
        if (emptySlot(entry))
            continue;
        std::uint32_t time = times[slot];
        if (c.on)
            printEstimate(c, time);
        out("%7d.%1d %-9s %-22s %-14s ", time / 10, time % 10, ca_wc_state_name(entry >> 24),
            ca_sm_event_name((entry >> 16) & 0xFF), ca_sm_event_name((entry >> 8) & 0xFF));
        out("%s", ca_hw_state_text(entry & 0xFF));
    }
    printClosing(c);
}

void csm(const Call& call) { ca_csm(call); }

void ca_rcl(const Call& call) {
    clearAbort();
    const CacheLayouts& L = cacheLayouts();
    const Table& T = L.readChangeLog;
    std::uint32_t index = 0;
    std::vector<std::uint8_t> log(T.stride * T.count);
    if (!readSymbol("VERIDADOR!ca_read_change_index", &index, sizeof index) ||
        !readSymbol("VERIDADOR!ca_read_change_log", log.data(), static_cast<std::int32_t>(log.size())))
        return;
    Clock c;
    if (!readClock(call.args, c))
        return;
    std::uint32_t slot = index + 1;
    if (slot >= T.count) {
        slot = 0;
        out("log_index = %d \n", slot);
    }
    printTitles(c, "TimeInSec Read Cache State     RC Size\n", "--------- -------------------- --------\n");
    View all(log.data(), static_cast<std::uint32_t>(log.size()), 0);
    for (std::uint32_t n = 0; n < T.count; ++n, slot = (slot + 1) % T.count) {
        View entry = all.element(T, slot);
        std::uint32_t state = entry.word(L.changeState);
        if (emptySlot(state))
            continue;
        std::uint32_t time = entry.word(L.changeTime);
        if (c.on)
            printEstimate(c, time);
        out("%7d.%1d %-20s %-4d \n", time / 10, time % 10, ca_rc_state_name(state), entry.word(L.changeSize));
    }
    printClosing(c);
}

}  // namespace cmd
}  // namespace brendl
