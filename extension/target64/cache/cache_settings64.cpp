// !ca_setcache of the 64-bit-target flavour: the cache settings as the storage processor's own
// setcache view shows them, read from the driver's globals and the array database's system
// configuration, with the read-cache table copied for the library's later use.
#include "target64/cache/cache64.h"
#include "target64/cache/sysconfig_copy64.h"

#include "cache/cache_state_words.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/status_shared.h"
#include "target64/bodies64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <vector>

namespace brendl {
namespace t64::cache {
namespace {

const HelpRecord kHelp[] = {
    {"!ca_setcache\n  Print out the same information as the ctlcmd setcache/c command prints out.\n", kCacheViews64},
};
// A namespace-scope object, so whatever its constructor does with kHelp runs during static
// initialization, before any command runs.
const HelpRegistration registerHelp(kHelp);

// The driver spells this one symbol in lower case; module names match whatever their case.
constexpr const char* kAdmDataSymbol = "veridador!adm_data_ptr";
// Read by both ca_setcache_print, for the state line, and ca_setcache_read_columns, which keeps it
// in read_cache_state_copy; the peer symbol is read by both as well.
constexpr const char* kReadStateSymbol = "VERIDADOR!ca_read_cache_state";
constexpr const char* kPeerReadStateSymbol = "VERIDADOR!ca_peer_read_cache_state";

// The words of the system configuration this view reads, by byte offset.
constexpr std::uint32_t kHighWatermark = 36;
constexpr std::uint32_t kLowWatermark = 40;
// This word serves as the mask that peer_sp_mask_bit tests to tell whether the other SP is
// configured.
constexpr std::uint32_t kSystemConfig = 44;
constexpr std::uint32_t kVaultByte = 80;         // bit 1: HA cache vault disabled
constexpr std::uint32_t kAvailabilityByte = 81;  // bit 1: write-cache availability enabled
constexpr std::uint32_t kChrbEnabler = 515;
// Unlike the offsets above, this is a bit mask applied to the value of VERIDADOR!SpsTestingInfo.
constexpr std::uint32_t kSpsSniffEnable = 0x400;

// The library's copy of the read-cache table, at most this many bytes of it.
constexpr std::uint32_t kReadTableCopyBytes = 741628;
// A function-local static, built zero-filled on its first call and kept from then on; every read
// into it is clamped to its fixed size.
std::vector<std::uint8_t>& readTableCopy() {
    static std::vector<std::uint8_t> copy(kReadTableCopyBytes);
    return copy;
}
// Overwritten with the local read-cache state on each column pass, before the table copy.
std::uint32_t read_cache_state_copy = 0;

// Keeps the low-order 8 bits of the word that sysconfigWord returns for offset.
std::uint8_t sysconfigByte(std::uint32_t offset) { return static_cast<std::uint8_t>(sysconfigWord(offset)); }

// The failure callback handed to readTargetBlockWith for the table copy.
void printTableReadFailure(const char* name, std::uint64_t address) { out("Read %s @ 0x%p failed.\n", name, address); }

// The read-cache table pointer, of the target's pointer width; false after the symbol's failure text.
bool readTablePointer(std::uint64_t& table) {
    // Zeroed first, so a false return leaves 0 and a read narrower than 8 bytes leaves the bytes
    // it does not write at 0.
    table = 0;
    std::uint64_t at = resolveSymbol(kReadTableSymbol);
    if (at == 0)
        return false;
    // The width comes from the target's ULONG_PTR. An unknown type gives 0, and that or a size
    // over 8 falls back to 8.
    std::uint32_t width = GetTypeSize("ULONG_PTR");
    if (width == 0 || width > sizeof table)
        width = sizeof table;
    return readBytes(at, kReadTableSymbol, &table, width);
}

}  // namespace

// Each failed read ends the pass at once, so the size columns print only after the read state, the
// table copy and the peer read state all succeed.
void ca_setcache_read_columns() {
    out("\n");
    out("Reading in values, this may take a minute.\n");
    if (!symbolWord(kReadStateSymbol, read_cache_state_copy))
        return;
    std::uint64_t table = 0;
    if (!readTablePointer(table))
        return;
    // A null table is reported, and the pass goes on to the sizes.
    if (table == 0) {
        out("ca_read_cache_table=NULL\n");
    } else {
        // Clamped so the copy never overruns the fixed buffer, which also keeps the int32 cast
        // below in range.
        std::uint32_t size = GetTypeSize(kReadTable);
        if (size > kReadTableCopyBytes)
            size = kReadTableCopyBytes;
        if (!readTargetBlockWith(table, "ca_read_cache_table", readTableCopy().data(), static_cast<std::int32_t>(size),
                                 printTableReadFailure))
            return;
    }
    std::uint32_t peer = 0;
    if (!symbolWord(kPeerReadStateSymbol, peer))
        return;
    out("\n");
    std::uint32_t mask = sysconfigWord(kSystemConfig);
    bool spb = spstat_local_is_spb() != 0;
    // The local SP always counts as configured; only the other SP's bit decides. Example: on SP-B
    // with the bit 0, spaConfigured is false, so the single-column form prints the SP-B heading
    // and the SP-B read size.
    bool spaConfigured = spb ? peer_sp_mask_bit(mask) == 1 : true;
    bool spbConfigured = spb ? true : peer_sp_mask_bit(mask) == 1;
    const char* writeLabel = "Write cache size: \t\t\t";
    const char* readLabel = "Read cache size: \t\t\t";
    if (spaConfigured && spbConfigured) {
        out("\t\t         \t\t\t  SP-A \t\t  SP-B\n");
        // One write-cache size is printed under both SPs, while the read sizes have a slot for
        // each SP.
        std::uint32_t write = sysconfigWord(kSysconfigWriteCacheMb);
        out("%s %3d MB \t %3d MB\n", writeLabel, write, write);
        out("%s %3d MB \t %3d MB\n", readLabel, sysconfigWord(kSysconfigReadCacheSpaMb),
            sysconfigWord(kSysconfigReadCacheSpbMb));
        return;
    }
    out(spaConfigured ? "\t\t\t \t\t\t SP-A (SP-B not configured)\n" : "\t\t\t\t\t SP-B (SP-A not configured)\n");
    out("%s %3d MB\n", writeLabel, sysconfigWord(kSysconfigWriteCacheMb));
    out("%s %3d MB\n", readLabel, sysconfigWord(spb ? kSysconfigReadCacheSpbMb : kSysconfigReadCacheSpaMb));
}

// Any failed symbol read ends the command where it stands. The system configuration copy is
// refreshed before the settings lines, and both those lines and the column pass read it through
// sysconfigWord.
void ca_setcache_print() {
    if (!symbolWord(kSimOddFlagSymbol, sim_odd_flag_copy))
        return;
    out("SP %c\n", sim_odd_flag_copy != 0 ? 'B' : 'A');
    std::uint32_t mirrored = 0, state = 0, local = 0, peer = 0, sps = 0;
    if (!symbolWord("VERIDADOR!ca_mirrored_cache", mirrored))
        return;
    out("Write Cache type and state:   %s\t ", mirrored != 0 ? "MIRRORED" : "NON-MIRRORED");
    if (!symbolWord("VERIDADOR!ca_cache_state", state))
        return;
    out("%s\n", ca_write_cache_state_text(state));
    if (!symbolWord(kReadStateSymbol, local) || !symbolWord(kPeerReadStateSymbol, peer))
        return;
    // The peer's read state is named only while the peer is alive; otherwise the column shows N/A.
    const char* peerText = cm_peer_alive() ? ca_cache_state_text(peer) : "N/A";
    out("Local, Peer read cache state: %s \t %s\n", ca_cache_state_text(local), peerText);
    std::uint64_t adm = readTargetPointer(host::getExpression(kAdmDataSymbol), "ADM_DATA");
    // The adm pointer from the expression is not checked here; whether the copy can be refreshed
    // decides whether the command goes on.
    if (!refreshSysconfigCopy(adm))
        return;
    // Sectors are halved to get KB, so 16 sectors print as 8 KB.
    out("Cache Page Size: \t\t\t  %d KB\n", sysconfigWord(kSysconfigPageSectors) >> 1);
    out("High, Low watermark levels:   %d %%\t\t %d %%\n", sysconfigWord(kHighWatermark), sysconfigWord(kLowWatermark));
    // These two bits read in opposite senses: when set, the vault is disabled but availability is
    // enabled.
    out("HA Cache Vault and state:     %s\n", (sysconfigByte(kVaultByte) & 0x2) ? "DISABLED" : "ENABLED");
    out("Write Cache Availability:     %s\n", (sysconfigByte(kAvailabilityByte) & 0x2) ? "ENABLED" : "DISABLED");
    out("CHRB Enabler:                 %s\n", sysconfigWord(kChrbEnabler) != 0 ? "INSTALLED, Overrides HACV" : "NOT INSTALLED");
    if (!symbolWord("VERIDADOR!SpsTestingInfo", sps))
        return;
    // No newline here, because the column pass starts its own output with one.
    out("SPS testing is: \t\t\t  %s", (sps & kSpsSniffEnable) ? "ENABLED" : "DISABLED");
    ca_setcache_read_columns();
}

}  // namespace t64::cache

namespace cmd {

void ca_setcache(const Call&) { t64::cache::ca_setcache_print(); }

}  // namespace cmd
}  // namespace brendl
