// !cachehw: the safe and cache hardware state, the five safe disks and the configuration
// manager's peer information, with the standby-power printers.
#include "cache/cache_hardware.h"

#include "cache/cache_state_words.h"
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
    return ca_safe_disk_word(slot.code, [&] { return groupDeferred(slot); });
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
    printName(ca_hw_condition_names, hw.word(P.hwPowerFans));
    out("\n\tSafe Disks: ");
    printName(ca_hw_condition_names, hw.word(P.hwSafeDisks));
    out("\n\tBattery:    ");
    printName(ca_hw_condition_names, hw.word(P.hwBattery));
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
    printName(ca_cm_peer_state_lines, cm.word(P.cmPeerState));
    printName(ca_cm_death_reason_lines, cm.word(P.cmPeerDeathReason));
    printName(ca_cm_cache_state_lines, cm.word(P.cmCacheState));
    out("\n");
}

}  // namespace cmd
}  // namespace brendl
