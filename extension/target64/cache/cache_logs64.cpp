// The cache state-machine log !ca_csm (!csm) and the read-cache change log !ca_rcl of the
// 64-bit-target flavour, oldest entry first, with an estimate of each entry's wall-clock time on
// request; the change log's entries are read by type and field name.
#include "target64/cache/cache64.h"

#include "cache/cache_log_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_csm [-T]\n  Display the Cache state machine log.\n", kCacheViews64},
    {"!ca_rcl [-T]  Display the Read Cache change log.\n    -t Display System Time\n", kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

// The system time of the kernel's shared user data page.
constexpr std::uint64_t kSystemTime = 0xFFFFF78000000014ull;
constexpr std::uint32_t kSmLogEntries = 256;
constexpr std::uint32_t kChangeLogEntries = 64;
constexpr const char* kChangeEntry = "READ_CACHE_CHANGE_LOG_ENTRY";

}  // namespace
}  // namespace t64::cache

namespace cmd {

void ca_csm(const Call& call) {
    using namespace t64::cache;
    clearAbort();
    std::uint32_t index = 0;
    std::uint32_t log[kSmLogEntries] = {}, times[kSmLogEntries] = {};
    if (!symbolWord("VERIDADOR!ca_sm_index", index) || !symbolBytes("VERIDADOR!ca_sm_log", log, sizeof log) ||
        !symbolBytes("VERIDADOR!ca_sm_time", times, sizeof times))
        return;
    CacheLogClock c;
    if (!ca_read_log_clock(call.args, kSystemTime, c))
        return;
    ca_print_sm_log(log, times, kSmLogEntries, index, c,
                    "TimeInSec  WC State        State Machine Event                   Peer State    HW State\n",
                    "--------- ---------       ----------------------              -------------- ----------\n",
                    [](std::uint32_t entry, std::uint32_t time) {
                        // A code beyond the name table shows UNKNOWN: nothing is read past it.
                        out("%7d.%1d %-15s %-35s %-15s ", time / 10, time % 10, ca_sm_name_table(entry >> 24),
                            ca_sm_name_table(10 + ((entry >> 16) & 0xFF)), ca_sm_name_table(10 + ((entry >> 8) & 0xFF)));
                    });
}

void csm(const Call& call) { ca_csm(call); }

void ca_rcl(const Call& call) {
    using namespace t64::cache;
    clearAbort();
    std::uint32_t index = 0;
    if (!symbolWord("VERIDADOR!ca_read_change_index", index))
        return;
    // Used as resolved: an unresolved log fails at its first field read.
    std::uint64_t logAddress = host::getExpression("VERIDADOR!ca_read_change_log");
    CacheLogClock c;
    if (!ca_read_log_clock(call.args, kSystemTime, c))
        return;
    std::uint32_t slot = index + 1;
    if (slot >= kChangeLogEntries) {
        slot = 0;
        out("log_index = %d \n", slot);
    }
    ca_print_log_titles(c, "TimeInSec Read Cache State     RC Size\n", "--------- -------------------- --------\n");
    const std::uint64_t stride = t64::GetTypeSize(kChangeEntry);
    for (std::uint32_t n = 0; n < kChangeLogEntries; ++n, slot = (slot + 1) % kChangeLogEntries) {
        std::uint64_t entry = logAddress + slot * stride;
        std::uint32_t state = 0, size = 0, time = 0;
        if (!readWord32(entry, kChangeEntry, "read_cache_state", state) ||
            !readWord32(entry, kChangeEntry, "read_cache_sz", size) ||
            !readWord32(entry, kChangeEntry, "event_time", time))
            return;
        if (ca_log_empty_slot(state))
            continue;
        if (c.on)
            ca_print_log_estimate(c, time);
        out("%7d.%1d %-20s %-4d \n", time / 10, time % 10, ca_rc_state_name(state), size);
    }
    ca_print_log_closing(c);
}

}  // namespace cmd
}  // namespace brendl
