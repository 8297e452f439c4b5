// The RAID-group driver's request-tracking records of a 64-bit target (IOTS, SIOTS and the records
// they own), read field by field by type and field name: the shared time-stamp and state-history
// lines and the VRTS line. Every address is the record's 64-bit target address.
#pragma once

#include "lu_raid/raid_names.h"
#include "lu_raid/raid_requests.h"

#include <cstdint>

namespace brendl::t64 {

// The kind bits of RAID_COMMON.flags, the chain cut and the nesting limit are the 32-bit views'
// (lu_raid/raid_requests.h); the message of a kind outside the table masks with this instead.
constexpr std::uint32_t kRaidStructTypeMask = 0xFE800000;
constexpr std::uint32_t kRaidReqStarted = 0x1;           // RAID_COMMON flag of a started request
constexpr std::uint32_t kFrutsOutstanding = 0xFFFFFFFF;  // RAID_FRU_TS status of an unanswered one
constexpr std::uint32_t kLunWaitBindDriver = 0x1;        // LUN_TS flag bit 0
constexpr std::uint32_t kStripedMirrorAttribute = 0x2;   // RAID_GROUP_DB attribute_flags
constexpr std::uint32_t kNoDevice = 0xFFFFFFFF;          // RAID_FRU_INFO dh_vid of an empty position
constexpr std::uint32_t kNoGroup = 0xFFFFFFFF;           // raid_fruts_group's "not found"
// Display-mode words: 1 terse, 2 follows a request to the next driver, bit 4 counts LUN requests.
constexpr std::uint32_t kModeTraverse = 2, kModeAccounting = 4;
// The state rings of a SIOTS and of a LUN_TS.
constexpr std::uint32_t kSiotsHistory = 6, kLunTsHistory = 4;
// Continuation lines of a SIOTS, FRUTS and LUN_TS: the level's indentation and these blanks.
constexpr const char* kRequestContinuation = "       ";

// The checked reads of the request printers: false after the typed-read failure text, the
// printer then ends where its output stands.
bool raidFieldOffset(const char* type, const char* field, std::uint32_t* offset);
bool raidWord(std::uint64_t record, const char* type, const char* field, std::uint32_t* value);
bool raidQuad(std::uint64_t record, const char* type, const char* field, std::uint64_t* value);
// The field (size bytes, at most 8) printed with format right after its read: all 64 bits for a
// "%p" or "%I64x" format, the low 32 bits for any other. False after the failure text.
bool raidPrintField(std::uint64_t record, const char* type, const char* field, const char* format,
                    std::uint32_t size);
// GetTypeSize(pointer_type) bytes (at most 8) at address into a value that starts at 0; not
// checked, a failed read gives 0.
std::uint64_t raidSizedPointer(std::uint64_t address, const char* pointer_type);
// The state function's symbol of the RAID_COMMON header at common; false after the failure text.
bool raidStateName(std::uint64_t common, const char** name);
// The printers inside one another at level: past the nesting limit, the indentation and
// "Nesting limit reached\n", and false (a record that holds itself would recurse for ever).
bool raidNestingAllowed(std::uint32_t level);

// At most count elements of the queue from head, each by the printer of its kind at level. The
// walk follows the walk rules; a failure inside an element's printer ends that element only.
void raid_print_common_queue(std::uint64_t head, std::uint32_t count, std::uint32_t mode, std::uint32_t level);
// One IOTS; with a nonzero mode also its SIOTS queue at level + 1.
void raid_print_iots(std::uint64_t iots, std::uint32_t mode, std::uint32_t level);
// One SIOTS (also a nested one); with a nonzero mode also its FRUTS chains and nested SIOTS at
// level + 1; then its VRTS line.
void raid_print_siots(std::uint64_t siots, std::uint32_t mode, std::uint32_t level);
// An RGDB's header with its active and wait queues; nothing when both are empty.
void raid_print_rgdb_queues(std::uint64_t rgdb, std::uint32_t mode);

// One FRUTS; an outstanding one continues to the next level when mode is above 1.
void raid_print_fruts(std::uint64_t fruts, std::uint32_t mode, std::uint32_t level);
// The IOTS that owns a SIOTS (two parents up for a nested one); 0 when it has none.
void raid_siots_parent_iots(std::uint64_t siots, std::uint64_t* iots);
// The RAID group of the IOTS that owns the FRUTS; kNoGroup when it cannot be found.
void raid_fruts_group(std::uint64_t fruts, std::uint32_t* group);

// One LUN_TS; a request waiting for the bind driver is followed down when mode is above 1. In
// accounting mode nothing is printed and the request is counted.
void raid_print_lunts(std::uint64_t lunts, std::uint32_t mode, std::uint32_t level);
// A unit's queued LUN requests: the LUN_DB's header and both queues, or nothing when both are
// empty; in accounting mode only the elements, handed on with the mode.
void raid_print_lundb_queues(std::uint64_t lundb, std::uint32_t mode);

// The request followed from driver to driver by its request id (the address of the upper
// driver's record, in the lower record's IORB). Every walk follows the walk rules; the abort flag
// is never cleared here, so a break ends the whole command.
// Every IOTS on the active queue of minor carrying request_id, newest first, in traverse mode.
void raid_print_iots_for_request(std::uint32_t minor, std::uint64_t request_id, std::uint32_t level);
// 1 when the unit's bind driver holds a BD_TS carrying request_id: its queue line, the BD_TS with
// its sub-BD_TS and the RAID group's IOTS below it are printed. 0, with nothing printed, when not.
std::uint32_t bd_print_bdts_for_request(std::uint32_t unit, std::uint64_t request_id, std::uint32_t level);
// What lies below an outstanding FRUTS: the disk's request blocks, or a hot spare's or mirror's
// IOTS. Ends the caller's open line on every path.
void raid_print_fruts_next_level(std::uint64_t fruts, std::uint32_t level);

// The driver's VRTS item names, entry i for item i (31 entries; the VRTS line uses 0-28).
raid::BitNames raid_vrts_field_names();

// The VRTS line decodes this many bytes of the record, by offset.
constexpr std::uint32_t kVrtsBlockSize = 76;
// Items on one VRTS line before it wraps, and the blanks that start its continuation lines.
constexpr std::uint32_t kVrtsItemsPerLine = 3;
constexpr std::uint32_t kVrtsContinuation = 20;
// History entries on one line, and the blanks the continuation lines add after the width.
constexpr std::uint32_t kHistoryPerLine = 3;
constexpr std::uint32_t kHistoryContinuation = 9;

// " DeltaSeconds: %d DeltaTicks: %d" of a tick count the caller holds, against the tick count
// cached at load time; nothing for 0 or a count not below the cached one. No line end.
void print_delta_time(std::uint64_t ticks);

// " DeltaSeconds: %d DeltaTicks: %d" of the FL_TIMESTAMP at stamp against the tick count cached
// at load time; nothing for a stamp of 0 or one not older than the cached count. No line end.
void print_timestamp_delta(std::uint64_t stamp);

// "History: " after width blanks, then the state-function symbols of the ring of count
// RAID_COMMON_STATE entries at ring, newest (just below next_index) first, three to a line; ends
// at the first entry without a symbol. A next_index above count is taken as 0 (newest last).
void raid_print_state_history(std::uint64_t ring, std::uint32_t count, std::uint32_t next_index,
                              std::uint32_t width);

// The VRTS line at level's indentation, or its null form for 0.
void raid_print_vrts(std::uint64_t vrts, std::uint32_t level);

// The free-list filters: an unset filter passes every IOTS.
constexpr std::uint64_t kNoLbaFilter = 0x007FFFFFFFFFFFFF;
constexpr std::uint32_t kNoFilter = 0xFFFFFFFF;

// Reads -l lba, -g group and -u unit ("l:g:u:") from the start of text into the caller's filters
// and prints a line for each filter set. 1 when an option was taken, 0 when none; a bad switch
// prints its line and ends the parse without the filter lines.
int raid_parse_io_filter(const char* text, std::uint64_t* lba, std::uint32_t* group, std::uint32_t* unit);

// Whether an IOTS whose IORB covers blocks from lba, of unit and group, passes every set filter.
// An IORB of 0 blocks covers no LBA.
bool raid_io_filter_passes(std::uint64_t lba_filter, std::uint32_t group_filter, std::uint32_t unit_filter,
                           std::uint64_t lba, std::uint32_t blocks, std::uint32_t unit, std::uint32_t group);

}  // namespace brendl::t64
