/*
 * Holds the name tables and text lookups for the cache, SPS and configuration-manager status
 * words. Most tables are NameRow lists exposed as spans, which the settings views pass to nameOf,
 * so each value prints its name or nothing. The text functions map a code to the shared words of
 * status_word_table. Bit-tested words work differently: the SPS test flags are printed for each
 * matching bit in table order, and the safe-disk word tries exact codes before bit tests.
 */
#include "cache/cache_state_words.h"

#include "framework/output.h"
#include "lu_raid/status_shared.h"

#include <iterator>

namespace brendl {

namespace {

// A status code is looked up as one whole value, so a combination of bits matches no row and
// prints nothing.
constexpr NameRow kSpsStatus[] = {
    {0, "ONLINE"},        {0x1, "BATTERY ONLINE"}, {0x2, "BATTERY OK"},    {0x4, "BATTERY EOL"},
    {0x8, "CHARGER FAIL"}, {0x10, "OVERLOAD"},      {0x20, "OVERTEMP"},     {0x40, "CMD ERROR"},
    {0x80, "TESTING"},     {0x100, "INTERNAL"},     {0x200, "POWAFTFLT"},   {0x400, "CHRAFTFLT"},
    {0x2000, "SPS INITING"}, {0x4000, "NOT PRESENT"}, {0x8000, "BUSY"},
};

// A flag with whenSet false is printed when its bit is clear, which marks a missing setting.
struct TestFlag {
    std::uint32_t bit;
    bool whenSet;
    const char* text;
};
// Flags print in this order. For example, 0x201 prints the in-progress text and "SPS_SNIFF_ENABLE
// not set!!", but not the interval text, because 0x200 is set. Bits absent here, such as 0x80, are
// never printed.
constexpr TestFlag kTestFlags[] = {
    {0x1, true, "SPS_TEST_TEST_IN_PROGRESS "},
    {0x2, true, "SPS_TEST_THIS_SPS_TESTING "},
    {0x4, true, "SPS_TEST_THIS_SPS_TEST_DONE "},
    {0x8, true, "SPS_TEST_OTHER_SPS_TEST_DONE "},
    {0x10, true, "SPS_TEST_NEED_TO_TEST "},
    {0x20, true, "SPS_TEST_WAITING_FOR_PEER "},
    {0x40, true, "SPS_TEST_WAITING_FOR_CACHE "},
    {0x100, true, "SPS_TEST_VSC_FAILED_DURING_TEST "},
    {0x200, false, "SPS_TEST_INTERVAL not set!!"},
    {0x400, false, "SPS_SNIFF_ENABLE not set!!"},
    {0x800, true, "SPS_OK_TO_ENABLE_CACHE "},
    {0x1000, true, "SPS_TEST_PSA1_DC_USE_DETECTED "},
    {0x2000, true, "SPS_TEST_PSA2_DC_USE_DETECTED "},
    {0x4000, true, "SPS_TEST_PSB1_DC_USE_DETECTED "},
    {0x8000, true, "SPS_TEST_PSB2_DC_USE_DETECTED "},
    {0x10000, true, "SPS_TEST_THIS_SPS_PC1_INVALID "},
    {0x20000, true, "SPS_TEST_THIS_SPS_PC2_INVALID "},
    {0x40000, true, "SPS_TEST_THIS_SPS_SC_INVALID "},
    {0x100000, true, "SPS_TEST_OTHER_SPS_PC1_INVALID "},
    {0x200000, true, "SPS_TEST_OTHER_SPS_PC2_INVALID "},
    {0x400000, true, "SPS_TEST_OTHER_SPS_SC_INVALID "},
};

constexpr NameRow kReadCacheStates[] = {{3, "ENABLED"}, {7, "DISABLING"}, {8, "DISABLED"}};
constexpr NameRow kLocalWriteStates[] = {{0, "INITING"},   {1, "SYNCING"}, {2, "ENABLING"},  {3, "ENABLED"},
                                         {4, "QUIESCING"}, {5, "FROZEN"},  {6, "DUMPING"},   {7, "DISABLING"},
                                         {8, "DISABLED"},  {9, "SUSPENDED"}};
// The peer write states use their own values, 9 to 19, rather than the local states' 0 to 9.
constexpr NameRow kPeerWriteStates[] = {{10, "INITING"},   {9, "SYNCING"},    {13, "ENABLING"}, {14, "ENABLED"},
                                        {15, "QUIESCING"}, {16, "FROZEN"},    {17, "DUMPING"},  {18, "DISABLING"},
                                        {19, "DISABLED"},  {11, "TRANSIENT"}, {12, "DEAD"}};
constexpr NameRow kCacheHwStates[] = {
    {4, "SHUTDOWN IMMIMENT"}, {5, "HW FAULT"}, {6, "HW OK"}, {38, "COMMITTED SUICIDE"}};
constexpr NameRow kRaid3States[] = {{1, "DISABLED"}, {2, "ENABLED"}, {37, "DEGRADED"}};
constexpr NameRow kDumpStatus[] = {{23, "CA_BACKUP_OK"}, {57, "CA_CLEAN_BACKUP_OK"}, {24, "CA_BACKUP_ERROR"}};
constexpr NameRow kPeerDumpStatus[] = {{20, "CA_PEER_BACKUP_OK"},
                                       {58, "CA_PEER_CLEAN_BACKUP_OK"},
                                       {21, "CA_PEER_BACKUP_ERROR"},
                                       {22, "CA_PEER_BACKUP_NOT_NEEDED"}};
// 0xFFFFFFFF marks a safe that has not been loaded yet.
constexpr NameRow kVaultStates[] = {{0xFFFFFFFF, "Safe Not Yet Loaded"},
                                    {0, "Safe Load Data OK"},
                                    {1, "Safe Load Failed"},
                                    {2, "Safe Load Inconsistent"},
                                    {3, "Safe Load Failed - Bitmap OK"},
                                    {4, "Safe Load Failed - Not Enough Memory"},
                                    {5, "Safe Disks Scrambled"},
                                    {10, "Safe Dump Done OK"},
                                    {11, "Safe Dump Failed"}};

constexpr NameRow kHardwareStates[] = {{0, "OK"}, {1, "DEGRADED"}, {2, "FAILED"}};

// The configuration manager's words as this view names them; another value prints no line.
constexpr NameRow kPeerStates[] = {
    {0, "\tpeer_state:        CM_STATE_POWER_ON\n"},   {1, "\tpeer_state:        CM_STATE_INITING\n"},
    {2, "\tpeer_state:        CM_STATE_CONFIG_BE\n"},  {3, "\tpeer_state:        CM_STATE_START_FRUS\n"},
    {4, "\tpeer_state:        CM_STATE_CONFIG_FE\n"},  {5, "\tpeer_state:        CM_STATE_READY\n"},
};
// Each row is a whole output line with its tab and line end.
constexpr NameRow kDeathReasons[] = {
    {0, "\tpeer_death_reason: CM_PEER_OK\n"},
    {1, "\tpeer_death_reason: CM_PEER_ALREADY_DEAD\n"},
    {2, "\tpeer_death_reason: CM_PEER_TOO_BUSY\n"},
    {3, "\tpeer_death_reason: CM_PEER_NO_COMM_LINK\n"},
    {4, "\tpeer_death_reason: CM_KILLED_BY_SFE\n"},
    {5, "\tpeer_death_reason: CM_PEER_DIED_AT_STARTUP\n"},
    {6, "\tpeer_death_reason: CM_PEER_DEAD_AT_STARTUP\n"},
    {7, "\tpeer_death_reason: CM_PEER_SNIFF_FAILURE\n"},
};
constexpr NameRow kCacheStates[] = {
    {0, "\tcache_state:       CM_CACHE_DISABLED\n"},
    {1, "\tcache_state:       CM_CACHE_ENABLED\n"},
};

// A value without a row prints nothing.
void printName(std::span<const NameRow> rows, std::uint32_t value) { out("%s", nameOf(rows, value, "")); }

}  // namespace

// These spans are the tables' only outside view.
const std::span<const NameRow> ca_read_cache_state_names(kReadCacheStates);
const std::span<const NameRow> ca_local_write_state_names(kLocalWriteStates);
const std::span<const NameRow> ca_peer_write_state_names(kPeerWriteStates);
const std::span<const NameRow> ca_hw_state_names(kCacheHwStates);
const std::span<const NameRow> ca_raid3_state_names(kRaid3States);
const std::span<const NameRow> ca_dump_status_names(kDumpStatus);
const std::span<const NameRow> ca_peer_dump_status_names(kPeerDumpStatus);
const std::span<const NameRow> ca_vault_state_names(kVaultStates);
const std::span<const NameRow> ca_hw_condition_names(kHardwareStates);
const std::span<const NameRow> ca_cm_peer_state_lines(kPeerStates);
const std::span<const NameRow> ca_cm_death_reason_lines(kDeathReasons);
const std::span<const NameRow> ca_cm_cache_state_lines(kCacheStates);

void sps_print_status(std::uint32_t code) { printName(kSpsStatus, code); }

// The line is always ended, even when no flag text was printed.
void sps_print_test_flags(std::uint32_t word) {
    for (const TestFlag& f : kTestFlags)
        if (((word & f.bit) != 0) == f.whenSet)
            out("%s", f.text);
    out("\n");
}

// These are the same three values kReadCacheStates names. Any other value gives the unknown word.
const char* ca_cache_state_text(std::uint32_t state) {
    const StatusWords& s = status_word_table;
    switch (state) {
    case 3: return s.enabled;
    case 7: return s.disabling;
    case 8: return s.disabled;
    default: return s.unknown;
    }
}

// Exact codes are checked first, so 0x10 gives fmt. After that, the first set bit in the list
// order wins: 0x8100 gives zeroing, because 0x8000 is tested before 0x100. Only the 0x100 match
// calls deferred, and a true result turns it into dfr. A code matching nothing gives stars.
const char* ca_safe_disk_word(std::uint32_t code, const std::function<bool()>& deferred) {
    const StatusWords& s = status_word_table;
    struct Word {
        std::uint32_t code;
        const char* text;
    };
    const Word exact[] = {{0, s.off},          {1, s.removed}, {2, s.poweringUp}, {0x10, s.fmt},
                          {0x40, s.unbound},   {0x800, s.uns}, {0x1000, s.unformatted}};
    for (const Word& w : exact)
        if (code == w.code)
            return w.text;
    const Word bits[] = {{0x8000, s.zeroing}, {0x200, s.reb}, {0x400, s.eqz}, {0x2000, s.exp},
                         {0x20000, s.pc},     {0x20, s.bin},  {0x100, s.ena}, {0x80, s.rdy},
                         {0x4000, "Hot Spare Ready"}, {0x10000, "PROB"}};
    for (const Word& b : bits)
        if (code & b.code)
            return b.code == 0x100 && deferred() ? s.dfr : b.text;
    return s.stars;
}

const char* ca_write_cache_state_text(std::uint32_t state) {
    const StatusWords& s = status_word_table;
    const char* const names[] = {s.init,   s.syncing, s.enabling,  s.enabled,  s.quiescing,
                                 s.frozen, s.dumping, s.disabling, s.disabled, s.recovering};
    // States 0-9 index the words directly, so 9 gives recovering, and 10 or above gives unknown.
    return state < std::size(names) ? names[state] : s.unknown;
}

int peer_sp_mask_bit(std::uint32_t systemConfig) {
    // When the low two bits are both clear, the peer counts as configured.
    if ((systemConfig & 0x3) == 0)
        return 1;
    // SP-B reads bit 0 and SP-A reads bit 1, so bit 0 stands for SP-A and bit 1 for SP-B. For
    // example, 0x2 gives 1 on SP-A and 0 on SP-B.
    return spstat_local_is_spb() ? (systemConfig & 0x1) : ((systemConfig >> 1) & 0x1);
}

}  // namespace brendl
