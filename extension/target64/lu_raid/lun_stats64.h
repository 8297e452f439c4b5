// The LUN request accounting of a 64-bit target: the extension's own count of queued requests by
// requester class, unit and group, and the report of the target's accounting table.
#pragma once

#include <cstdint>

namespace brendl::t64 {

// Requester classes (SFE, Cache, Rebuild, Verify, Other), units and groups of both tables.
constexpr std::uint32_t kAcctClasses = 5, kAcctUnits = 4134, kAcctGroups = 967;
// Totals, then units, then groups, five counters a row.
constexpr std::uint32_t kAcctCounters = (1 + kAcctUnits + kAcctGroups) * kAcctClasses;
constexpr std::uint32_t kAcctNone = 0xFFFFFFFF;  // a unit or group not counted
constexpr const char* kAcctTablePointer = "VERIDADOR!raid_accounting_table_ptr";

// The class of the device that sent a request, from its name.
int raid_requester_class(std::uint32_t vid);

// Counts one request of vid for unit and group (kAcctNone, or out of range: that row not counted)
// in the extension's table, made on the first count.
void raid_acct_tally(std::uint32_t unit, std::uint32_t group, std::uint32_t vid);
// The extension's table discarded: the next count starts a fresh one.
void raid_acct_discard();
// Counter i of the extension's table; 0 when there is none.
std::uint32_t raid_acct_count(std::uint32_t i);

// One row of the target's table (five records from row) unless all its counts are 0; label -1 is
// the totals row.
void raid_acct_print_row(std::int32_t label, std::uint64_t row);
// The target's table: totals, unit rows, group rows. The extension's table is discarded.
void raid_lun_stats_report();

}  // namespace brendl::t64
