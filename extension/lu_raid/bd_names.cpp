/*
 * Turns bind-driver numbers into printable names. The algorithm name comes from indexing an array
 * with the algorithm value, so a name's position in kAlgorithms is the number it stands for. Flag
 * bits and ioctl or configuration-manager message codes go through nameOf, which is given a table
 * of value and text rows plus a fallback text. The flag tables hold one bit per row because
 * callers hand over one set bit at a time. The message lookup's null fallback leaves it to the
 * caller to show a code that has no name.
 */
#include "lu_raid/bd_names.h"

#include "framework/names.h"

namespace brendl {
namespace {

using Name = NameRow;

// Position is the value: the 27 entries cover 0 through 26, so inserting a name anywhere but the
// end shifts every later algorithm.
const char* const kAlgorithms[] = {
    "NEW ZOD",         "ZERO NO MAP",      "CONTINUE ZOD",    "READ",           "WRITE",
    "ZERO FILL",       "BG ZERO",          "REBUILD",         "VERIFY",         "REMAP",
    "READ PAGE",       "MOVE DATA",        "MOVE OVER MAP",   "MOVE ON ASSIGN", "SET FLUSH PAGE",
    "CLEAR FLUSH PAGE", "FLUSH PAGE",      "READ HEADER",     "WRITE HEADER",   "FIX HEADER",
    "INIT CHUNK",      "UNINIT CHUNKS",    "FIND UNINIT CHUNK", "TRANSITION ON ASSIGN", "RECOVER ZM",
    "CLEAR_ZM_ERRORS", "STORE_ZM_ERROR",
};

// Bits 0x1 through 0x40000 run without a gap, and any higher bit gets the unknown text.
const Name kTsFlags[] = {{0x1, "BD_TS_FLAG_BDDB_BDTS_IN_USE"},
                         {0x2, "BD_TS_FLAG_WAIT_LOCK"},
                         {0x4, "BD_TS_FLAG_WAITING_RGD"},
                         {0x8, "BD_TS_FLAG_PIGGYBACK_FLUSH"},
                         {0x10, "BD_TS_FLAG_FLUSH_PAGE"},
                         {0x20, "BD_TS_FLAG_ZERO_FILL"},
                         {0x40, "BD_TS_FLAG_WAITING_CM_ACK"},
                         {0x80, "BD_TS_FLAG_ABORTED"},
                         {0x100, "BD_TS_FLAG_FLUSH_PENDING_OTHER_OP"},
                         {0x200, "BD_TS_FLAG_SKIP_DATA_REGION"},
                         {0x400, "BD_TS_FLAG_STATUS_SENT"},
                         {0x800, "BD_TS_FLAG_STRIP_MINE_REGION"},
                         {0x1000, "BD_TS_FLAG_STRIP_MINE_SECTOR"},
                         {0x2000, "BD_TS_FLAG_ON_PENDING_QUEUE"},
                         {0x4000, "BD_TS_FLAG_WAITING_BUSY"},
                         {0x8000, "BD_TS_FLAG_INIT_USER_DATA_CHUNK"},
                         {0x10000, "BD_TS_FLAG_NDB"},
                         {0x20000, "BD_TS_FLAG_STORE_MAP_ERROR"},
                         {0x40000, "BD_TS_FLAG_ZERO_MAP_LOCK_HELD"}};

// The bits 0x2 and 0x40 here are the ones bd_print_chunk_lead tests through its own constants, so
// the two must change together.
const Name kDbFlags[] = {{0x1, "BD_DB_FLAG_INITING_ZEROING_ON_DEMAND"},
                         {0x2, "BD_DB_FLAG_ZEROING_ON_DEMAND"},
                         {0x4, "BD_DB_FLAG_BACKGROUND_ZEROING"},
                         {0x8, "BD_DB_FLAG_BACKGROUND_ZEROING_HALTING"},
                         {0x10, "BD_DB_FLAG_UNIT_PAUSING"},
                         {0x20, "BD_DB_FLAG_UNIT_PAUSED"},
                         {0x40, "BD_DB_FLAG_ZEROING_COMPLETING"},
                         {0x80, "BD_DB_FLAG_ZERO_MAP_TRANSITIONING"},
                         {0x100, "BD_DB_FLAG_INVALID_ZERO_MAP"},
                         {0x200, "BD_DB_FLAG_ALLOW_ASSIGN_WITH_MAP_ERROR"},
                         {0x400, "BD_DB_FLAG_CM_NOTIFIED_OF_SHUTDOWN"}};

// Codes 1 to 8 carry the "To CM:" prefix and 49 to 65 have none, while the last four are large
// codes. 0x2000004 and 0x3000004 differ only in their top byte and get separate texts.
const Name kCmMessages[] = {{1, "To CM:BD_CM_NEW_ZERO_ON_DEMAND_STARTING"},
                            {5, "To CM:BD_CM_ZERO_MAP_TRANSITION_COMPLETE"},
                            {6, "To CM:BD_CM_FLUSH_ZERO_CHECKPOINT"},
                            {7, "To CM:BD_CM_SHUTDOWN_DETECTED"},
                            {8, "To CM:BD_CM_ZERO_MAP_ERROR"},
                            {49, "BD_START_ZEROING_ON_DEMAND"},
                            {50, "BD_CONTINUE_ZEROING_ON_DEMAND"},
                            {51, "BD_START_BACKGROUND_ZEROING"},
                            {52, "BD_HALT_BACKGROUND_ZEROING"},
                            {53, "BD_MODIFY_THROTTLE"},
                            {54, "BD_ZERO_MAP_TRANSITIONING_ON_ASSIGN"},
                            {55, "BD_NEW_ZERO_ON_DEMAND_ACK"},
                            {56, "BD_GET_ZEROING_RATE"},
                            {57, "BD_GET_PERCENT_ZEROED"},
                            {58, "BD_ZERO_MAP_TRANSITION_ACK"},
                            {59, "BD_CLEAR_ZERO_MAP_ERRORS"},
                            {60, "BD_GET_ZEROING_ON_DEMAND_STATE"},
                            {61, "BD_UNIT_RELEASING"},
                            {62, "BD_ALLOW_ZERO_ON_DEMAND"},
                            {63, "BD_FLUSH_ZERO_CHECKPOINT_ACK"},
                            {64, "BD_DISABLE_BACKGROUND_ZEROING"},
                            {65, "BD_ENABLE_BACKGROUND_ZEROING"},
                            {0x1000002, "To CM:BD_CM_ZERO_MAP_CREATING"},
                            {0x1000003, "To CM:BD_CM_ZERO_MAP_DELETING"},
                            {0x2000004, "To CM:BD_CM_ZERO_MAP_TRANSITION_UPDATE (UData moved)"},
                            {0x3000004, "To CM:BD_CM_ZERO_MAP_TRANSITION_UPDATE (UData zeroed)"}};

}  // namespace

const char* bd_algorithm_name(std::uint32_t algorithm) {
    // The count comes from the array itself, so a name appended to kAlgorithms widens the accepted
    // range with no other change. Any value of 27 or above gives "INVALID".
    constexpr std::uint32_t count = sizeof kAlgorithms / sizeof kAlgorithms[0];
    return algorithm < count ? kAlgorithms[algorithm] : "INVALID";
}
const char* bd_ts_flag_name(std::uint32_t bit) { return nameOf(kTsFlags, bit, "Unknown BDTS flag"); }
const char* bd_db_flag_name(std::uint32_t bit) { return nameOf(kDbFlags, bit, "Unknown BDDB flag"); }
// Unlike the two flag lookups, this passes null as the fallback, so an unnamed code such as 9
// comes back null and a caller printing it with %s has to check first.
const char* bd_cm_message_name(std::uint32_t code) { return nameOf(kCmMessages, code, nullptr); }

}  // namespace brendl
