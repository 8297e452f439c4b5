/*
 * Turns raw words of drive records into printable names. Each public lookup passes its value to
 * nameOf with one of the private NameRow tables and a fallback text for values that have no row.
 * Rows tagged kNotOlder carry a flavour set that leaves out the older source level. pd_state_text
 * is the only lookup that writes into a caller's buffer, and fru_slot_of_mask derives a slot
 * number from a mask instead of looking one up.
 */
#include "cmdb/fru_names.h"

#include "framework/flavour_sets.h"
#include "framework/names.h"

#include <cstdio>

namespace brendl {
namespace {

// The older drivers know neither the NR flag nor the death reasons from 18 on.
constexpr FlavourSet kNotOlder = kAllFlavours & ~kOlderSourceLevel;

// One row per flag bit, with gaps: 0x8, 0x20000, 0x8000000, 0x10000000, 0x40000000 and 0x80000000
// have no row, so fru_flag_name gives those bits "Unknown FRU flag".
const NameRow kFruFlags[] = {{0x1, "FRU_INITIALIZED"},
                             {0x2, "FRU_BASE_SIGNATURE_OK"},
                             {0x4, "CM_UNSUPPORTED_DRIVE"},
                             {0x10, "EXPANSION_FRU"},
                             {0x20, "FRU_NO_RESPONSE"},
                             {0x40, "NEEDS_DB_REBUILD"},
                             {0x80, "NEEDS_DB_REBUILD_CLEARING"},
                             {0x100, "ODBS_QUEUED_SWAP"},
                             {0x200, "FRU_POWERUP_DONE"},
                             {0x400, "HOT_SPARE_FRU"},
                             {0x800, "FRU_DB_REBUILDING"},
                             {0x1000, "FRU_DH_REMOVED_DRIVE"},
                             {0x2000, "ODBS_EVENT_IN_PROGRESS"},
                             {0x4000, "ODBS_QUEUED_REMOVE"},
                             {0x8000, "ODBS_QUEUED_INSERT"},
                             {0x10000, "ODBS_QUEUED_DELETE_ZERO_MARK"},
                             {0x40000, "FRU_NR_IN_PROGRESS", kNotOlder},
                             {0x80000, "FRU_FRU_REBUILDING"},
                             {0x100000, "FRU_FRU_EQUALIZING"},
                             {0x200000, "FRU_FRU_ZEROING"},
                             {0x400000, "FRU_DH_REQUESTED_DRIVE_REMOVAL"},
                             {0x800000, "FRU_CM_REQUESTED_DRIVE_REMOVAL"},
                             {0x1000000, "FRU_ODBS_REQUESTED_DRIVE_REMOVAL"},
                             {0x2000000, "FRU_BE_REC_REQUESTED_DRIVE_REMOVAL"},
                             {0x4000000, "FRU_MISMATCH_REQUESTED_DRIVE_REMOVAL"},
                             {0x20000000, "FRU_FRU_PROACTIVE_COPYING"}};

// Only 0 to 4 have rows; a state of 5 or more gets "Unknown FRU state".
const NameRow kFruStates[] = {{0, "REMOVED"}, {1, "OFF"}, {2, "POWERING UP"}, {3, "DEFINED"}, {4, "ENABLED"}};

// 17 has no row here: it falls to the catch-all like every value above 21.
const NameRow kDeathReasons[] = {{0, "DRIVE_ALIVE"},
                                 {1, "DRIVE_PHYSICALLY_REMOVED"},
                                 {2, "DRIVE_PEER_REQUESTED"},
                                 {3, "DRIVE_ASSERTED_PBC"},
                                 {4, "DRIVE_USER_INITIATED_CMD"},
                                 {5, "DRIVE_ENCL_MISSING"},
                                 {6, "DRIVE_ENCL_FAILED"},
                                 {7, "DRIVE_PACO_COMPLETED"},
                                 {8, "DRIVE_UNSUPPORTED"},
                                 {9, "DRIVE_UNSUPPORTED_PARTITION"},
                                 {10, "DRIVE_FRU_ID_VERIFY_FAILED"},
                                 {11, "DRIVE_FRU_SIG_CACHE_DIRTY_FLG_INVALID"},
                                 {12, "DRIVE_ODBS_REQUESTED"},
                                 {13, "DRIVE_DH_REQUESTED"},
                                 {14, "DRIVE_LOGIN_FAILED"},
                                 {15, "DRIVE_BE_FLT_REC_REQUESTED"},
                                 {16, "DRIVE_ENCL_TYPE_MISMATCH"},
                                 {18, "DRIVE_USER_INITIATED_POWER_CYCLE_CMD", kNotOlder},
                                 {19, "DRIVE_USER_INITIATED_POWER_OFF_CMD", kNotOlder},
                                 {20, "DRIVE_USER_INITIATED_RESET_CMD", kNotOlder},
                                 {21, "DRIVE_ENCL_COOLING_FAULT", kNotOlder}};

// A row for each bit of the low byte, 0x01 to 0x80; any higher bit gets the fallback text.
const NameRow kSigCacheFlags[] = {{0x01, "FRU_SIG_CACHE_DIRTY"},      {0x02, "FRU_SIG_CACHE_LOCKED"},
                                  {0x04, "FRU_SIG_CACHE_BUSY"},       {0x08, "FRU_SIG_CACHE_REBUILD"},
                                  {0x10, "FRU_SIG_CACHE_MARK_DIRTY"}, {0x20, "FRU_SIG_CACHE_PEND_WRITE"},
                                  {0x40, "FRU_SIG_CACHE_WRITE"},      {0x80, "FRU_SIG_CACHE_INVALIDATE"}};

// States 0 to 5; pd_state_text formats any other value as a number instead.
const NameRow kPdStates[] = {{0, "PD_IDLE"},     {1, "PD_INIT"},     {2, "PD_ACTIVE"},
                             {3, "PD_POWERUP"},  {4, "PD_STOPPING"}, {5, "PD_CANCEL"}};

}  // namespace

const char* fru_flag_name(std::uint32_t bit) { return nameOf(kFruFlags, bit, "Unknown FRU flag"); }
const char* fru_state_name(std::uint32_t state) { return nameOf(kFruStates, state, "Unknown FRU state"); }
const char* drive_death_reason_name(std::uint32_t reason) {
    // The fallback here is a token in the same style as the reason names, not a sentence like the
    // other lookups.
    return nameOf(kDeathReasons, reason, "DRIVE_DEATH_UNKNOWN");
}
const char* fru_sig_cache_flag_name(std::uint32_t bit) {
    return nameOf(kSigCacheFlags, bit, "Unknown FRU Signature Cache flag");
}

// The nullptr fallback lets a missing row be told apart from a found one. sizeof buffer is 30
// because the array reference keeps its size. The longest text is 18 characters of "Unknown PD
// state: ", plus 11 for "-2147483648", plus the NUL, which is exactly 30, so nothing is cut.
const char* pd_state_text(std::uint32_t state, char (&buffer)[kPdStateTextRoom]) {
    if (const char* name = nameOf(kPdStates, state, nullptr))
        std::snprintf(buffer, sizeof buffer, "%s", name);
    else
        std::snprintf(buffer, sizeof buffer, "Unknown PD state: %d", static_cast<std::int32_t>(state));
    // The text lives in the caller's buffer, so a second call with the same buffer overwrites the
    // first result.
    return buffer;
}

std::uint32_t fru_slot_of_mask(std::uint32_t mask) {
    std::uint32_t slot = 0;
    // The first shift happens before the loop starts, so the count equals the index of the highest
    // set bit. For 0x10 the mask goes 0x8, 0x4, 0x2, 0x1, 0, which is four increments, so the slot
    // is 4. Masks 0 and 1 both give 0.
    for (mask >>= 1; mask != 0; mask >>= 1)
        ++slot;
    return slot;
}

}  // namespace brendl
