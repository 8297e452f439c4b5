// The storage-processor status readers of the 64-bit-target flavour.
#include "target64/lu_raid/spstat_readers64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "lu_raid/status_shared.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl::t64 {

// All three start at 0 and are set by the status commands; the hook below clears them.
std::uint64_t hardware_information_address = 0;
std::uint64_t write_cache_table_address = 0;
std::uint64_t peer_write_cache_table_address = 0;

namespace {

// The addresses !spstat loaded stay for later runs and views until the library is loaded again.
const ResetHook resetAddresses([] {
    hardware_information_address = write_cache_table_address = peer_write_cache_table_address = 0;
});

constexpr const char* kCmLocalSymbol = "VERIDADOR!cm_local";
constexpr const char* kSpsInfoSymbol = "VERIDADOR!ZOV_SpsInfo";
constexpr const char* kWriteCacheTable = "CA_WRITE_CACHE_TABLE";
constexpr std::uint64_t kPeerAlive = 1, kPeerAsyncReady = 7;

// GetFieldOffset returns 0 on success; on failure the failure text is printed first.
bool offsetOf(const char* type, const char* field, std::uint32_t* offset)
{
    if (GetFieldOffset(type, field, offset) == 0)
        return true;
    printFieldOffsetFailure(field, type);
    return false;
}

// 4 bytes into a zeroed word; a failed read gives 0.
std::uint32_t readWord(std::uint64_t address)
{
    std::uint32_t value = 0;
    std::uint32_t got = 0;
    host::readMemory(address, &value, sizeof value, &got);
    return value;
}

// The word at table + the offset of the write-cache table's field; 0 after a failed lookup.
std::uint32_t tableWord(std::uint64_t table, const char* field)
{
    std::uint32_t offset = 0;
    return offsetOf(kWriteCacheTable, field, &offset) ? readWord(table + offset) : 0;
}

void append(char (&text)[kSpsText64Room], const char* part)
{
    // The room left for strncat keeps one byte for the terminator, so an over-long part is cut.
    // With 98 bytes used, one character fits. The text must already be NUL-terminated.
    const std::size_t used = std::strlen(text);
    std::strncat(text, part, sizeof text - used - 1);
}

// The word of SAFE_HW_STATUS.pbu_info (the local SP's SPS status) plus after; 0 after a failed
// lookup.
std::uint32_t spsWord(std::uint32_t after)
{
    std::uint32_t safeInfo = 0, pbuInfo = 0;
    if (!offsetOf("HW_STATUS", "safe_info", &safeInfo) || !offsetOf("SAFE_HW_STATUS", "pbu_info", &pbuInfo))
        return 0;
    // The offsets are looked up on each call.
    return readWord(hardware_information_address + safeInfo + pbuInfo + after);
}

}  // namespace

int cm_peer_alive()
{
    // The symbol is resolved only while the address is still 0.
    if (cm_local_address == 0)
        cm_local_address = host::getExpression(kCmLocalSymbol);
    // The record-mode call loads CM_LOCAL at that address, and the field-mode calls with address 0
    // then read from it. A failed load is only reported.
    if (GetShortField(cm_local_address, "CM_LOCAL", kShortRecord) != 0)
        out("Initing failed at %p for CM_LOCAL\n", cm_local_address);
    if (GetShortField(0, "peer_state", kShortField) == kPeerAlive)
        return 1;
    return GetShortField(0, "peer_state", kShortField) == kPeerAsyncReady ? 1 : 0;
}

int spstat_peer_table_present()
{
    std::uint64_t head = 0;
    std::uint32_t got = 0;
    // head starts at 0, so a failed read also counts as absent.
    host::readMemory(peer_write_cache_table_address, &head, sizeof head, &got);
    return head != 0 ? 1 : 0;
}

std::uint32_t spstat_local_total_pages()
{
    return tableWord(write_cache_table_address, "total_number_of_pages");
}

std::uint32_t spstat_local_dirty_pages()
{
    std::uint32_t lru = 0, length = 0;
    // The dirty count is the queue_length of the cache_lru inside the local table.
    if (!offsetOf(kWriteCacheTable, "cache_lru", &lru) || !offsetOf("CA_CACHE_LRU", "queue_length", &length))
        return 0;
    return readWord(write_cache_table_address + lru + length);
}

std::uint32_t spstat_unassigned_pages()
{
    return tableWord(write_cache_table_address, "total_unassigned_pages");
}

std::uint32_t spstat_peer_total_pages()
{
    if (spstat_peer_table_present() == 0)
        return 0;
    return tableWord(peer_write_cache_table_address, "total_number_of_pages");
}

void spstat_cache_page_counts(spstat_page_counts* a, spstat_page_counts* b, spstat_page_counts* u)
{
    // When caching is not allowed, a and b are zeroed, and so are u's percent and total.
    if (spstatCopies.allow_caching == 0) {
        *a = {};
        *b = {};
        u->percent = 0;
        u->total = 0;
        return;
    }
    // With sim_odd_flag_copy set, the local counts go into b and the peer's into a.
    spstat_page_counts* local = sim_odd_flag_copy != 0 ? b : a;
    spstat_page_counts* peer = local == a ? b : a;
    local->total = spstat_local_total_pages();
    local->dirty = spstat_local_dirty_pages();
    local->percent = percent_of(local->total, local->dirty);
    // Only the peer's total is shown; its dirty count and percent stay 0.
    peer->total = spstat_peer_table_present() == 1 ? spstat_peer_total_pages() : 0;
    peer->dirty = 0;
    peer->percent = 0;
    // No count of dirty unassigned pages exists; the percent relates the count to itself.
    u->total = spstat_unassigned_pages();
    u->dirty = spstat_unassigned_pages();
    u->percent = percent_of(u->total, u->dirty);
}

std::uint32_t spstat_sps_status()
{
    return spsWord(0);
}

// The peer SP's code is kept in the word after the local one.
std::uint32_t spstat_peer_sps_status()
{
    return spsWord(4);
}

void spstat_sps_model_text(std::uint32_t status, char (&out)[kSpsModelRoom])
{
    const std::uint64_t info = host::getExpression(kSpsInfoSymbol);
    char model[8] = {};
    const char* text = "?.?KW";
    if (GetFieldData(info, "ZOV_SPS_INFO", "spsModelIdQueryResp", sizeof model, model) != 0)
        printFieldDataFailure("ZOV_SPS_INFO", "spsModelIdQueryResp", info);
    else if (std::memcmp(model, "1200", 4) == 0)
        text = "1.2KW";
    else if (status & 0x2)
        text = "1.0KW";
    else if (status & 0x200)
        text = "2.2KW";
    // Each text is 5 characters plus its terminator, which fills the 6 bytes exactly.
    std::memcpy(out, text, kSpsModelRoom);
}

void spstat_sps_text(int which, char (&buffer)[kSpsText64Room])
{
    std::memset(buffer, 0, sizeof buffer);
    const bool local = which == 0;
    // When which is neither 0 nor 1, 0x20000 goes to sps_state_word unchanged.
    std::uint32_t status = 0x20000;
    if (which == 0)
        status = spstat_sps_status();
    else if (which == 1)
        status = spstat_peer_sps_status();
    // For the local SP, a readable "1200" model gives " (1.2KW) " before the state word, and the
    // local suffix follows it.
    if (local && status != 0x20000) {
        char model[kSpsModelRoom];
        spstat_sps_model_text(status, model);
        append(buffer, " (");
        append(buffer, model);
        append(buffer, ") ");
    }
    append(buffer, sps_state_word(status, local));
    if (local)
        append(buffer, sps_local_suffix());
}

}  // namespace brendl::t64
