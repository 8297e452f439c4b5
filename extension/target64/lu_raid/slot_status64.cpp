// The drive-slot status of the 64-bit-target flavour.
#include "target64/lu_raid/slot_status64.h"

#include "lu_raid/status_shared.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/drive_state64.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace brendl::t64 {

namespace {

// kNone (-1) marks an empty group slot, a free partition or a drive with no hot_fru, because
// fields are read as signed 32-bit words and an all-ones field becomes -1.
constexpr std::int32_t kNone = -1;
constexpr std::uint32_t kHotSpare = 0x20000, kRaid5 = 0x1000, kRaid3 = 0x100000;
constexpr std::uint32_t kEnabled = 0x100, kUnbound = 0x40;
constexpr std::uint32_t kRgExpanding = 0x4, kExpansionFru = 0x10;

// The type information of the slot status, kept once all of it was found.
struct SlotLayout {
    bool ready = false;
    std::uint32_t fruTable = 0, fruSize = 0, partitionTable = 0, lun = 0, partitionSize = 0;
    std::uint32_t groupTable = 0, groupSize = 0, lunList = 0, groupId = 0, wordSize = 0;
};

// Resolves every offset and size by type and field name, and keeps the result in the static only
// when all four sizes are nonzero. It returns false only when an offset lookup fails. A layout
// with a zero size is still returned with true and ready false, and it is not kept, so the next
// call looks everything up again.
bool slotLayout(SlotLayout* out)
{
    static SlotLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    SlotLayout l;
    if (!lookupOffset("ADM_DATA", "fru_tabl", &l.fruTable))
        return false;
    l.fruSize = GetTypeSize("FRU");
    if (!lookupOffset("FRU", "partition_table", &l.partitionTable) ||
        !lookupOffset("FRU_TBL_PARTITION_TABLE", "lun", &l.lun))
        return false;
    l.partitionSize = GetTypeSize("FRU_TBL_PARTITION_TABLE");
    if (!lookupOffset("ADM_DATA", "raid_group_tabl", &l.groupTable))
        return false;
    l.groupSize = GetTypeSize("RAID_GROUP");
    if (!lookupOffset("RAID_GROUP", "lun_list", &l.lunList) || !lookupOffset("FRU", "group_id", &l.groupId))
        return false;
    // Clamped to 4 to match the 4 bytes word() reads: a type size of 8 gives a stride of 4, and a
    // size of 0 leaves the layout not ready.
    l.wordSize = std::min<std::uint32_t>(GetTypeSize("UINT_32"), 4);
    l.ready = l.fruSize != 0 && l.partitionSize != 0 && l.groupSize != 0 && l.wordSize != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

// readAdmValue's 4-byte result is cast to signed, so an all-ones field compares equal to kNone.
std::int32_t word(std::uint64_t address)
{
    return static_cast<std::int32_t>(readAdmValue(address, 4));
}

// A 4-byte field of a drive entry; false after the failure text.
bool fruField(std::uint64_t entry, const char* field, std::uint32_t* value)
{
    *value = 0;
    // GetFieldData returns 0 on success. Zeroing *value first makes a failed read give 0.
    if (GetFieldData(entry, "FRU", field, sizeof *value, value) == 0)
        return true;
    printFieldDataFailure("FRU", field, entry);
    return false;
}

// The table pointer is read again on each call, as 8 bytes at admDataAddress plus the fru_tabl
// offset.
std::uint64_t fruTablePointer(const SlotLayout& l)
{
    return readAdmValue(admDataAddress + l.fruTable, 8);
}

}  // namespace

// The physical drive is mapped to a logical index through phy_to_log_fru_copy. Partition units,
// the display code and group ids are read, a hot spare's partitions may stand in, and the code and
// flag are then adjusted. The record is written only at the end, so every early return leaves it
// untouched.
std::uint32_t spstat_slot_status(SlotStatusRecord* record)
{
    const std::uint32_t drive = record->drive;
    // The drive map has an entry for each of the 960 drives only.
    if (drive >= kDrives64)
        return 0;
    SlotLayout l;
    if (!slotLayout(&l))
        return 0;
    const std::uint64_t adm = admDataAddress;
    const std::uint32_t x = phy_to_log_fru_copy[drive];
    // The map's entry only places the reads in the target's table.
    const std::uint64_t entry = fruTablePointer(l) + std::uint32_t(x * l.fruSize);

    std::int32_t luns[SlotStatusRecord::kPartitions];
    for (std::uint32_t i = 0; i < SlotStatusRecord::kPartitions; ++i)
        luns[i] = word(entry + l.partitionTable + std::uint32_t(i * l.partitionSize) + l.lun);
    std::uint32_t code = fru_display_state(adm, x);
    std::int32_t groups[SlotStatusRecord::kGroups];
    for (std::uint32_t i = 0; i < SlotStatusRecord::kGroups; ++i)
        groups[i] = word(entry + l.groupId + std::uint32_t(i * l.wordSize));

    std::uint32_t numLuns = 0, hotFru = 0, fruFlags = 0;
    if (!fruField(entry, "num_luns", &numLuns))
        return 0;
    // used counts slots that are not -1 anywhere in the 8 slots; the loop below then walks the
    // spare's first used slots.
    const std::uint32_t used =
        static_cast<std::uint32_t>(std::count_if(std::begin(groups), std::end(groups), [](std::int32_t g) { return g != kNone; }));
    if (!fruField(entry, "hot_fru", &hotFru))
        return 0;

    if (used != 0) {
        if (static_cast<std::int32_t>(hotFru) == kNone) {
            // The mask keeps bits 12 to 23 of the unit type before comparing with kHotSpare.
            if (luns[0] != kNone && (adm_lu_unit_type(adm, luns[0]) & 0xFFF000) == kHotSpare && (code & kEnabled))
                code = 0x4000;
        } else {
            // The first of the spare's groups whose lun list starts with a unit that is not a hot
            // spare makes the spare's partitions replace luns, and the scan ends there.
            for (std::uint32_t k = 0; k < used; ++k) {
                const std::uint64_t spare = fruTablePointer(l) + std::uint32_t(hotFru * l.fruSize);
                const std::int32_t g = word(spare + l.groupId + std::uint32_t(k * l.wordSize));
                if (g == kNone)
                    continue;
                const std::uint32_t first = adm_rg_lun_list_entry(adm, g, 0);
                if (first == kNoEntry || adm_lu_unit_type_is(adm, first, kHotSpare))
                    continue;
                // The spare stands in: its partitions show.
                for (std::uint32_t i = 0; i < SlotStatusRecord::kPartitions; ++i) {
                    const std::uint64_t partition =
                        fruTablePointer(l) + std::uint32_t(hotFru * l.fruSize) + l.partitionTable +
                        std::uint32_t(i * l.partitionSize);
                    std::uint32_t lun = 0;
                    if (GetFieldData(partition, "FRU_TBL_PARTITION_TABLE", "lun", sizeof lun, &lun) != 0) {
                        printFieldDataFailure("FRU_TBL_PARTITION_TABLE", "lun", partition);
                        return 0;
                    }
                    luns[i] = static_cast<std::int32_t>(lun);
                }
                break;
            }
        }
    }

    if (!fruField(entry, "fru_flags", &fruFlags))
        return 0;
    // This overrides a 0x4000 set above. It needs an expanding group, kExpansionFru in fru_flags,
    // and kEnabled or kUnbound in the code.
    for (std::int32_t g : groups)
        if (g != kNone && adm_rg_state_flags_test(adm, g, kRgExpanding) != 0 && (fruFlags & kExpansionFru) &&
            (code & (kEnabled | kUnbound)))
            code = 0x2000;

    std::uint32_t type = 0;
    // The unit type comes from the first partition in use after any spare substitution, and stays
    // 0 when all are free.
    for (std::int32_t lun : luns)
        if (lun != kNone) {
            type = adm_lu_unit_type(adm, lun);
            break;
        }
    // Exact equality here, unlike the masked hot-spare test.
    const bool parityUnit = type == kRaid5 || type == kRaid3;
    // For a drive whose validity byte is 1, code 0x40 gives 1, and so does code 0 or 1 when the
    // unit type is kRaid5 or kRaid3.
    const std::uint32_t flag =
        cm_local_fru_valid(drive) == 1 && ((code & kUnbound) || (parityUnit && (code == 1 || code == 0))) ? 1 : 0;

    std::memcpy(record->luns, luns, sizeof luns);
    record->code = code;
    record->unit_type = type;
    record->flag = flag;
    std::memcpy(record->groups, groups, sizeof groups);
    record->num_luns = numLuns;
    // fru_to_encl_slot writes enclosure and slot, and its return value becomes both the marker and
    // the result.
    record->filled = static_cast<std::uint32_t>(fru_to_encl_slot(drive, &record->enclosure, &record->slot));
    return record->filled;
}

std::uint32_t cm_local_fru_valid(std::uint32_t d)
{
    if (d >= kDrives64)
        return 0;
    std::uint32_t offset = 0;
    if (!lookupOffset("CM_LOCAL", "valid_frus", &offset))
        return 0;
    const std::uint32_t size = GetTypeSize("UINT_8E");
    // One byte per drive, at stride GetTypeSize("UINT_8E").
    return static_cast<std::uint32_t>(readAdmValue(cm_local_address + offset + std::uint32_t(d * size), 1));
}

int rg_flags_test(const std::uint8_t* copy, std::size_t size, std::uint32_t g, std::uint32_t mask)
{
    // The 8-byte pointer at byte 696 must lie inside the copy, so size must be at least 704.
    if (size < kAdmImageGroupTable + 8)
        return 0;
    std::uint64_t table = 0;
    // memcpy reads the unaligned pointer in host byte order.
    std::memcpy(&table, copy + kAdmImageGroupTable, sizeof table);
    return rg_flags_test_at(copy, size, table, g, mask);
}

int rg_flags_test_at(const std::uint8_t* copy, std::size_t size, std::uint64_t table, std::uint32_t g,
                     std::uint32_t mask)
{
    if (g >= kRaidGroups64)
        return 0;
    // For g = 2 and table = 0x1000, at = 0x1000 + 3664 + 4 = 0x1E54.
    const std::uint64_t at = table + std::uint64_t(g) * kAdmImageGroupSize + 4;
    if (table > size || at + 4 > size)
        return 0;
    std::uint32_t flags = 0;
    std::memcpy(&flags, copy + at, sizeof flags);
    if (mask == 0)
        return flags == 0 ? 1 : 0;
    return (flags & mask) != 0 ? 1 : 0;
}

}  // namespace brendl::t64
