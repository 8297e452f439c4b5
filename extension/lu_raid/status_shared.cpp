/*
 * Keeps the words that the status views copy from the target and share between commands, and the
 * helpers that turn those copies into display words without reading the target again. One reset
 * hook sets every shared copy back to zero together. The side of the storage processor comes from
 * the copied SimOddFlag through spstat_local_is_spb, which picks the local SP's cable bits,
 * page-count line and starred cell. The cache-state names go through ca_effective_cache_state,
 * which folds the peer state in before a name is chosen. Until a view fills spstatCopies and
 * sim_odd_flag_copy, every copy reads 0, so the local SP reads as A.
 */
#include "lu_raid/status_shared.h"

#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"

#include <cstring>
#include <iterator>

namespace brendl {

std::uint64_t admDataAddress = 0;
std::uint32_t phy_to_log_fru_copy[kFruMapRoom];
std::uint32_t log_to_phy_fru_copy[kFruMapRoom];
std::uint32_t sim_odd_flag_copy = 0;
std::uint64_t cm_local_address = 0;
SpstatCopies spstatCopies{};

namespace {
// When the hook runs, every shared copy goes back to zero, the same state as before any view
// copied it; spstatCopies = {} zeroes all fourteen words.
const ResetHook resetShared([] {
    admDataAddress = 0;
    std::memset(phy_to_log_fru_copy, 0, sizeof phy_to_log_fru_copy);
    std::memset(log_to_phy_fru_copy, 0, sizeof log_to_phy_fru_copy);
    sim_odd_flag_copy = 0;
    cm_local_address = 0;
    spstatCopies = {};
});

// 7 and 8 are the positions of DISABLING and DISABLED in the write-cache name list below, so the
// folded state still indexes the right word.
constexpr std::uint32_t kDisabled = 8, kDisabling = 7, kPeerStateHoldingDisable = 18;
}  // namespace

// blankSlot and starSlot are both four characters wide, so an empty slot and a starred slot keep
// the slot columns aligned.
const StatusWords status_word_table = {
    .ok = "OK",
    .flt = "FLT",
    .dashes = "--",
    .nr = "NR",
    .te = "TE",
    .present = "PRESENT",
    .removed = "REMOVED",
    .none = "NONE",
    .init = "INIT",
    .syncing = "SYNCING",
    .enabling = "ENABLING",
    .enabled = "ENABLED",
    .quiescing = "QUIESCING",
    .frozen = "FROZEN",
    .dumping = "DUMPING",
    .disabling = "DISABLING",
    .disabled = "DISABLED",
    .recovering = "RECOVERING",
    .unknown = "UNKNOWN",
    .invalidPowerCable1 = "OK  Invalid Power Cable1",
    .invalidPowerCable2 = "OK  Invalid Power Cable2",
    .invalidSerialCable = "OK  Invalid Serial Cable",
    .invalidMultipleCables = "OK  Invalid Multiple Cables",
    .unknownConfig = "OK  Unknown Config",
    .spsTypeNotSupported = "OK  SPS Type Not Supported",
    .rem = "REM",
    .off = "OFF",
    .pow = "POW",
    .unb = "UNB",
    .uns = "UNS",
    .fmt = "FMT",
    .unf = "UNF",
    .zer = "ZER",
    .reb = "REB",
    .eqz = "EQZ",
    .pc = "PC",
    .exp = "EXP",
    .bin = "BIN",
    .ena = "ENA",
    .dfr = "DFR",
    .rdy = "RDY",
    .stars = "***",
    .blankSlot = "    ",
    .starSlot = " ***",
    .poweringUp = "POWERING UP",
    .unbound = "UNBOUND",
    .unformatted = "UNFORMATTED",
    .zeroing = "ZEROING",
    .empty = "EMPTY",
    .yes = "YES",
    .no = "NO",
};

int spstat_local_is_spb() { return sim_odd_flag_copy != 0 ? 1 : 0; }

// Worked numbers: whole 200 and part 50 give 25; whole 300 and part 2 give 200 / 300 = 0, which is
// raised to 1 so that a nonzero part never prints as 0%.
std::uint32_t percent_of(std::uint32_t whole, std::uint32_t part) {
    if (whole == 0)
        return 0;
    std::uint32_t percent = part * 100 / whole;
    return percent == 0 && part != 0 ? 1 : percent;
}

// Example: cache_state 8 with peer_state 18 returns 7; cache_state 8 with any other peer state
// stays 8; every other cache state passes through unchanged.
std::uint32_t ca_effective_cache_state() {
    if (spstatCopies.cache_state == kDisabled && spstatCopies.peer_state == kPeerStateHoldingDisable)
        return kDisabling;
    return spstatCopies.cache_state;
}

int spstat_peer_configured() {
    std::uint32_t w = spstatCopies.system_config;
    // When both SP bits are clear, the peer counts as configured.
    if ((w & 0x3) == 0)
        return 1;
    // Each SP reads the other's bit: SP B reads bit 0 and SP A reads bit 1. Example: w = 0x2 gives
    // 1 on SP A and 0 on SP B.
    return spstat_local_is_spb() ? (w & 0x1) : ((w >> 1) & 0x1);
}

const char* spstat_peer_sp_state_name() {
    const StatusWords& s = status_word_table;
    if (!spstat_peer_configured())
        return s.none;
    return profile().bodies.peerAlive() ? s.present : s.removed;
}

const char* spstat_write_cache_state_name() {
    const StatusWords& s = status_word_table;
    // A zero write_cache_allowed word gives UNKNOWN whatever the cache state holds.
    if (spstatCopies.write_cache_allowed == 0)
        return s.unknown;
    const char* const names[] = {s.init,      s.syncing, s.enabling, s.enabled,  s.quiescing,
                                 s.frozen,    s.dumping, s.disabling, s.disabled, s.recovering};
    // The states 0 to 9 index the list; any larger state gives UNKNOWN.
    std::uint32_t state = ca_effective_cache_state();
    return state < std::size(names) ? names[state] : s.unknown;
}

const char* spstat_read_cache_state_name() {
    const StatusWords& s = status_word_table;
    // Only the codes 3, 7 and 8 are named; they share their positions with ENABLED, DISABLING and
    // DISABLED in the write-cache list.
    switch (spstatCopies.read_cache_state) {
    case 3: return s.enabled;
    case 7: return s.disabling;
    case 8: return s.disabled;
    default: return s.unknown;
    }
}

// Example: drive 32 gives enclosure 2 and slot 2; there is no failure case, so the result is
// always 1.
int fru_to_encl_slot(std::uint32_t n, std::uint32_t* enclosure, std::uint32_t* slot) {
    constexpr std::uint32_t kSlotsPerEnclosure = 15;
    *enclosure = n / kSlotsPerEnclosure;
    *slot = n % kSlotsPerEnclosure;
    return 1;
}

void lustat_print_cell(char letter, const char* text) {
    // The star marks the column of the local SP.
    char local = spstat_local_is_spb() ? 'B' : 'A';
    out(letter == local ? "%s*  " : "%s  ", text);
}

const char* sps_state_word(std::uint32_t status, bool local) {
    const StatusWords& s = status_word_table;
    std::uint32_t info = spstatCopies.sps_testing_info;
    // The cable nibble is bits 16 to 19 for the local SP and bits 20 to 23 for the peer; the
    // not-supported flag is bit 28 or bit 29.
    std::uint32_t cable = (info >> (local ? 16 : 20)) & 0xF;
    bool notSupported = (info >> (local ? 28 : 29)) & 0x1;
    // Codes 2 and 0x200 read as OK. The not-supported flag wins over any cable note. The single
    // cable bits 1, 2 and 4 each name one cable; 8 is an unknown configuration; any other nonzero
    // mix, for example 3, reads as multiple cables.
    if (status == 2 || status == 0x200) {
        if (notSupported)
            return s.spsTypeNotSupported;
        switch (cable) {
        case 0: return s.ok;
        case 1: return s.invalidPowerCable1;
        case 2: return s.invalidPowerCable2;
        case 4: return s.invalidSerialCable;
        case 8: return s.unknownConfig;
        default: return s.invalidMultipleCables;
        }
    }
    if (status == 0x80 || status == 0x81)
        return s.te;
    if (status == 0x20000)
        return s.dashes;
    // The remaining codes are FLT when any bit of 0x1010C is set, else NR. Example: 0x4 gives FLT
    // and 0x1 gives NR.
    return status & 0x1010C ? s.flt : s.nr;
}

void spstat_print_page_counts(const SpstatPageCounts& a, const SpstatPageCounts& b, const SpstatPageCounts& u) {
    // The local SP's line carries percent, total and dirty pages; the peer's line carries its
    // total only.
    if (spstat_local_is_spb()) {
        out("A: TOTAL %04d \n", a.total);
        out("B: DP %02d%% TOTAL %04d DIRTY %04d\n", b.percent, b.total, b.dirty);
    } else {
        out("A: DP %02d%% TOTAL %04d DIRTY %04d\n", a.percent, a.total, a.dirty);
        out("B: TOTAL %04d\n", b.total);
    }
    out("U: DP %02d%% TOTAL %04d\n", u.percent, u.total);
}

const char* sps_local_suffix() {
    // The short-test note is checked first, so with both words set only the short-test note shows.
    if (spstatCopies.zov_short_sps_test != 0)
        return "  SPS SHORT TEST ENABLED";
    if (spstatCopies.ignore_sps_state != 0)
        return "  DEBUG - IGNORE REAL SPS STATUS";
    return "";
}

namespace {

// The reasons why write caching cannot be supported, in the order they are listed.
struct CachingReason {
    std::uint32_t bit;
    const char* line;
};

// The rows are printed in table order, not in bit order. A status bit that has no row prints
// nothing.
const CachingReason kCachingReasons[] = {
    {0x20, "\tCMI Faulted\n"},
    {0x10, "\tSPS Not Available\n"},
    {0x01, "\txPE Fan Faulted\n"},
    {0x04, "\txPE Power Supply Faulted\n"},
    {0x02, "\tVDX0 Fan Faulted\n"},
    {0x08, "\tVDX0 Power Supply Faulted\n"},
    {0x40, "\tVault LUN Faulted\n"},
};

}  // namespace

void print_zov_caching_status(std::uint32_t status) {
    // A zero status prints only "No Problems". A nonzero status such as 0x80, which has no row,
    // prints only the "Cannot support" line.
    if (status == 0) {
        out("\tNo Problems\n");
        return;
    }
    out("\tCannot support Write Caching\n");
    for (const CachingReason& row : kCachingReasons)
        if (status & row.bit)
            out("%s", row.line);
}

}  // namespace brendl
