// What the status views of every flavour share: the words they leave for the views that run after
// them, the table of short status words, and the helpers that decode those words without reading
// the target. Addresses are 64-bit target addresses here, so that the 64-bit-target flavour fills
// the same words.
#pragma once

#include <cstdint>

namespace brendl {

// Target address of ADM_DATA, as last read from VERIDADOR!adm_data_ptr (the driver-table views
// know it as adm_data_address).
extern std::uint64_t admDataAddress;

// The drive maps (VERIDADOR!phy_to_log_fru, VERIDADOR!log_to_phy_fru) as the last status view
// copied them. Room for the 64-bit target's drives; a 32-bit target fills the first 480.
constexpr std::uint32_t kFruMapRoom = 960;
extern std::uint32_t phy_to_log_fru_copy[kFruMapRoom];
extern std::uint32_t log_to_phy_fru_copy[kFruMapRoom];

// Copy of VERIDADOR!SimOddFlag, nonzero when the local storage processor is SP B; 0 until a
// view copies it.
extern std::uint32_t sim_odd_flag_copy;

// Target address of VERIDADOR!cm_local.
extern std::uint64_t cm_local_address;

// The single words that !spstat copies, as the target held them.
struct SpstatCopies {
    std::uint32_t requests_complete;     // word 0 of VERIDADOR!host_info
    std::uint32_t system_config;         // ADM_DATA sys_config.system_config
    std::uint32_t read_cache_state;      // VERIDADOR!ca_read_cache_state
    std::uint32_t peer_read_cache_state; // VERIDADOR!ca_peer_read_cache_state
    std::uint32_t log_enabled;           // VERIDADOR!log_enabled
    std::uint32_t zov_short_sps_test;    // VERIDADOR!zov_short_sps_test
    std::uint32_t cache_state;           // VERIDADOR!ca_cache_state
    std::uint32_t peer_state;            // VERIDADOR!ca_peer_state
    std::uint32_t allow_caching;         // VERIDADOR!ca_allow_caching
    std::uint32_t write_cache_allowed;   // VERIDADOR!cm_WriteCacheAllowed
    std::uint32_t ignore_sps_state;      // VERIDADOR!ca_ignore_sps_state
    std::uint32_t sps_2_2kw_present;     // VERIDADOR!ZOV_2_2KwSpsPresent
    std::uint32_t zov_caching_status;    // VERIDADOR!ZOV_CachingStatus
    std::uint32_t sps_testing_info;      // VERIDADOR!SpsTestingInfo
};
extern SpstatCopies spstatCopies;

// The short status words of the status and cache setting views.
struct StatusWords {
    // presence and fault
    const char *ok, *flt, *dashes, *nr, *te, *present, *removed, *none;
    // cache states
    const char *init, *syncing, *enabling, *enabled, *quiescing, *frozen, *dumping, *disabling, *disabled,
        *recovering, *unknown;
    // SPS configuration
    const char *invalidPowerCable1, *invalidPowerCable2, *invalidSerialCable, *invalidMultipleCables,
        *unknownConfig, *spsTypeNotSupported;
    // drive slot labels and fillers
    const char *rem, *off, *pow, *unb, *uns, *fmt, *unf, *zer, *reb, *eqz, *pc, *exp, *bin, *ena, *dfr, *rdy,
        *stars;
    const char *blankSlot, *starSlot;
    // cache views
    const char *poweringUp, *unbound, *unformatted, *zeroing;
    // processor-enclosure parts of the 64-bit-target view
    const char *empty, *yes, *no;
};
extern const StatusWords status_word_table;

// 1 when the copied SimOddFlag is nonzero (the local SP is SP B), else 0.
int spstat_local_is_spb();
// part x 100 / whole, rounded down, but 1 for a nonzero part that rounds to 0; 0 when whole is 0.
std::uint32_t percent_of(std::uint32_t whole, std::uint32_t part);
// The copied write-cache state, except that 8 (DISABLED) reads 7 (DISABLING) while the copied
// peer state is 18.
std::uint32_t ca_effective_cache_state();
// Whether the peer SP is configured, from the copied system_config word: 1 when neither SP's bit
// is set, else the peer's bit.
int spstat_peer_configured();
// "NONE" without a configured peer, else "PRESENT" or "REMOVED" by the flavour's peerAlive body.
const char* spstat_peer_sp_state_name();
const char* spstat_write_cache_state_name();
const char* spstat_read_cache_state_name();
// Enclosure n / 15 and slot n mod 15 of drive n; returns 1.
int fru_to_encl_slot(std::uint32_t n, std::uint32_t* enclosure, std::uint32_t* slot);
// "%s*  " when letter ('A' or 'B') names the local SP, else "%s  ".
void lustat_print_cell(char letter, const char* text);

// One line of the write-cache usage of !spstat: SP A, SP B or the unassigned pages.
struct SpstatPageCounts {
    std::uint32_t percent, total, dirty;
};
// The three usage lines: the local SP's in full, the peer's total only.
void spstat_print_page_counts(const SpstatPageCounts& a, const SpstatPageCounts& b, const SpstatPageCounts& u);

// The state word of an SPS status code: OK with its cable note (from the copied SpsTestingInfo,
// the local SP's bits or the peer's), TE, -- , FLT or NR.
const char* sps_state_word(std::uint32_t status, bool local);
// What the local SP's SPS text ends with: the short-test or the ignore-state note, else "".
const char* sps_local_suffix();
// The ZOV caching status lines of !spsinfo, after "ZOV Caching Status - ".
void print_zov_caching_status(std::uint32_t status);

}  // namespace brendl
