/*
 * Copies driver globals into host-side buffers held at file scope, and answers the spstat queries
 * from those copies rather than from the target. loadSpstatSnapshot reads the FRU maps, host_info,
 * ADM_DATA, the write-cache tables, cm_local, hardware_information, every bus's environment and a
 * series of status words into spstatCopies, and it stops at the first failure. Any copy it did not
 * reach keeps an earlier load's contents. The accessors only view these buffers, and the reset
 * hook returns each of them to its load-time state.
 */
#include "lu_raid/adm_snapshot.h"

#include "enclosure/env_layouts.h"
#include "framework/abort.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"
#include "framework/target.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/slot_map_words.h"
#include "lu_raid/status_shared.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brendl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A write-cache table copy. Present at load, like a table pointer that points at its copy.
struct TableCopy {
    // Starts true, so before any load, and after a reset, the peer table reports present while it
    // holds no bytes.
    bool present = true;
    Bytes bytes;
};

// Replaced only by a complete ADM_DATA block read, together with the target address the record
// came from.
AdmImage mirror;
TableCopy localWriteCache;
TableCopy peerWriteCache;
Bytes cmLocal;
Bytes environLocal;
Bytes hardwareInformation;

// Each copy goes back to its load-time state, with the tables present and empty, so no bytes
// outlive a reset.
const ResetHook resetSnapshot([] {
    mirror = AdmImage();
    localWriteCache = TableCopy();
    peerWriteCache = TableCopy();
    cmLocal.clear();
    environLocal.clear();
    hardwareInformation.clear();
});

// Views of these copies carry target address 0; cm_local's address is kept apart in
// cm_local_address.
View viewOf(const Bytes& bytes) { return {bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0}; }

const SnapshotLayout& snapshotLayout() { return luRaidLayouts().snapshot; }
const EnclosureLayouts& enclosureLayout() { return *target32().enclosure; }

// A driver global of size bytes into copy: one read call, or in pieces with the break test. The
// copy changes only when the whole record was read.
bool copyGlobal(const char* symbol, std::uint32_t size, bool inPieces, Bytes& copy, std::uint64_t* at = nullptr) {
    // An unresolved symbol fails before at or copy is touched.
    std::uint64_t address = resolveSymbol(symbol);
    if (address == 0)
        return false;
    // Set before the read, so the address is kept even when the read then fails.
    if (at)
        *at = address;
    // A fresh buffer, so a failed read leaves the earlier copy intact.
    Bytes bytes(size);
    bool read = inPieces ? readTargetBlockAt(address, symbol, bytes.data(), static_cast<std::int32_t>(size))
                         : readTargetRecord(address, symbol, bytes.data(), size);
    if (!read)
        return false;
    copy = std::move(bytes);
    return true;
}

// A write-cache table behind its pointer global. A pointer of 0 leaves the table absent and the
// load goes on. A failed copy goes on as if it had succeeded: the table is present with the
// pieces read and zeros for the rest, never an earlier load's bytes. A break ends the load.
bool loadWriteCacheTable(const char* symbol, const char* nullLine, TableCopy& copy) {
    std::uint32_t pointer = 0;
    if (!copyTargetWord(symbol, &pointer))
        return false;
    // Cleared only after the pointer word was read: a failed pointer read keeps the previous copy,
    // and a null pointer leaves none.
    copy = TableCopy{false, {}};
    if (pointer == 0) {
        out("%s", nullLine);
        return true;
    }
    Bytes bytes(snapshotLayout().writeCacheTableSize);
    // stickyAbort marks the break; any other failure falls through with the partly filled buffer.
    if (!readTargetBlockKeepingPieces(pointer, "CA_WRITE_CACHE_TABLE", bytes.data(),
                                      static_cast<std::int32_t>(bytes.size())) &&
        stickyAbort != 0)
        return false;
    copy = TableCopy{true, std::move(bytes)};
    return true;
}

View localWriteCacheCopy() { return localWriteCache.present ? viewOf(localWriteCache.bytes) : View(); }

void append(char (&text)[kSpsTextRoom], const char* part) {
    std::size_t used = std::strlen(text);
    // text must already be terminated, and one byte is kept for the terminator: with room for 32
    // and 10 used, at most 21 more characters fit, and a full buffer takes none.
    std::size_t room = kSpsTextRoom - 1 - used;
    std::strncat(text, part, room);
}

}  // namespace

const AdmImage& admMirror() { return mirror; }

// Reads ADM_DATA's address and then the whole record in one block; the mirror and system_config
// change only when both reads succeed.
bool loadAdmSnapshot(const char* recordName) {
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return false;
    const AdmDataLayout& L = luRaidLayouts().adm;
    Bytes bytes(L.size);
    if (!readTargetBlock(adm, recordName, bytes.data(), static_cast<std::int32_t>(bytes.size())))
        return false;
    mirror = AdmImage(std::move(bytes), adm);
    spstatCopies.system_config = mirror.view().word(L.systemConfig);
    return true;
}

bool loadFruMap(const char* symbol, std::uint32_t* copy) {
    // Capped at the room of the caller's array, at four bytes per entry: 40 layout entries with
    // room for 32 read 128 bytes.
    std::uint32_t entries = std::min(snapshotLayout().fruMapEntries, kFruMapRoom);
    Bytes bytes;
    if (!copyGlobal(symbol, entries * 4, true, bytes))
        return false;
    std::memcpy(copy, bytes.data(), bytes.size());
    return true;
}

// The word is written only after the read succeeds.
bool copyTargetWord(const char* symbol, std::uint32_t* word) {
    std::uint64_t address = resolveSymbol(symbol);
    if (address == 0)
        return false;
    std::uint32_t value = 0;
    if (!readTargetRecord(address, symbol, &value, sizeof value))
        return false;
    *word = value;
    return true;
}

bool loadCmLocal() {
    // cm_local_address is set once the symbol resolves, even if the read then fails.
    return copyGlobal("VERIDADOR!cm_local", snapshotLayout().cmLocalSize, false, cmLocal, &cm_local_address);
}

bool loadSpstatSnapshot() {
    const SnapshotLayout& S = snapshotLayout();
    SpstatCopies& c = spstatCopies;
    Bytes hostInfo;
    // Any failure returns at once, and the globals after it keep an earlier load's copies.
    if (!loadFruMap("VERIDADOR!phy_to_log_fru", phy_to_log_fru_copy) ||
        !loadFruMap("VERIDADOR!log_to_phy_fru", log_to_phy_fru_copy) ||
        !copyTargetWord("VERIDADOR!SimOddFlag", &sim_odd_flag_copy) ||
        !copyGlobal("VERIDADOR!host_info", S.hostInfoSize, false, hostInfo))
        return false;
    // host_info is kept only for this one word; the buffer is dropped afterwards.
    c.requests_complete = viewOf(hostInfo).word(S.requestsComplete);
    if (!loadAdmSnapshot("ADM_DATA_HANDLE") ||
        !loadWriteCacheTable("VERIDADOR!ca_write_cache_table", "ca_write_cache_table=NULL\n", localWriteCache))
        return false;
    // Without a configured peer its table and read-cache state are not read: both keep what an
    // earlier run loaded.
    bool peer = spstat_peer_configured();
    if (peer && !loadWriteCacheTable("VERIDADOR!ca_peer_write_cache_table", "ca_peer_write_cache_table=NULL\n",
                                     peerWriteCache))
        return false;
    if (!copyTargetWord("VERIDADOR!ca_read_cache_state", &c.read_cache_state))
        return false;
    if (peer && !copyTargetWord("VERIDADOR!ca_peer_read_cache_state", &c.peer_read_cache_state))
        return false;
    // The 2.2 kW flag is read only when the layout asks for it; otherwise sps_2_2kw_present keeps
    // its previous value.
    return loadCmLocal() && copyTargetWord("VERIDADOR!log_enabled", &c.log_enabled) &&
           copyGlobal("VERIDADOR!hardware_information", S.hardwareInformationSize, false, hardwareInformation) &&
           copyTargetWord("VERIDADOR!zov_short_sps_test", &c.zov_short_sps_test) &&
           copyTargetWord("VERIDADOR!ca_cache_state", &c.cache_state) &&
           copyTargetWord("VERIDADOR!ca_peer_state", &c.peer_state) &&
           copyTargetWord("VERIDADOR!ca_allow_caching", &c.allow_caching) &&
           copyTargetWord("VERIDADOR!cm_WriteCacheAllowed", &c.write_cache_allowed) &&
           // Every bus's environment in one piece.
           copyGlobal("VERIDADOR!cm_environ_local", enclosureLayout().buses * enclosureLayout().environLocal.size,
                      true, environLocal) &&
           copyTargetWord("VERIDADOR!ca_ignore_sps_state", &c.ignore_sps_state) &&
           (!S.readsTwoKwSps || copyTargetWord("VERIDADOR!ZOV_2_2KwSpsPresent", &c.sps_2_2kw_present)) &&
           copyTargetWord("VERIDADOR!ZOV_CachingStatus", &c.zov_caching_status) &&
           copyTargetWord("VERIDADOR!SpsTestingInfo", &c.sps_testing_info);
}

View cmLocalCopy() { return viewOf(cmLocal); }
View environLocalCopy() { return viewOf(environLocal); }
View hardwareInformationCopy() { return viewOf(hardwareInformation); }

int cm_peer_alive() {
    // Read from the cm_local copy, so it reflects the last load; states 1 and 7 count as alive.
    std::uint32_t state = cmLocalCopy().word(snapshotLayout().peerState);
    return state == 1 || state == 7 ? 1 : 0;
}

int peer_write_cache_present() { return peerWriteCache.present ? 1 : 0; }

std::uint32_t peer_write_cache_total() {
    return peerWriteCache.present ? viewOf(peerWriteCache.bytes).word(snapshotLayout().totalPages) : 0;
}

void spstat_cache_page_counts(SpstatPageCounts* a, SpstatPageCounts* b, SpstatPageCounts* u) {
    *a = *b = *u = {};
    // All three stay zero when caching is not allowed.
    if (spstatCopies.allow_caching == 0)
        return;
    const SnapshotLayout& S = snapshotLayout();
    View local = localWriteCacheCopy();
    // The local table's counts go to b when the local SP is B, else to a; the peer gets the other
    // slot.
    SpstatPageCounts* own = spstat_local_is_spb() ? b : a;
    SpstatPageCounts* peer = own == a ? b : a;
    own->total = local.word(S.totalPages);
    own->dirty = local.word(S.dirtyPages);
    own->percent = percent_of(own->total, own->dirty);
    // Only the peer's total is known; its dirty count and percent stay 0.
    if (peer_write_cache_present())
        peer->total = peer_write_cache_total();
    // No count of dirty unassigned pages exists; the percent relates the count to itself.
    u->total = local.word(S.unassignedPages);
    u->percent = percent_of(u->total, u->total);
}

void spstat_sps_text(int which, char (&text)[kSpsTextRoom]) {
    const StatusWords& s = status_word_table;
    std::memset(text, 0, kSpsTextRoom);
    // Any which other than 0 (local) or 1 (peer) shows only the dashes.
    if (which != 0 && which != 1) {
        append(text, s.dashes);
        return;
    }
    const SnapshotLayout& S = snapshotLayout();
    bool local = which == 0;
    std::uint32_t code = hardwareInformationCopy().word(local ? S.localSpsStatus : S.peerSpsStatus);
    // The prefix is added only for the local side, needs the 2.2 kW flag, and is skipped for
    // status code 0x20000.
    if (local && spstatCopies.sps_2_2kw_present != 0 && code != 0x20000)
        append(text, "  (2.2KW)  ");
    append(text, sps_state_word(code, local));
    // Each piece is cut to the room left, so a long suffix is truncated rather than written past
    // the buffer.
    if (local)
        append(text, sps_local_suffix());
}

const char* spstat_xpe_ps_state(char letter) {
    const StatusWords& s = status_word_table;
    const EnclosureLayouts& E = enclosureLayout();
    const XpeLayout& X = E.xpe;
    // The XPE part starts at the layout's xpe offset in the environment copy.
    View xpe = environLocalCopy().part(E.environLocal.xpe, E.environLocal.size);
    // The letter is case-insensitive; anything but A or B shows dashes.
    bool a = letter == 'A' || letter == 'a';
    if (!a && letter != 'B' && letter != 'b')
        return s.dashes;
    if (!xpe.flag(a ? X.psInsertedA : X.psInsertedB))
        return s.dashes;
    // Any one of the four fault flags of that supply gives the fault word.
    bool fault = a ? xpe.flag(X.psFaultedA) || xpe.flag(X.psShutdownA) || xpe.flag(X.psThermalA) || xpe.flag(X.psAcFailA)
                   : xpe.flag(X.psFaultedB) || xpe.flag(X.psShutdownB) || xpe.flag(X.psThermalB) || xpe.flag(X.psAcFailB);
    return fault ? s.flt : s.ok;
}

const char* spstat_xpe_peer_ps_state() {
    const StatusWords& s = status_word_table;
    const EnclosureLayouts& E = enclosureLayout();
    View xpe = environLocalCopy().part(E.environLocal.xpe, E.environLocal.size);
    // Gated on supply A's inserted flag, then judged by the single peer-supplies flag.
    if (!xpe.flag(E.xpe.psInsertedA))
        return s.dashes;
    return xpe.flag(snapshotLayout().xpePeerPowerSupplies) ? s.flt : s.ok;
}

int cm_fru_valid(std::uint32_t n) {
    const Table& drives = snapshotLayout().validDrives;
    // An n at or beyond the table's count gives 0 without reading an element.
    return n < drives.count && cmLocalCopy().element(drives, n).word(u8(0)) != 0 ? 1 : 0;
}

const char* spstat_encl_type_name(std::uint32_t enclosure) {
    const EnclosureLayouts& E = enclosureLayout();
    // Position n % 8 of bus n / 8; a bus beyond the copy has no descriptor.
    constexpr std::uint32_t kEnclosuresPerBus = 8;
    const std::uint32_t bus = E.environLocal.size;
    // For example, enclosure 19 reads bus 2's block, which starts at 2 × size bytes, and takes
    // position 3 in it.
    View desc = environLocalCopy()
                    .part(enclosure / kEnclosuresPerBus * bus, bus)
                    .element(E.environLocal.descriptors, enclosure % kEnclosuresPerBus);
    return spstat_encl_type_text(desc.word(E.enclDesc.enclType));
}

}  // namespace brendl
