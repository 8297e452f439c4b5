/*
 * Turns the cache driver's numeric codes into names and prints its state-machine log. Write-cache
 * states, state-machine events, hardware states and read-cache states each have a table, and codes
 * outside a table fall back to a fixed text. For events, the flavour-tagged rows in kLaterSmEvents
 * are consulted before the 68 base names. A log print fills a CacheLogClock with ca_read_log_clock
 * first. ca_print_sm_log then writes the titles, one line per used slot from oldest to newest
 * (with a time estimate when the clock is on), and the closing lines.
 */
#include "cache/cache_log_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/host.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/target.h"
#include "framework/time_fields.h"

#include <cstring>

#include <iterator>

namespace brendl {
namespace {

constexpr const char* kUnknown = "UNKNOWN";

// Write-cache states by code, 0-9; their count is also the offset of events in ca_sm_name_table.
const char* const kWcStates[] = {"INITIALIZING", "SYNCING",  "ENABLING", "ENABLED",  "QUIESCING",
                                 "FROZEN",       "DUMPING",  "DISABLING", "DISABLED", "SUSPENDED"};

const char* const kSmEvents[] = {
    "UNKNOWN EVENT",
    "RAID3_DISABLED",
    "RAID3_ENABLED",
    "SOFT_SHUTDOWN_IMMINENT",
    "SHUTDOWN_IMMINENT",
    "HARDWARE_FAULT",
    "HARDWARE_OK",
    "CA_FROZEN",
    "CA_CLEAN",
    "PEER_SYNCING",
    "PEER_INITIALIZING",
    "PEER_TRANSIENT",
    "PEER_DEAD",
    "PEER_ENABLING",
    "PEER_ENABLED",
    "PEER_QUIESCING",
    "PEER_FROZEN",
    "PEER_DUMPING",
    "PEER_DISABLING",
    "PEER_DISABLED",
    "PEER_BACKUP_OK",
    "PEER_BACKUP_ERROR",
    "PEER_BACKUP_NOT_NEEDED",
    "BACKUP_OK",
    "BACKUP_ERROR",
    "STOP_CACHE",
    "PEER_HARDWARE_OK",
    "INITIALIZE_NEW_CACHE",
    "NEW_CACHE_SESSION",
    "ENABLE_CACHE",
    "DISABLE_CACHE",
    "DIRTY_LU_ASSIGNED",
    "NOT_ENOUGH_CACHE_PAGES",
    "ENOUGH_CACHE_PAGES",
    "DUMP_NEEDED",
    "PEER_SAFE_LOADED",
    "SAFE_LOADED",
    "RAID3_DEGRADED",
    "COMMITTED_SUICIDE",
    "PEER_CHANNEL_OPEN",
    "PEER_CHANNEL_CLOSED",
    "SAFE_LOAD_DATA_OK",
    "SAFE_LOAD_FAILED",
    "SAFE_LOAD_INCONSISTENT",
    "SAFE_LOAD_FAILED_BITMAP_OK",
    "SAFE_LOAD_FAILED_NOT_ENOUGH_MEMORY",
    "SAFE_DISKS_SCRAMBLED",
    "PEER_SAFE_NOT_YET_LOADED",
    "PEER_SAFE_LOAD_DATA_OK",
    "PEER_SAFE_LOAD_FAILED",
    "PEER_SAFE_LOAD_INCONSISTENT",
    "PEER_SAFE_LOAD_FAILED_BITMAP_OK",
    "PEER_SAFE_LOAD_FAILED_NOT_ENOUGH_MEMORY",
    "PEER_SAFE_DISKS_SCRAMBLED",
    "LOWER_DRIVER_FROZEN",
    "INITING",
    "FORCE BITMAP UPDATE",
    "CLEAN_BACKUP_OK",
    "PEER_CLEAN_BACKUP_OK",
    "PEER_FROZEN_DIRTY",
    "CA_REV_REQ",
    "CA_REV_NUM",
    "CA_CACHE_DIRTY_NONE",
    "PEER CACHE DIRTY CLRD",
    "CA_STATE_TIMEDOUT",
    "WAIT_FOR_PEER_RESP_TIMEDOUT",
    "CA_BACKUP_ABORTED",
    "CA_PEER_BACKUP_ABORTED",
};
// The later rows start at 68, so the base table must end exactly there.
static_assert(std::size(kSmEvents) == 68);

// The events after the rows every driver has: the newest driver's ten, the second-platform
// driver's three; the older driver has none.
const NameRow kLaterSmEvents[] = {
    {68, "CA_WC_SIZE_REQUEST", kNewestRows},
    {69, "CA_WC_SIZE_RETURN", kNewestRows},
    {70, "CA_VAULT_IMG_XFERED", kNewestRows},
    {71, "CA_VAULT_IMG_XFERED_ACK", kNewestRows},
    {72, "CA_VAULT_IMG_XFER_ABORTED", kNewestRows},
    {73, "CA_VAULT_IMG_XFER_COMM_ERR", kNewestRows},
    {74, "CA_VAULT_IMG_XFER_SW_REV_ERR", kNewestRows},
    {75, "CA_VAULT_IMG_XFER_WC_SIZE_ERR", kNewestRows},
    {76, "CA_VAULT_IMG_XFER_ENABLED", kNewestRows},
    {77, "CA_VAULT_IMG_XFER_DISABLED", kNewestRows},
    {68, "CA_CACHE_ENABLED", flavourBit(Flavour::n2)},
    {69, "CA_CACHE_DISABLED", flavourBit(Flavour::n2)},
    {70, "CA_CACHE_DISABLING", flavourBit(Flavour::n2)},
    // The 64-bit target's driver names event 35 its own way and has thirteen more, then the
    // read-cache states.
    {35, "PEER_SAFE_STATUS", flavourBit(Flavour::t64)},
    {78, "CA_ENABLED_WCA", flavourBit(Flavour::t64)},
    {79, "CA_DISABLED_WCA", flavourBit(Flavour::t64)},
    {80, "CA_VAULT_IMG_XFER_NO_TBL_ERR", flavourBit(Flavour::t64)},
    {81, "CA_REV_REQ_CARP", flavourBit(Flavour::t64)},
    {82, "CA_REV_NUM_CARP", flavourBit(Flavour::t64)},
    {83, "CA_PEER_DUMP_COMPLETED_ACK", flavourBit(Flavour::t64)},
    {84, "CA_REBUILD_FAILED", flavourBit(Flavour::t64)},
    {85, "CA_REBUILD_SUCCEED", flavourBit(Flavour::t64)},
    {86, "CA_PEER_REBUILD_FAILED", flavourBit(Flavour::t64)},
    {87, "CA_PEER_REBUILD_SUCCEED", flavourBit(Flavour::t64)},
    {88, "SAFE_LOAD_DENIED", flavourBit(Flavour::t64)},
    {89, "CA_SAFE_LOAD_DENIED_ACK", flavourBit(Flavour::t64)},
    {90, "CA_MAX_EVENT", flavourBit(Flavour::t64)},
    {91, "CA_CACHE_ENABLED", flavourBit(Flavour::t64)},
    {92, "CA_CACHE_DISABLED", flavourBit(Flavour::t64)},
    {93, "CA_CACHE_DISABLING", flavourBit(Flavour::t64)},
};

// The texts are padded to ten columns and end in a newline, because they close each log line.
const NameRow kHwStates[] = {
    {4, "Shtdwn Imm\n"},
    {5, " HW Fault \n"},
    {6, "   HW OK  \n"},
    {38, "ComSuicide\n"},
};

const NameRow kRcStates[] = {
    {3, "CA_CACHE_ENABLED"},
    {8, "CA_CACHE_DISABLED"},
};

template <std::size_t N>
const char* row(const char* const (&table)[N], std::uint32_t code) {
    // Any code past the table gives "UNKNOWN".
    return code < N ? table[code] : kUnknown;
}

}  // namespace

const char* ca_wc_state_name(std::uint32_t state) { return row(kWcStates, state); }
const char* ca_sm_event_name(std::uint32_t event) {
    // A matching later row overrides the base name, as the t64 row for event 35 does.
    if (const char* later = nameOf(kLaterSmEvents, event, nullptr))
        return later;
    return event < std::size(kSmEvents) ? kSmEvents[event] : kUnknown;
}
const char* ca_sm_name_table(std::uint32_t code) {
    if (code < std::size(kWcStates))
        return kWcStates[code];
    // Codes 0-9 are write-cache states, and higher codes are events shifted by ten. For example,
    // code 12 gives event 2, RAID3_ENABLED, and codes from kSmNameTableSize up give UNKNOWN.
    return code < kSmNameTableSize ? ca_sm_event_name(code - std::size(kWcStates)) : kUnknown;
}
const char* ca_hw_state_text(std::uint32_t state) { return nameOf(kHwStates, state, "  ......  \n"); }
// Every code other than 3 and 8 reads as disabling.
const char* ca_rc_state_name(std::uint32_t state) { return nameOf(kRcStates, state, "CA_CACHE_DISABLING"); }

namespace {
constexpr std::uint64_t kTicksPerClockUnit = 1000000;  // 100-ns units in a tenth of a second
}  // namespace

bool ca_read_log_clock(const char* args, std::uint64_t systemTime, CacheLogClock& c) {
    // Only an exact "-T" turns estimates on; otherwise c is left as the caller set it and the
    // print goes ahead.
    if (std::strcmp(args, "-T") != 0)
        return true;
    std::uint64_t at = resolveSymbol("VERIDADOR!the_clock");
    // Only a failed lookup or read of the_clock stops the command.
    if (at == 0 || !readTargetBlockAt(at, "VERIDADOR!the_clock", &c.clock, sizeof c.clock))
        return false;
    std::uint32_t words[2] = {};
    std::uint32_t done = 0;
    // A short or failed read of the system time keeps estimates off but still succeeds; the zeroed
    // words then make now 0.
    c.on = host::readMemory(systemTime, words, sizeof words, &done) && done == sizeof words;
    // The low word comes first in target memory.
    c.now = (std::uint64_t{words[1]} << 32) | words[0];
    return true;
}

void ca_print_filetime(std::uint64_t time) {
    // Times beyond the signed range do not convert.
    if (static_cast<std::int64_t>(time) < 0)
        return;
    TimeFields t = timeToTimeFields(static_cast<std::int64_t>(time));
    // The last digit is tenths of a second.
    out("%02d/%02d %02d:%02d:%02d.%d ", t.month, t.day, t.hour, t.minute, t.second, t.milliseconds / 100);
}

void ca_print_log_estimate(const CacheLogClock& c, std::uint32_t time) {
    // Clock units, which are tenths of a second, between the entry and the last live time; the
    // subtraction is unsigned and wraps if time exceeds clock.
    std::uint32_t d = c.clock - time;
    // Stretches the gap by a ninth-roughly-eleventh: clock 1000 and time 890 give d 110 and e 120,
    // so the estimate is 12 s before now.
    std::uint32_t e = d + d / 11;
    ca_print_filetime(c.now - std::uint64_t{e} * kTicksPerClockUnit);
}

// The time heading and its rule are added only when estimates print, so the columns line up.
void ca_print_log_titles(const CacheLogClock& c, const char* titles, const char* rule) {
    if (c.on)
        out("MM/DD HH:MM:SS.T ");
    out("%s", titles);
    if (c.on)
        out("----- ---------- ");
    out("%s", rule);
}

void ca_print_log_closing(const CacheLogClock& c) {
    if (c.on) {
        ca_print_filetime(c.now);
        // Shows the clock as seconds and tenths: 12345 prints as 1234.5.
        out("%7d.%1d last live time\n", c.clock / 10, c.clock % 10);
        out("System time estimates, decreasing accuracy of older entries\n");
    }
    out("\n\n");
}

void ca_print_sm_log(const std::uint32_t* log, const std::uint32_t* times, std::uint32_t entries, std::uint32_t index,
                     const CacheLogClock& c, const char* titles, const char* rule, SmColumnsPrinter columns) {
    // Starts one past the newest index, the oldest slot once the ring has wrapped; an index of
    // entries-1 starts at 0.
    std::uint32_t slot = index + 1 >= entries ? 0 : index + 1;
    ca_print_log_titles(c, titles, rule);
    for (std::uint32_t n = 0; n < entries; ++n, slot = (slot + 1) % entries) {
        std::uint32_t entry = log[slot];
        // Unused slots print nothing.
        if (ca_log_empty_slot(entry))
            continue;
        if (c.on)
            ca_print_log_estimate(c, times[slot]);
        // The flavour's printer writes the middle columns, then the entry's low byte picks the
        // hardware text that ends the line.
        columns(entry, times[slot]);
        out("%s", ca_hw_state_text(entry & 0xFF));
    }
    ca_print_log_closing(c);
}

}  // namespace brendl
