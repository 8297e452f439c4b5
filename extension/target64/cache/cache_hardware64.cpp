// !cachehw (the safe and cache hardware state, the five safe disks and the configuration
// manager's peer words) and !ca_transector (a sector's write-cache page) of the 64-bit-target
// flavour.
#include "target64/cache/cache_hardware64.h"

#include "cache/cache_state_words.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/status_shared.h"
#include "target64/args64.h"
#include "target64/cache/cache64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace brendl {
namespace t64::cache {
namespace {

// Both help entries are filed under kCacheViews64 and are registered through the HelpRegistration
// object on the next line.
const HelpRecord kHelp[] = {
    {"!cachehw \n  Print out the cache hardware state\n", kCacheViews64},
    {"!ca_transector <sector number>\n  Translate a sector number to the corresponding page address and number.\n",
     kCacheViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kAdmDataSymbol = "VERIDADOR!adm_data_ptr";
constexpr const char* kHardwareSymbol = "VERIDADOR!hardware_information";
constexpr const char* kCmLocalSymbol = "VERIDADOR!cm_local";

// VERIDADOR!hardware_information: seven 32-bit words, by byte offset.
constexpr std::uint32_t kHardwareBytes = 28;
// Each enumerator is an index into the seven-word block, starting at 1, so word 0 is read but
// never printed and kPeerSp (6) is the last word.
enum HardwareWord : std::uint32_t { kPowerFans = 1, kVaultDisks, kBattery, kLocalSps, kPeerSps, kPeerSp };

// The whole ADM_DATA image, at most this many bytes of it.
constexpr std::uint32_t kAdmCopyBytes = 13604112;
// The number of bytes loadFruMap reads into each FRU map copy.
constexpr std::uint32_t kFruMapBytes = 3840;
// The disk loop asks for the status of drives 0 to 4, and the same count is printed as the safe
// width.
constexpr std::uint32_t kSafeDisks = 5;
// The group flag bit that deferred() tests: if any group of a slot has it, that slot counts as
// deferred.
constexpr std::uint32_t kDeferredGroup = 0x8;

// cachehw refills this copy on each run, and deferred() reads it later through
// cachehw_print_slot_state; it is empty after a failed read.
std::vector<std::uint8_t> cachehw_adm_copy;

// The byte offset of the group entries inside the copy: the target's pointer in raid_group_tabl,
// found by field name, less the ADM_DATA address; past the copy (no group shows) when the pointer
// lies outside the image. The copy itself stays as read.
std::uint64_t cachehw_group_table = ~std::uint64_t{0};

// Recomputes cachehw_group_table from the current copy, so it must run after the copy is filled,
// because both the pointer and the bounds come from that copy.
void locateGroupTable(std::uint64_t adm) {
    std::uint64_t pointer = 0;
    std::uint32_t offset = 0;
    std::size_t size = cachehw_adm_copy.size();
    cachehw_group_table = ~std::uint64_t{0};
    // The size test keeps the 8-byte read inside the copy: with a 0x100-byte copy, an offset of
    // 0xF8 passes and 0xF9 does not.
    if (GetFieldOffset("ADM_DATA", "raid_group_tabl", &offset) == 0 && offset + sizeof pointer <= size) {
        std::memcpy(&pointer, cachehw_adm_copy.data() + offset, sizeof pointer);
        // The pointer is checked against adm before the subtraction, so the difference cannot
        // wrap. With adm 0x1000 and size 0x100, pointer 0x1040 gives offset 0x40, and pointer
        // 0x1100 leaves the sentinel in place.
        if (pointer >= adm && pointer - adm < size)
            cachehw_group_table = pointer - adm;
    }
}

// A group of -1 is an unused entry, since the disk loop fills the groups that way. Every other
// group number is tested for kDeferredGroup in the copy, and the first hit decides.
bool deferred(const SlotStatusRecord& slot) {
    for (std::int32_t g : slot.groups)
        if (g != -1 && rg_flags_test_at(cachehw_adm_copy.data(), cachehw_adm_copy.size(), cachehw_group_table,
                                        static_cast<std::uint32_t>(g), kDeferredGroup))
            return true;
    return false;
}

// w is a word index into words, not a byte offset; the word is looked up in ca_hw_condition_names
// with an empty fallback.
void hardwareWord(const std::uint32_t* words, HardwareWord w) { out("%s", nameOf(ca_hw_condition_names, words[w], "")); }

// A FRU map of the target into its kept copy; false after the symbol's failure text or a break.
bool loadFruMap(const char* symbol, std::uint32_t* copy) {
    // An unresolved symbol gives address 0 and fails before any read is tried.
    std::uint64_t at = resolveSymbol(symbol);
    return at != 0 && readTargetBlockAt(at, symbol, copy, kFruMapBytes);
}

void cachehw() {
    out("\nSafe/Cache Hardware State:\n\tPower/Fans: ");
    // Clears any earlier break, so the abort checks in the disk loop only see requests made during
    // this run.
    clearAbort();
    std::uint32_t hw[kHardwareBytes / 4] = {};
    // If this read fails, the section ends right after its first heading.
    if (!symbolBytes(kHardwareSymbol, hw, kHardwareBytes))
        return;
    hardwareWord(hw, kPowerFans);
    out("\n\tSafe Disks: ");
    hardwareWord(hw, kVaultDisks);
    out("\n\tBattery:    ");
    hardwareWord(hw, kBattery);
    out("\n\tLocal SPS:  ");
    sps_print_status(hw[kLocalSps]);
    out("\n\tPeer SPS:   ");
    sps_print_status(hw[kPeerSps]);
    out("\n\tPeer SP:    ");
    out(hw[kPeerSp] != 0 ? "PRESENT\n" : "ABSENT\n");

    out("Loading data from dravel...\n");
    std::uint64_t adm = 0;
    // Every later section needs the ADM_DATA address, so a failure here ends the command before
    // the disk and peer sections.
    if (!symbolQuad(kAdmDataSymbol, adm))
        return;
    // The address is stored in admDataAddress before the image is read.
    admDataAddress = adm;
    // The copy is capped: if the type is 20,000,000 bytes, only the first 13,604,112 bytes are
    // copied.
    std::uint32_t size = GetTypeSize("ADM_DATA");
    if (size > kAdmCopyBytes)
        size = kAdmCopyBytes;
    cachehw_adm_copy.assign(size, 0);
    if (!readTargetBlockAt(adm, "ADM_DATA", cachehw_adm_copy.data(), static_cast<std::int32_t>(size))) {
        // Clearing the copy means deferred() sees a zero-length copy rather than a partial one.
        cachehw_adm_copy.clear();
        return;
    }
    // This runs only after a full read, so the group offset matches this run's copy.
    locateGroupTable(adm);
    // If either map fails to load, the command ends before the safe disk section.
    if (!loadFruMap("VERIDADOR!phy_to_log_fru", phy_to_log_fru_copy) ||
        !loadFruMap("VERIDADOR!log_to_phy_fru", log_to_phy_fru_copy))
        return;

    out("\nSafe Disk Status:\n");
    out("Safe width: %d\n", kSafeDisks);
    for (std::uint32_t d = 0; d < kSafeDisks; ++d) {
        // Checked before each disk, so a break stops the loop between disks and keeps the lines
        // already printed.
        if (abortRequested())
            return;
        out("\tDisk 0x%x: ", d);
        // Cleared for each disk: a status that did not complete shows code 0, and its unfilled
        // group numbers name no group.
        SlotStatusRecord slot{};
        std::fill(std::begin(slot.groups), std::end(slot.groups), -1);
        // drive selects which safe disk spstat_slot_status fills the record for.
        slot.drive = d;
        spstat_slot_status(&slot);
        cachehw_print_slot_state(slot);
        out("\n");
    }

    out("\nCM Peer Info:\n");
    // The address is stored in cm_local_address; if the symbol does not resolve (0), the command
    // ends after the heading.
    cm_local_address = resolveSymbol(kCmLocalSymbol);
    if (cm_local_address == 0)
        return;
    struct Line {
        const char* field;
        std::span<const NameRow> lines;
    };
    // Each field is read from CM_LOCAL by name and printed through its own name table, in this
    // order, with no separator between the three words.
    const Line lines[] = {{"peer_state", ca_cm_peer_state_lines},
                          {"peer_death_reason", ca_cm_death_reason_lines},
                          {"cache_state", ca_cm_cache_state_lines}};
    for (const Line& l : lines) {
        std::uint32_t value = 0;
        // A failed read skips the remaining fields and the closing newline.
        if (!readWord32(cm_local_address, "CM_LOCAL", l.field, value))
            return;
        out("%s", nameOf(l.lines, value, ""));
    }
    out("\n");
}

void ca_transector(const char* args) {
    std::uint64_t s = getArgN64(args, 1);
    std::uint64_t adm = 0;
    if (!symbolQuad(kAdmDataSymbol, adm))
        return;
    if (adm == 0) {
        out("error getting adm_handle\n");
        return;
    }
    std::uint64_t sysConfig = 0;
    std::uint32_t p = 0;
    // The page size is cache_page_size in the SYSCONFIG record found at ADM_DATA plus the offset
    // of sys_config.
    if (!offsetOf("ADM_DATA", "sys_config", sysConfig) || !readWord32(adm + sysConfig, "SYSCONFIG", "cache_page_size", p))
        return;
    // This check guards the divisions by p below.
    if (p == 0) {
        out("The cache page size is 0: sector 0x%I64x has no page.\n", s);
        return;
    }
    // For example, sector 0x25 with a page size of 0x10 gives page number 2 and page sector 0x6
    // (0x25 % 0x10, plus 1); the page number is truncated to 32 bits.
    std::uint32_t n = static_cast<std::uint32_t>(s / p);
    std::uint64_t table = 0, a = 0;
    if (!symbolQuad(kWriteDataTableSymbol, table))
        return;
    if (table == 0) {
        // Here a stays 0, so the final line still prints, with page address 0 and the computed
        // page number.
        out("No write data table.\n\n");
    } else {
        std::uint64_t allocInfo = 0, entries = 0;
        std::uint32_t h = 0, z = 0;
        if (!offsetOf("CA_WR_CA_DATA_TBL", "alloc_info", allocInfo))
            return;
        // The memory table of the write data table sits inside it, at the offset of alloc_info.
        std::uint64_t emm = table + allocInfo;
        if (!readWord32(emm, "CA_EMM_TABLE", "hdrs_per_block", h) || !readWord32(emm, "CA_EMM_TABLE", "hdr_size", z))
            return;
        if (h == 0) {
            out("The page header table has 0 headers a block: sector 0x%I64x has no page.\n", s);
            return;
        }
        if (!offsetOf("CA_EMM_TABLE", "table", entries))
            return;
        // The entry index is n / h: with h = 4 and n = 10 the entry is 2, and the page is header 2
        // within that entry.
        std::uint64_t entry = emm + entries + std::uint64_t{n / h} * GetTypeSize("CA_EMM_TABLE_ENTRY");
        std::uint64_t start = 0;
        if (!readValue(entry, "CA_EMM_TABLE_ENTRY", "start", start))
            return;
        // The offset inside the block is a 32-bit product: with z = 0x40 and n % h = 2, the
        // address is start + 0x80.
        a = start + static_cast<std::uint32_t>((n % h) * z);
    }
    out("Sector 0x%I64x should correspond to page 0x%p (Page #: 0x%x, page sector: 0x%x)\n", s, a, n,
        static_cast<std::uint32_t>(s % p) + 1);
}

}  // namespace

void cachehw_print_slot_state(SlotStatusRecord& slot) {
    out("(0x%X) ", slot.code);
    // The lambda lets ca_safe_disk_word run the group scan only if it calls it. The returned word
    // stays in slot.state_text for the caller.
    slot.state_text = ca_safe_disk_word(slot.code, [&] { return deferred(slot); });
    out(" %s", slot.state_text);
}

}  // namespace t64::cache

namespace cmd {

// Both command entry points only forward to the cache namespace; ca_transector passes on the raw
// argument text.
void cachehw(const Call&) { t64::cache::cachehw(); }
void ca_transector(const Call& call) { t64::cache::ca_transector(call.args); }

}  // namespace cmd
}  // namespace brendl
