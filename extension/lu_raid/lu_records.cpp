/*
 * Reads array-database records from the target and computes display values over a host copy of
 * ADM_DATA. A target read resolves VERIDADOR!adm_data_ptr, reads the ADM_DATA address, reads a
 * table pointer at a field offset of it, then reads entry n at table + n * record size. The
 * raid_read_adm_* readers skip the first two steps and use cachedRaidGroupTable, cachedFruTable
 * and cachedLogicalUnitTable. The computations read only an AdmImage. Before indexing, they check
 * drive, group and unit numbers with entryNumber against the layout's counts. Every record size
 * comes from luRaidLayouts, so readers and computations follow the current flavour's layout.
 */
#include "lu_raid/lu_records.h"

#include "framework/adm_tables32.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "lu_raid/status_shared.h"

namespace brendl {
namespace {

// This one text is both the symbol that gets resolved and the name printed in a failed read.
constexpr const char* kAdmDataPointer = "VERIDADOR!adm_data_ptr";

// Unit types, and the unit and drive bits these computations test.
constexpr std::uint32_t kRaid5 = 0x1000, kDisk = 0x2000, kRaid0 = 0x8000, kMirror = 0x10000, kHotSpare = 0x20000,
                        kRaid10 = 0x80000, kRaid3 = 0x100000, kRaid6 = 0x800000;
constexpr std::uint32_t kLuExpanding = 0x40000;
constexpr std::uint32_t kHostAttributes = 0x700000;  // LU_GENERAL, LU_SP_ONLY, LU_DRAVEL_ONLY
constexpr std::uint32_t kFruZeroing = 0x80;
constexpr std::uint32_t kProactiveSparing = 2;

// Plain 32-bit arithmetic with no bound on n. For example, table 0x1000, n 3 and size 0x200 give
// 0x1600.
std::uint32_t entryAddress(std::uint32_t table, std::uint32_t n, std::uint32_t size) { return table + n * size; }

}  // namespace

// Each record is sized for the current flavour, so a record made under one flavour fits only that
// flavour's reads.
Record logicalUnitRecord() { return Record(luRaidLayouts().unit.size); }
Record raidGroupRecord() { return Record(luRaidLayouts().group.size); }
Record fruRecord() { return Record(luRaidLayouts().fru.size); }

// A zero from resolveSymbol counts as failure. On any failure *adm is left unchanged.
bool readAdmDataPointer(std::uint32_t* adm) {
    std::uint64_t symbol = resolveSymbol(kAdmDataPointer);
    if (symbol == 0)
        return false;
    std::uint32_t address = 0;
    if (!readTargetRecord(symbol, kAdmDataPointer, &address, sizeof address))
        return false;
    *adm = address;
    return true;
}

// admDataAddress is updated only after a successful read. A failure leaves its earlier value.
bool readAdmDataAddress(std::uint32_t* adm) {
    if (!readAdmDataPointer(adm))
        return false;
    admDataAddress = *adm;
    return true;
}

// The && short-circuits, so the table pointer is read only after the ADM_DATA address has been
// read. On failure *table keeps its old value.
bool readAdmTablePointer(std::uint32_t tableField, const char* tableName, std::uint32_t* table) {
    std::uint32_t adm = 0;
    return readAdmDataAddress(&adm) &&
           readTargetRecord(std::uint32_t(adm + tableField), tableName, table, sizeof *table);
}

// This single-read form is used by get_logical_unit and raid_read_adm_lu. lg_read_logical_unit
// uses readBlock instead.
bool read_logical_unit(std::uint32_t address, Record& unit) { return unit.readOnce(address, "LOGICAL_UNIT"); }

// n is not checked against the table size here. partition_unit_info does that check before
// calling.
bool get_logical_unit(std::uint32_t n, Record& unit, const char* tableName) {
    std::uint32_t table = 0;
    if (!readAdmTablePointer(target32().admTables->logicalUnitTable, tableName, &table))
        return false;
    return read_logical_unit(entryAddress(table, n, luRaidLayouts().unit.size), unit);
}

// lun is signed so a negative drive-slot value is rejected along with values past the unit count.
View partition_unit_info(std::int32_t lun, std::uint32_t position, Record& unit) {
    const LuRaidLayouts& L = luRaidLayouts();
    if (lun < 0 || static_cast<std::uint32_t>(lun) >= L.adm.units.count)
        return View();
    // The record is replaced before the read, so a failed read leaves no previous unit's bytes
    // behind.
    unit = logicalUnitRecord();
    if (!get_logical_unit(static_cast<std::uint32_t>(lun), unit))
        return View();
    return unit.view().element(L.unit.fruInfo, position);
}

bool read_raid_group(std::uint32_t address, Record& group) { return group.readBlock(address, "RAID_GROUP"); }

// No ADM_DATA read happens here. The address cached earlier is used as it stands.
bool raid_read_adm_rg(std::uint32_t n, Record& group) {
    return group.readBlock(entryAddress(cachedRaidGroupTable, n, luRaidLayouts().group.size), "RAID_GROUP");
}

bool raid_read_adm_rg(std::uint32_t n, Record& group, std::uint32_t* kept) {
    return group.readBlockKeepingPieces(entryAddress(cachedRaidGroupTable, n, luRaidLayouts().group.size), "RAID_GROUP",
                                        kept);
}

bool raid_read_adm_fru(std::uint32_t n, Record& fru) {
    return fru.readBlock(entryAddress(cachedFruTable, n, luRaidLayouts().fru.size), "FRU");
}

bool raid_read_adm_lu(std::uint32_t n, Record& unit) {
    return unit.readOnce(entryAddress(cachedLogicalUnitTable, n, luRaidLayouts().unit.size), "LOGICAL_UNIT");
}

// g is not bounds-checked. tableName names only the table-pointer read, and the record itself is
// reported as "RAID_GROUP".
bool lg_read_raid_group(std::uint32_t g, Record& group, const char* tableName) {
    std::uint32_t table = 0;
    if (!readAdmTablePointer(target32().admTables->raidGroupTable, tableName, &table))
        return false;
    return group.readBlock(entryAddress(table, g, luRaidLayouts().group.size), "RAID_GROUP");
}

bool lg_read_logical_unit(std::uint32_t u, Record& unit) {
    std::uint32_t table = 0;
    if (!readAdmTablePointer(target32().admTables->logicalUnitTable, "LOGICAL_UNIT", &table))
        return false;
    return unit.readBlock(entryAddress(table, u, luRaidLayouts().unit.size), "LOGICAL_UNIT");
}

// The returned bits are drawn by lustat_print_drive_note: 0 is OFF, 0x1 DEAD, 0x2 PUP, 0x10000
// PROB, 0x200 REB, 0x400 EQZ and 0x20000 PC. The drive's own state decides the early returns.
// Otherwise a base code from the rebuild and spare fields is combined with bits from each unit
// holding a partition on the drive.
std::uint32_t fru_display_state(const AdmImage& adm, std::uint32_t n) {
    const LuRaidLayouts& L = luRaidLayouts();
    if (entryNumber(n, L.adm.frus) == kNoEntry)
        return 0;
    View f = adm.fru(n);
    std::uint32_t state = f.word(L.fru.state);
    std::uint32_t fruFlags = f.word(L.fru.fruFlags);
    std::uint32_t numLuns = f.word(L.fru.numLuns);
    // A drive in state 0 shows as PROB when pdState is 2, and as DEAD otherwise.
    if (state == 0)
        return f.word(L.fru.pdState) == 2 ? 0x10000 : 1;
    if (state == 1)
        return 0;
    // Any non-zero cmElement gives PUP, whatever the state.
    if (state == 2 || state == 3 || f.word(L.fru.cmElement) != 0)
        return 2;
    // This case covers a state-4 drive holding no units. With fruFlags bit 0x200000 it gets
    // 0x8000, without it 0x40.
    if (state == 4 && numLuns == 0)
        return fruFlags & 0x200000 ? 0x8000 : 0x40;

    // The base code is tested in order: 0x400 of fruFlags clears it; rebuild bits give REB;
    // failing both, the hot spare decides.
    std::uint32_t code = 0;
    if (fruFlags & 0x400) {
        code = 0;
    } else if ((fruFlags & 0x800) || f.word(L.fru.rebuildCmElement) != 0) {
        code = 0x200;
    } else {
        // The spare's own rebuild element marks a copy onto it. A proactive sparing kind gives PC
        // (0x20000), any other kind EQZ (0x400).
        std::int32_t spare = entryNumber(f.word(L.fru.hotFru), L.adm.frus);
        if (spare != kNoEntry && adm.fru(spare).word(L.fru.rebuildCmElement) != 0)
            code = f.word(L.fru.hotFruType) == kProactiveSparing ? 0x20000 : 0x400;
    }

    std::uint32_t seen = 0;
    // seen counts only occupied slots. Slots whose unit number falls outside the table are skipped
    // without counting, and the loop stops once numLuns units have been seen.
    for (std::uint32_t p = 0; p < L.fru.partitions.count && seen < numLuns; ++p) {
        View slot = f.element(L.fru.partitions, p);
        std::int32_t lun = entryNumber(slot.word(L.partition.lun), L.adm.units);
        if (lun == kNoEntry)
            continue;
        ++seen;
        View u = adm.unit(lun);
        // The slot's index into the unit's position records is used without its own check here.
        View position = u.element(L.unit.fruInfo, slot.word(L.partition.lunFruInfoIndex));
        std::uint32_t unitState = u.word(L.unit.state);
        // A unit whose attributes have none of the host bits is treated as unsupported at once.
        bool supported = (u.word(L.unit.luAttributes) & kHostAttributes) != 0;
        if (supported) {
            switch (unitState) {
            case 1: case 12:
                code |= 0x20;
                break;
            case 3: case 4: case 13: case 14:
                code |= 0x80;
                break;
            // Other known states add 0x100 only on a state-4 drive. On any other drive state they
            // make the unit unsupported.
            case 2: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
            case 15: case 16: case 17: case 18: case 19: case 20:
                if (state == 4)
                    code |= 0x100;
                else
                    supported = false;
                break;
            default:
                supported = false;
            }
        }
        // An unsupported unit clears every bit gathered so far, base code included. Later slots
        // can still add bits. For example, REB 0x200 followed by an unsupported unit leaves 0
        // (OFF) unless a later unit sets something.
        if (!supported) {
            code = 0;
            out("\n ERROR - Host state is not supported for this LU_STATE %d.\n", unitState);
        }
        // Expansion is shown only when no rebuild is in progress on the drive.
        if ((u.word(L.unit.flags) & kLuExpanding) && !(code & 0x200))
            code |= 0x2000;
        if (position.word(L.fruInfo.flags) & kFruZeroing)
            code |= 0x8000;
    }
    return code;
}

// The bool results convert to 0 or 1. For example, mask 0 with flags 0 gives 1, and mask 0x6 with
// flags 0x4 gives 1.
int rg_flags_test(const AdmImage& adm, std::uint32_t n, std::uint32_t mask) {
    const LuRaidLayouts& L = luRaidLayouts();
    if (entryNumber(n, L.adm.groups) == kNoEntry)
        return 0;
    std::uint32_t flags = adm.group(n).word(L.group.stateFlags);
    return mask == 0 ? flags == 0 : (flags & mask) != 0;
}

std::uint64_t fru_partition_checkpoint(const AdmImage& adm, std::uint32_t n, std::uint32_t p) {
    const LuRaidLayouts& L = luRaidLayouts();
    // Both the drive number and the slot number are checked before the slot is read.
    if (entryNumber(n, L.adm.frus) == kNoEntry || entryNumber(p, L.fru.partitions) == kNoEntry)
        return 0;
    View slot = adm.fru(n).element(L.fru.partitions, p);
    std::int32_t lun = entryNumber(slot.word(L.partition.lun), L.adm.units);
    if (lun == kNoEntry)
        return 0;
    // The checkpoint lives in the unit's position record that the slot points to, not in the drive
    // record itself.
    return adm.unit(lun).element(L.unit.fruInfo, slot.word(L.partition.lunFruInfoIndex)).get(L.fruInfo.checkpoint);
}

// The flavour's body decides the computation. newest_lu_last_disk_lba is the newest target's
// version.
std::uint64_t lu_last_disk_lba(const AdmImage& adm, std::uint32_t n) {
    return luRaidLayouts().bodies.lastDiskLba(adm, n);
}

std::uint64_t newest_lu_last_disk_lba(const AdmImage& adm, std::uint32_t n) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    View u = adm.unit(n);
    bool expanding = u.word(U.flags) & kLuExpanding;
    // During expansion the old offset and width are used, since the layout being read is the one
    // before expansion.
    std::uint64_t offset = u.get(expanding ? U.preExpAddrOffset : U.addressOffset);
    // width is signed so that width - 1 or width - 2 can go to zero or below. The stripe then
    // becomes 0, and the result falls back to offset + capacity - 1.
    std::int64_t width = u.word(expanding ? U.preExpNumFrus : U.numFrus);
    std::uint64_t capacity = u.get(U.capacity);
    std::int64_t dataDisks = 0;
    switch (u.word(U.unitType)) {
    // Single-copy layouts are not striped, so the last block is simply offset + capacity - 1.
    case kHotSpare: case kDisk: case kMirror:
        return offset + capacity - 1;
    case kRaid5: case kRaid3:
        dataDisks = width - 1;
        break;
    case kRaid0:
        dataDisks = width;
        break;
    case kRaid10:
        dataDisks = width / 2;
        break;
    case kRaid6:
        dataDisks = width - 2;
        break;
    default:
        out("panic(DBA_INVALID_GLUT)\n");
        return 0;
    }
    std::uint32_t element = u.word(U.sectorsPerElement);
    // The stripe size is a 32-bit product, as the driver forms it.
    std::uint32_t stripe = dataDisks > 0 ? static_cast<std::uint32_t>(dataDisks) * element : 0;
    if (stripe == 0)
        return offset + capacity - 1;
    // The stripe count is rounded up. For example, RAID-5 over 5 drives with 128 sectors per
    // element has a 512-sector stripe. Capacity 1000 gives 2 stripes, so the result is offset +
    // 255.
    std::uint64_t stripes = capacity / stripe + (capacity % stripe != 0);
    return stripes * element + offset - 1;
}

}  // namespace brendl
