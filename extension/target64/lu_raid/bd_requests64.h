// The bind driver's request records of a 64-bit target: a unit's BIND_DRIVER_DB, the BD_TS that
// carries an upper driver's request and the queue that holds it, and the BD_TS printed with its
// sub-BD_TS. Read field by field by type and field name; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace brendl::t64 {

constexpr const char* kBindDriverGbPointer64 = "VERIDADOR!bind_driver_gb_ptr";
// Units of the driver's table of BIND_DRIVER_DB pointers.
constexpr std::uint32_t kBindDriverUnits64 = 4134;
// A BD_TS carries one of these in its RAID_COMMON flags.
constexpr std::uint32_t kBdtsKindBits = 0x200000 | 0x400000;
// A chain prints the BD_TS, its sub-BD_TS and their sub-BD_TS.
constexpr std::uint32_t kBdtsChainDepth = 3;
// The blanks after the indentation that begin a BD_TS's continuation lines, and those the flag
// names add after them.
constexpr std::uint32_t kBdtsContinuation = 5, kBdtsFlagExtra = 6;
// Entries of a BD_TS's state ring.
constexpr std::uint32_t kBdtsHistory = 4;

// The BIND_DRIVER_DB of unit; 0 when it has none, for a unit past the table (nothing read) or
// after a failed read.
std::uint64_t bd_bddb_ptr(std::uint32_t unit);

// The searchers store the first BD_TS whose IORB request_id is request_id into *bdts, on a match
// only (the caller starts it at 0). The queue walks follow the walk rules; a failed read ends the
// searcher it happens in after its failure text.
// One RAID_COMMON_QUEUE, at most its count records from its head.
void bd_find_bdts_in_queue(std::uint64_t queue, std::uint64_t request_id, std::uint64_t* bdts);
// The driver's four pending queues in order; *queue_name names the one that matched, else null.
void bd_find_bdts_in_pending(std::uint64_t request_id, std::uint64_t* bdts, const char** queue_name);
// The callback queues of the unit's zero-map pages, every page: the last match stands.
void bd_find_bdts_in_zero_map(std::uint64_t bddb, std::uint64_t request_id, std::uint64_t* bdts);
// The unit's active queue, the pending queues, the zero-map pages; *queue_name is "active", a
// pending queue's name or "map" after a match, else null.
void bd_find_bdts_for_request(std::uint64_t bddb, std::uint64_t request_id, std::uint64_t* bdts,
                              const char** queue_name);

// The unit's RAID group into *group; false after the failure text, *group as it was.
bool bd_bddb_group(std::uint64_t bddb, std::uint32_t* group);

// The BD_TS and at most two further records along sub_bdts, each after its header line at level's
// indentation (the third one's lines one level deeper). A failed read inside one record's printer
// ends only that record's lines; a failed flags or sub_bdts read ends the chain.
void bd_print_bdts_chain(std::uint64_t bdts, std::uint32_t level);
// One BD_TS; its first line continues the caller's. False when a failed read ended it (the line
// left open).
bool bd_print_bdts(std::uint64_t bdts, std::uint32_t level);
// The locked range of the LOCK_REQUEST at lock on the current line, no line end.
void bd_print_lock_request(std::uint64_t lock);

}  // namespace brendl::t64
