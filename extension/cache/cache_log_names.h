// Names of the cache state-machine and read change logs. Record-free: both target widths share
// them.
#pragma once

#include <cstdint>

namespace brendl {

// Write-cache states 0-9 and the state-machine events of the flavour's driver (0-77 newest, 0-70
// second platform, 0-67 older); "UNKNOWN" beyond them.
const char* ca_wc_state_name(std::uint32_t state);
const char* ca_sm_event_name(std::uint32_t event);
// The text that ends a state-machine log line for its hardware state byte, with its line end.
const char* ca_hw_state_text(std::uint32_t state);
// The read cache state of a change log entry.
const char* ca_rc_state_name(std::uint32_t state);
// The 64-bit-target driver's one table of 104 names: write-cache states 0-9, event e at 10 + e,
// the read-cache states at 101-103; "UNKNOWN" beyond it.
constexpr std::uint32_t kSmNameTableSize = 104;
const char* ca_sm_name_table(std::uint32_t code);

// The wall-clock estimates of both logs ("-T"): the driver clock and the system time now.
struct CacheLogClock {
    bool on = false;
    std::uint32_t clock = 0;  // tenths of a second
    std::uint64_t now = 0;    // file time
};
// With args exactly "-T": reads VERIDADOR!the_clock (false after its message: the command ends)
// and the 8-byte system time at systemTime (a failed read turns the estimates off silently).
bool ca_read_log_clock(const char* args, std::uint64_t systemTime, CacheLogClock& clock);
// "%02d/%02d %02d:%02d:%02d.%d " of a file time.
void ca_print_filetime(std::uint64_t time);
// The estimate of an entry stamped time: each tick counted as 12/11 of a tenth of a second.
void ca_print_log_estimate(const CacheLogClock& clock, std::uint32_t time);
void ca_print_log_titles(const CacheLogClock& clock, const char* titles, const char* rule);
// The trailer with the clock now (with estimates) and "\n\n".
void ca_print_log_closing(const CacheLogClock& clock);
// The state-machine log from the entry after index (the newest), entries never written skipped:
// titles, each entry's estimate, its columns (the flavour's), its hardware state and the trailer.
using SmColumnsPrinter = void (*)(std::uint32_t entry, std::uint32_t time);
void ca_print_sm_log(const std::uint32_t* log, const std::uint32_t* times, std::uint32_t entries, std::uint32_t index,
                     const CacheLogClock& clock, const char* titles, const char* rule, SmColumnsPrinter columns);
// 0 and 0xFFFFFFFF mark entries never written.
inline bool ca_log_empty_slot(std::uint32_t value) { return value == 0 || value == 0xFFFFFFFF; }

}  // namespace brendl
