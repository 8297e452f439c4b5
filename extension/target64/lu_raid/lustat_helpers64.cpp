// The lustat helpers of the 64-bit-target flavour.
#include "target64/lu_raid/lustat_helpers64.h"

#include "lu_raid/status_shared.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/drive_state64.h"
#include "target64/lu_raid/lu_progress64.h"
#include "target64/lu_raid/status64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

// Shared by the line printer and the helpers in this file. Each run replaces it through
// lustat_cache_tables.
LustatTableCache lustat_table_cache;

namespace {

// Display-state bits from fru_display_state. When either is set, the progress checkpoint is taken
// from partition 0 of the physical drive.
constexpr std::uint32_t kEqualizing = 0x400, kProactiveCopy = 0x20000;

// One field offset, kept once found; a failure is asked again.
struct KeptOffset {
    bool ready = false;
    std::uint32_t offset = 0;
};

// Once an offset is found, it is not looked up again. A failed lookup leaves ready false, so the
// next call retries. Each caller keeps its own static KeptOffset.
bool keptOffset(KeptOffset& kept, const char* type, const char* field, std::uint32_t* offset)
{
    if (!kept.ready && !lookupOffset(type, field, &kept.offset))
        return false;
    kept.ready = true;
    *offset = kept.offset;
    return true;
}

// Reads width bytes at offset in unit n's table entry and keeps the low 32 bits.
std::uint32_t unitWord(std::uint32_t n, std::uint32_t offset, std::uint32_t width)
{
    return static_cast<std::uint32_t>(readAdmValue(lustat_unit_entry(n) + offset, width));
}

std::uint32_t groupOf(std::uint32_t n)
{
    const LustatTableCache& c = lustat_table_cache;
    return unitWord(n, c.groupId, c.wordWidth);
}

// The 8-byte checkpoint field of the group that unit n belongs to. A failed offset lookup gives 0,
// which cannot be told apart from a zero checkpoint.
std::uint64_t groupCheckpoint(KeptOffset& kept, const char* field, std::uint32_t n)
{
    std::uint32_t offset = 0;
    if (!keptOffset(kept, "RAID_GROUP", field, &offset))
        return 0;
    return readAdmValue(lustat_group_entry(groupOf(n)) + offset, 8);
}

std::uint32_t cacheFlags(std::uint32_t n)
{
    const LustatTableCache& c = lustat_table_cache;
    // cache_config_flags lies inside unit_cache_params, so the two offsets are added. It is read
    // as a single byte, which holds the 0x1, 0x2 and 0x10 bits tested below.
    return unitWord(n, c.unitCacheParams + c.cacheConfigFlags, c.byteWidth);
}

// The partition fields of fru_partition_checkpoint, and the unit fields it reads after them.
struct PartitionLayout {
    bool ready = false;
    std::uint32_t fruTabl = 0, fruSize = 0, partitionTable = 0, partitionSize = 0, lun = 0, index = 0;
};
struct CheckpointLayout {
    bool ready = false;
    std::uint32_t glutTabl = 0, unitSize = 0, fruInfo = 0, fruInfoSize = 0, checkpoint = 0;
};

// This follows the same caching as the line layouts. Zero type sizes return true with ready false
// and are looked up again on the next call.
bool partitionLayout(PartitionLayout* out)
{
    static PartitionLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    PartitionLayout l;
    if (!lookupOffset("ADM_DATA", "fru_tabl", &l.fruTabl))
        return false;
    l.fruSize = GetTypeSize("FRU");
    if (!lookupOffset("FRU", "partition_table", &l.partitionTable))
        return false;
    l.partitionSize = GetTypeSize("FRU_TBL_PARTITION_TABLE");
    if (!lookupOffset("FRU_TBL_PARTITION_TABLE", "lun", &l.lun) ||
        !lookupOffset("FRU_TBL_PARTITION_TABLE", "lun_fru_info_index", &l.index))
        return false;
    l.ready = l.fruSize != 0 && l.partitionSize != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

bool checkpointLayout(CheckpointLayout* out)
{
    static CheckpointLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    CheckpointLayout l;
    if (!lookupOffset("ADM_DATA", "glut_tabl", &l.glutTabl))
        return false;
    l.unitSize = GetTypeSize("LOGICAL_UNIT");
    if (!lookupOffset("LOGICAL_UNIT", "fru_info", &l.fruInfo))
        return false;
    l.fruInfoSize = GetTypeSize("GLUT_FRU_INFO");
    if (!lookupOffset("GLUT_FRU_INFO", "checkpoint", &l.checkpoint))
        return false;
    l.ready = l.unitSize != 0 && l.fruInfoSize != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

}  // namespace

bool lustat_cache_tables()
{
    LustatTableCache c;
    // A failed fill leaves no table of an earlier run behind.
    lustat_table_cache = c;
    if (!lookupOffset("ADM_DATA", "glut_tabl", &c.glutTabl) ||
        !lookupOffset("ADM_DATA", "raid_group_tabl", &c.raidGroupTabl) ||
        !lookupOffset("LOGICAL_UNIT", "unit_cache_params", &c.unitCacheParams) ||
        !lookupOffset("LOGICAL_UNIT", "state", &c.state) || !lookupOffset("LOGICAL_UNIT", "group_id", &c.groupId) ||
        !lookupOffset("UNIT_CACHE_PARAMS", "cache_config_flags", &c.cacheConfigFlags))
        return false;
    c.unitSize = GetTypeSize("LOGICAL_UNIT");
    c.groupSize = GetTypeSize("RAID_GROUP");
    // The state width is clamped to 4 bytes so the state fits the 32-bit result.
    c.stateWidth = std::min<std::uint32_t>(GetTypeSize("LU_STATE"), 4);
    // Both table addresses are read through admDataAddress, so it must be set before the refill.
    c.unitTable = readTargetPointer(admDataAddress + c.glutTabl, "LOGICAL_UNIT");
    c.groupTable = readTargetPointer(admDataAddress + c.raidGroupTabl, "RAID_GROUP");
    lustat_table_cache = c;
    return true;
}

std::uint64_t lustat_unit_entry(std::uint32_t n)
{
    // The entry address is the table plus n times the entry size, with the product kept to 32
    // bits. For example, an entry size of 0x200 and n = 5 give table + 0xA00.
    return lustat_table_cache.unitTable + std::uint32_t(n * lustat_table_cache.unitSize);
}

std::uint64_t lustat_group_entry(std::uint32_t g)
{
    return lustat_table_cache.groupTable + std::uint32_t(g * lustat_table_cache.groupSize);
}

std::uint32_t lustat_lu_state(std::uint32_t n)
{
    const LustatTableCache& c = lustat_table_cache;
    return unitWord(n, c.state, c.stateWidth);
}

std::uint64_t fru_partition_checkpoint(std::uint64_t adm, std::uint32_t f, std::uint32_t p)
{
    PartitionLayout l;
    if (!partitionLayout(&l))
        return 0;
    // The drive and partition numbers only place the reads in the target's table.
    const std::uint64_t partition = readAdmValue(adm + l.fruTabl, 8) + std::uint32_t(f * l.fruSize) +
                                    l.partitionTable + std::uint32_t(p * l.partitionSize);
    const std::uint32_t lun = static_cast<std::uint32_t>(readAdmValue(partition + l.lun, 4));
    // A partition holding no unit has no checkpoint.
    if (lun == kNoEntry)
        return 0;
    const std::uint32_t index = static_cast<std::uint32_t>(readAdmValue(partition + l.index, 4));
    CheckpointLayout u;
    if (!checkpointLayout(&u))
        return 0;
    const std::uint64_t units = readAdmValue(adm + u.glutTabl, 8);
    // The partition's unit number and fru_info index lead to that unit's GLUT_FRU_INFO entry,
    // whose 8-byte checkpoint is returned.
    return readAdmValue(units + std::uint32_t(lun * u.unitSize) + u.fruInfo + std::uint32_t(index * u.fruInfoSize) +
                            u.checkpoint,
                        8);
}

std::uint64_t lu_rg_logical_exp_chkpt(std::uint32_t n)
{
    static KeptOffset kept;
    return groupCheckpoint(kept, "logical_exp_chkpt", n);
}

std::uint64_t lu_rg_physical_exp_chkpt(std::uint32_t n)
{
    static KeptOffset kept;
    return groupCheckpoint(kept, "physical_exp_chkpt", n);
}

std::uint32_t lustat_fru_progress(std::uint32_t n, std::uint32_t p)
{
    const std::uint64_t adm = admDataAddress;
    const std::uint32_t f = adm_lu_fru(adm, n, p);
    // A drive outside the map has no physical number to measure.
    if (f >= kDrives64)
        return 0;
    const std::uint32_t physical = log_to_phy_fru_copy[f];
    const std::uint32_t code = fru_display_state(adm, f);
    static KeptOffset partitionIndex;
    std::uint32_t offset = 0;
    if (!keptOffset(partitionIndex, "LOGICAL_UNIT", "partition_index", &offset))
        return 0;
    const std::uint32_t partition = unitWord(n, offset, lustat_table_cache.wordWidth);
    // Equalizing or proactive-copy drives take partition 0 of the physical drive. Any other drive
    // takes the unit's own partition on the logical drive. For example, display state 0x400
    // selects the physical drive.
    const std::uint64_t checkpoint = code & (kEqualizing | kProactiveCopy)
                                         ? fru_partition_checkpoint(adm, physical, 0)
                                         : fru_partition_checkpoint(adm, f, partition);
    // An expanding unit is measured against its pre-expansion geometry in two cases: the group's
    // logical checkpoint is still 0, or the disk checkpoint is past the physical expansion
    // checkpoint. Otherwise the current drive count and address offset are used.
    if (adm_lu_is_expanding(adm, n) &&
        (lu_rg_logical_exp_chkpt(n) == 0 || checkpoint > lu_rg_physical_exp_chkpt(n)))
        return lu_progress_percent(n, adm_lu_pre_exp_num_frus(adm, n), adm_lu_pre_exp_addr_offset(adm, n), checkpoint);
    return lu_progress_percent(n, adm_lu_num_frus(adm, n), adm_lu_address_offset(adm, n), checkpoint);
}

int lustat_lu_peer_enabled(std::uint32_t n)
{
    const std::uint32_t state = lustat_lu_state(n);
    // The peer-enabled states 14 and 15 from the header's comment.
    return state == 14 || state == 15 ? 1 : 0;
}

int lustat_lu_local_enabled(std::uint32_t n)
{
    const std::uint32_t state = lustat_lu_state(n);
    return state == 5 || state == 6 ? 1 : 0;
}

int lustat_lu_cache_dirty(std::uint32_t n)
{
    static KeptOffset kept;
    std::uint32_t offset = 0;
    // A failed offset lookup reports the cache as not dirty.
    if (!keptOffset(kept, "UNIT_CACHE_PARAMS", "cache_dirty_word", &offset))
        return 0;
    const LustatTableCache& c = lustat_table_cache;
    // cache_dirty_word lies inside unit_cache_params, and any nonzero word counts as dirty.
    return unitWord(n, c.unitCacheParams + offset, c.wordWidth) != 0 ? 1 : 0;
}

int lustat_lu_write_cache_enabled(std::uint32_t n)
{
    // These bit positions match the ones the line printer rebuilds for the cache column.
    return (cacheFlags(n) & 0x2) != 0 ? 1 : 0;
}

int lustat_lu_read_cache_enabled(std::uint32_t n)
{
    return (cacheFlags(n) & 0x1) != 0 ? 1 : 0;
}

int lustat_lu_ze5_log_enabled(std::uint32_t n)
{
    return (cacheFlags(n) & 0x10) != 0 ? 1 : 0;
}

}  // namespace brendl::t64
