// !cachehw: the safe and cache hardware state, the five safe disks and the configuration
// manager's peer information, with the standby-power printers.
#include "cache/cache_hardware.h"

#include "cache/caqe_records.h"
#include "cache/page_records.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/names.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/spstat_slots.h"
#include "lu_raid/status_shared.h"

#include <cstdio>

namespace brendl {

namespace {

constexpr NameRow kSpsStatus[] = {
    {0, "ONLINE"},        {0x1, "BATTERY ONLINE"}, {0x2, "BATTERY OK"},    {0x4, "BATTERY EOL"},
    {0x8, "CHARGER FAIL"}, {0x10, "OVERLOAD"},      {0x20, "OVERTEMP"},     {0x40, "CMD ERROR"},
    {0x80, "TESTING"},     {0x100, "INTERNAL"},     {0x200, "POWAFTFLT"},   {0x400, "CHRAFTFLT"},
    {0x2000, "SPS INITING"}, {0x4000, "NOT PRESENT"}, {0x8000, "BUSY"},
};

struct TestFlag {
    std::uint32_t bit;
    bool whenSet;
    const char* text;
};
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

constexpr NameRow kHardwareStates[] = {{0, "OK"}, {1, "DEGRADED"}, {2, "FAILED"}};

// The configuration manager's words as this view names them; another value prints no line.
constexpr NameRow kPeerStates[] = {
    {0, "\tpeer_state:        CM_STATE_POWER_ON\n"},   {1, "\tpeer_state:        CM_STATE_INITING\n"},
    {2, "\tpeer_state:        CM_STATE_CONFIG_BE\n"},  {3, "\tpeer_state:        CM_STATE_START_FRUS\n"},
    {4, "\tpeer_state:        CM_STATE_CONFIG_FE\n"},  {5, "\tpeer_state:        CM_STATE_READY\n"},
};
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

void printName(std::span<const NameRow> rows, std::uint32_t value) { out("%s", nameOf(rows, value, "")); }

// Whether any RAID group of the drive (within the snapshot's table) has flag bit 0x8.
bool groupDeferred(const SpstatSlot& slot) {
    const Table& groups = luRaidLayouts().adm.groups;
    for (std::int32_t g : slot.groups)
        if (g != -1 && entryNumber(static_cast<std::uint32_t>(g), groups) != kNoEntry &&
            rg_flags_test(admMirror(), static_cast<std::uint32_t>(g), 0x8))
            return true;
    return false;
}

const char* safeDiskText(const SpstatSlot& slot) {
    const StatusWords& s = status_word_table;
    struct Exact {
        std::uint32_t code;
        const char* text;
    };
    const Exact exact[] = {{0, s.off},   {1, s.removed},    {2, s.poweringUp}, {0x10, s.fmt},
                           {0x40, s.unbound}, {0x800, s.uns}, {0x1000, s.unformatted}};
    std::uint32_t c = slot.code;
    for (const Exact& e : exact)
        if (c == e.code)
            return e.text;
    const Exact bits[] = {{0x8000, s.zeroing}, {0x200, s.reb}, {0x400, s.eqz}, {0x2000, s.exp},
                          {0x20000, s.pc},     {0x20, s.bin},  {0x100, s.ena}, {0x80, s.rdy},
                          {0x4000, "Hot Spare Ready"}, {0x10000, "PROB"}};
    for (const Exact& b : bits)
        if (c & b.code)
            return b.code == 0x100 && groupDeferred(slot) ? s.dfr : b.text;
    return s.stars;
}

}  // namespace

void print_safe_disk_state(SpstatSlot& slot) {
    out("(0x%X) ", slot.code);
    // The slot's text field is shorter than the longest text: the field keeps what fits, the line
    // shows the whole text.
    const char* text = safeDiskText(slot);
    std::snprintf(slot.text, sizeof slot.text, "%s", text);
    out(" %s", text);
}

void sps_print_status(std::uint32_t code) { printName(kSpsStatus, code); }

void sps_print_test_flags(std::uint32_t word) {
    for (const TestFlag& f : kTestFlags)
        if (((word & f.bit) != 0) == f.whenSet)
            out("%s", f.text);
    out("\n");
}

namespace cmd {

void cachehw(const Call&) {
    out("\nSafe/Cache Hardware State:\n\tPower/Fans: ");
    clearAbort();
    const CachePageLayouts& P = cachePageLayouts();
    const char* symbol = "VERIDADOR!hardware_information";
    std::uint64_t address = resolveSymbol(symbol);
    Record hw(P.hardwareInformationSize);
    if (address == 0 || !hw.readOnce(address, symbol))
        return;
    printName(kHardwareStates, hw.word(P.hwPowerFans));
    out("\n\tSafe Disks: ");
    printName(kHardwareStates, hw.word(P.hwSafeDisks));
    out("\n\tBattery:    ");
    printName(kHardwareStates, hw.word(P.hwBattery));
    out("\n\tLocal SPS:  ");
    sps_print_status(hw.word(P.hwLocalSps));
    out("\n\tPeer SPS:   ");
    sps_print_status(hw.word(P.hwPeerSps));
    out("\n\tPeer SP:    ");
    out(hw.word(P.hwPeerSp) ? "PRESENT\n" : "ABSENT\n");

    out("Loading data from dravel...\n");
    if (!loadAdmSnapshot("ADM_DATA") || !loadFruMap("VERIDADOR!phy_to_log_fru", phy_to_log_fru_copy) ||
        !loadFruMap("VERIDADOR!log_to_phy_fru", log_to_phy_fru_copy))
        return;
    out("\nSafe Disk Status:\n");
    out("Safe width: %d\n", P.safeDisks);
    SpstatSlot slot{};
    for (std::uint32_t fru = 0; fru < P.safeDisks; ++fru) {
        if (abortRequested())
            return;
        out("\tDisk 0x%x: ", fru);
        slot = SpstatSlot{};
        slot.drive = fru;
        spstat_slot_status(slot);
        print_safe_disk_state(slot);
        out("\n");
    }

    out("\nCM Peer Info:\n");
    if (!loadCmLocal())
        return;
    View cm = cmLocalCopy();
    printName(kPeerStates, cm.word(P.cmPeerState));
    printName(kDeathReasons, cm.word(P.cmPeerDeathReason));
    printName(kCacheStates, cm.word(P.cmCacheState));
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
