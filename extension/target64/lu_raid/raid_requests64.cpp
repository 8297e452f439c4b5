// The lines the request printers of the 64-bit target share: a record's age from its time stamp,
// its state history, and the verify/reconstruct record (VRTS) a SIOTS owns.
#include "target64/lu_raid/raid_requests64.h"

#include "framework/load_init.h"
#include "framework/output.h"
#include "framework/target.h"
#include "target64/printers64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace brendl::t64 {
namespace {

// This driver's table: entry 23 is the LBA-stamp checksum counter the older tables lack.
const char* const kVrtsFields[] = {
    "u_crc_bitmap", "c_crc_bitmap", "u_coh_bitmap", "c_coh_bitmap", "u_ts_bitmap", "c_ts_bitmap", "u_ws_bitmap",
    "c_ws_bitmap", "u_ss_bitmap", "c_ss_bitmap", "u_n_poc_coh_bitmap", "c_n_poc_coh_bitmap", "u_poc_coh_bitmap",
    "c_poc_coh_bitmap", "u_coh_unk_bitmap", "c_coh_unk_bitmap", "w_bitmap", "u_bitmap", "m_bitmap",
    "hard_err_bitmap", "crc_raid_bitmap", "crc_dh_bitmap", "crc_traske_bitmap", "crc_lba_stamp_bitmap",
    "media_err_bitmap", "corrupt_crc_bitmap", "corrupt_data_bitmap", "crc_unknown_bitmap", "zeroed_bitmap", "unit",
    "redundancy_group",
};

// The VRTS block by offset: thirteen 16-bit counters, the 32-bit hard-error word, fifteen more
// counters; the last of them is also the current retry mask, the retried mask follows it.
constexpr std::uint32_t kVrtsLowItems = 13, kVrtsWideItem = 13, kVrtsLastItem = 28;
constexpr std::uint32_t kVrtsWideOffset = 40, kVrtsHighOffset = 44;
constexpr std::uint32_t kCurrentRetryOffset = 72, kRetriedOffset = 74;
static_assert(kRetriedOffset + 2 == kVrtsBlockSize);
static_assert(kVrtsHighOffset + 2 * (kVrtsLastItem - kVrtsWideItem - 1) == kCurrentRetryOffset);

constexpr std::uint64_t kTicksPerSecond = 10000000;  // the clock increment counts 100 ns

std::uint32_t blockWord16(const unsigned char* block, std::uint32_t offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}
std::uint32_t blockWord32(const unsigned char* block, std::uint32_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

std::uint32_t vrtsItem(const unsigned char* block, std::uint32_t i) {
    if (i < kVrtsLowItems)
        return blockWord16(block, 2 * i);
    if (i == kVrtsWideItem)
        return blockWord32(block, kVrtsWideOffset);
    return blockWord16(block, kVrtsHighOffset + 2 * (i - kVrtsWideItem - 1));
}

void printBlanks(std::uint32_t count) { out("%s", std::string(count, ' ').c_str()); }

}  // namespace

raid::BitNames raid_vrts_field_names() { return kVrtsFields; }

void print_timestamp_delta(std::uint64_t stamp) {
    std::uint64_t ticks = 0;
    if (GetFieldData(stamp, "FL_TIMESTAMP", "ticks", sizeof ticks, &ticks) != 0) {
        printFieldDataFailure("FL_TIMESTAMP", "ticks", stamp);
        return;
    }
    print_delta_time(ticks);
}

void print_delta_time(std::uint64_t ticks) {
    const std::uint64_t now = cachedTickCount;
    if (ticks == 0 || now <= ticks)
        return;
    const std::uint64_t delta = now - ticks;
    const std::uint64_t seconds = delta * static_cast<std::uint32_t>(cachedMaxIncrement) / kTicksPerSecond;
    out(" DeltaSeconds: %d", static_cast<std::uint32_t>(seconds));
    out(" DeltaTicks: %d", static_cast<std::uint32_t>(delta));
}

void raid_print_state_history(std::uint64_t ring, std::uint32_t count, std::uint32_t next_index,
                              std::uint32_t width) {
    printBlanks(width);
    out("History: ");
    const std::uint64_t stride = GetTypeSize("RAID_COMMON_STATE");
    // An index beyond the ring would start the read past its last entry: take it as a full wrap.
    std::uint32_t k = next_index > count ? 0 : next_index;
    for (std::uint32_t j = 0; j < count; ++j) {
        if (k == 0)
            k = count;
        --k;
        // Each entry starts from 0, so a short read never repeats the previous entry's name.
        const std::uint64_t state = readTargetPointer(ring + k * stride, "RAID_COMMON_STATE");
        const char* name = symbolName(state);
        if (name[0] == '\0')
            break;
        if (j != 0 && j % kHistoryPerLine == 0) {
            out("\n");
            printBlanks(width + kHistoryContinuation);
        }
        out("[%d]:%s ", j, name);
    }
    out("\n");
}

void raid_print_vrts(std::uint64_t vrts, std::uint32_t level) {
    printIndent(level);
    if (vrts == 0) {
        out("  VRTS: 0x%p (NULL) ", vrts);
        out("\n");
        return;
    }
    out("  VRTS: 0x%0p ", vrts);
    unsigned char block[kVrtsBlockSize] = {};
    const std::uint32_t size = std::min(GetTypeSize("RAID_VR_TS"), kVrtsBlockSize);
    if (!readTargetBlock64(vrts, "RAID_VR_TS", block, static_cast<std::int32_t>(size)))
        return;
    std::uint32_t items = 0;
    if (std::uint32_t retried = blockWord16(block, kRetriedOffset)) {
        out(" %s : 0x%x", "retried_crc_bitmask", retried);
        items = 1;
    }
    if (std::uint32_t current = blockWord16(block, kCurrentRetryOffset)) {
        out(" %s : 0x%x", "current_crc_retry_bitmask", current);
        ++items;
    }
    for (std::uint32_t i = 0; i <= kVrtsLastItem; ++i) {
        if (std::uint32_t value = vrtsItem(block, i)) {
            out(i == kVrtsWideItem ? " %s: 0x%x\n" : " %s: 0x%x ", kVrtsFields[i], value);
            ++items;
        }
        if (items > kVrtsItemsPerLine) {
            out("\n");
            printBlanks(kVrtsContinuation);
            items = 0;
        }
    }
    out("\n");
}

}  // namespace brendl::t64
