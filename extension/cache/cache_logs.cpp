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

#include <vector>

namespace brendl {
namespace {

// Each help text is paired with the flavour set it is listed for.
const HelpRecord kHelp[] = {
    {"!ca_csm [-T]\n  Display the Cache state machine log.\n", kTarget32Flavours},
    {"!ca_rcl [-T]  Display the Read Cache change log.\n    -t Display System Time\n", kNewerSourceLevel},
};
const HelpRegistration registerHelp(kHelp);

// The kernel's shared user data: the system time.
constexpr std::uint64_t kSystemTime = 0xFFDF0014;

// Resolves symbol and reads size bytes there; false after its message.
bool readSymbol(const char* symbol, void* buffer, std::int32_t size) {
    // A zero address means the symbol did not resolve, and the read is then skipped.
    std::uint64_t address = resolveSymbol(symbol);
    return address != 0 && readTargetBlockAt(address, symbol, buffer, size);
}

}  // namespace

namespace cmd {

void ca_csm(const Call& call) {
    clearAbort();
    // The entry count comes from the flavour's layout. The log and time arrays are sized to it,
    // and each is read as entries four-byte words.
    const std::uint32_t entries = cacheLayouts().smLogEntries;
    std::uint32_t index = 0;
    std::vector<std::uint32_t> log(entries), times(entries);
    const std::int32_t bytes = static_cast<std::int32_t>(entries * sizeof(std::uint32_t));
    // The three reads run in order and stop at the first failure. The index names the newest
    // entry, so printing starts at the entry after it.
    if (!readSymbol("VERIDADOR!ca_sm_index", &index, sizeof index) ||
        !readSymbol("VERIDADOR!ca_sm_log", log.data(), bytes) ||
        !readSymbol("VERIDADOR!ca_sm_time", times.data(), bytes))
        return;
    CacheLogClock c;
    // The clock is read only after the log and times, so a failed "-T" read ends the command
    // before any titles are printed.
    if (!ca_read_log_clock(call.args, kSystemTime, c))
        return;
    ca_print_sm_log(log.data(), times.data(), entries, index, c,
                    "TimeInSec  WC State  State Machine Event     Peer State    HW State\n",
                    "--------- --------- ---------------------- -------------- ----------\n",
                    [](std::uint32_t entry, std::uint32_t time) {
                        // Each entry packs its columns into bytes. The top byte is the write-cache
                        // state, bits 16-23 are the event, and bits 8-15 are the peer state, which
                        // is named from the event table. For example, 0x03051200 prints state 3,
                        // event 5 and peer 0x12.
                        out("%7d.%1d %-9s %-22s %-14s ", time / 10, time % 10, ca_wc_state_name(entry >> 24),
                            ca_sm_event_name((entry >> 16) & 0xFF), ca_sm_event_name((entry >> 8) & 0xFF));
                    });
}

// Alias of !ca_csm with the same arguments.
void csm(const Call& call) { ca_csm(call); }

void ca_rcl(const Call& call) {
    clearAbort();
    const CacheLayouts& L = cacheLayouts();
    const Table& T = L.readChangeLog;
    std::uint32_t index = 0;
    // The buffer is sized to the flavour's table layout, stride times count, and the whole log is
    // read in one block.
    std::vector<std::uint8_t> log(T.stride * T.count);
    if (!readSymbol("VERIDADOR!ca_read_change_index", &index, sizeof index) ||
        !readSymbol("VERIDADOR!ca_read_change_log", log.data(), static_cast<std::int32_t>(log.size())))
        return;
    CacheLogClock c;
    if (!ca_read_log_clock(call.args, kSystemTime, c))
        return;
    // Printing starts one past the newest entry, so the oldest comes first. When the newest is the
    // last slot, the start wraps to 0 and that is noted. For example, with a count of 8 and an
    // index of 7, slot 8 becomes 0.
    std::uint32_t slot = index + 1;
    if (slot >= T.count) {
        slot = 0;
        out("log_index = %d \n", slot);
    }
    ca_print_log_titles(c, "TimeInSec Read Cache State     RC Size\n", "--------- -------------------- --------\n");
    View all(log.data(), static_cast<std::uint32_t>(log.size()), 0);
    // Every slot is visited exactly once, wrapping modulo the count.
    for (std::uint32_t n = 0; n < T.count; ++n, slot = (slot + 1) % T.count) {
        View entry = all.element(T, slot);
        std::uint32_t state = entry.word(L.changeState);
        // Slots still 0 or 0xFFFFFFFF were never written and print nothing.
        if (ca_log_empty_slot(state))
            continue;
        std::uint32_t time = entry.word(L.changeTime);
        if (c.on)
            ca_print_log_estimate(c, time);
        // The stamp is in tenths of a second, so a time of 1234 prints as 123.4.
        out("%7d.%1d %-20s %-4d \n", time / 10, time % 10, ca_rc_state_name(state), entry.word(L.changeSize));
    }
    ca_print_log_closing(c);
}

}  // namespace cmd
}  // namespace brendl
