#include "cache/cache_log_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/names.h"

#include <iterator>

namespace brendl {
namespace {

constexpr const char* kUnknown = "UNKNOWN";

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
};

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
    return code < N ? table[code] : kUnknown;
}

}  // namespace

const char* ca_wc_state_name(std::uint32_t state) { return row(kWcStates, state); }
const char* ca_sm_event_name(std::uint32_t event) {
    return event < std::size(kSmEvents) ? kSmEvents[event] : nameOf(kLaterSmEvents, event, kUnknown);
}
const char* ca_hw_state_text(std::uint32_t state) { return nameOf(kHwStates, state, "  ......  \n"); }
const char* ca_rc_state_name(std::uint32_t state) { return nameOf(kRcStates, state, "CA_CACHE_DISABLING"); }

}  // namespace brendl
