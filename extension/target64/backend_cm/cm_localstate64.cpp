// !cm_localstate of the 64-bit-target flavour: the configuration manager's own record CM_LOCAL,
// opened by type and read field by field, in a short or a verbose form.
#include "cmdb/cmdb_names.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/target.h"
#include "target64/backend_cm/cm_state64.h"
#include "target64/enclosure/env_names64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <iterator>

namespace brendl {
namespace t64 {
namespace {

// Help text for !cm_localstate; registerHelp below registers it under kCmState64.
const HelpRecord kHelp[] = {
    {"!cm_localstate <verbosity>\n   Print out information about the cm_local structure.\n"
     "   Verbosity: 0 - Short mode, only some fields\n"
     "              1 - Verbose mode, all fields\n",
     kCmState64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kSymbol = "VERIDADOR!cm_local";
constexpr const char* kType = "CM_LOCAL";
// Fault types 0 and 1, each of which indexes both limit arrays in printStabilityLimits and names
// itself through fru_stability_fault_name.
constexpr std::uint32_t kFaultTypes = 2;
constexpr std::uint32_t kDbFruNumbers = 8;
// Bytes read for each 32-bit element taken raw from target memory.
constexpr std::uint32_t kWord = 4;

// The 64-bit-target driver configures all back ends between its asynchronous start and the front
// end, so its own states differ from the 32-bit drivers' from 7 on.
const char* const kCmStates64[] = {
    "CM_STATE_POWER_ON",   "CM_STATE_INITING",         "CM_STATE_CONTACT_PEER",    "CM_STATE_CONFIG_BE",
    "CM_STATE_START_DISKMAIL", "CM_STATE_START_FRUS", "ASYNC_READY",              "CONFIG_ALL_BE",
    "CM_STATE_CONFIG_FE",  "CM_STATE_SURVEYING_CACHE", "CM_STATE_INITING_DRIVERS", "CM_STATE_READY"};
constexpr const char* kUnknownState = "Unknown State";

// The 64-bit-target names by state value: 7 gives "CONFIG_ALL_BE", and any value from 12 up gives
// "Unknown State", since the table holds 12 names.
const char* cmStateName64(std::uint32_t state) {
    return state < std::size(kCmStates64) ? kCmStates64[state] : kUnknownState;
}

// A name from a 32-bit table; any high bit set makes the value unknown.
void printName(std::uint64_t value, const char* (*name)(std::uint32_t)) {
    // For example, 0x100000003 prints "Unknown State" even though its low word is 3; a value
    // within 32 bits is looked up by name.
    out("%s", (value >> 32) != 0 ? kUnknownState : name(low32(value)));
}

// Reads from whichever record startRecord opened last, so every caller needs cm_localstate_print's
// startRecord to have succeeded first.
std::uint32_t field32(const char* field) { return low32(fieldValue(field)); }

// Two fields in one line, each with its own low 32 bits.
void pairLine(const char* format, const char* first, const char* second) {
    // The format must take two unsigned values in field order; several formats end mid-line so
    // that the next call continues the same output row.
    out(format, field32(first), field32(second));
}

// The limits of the two fault types; false after an offset failure. A limit that cannot be read
// whole shows the bytes read after its text.
bool printStabilityLimits(std::uint64_t address) {
    // Reads raw memory at field offsets rather than through the opened record; element t lies t
    // times the size of UINT_32 past each array's offset. For example, t = 1 with a 4-byte UINT_32
    // reads 4 bytes past the offset. A failed or partial read is not checked, and the line is
    // printed anyway.
    std::uint32_t timeOffset = 0, deathsOffset = 0;
    if (!fieldOffset(kType, "flaky_drive_timelimit", &timeOffset) ||
        !fieldOffset(kType, "flaky_max_deaths", &deathsOffset))
        return false;
    const std::uint64_t element = GetTypeSize("UINT_32");
    for (std::uint32_t t = 0; t < kFaultTypes; ++t) {
        out("FRU Stability Fault Type: %s\t", fru_stability_fault_name(t));
        std::int32_t seconds = 0, deaths = 0;
        readBytes(address + timeOffset + t * element, "CM_LOCAL.flaky_drive_timelimit", &seconds, kWord);
        out("timelimit %d seconds\t", seconds);
        readBytes(address + deathsOffset + t * element, "CM_LOCAL.flaky_max_deaths", &deaths, kWord);
        out("max_deaths %d\n", deaths);
    }
    return true;
}

// Prints the timeout counts and IDs, descriptors, scoreboards, queues and VIDs, taken from the
// CM_LOCAL record that cm_localstate_print opened. The four descriptor lines form one block across
// line breaks that their formats embed.
void printVerbose() {
    pairLine("\nPeer Sniff Timeout cnt:    0x%x  Firmware Weekly Rev Test Timeout id:  0x%x\n",
             "peer_sniff_timeout_cnt", "fw_rev_sniff_timeout_id");
    pairLine("Firmware Weekly Rev Test Timeout cnt:  0x%x\nPeer Sniff Timeout id: 0x%x\n", "fw_rev_sniff_timeout_cnt",
             "peer_sniff_timeout_id");
    pairLine("Peer Sniff Active cnt:     0x%x   Peer Sniff Active max: 0x%x\n", "peer_sniff_active_count",
             "peer_sniff_active_max");
    pairLine("Environ Sniff Timeout cnt: 0x%x  Environ Sniff Timeout id: 0x%x\n", "environ_sniff_timeout_cnt",
             "environ_sniff_timeout_id");
    pairLine("Environ Unsol Timeout cnt: 0x%x Environ Unsol Timeout id: 0x%x\n", "environ_unsol_timeout_cnt",
             "environ_unsol_timeout_id");
    pairLine("Fru Sniff Timeout cnt:     0x%x      Fru Sniff Timeout id: 0x%x\n", "fru_sniff_timeout_cnt",
             "fru_sniff_timeout_id");
    pairLine("Clock Update Timeout cnt:  0x%x   Clock Update Timeout id: 0x%x\n", "clock_update_timeout_cnt",
             "clock_update_timeout_id");
    pairLine("\nr3m_fd: 0x%x    pio_fd: 0x%x    ", "r3m_fd", "pio_fd");
    pairLine("  zov_fd: 0x%x  \n   aep_fd: 0x%x   ", "zov_fd", "aep_fd");
    pairLine("   bem_fd: 0x%x       cmi_fd: 0x%x  \n    ", "bem_fd", "cmi_fd");
    pairLine("   cm_fd:  0x%x       cm_init_fd: 0x%x\n", "cm_fd", "cm_init_fd");
    out("\nCM Scoreboard: 0x%p  Oneshot Scoreboard: 0x%p  Be_reply Scoreboard: 0x%p\n", fieldValue("cm_scoreboard"),
        fieldValue("oneshot_scbd"), fieldValue("be_reply_scbd"));
    out("Host Request Queue: 0x%p  Peer Message Queue: 0x%p\n", fieldValue("host_request_queue"),
        fieldValue("peer_message_queue"));
    out("Orig sys config: 0x%x\n", field32("orig_sysconfig_p"));
    pairLine("\nSys Cache Vid: 0x%x  Sys Dsa Vid: 0x%x\n", "sys_cache_vid", "sys_dsa_vid");
    pairLine("Sys Log Vid: 0x%x  dd_ms_vid: 0x%x\n", "sys_log_vid", "dd_ms_vid");
    out("Peer Queue Lock: 0x%p\n", fieldValue("peer_queue_lock"));
    out("\n");
}

// Eight words, 4 bytes apart from db_fru_numbers' offset; the first failed read ends the list, so
// the later entries stay unprinted.
void printDbFruNumbers(std::uint64_t address) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kType, "db_fru_numbers", &offset))
        return;
    for (std::uint32_t i = 0; i < kDbFruNumbers; ++i) {
        std::uint32_t fru = 0;
        if (!readBytes(address + offset + kWord * i, "CM_LOCAL.db_fru_numbers", &fru, kWord))
            return;
        out("db_fru_numbers[%d] = 0x%x\n", i, fru);
    }
}

}  // namespace

// Each of these three passes the full 64-bit value, so a set high word shows "Unknown State"
// whatever the table holds.
void cm_print_state_name(std::uint64_t state) { printName(state, cmStateName64); }
void cm_print_peer_state_name(std::uint64_t state) { printName(state, cm_peer_state_name); }
void cm_print_peer_death_reason(std::uint64_t reason) { printName(reason, cm_peer_death_reason_name); }

// Prints the short form first: state, peer, cache and FRU counts, then the stability limits. The
// verbose fields follow only when the limits' offsets were found. The error text for a record that
// cannot be opened ends without a line break.
void cm_localstate_print(std::uint64_t address, bool verbose) {
    if (!startRecord(address, kType)) {
        out("Error in reading CM_LOCAL at %p", address);
        return;
    }
    out("CM_LOCAL(0x%p):\nState(0x%x): ", address, field32("state"));
    // The number above is the low 32 bits, while the name comes from the whole value, so the two
    // can disagree when the high word is set.
    cm_print_state_name(fieldValue("state"));
    out(",  Flags: 0x%x\n", field32("flags"));
    pairLine("Chassis Type: 0x%x,   Hours Since Last Resend: 0x%x\n", "chassis_type", "hours_since_last_resend");
    out("CM Revision: 0x%x\n", field32("cm_revision"));
    out("\nPeer State(0x%x): ", field32("peer_state"));
    cm_print_peer_state_name(fieldValue("peer_state"));
    out("\nPeer Death Reason(0x%x): ", field32("peer_death_reason"));
    cm_print_peer_death_reason(fieldValue("peer_death_reason"));
    pairLine("\nPeer CM Revision: 0x%x Peer Death Message: 0x%x\n", "peer_cm_revision", "peer_death_message_board");
    out("Peer Initing Flags: 0x%x\n", field32("peer_initing_flags"));
    out("\nCache State(0x%x): ", field32("cache_state"));
    printName(fieldValue("cache_state"), cm_cache_state_name);
    out("\n\nMax Fru Num: 0x%x ", field32("max_fru_num"));
    out("Valid Frus: 0x%x ", field32("num_valid_frus"));
    out("DB Frus: 0x%x\n", field32("num_db_frus"));
    pairLine("Frus Spinning up: 0x%x Frus Powering Up: 0x%x\n", "num_frus_spinning_up", "num_frus_powering_up");
    out("APLU Dependent Frus Powering Up: 0x%x\n", field32("num_aplu_frus_powering_up"));
    pairLine("Frus Core Required: 0x%x Frus Init Removed: 0x%x ", "num_frus_core_req", "num_frus_init_removed");
    out("Max Encl Allowed: 0x%x\n", field32("max_encl_allowed"));
    out("FRU Stability Enabled Bit Mask: 0x%x\n", field32("fru_stability_enabled"));
    // A failed offset lookup for the limits also suppresses the verbose part.
    if (!printStabilityLimits(address) || !verbose)
        return;
    printVerbose();
    printDbFruNumbers(address);
}

}  // namespace t64

namespace cmd {

// A nonzero first argument selects verbose mode ("1" is verbose, "0" is short). An address that
// does not resolve prints nothing more here.
void cm_localstate(const Call& call) {
    const bool verbose = getArgN(call.args, 1) != 0;
    const std::uint64_t address = resolveSymbol("VERIDADOR!cm_local");
    if (address != 0)
        t64::cm_localstate_print(address, verbose);
}

}  // namespace cmd
}  // namespace brendl
