// The drive display state of the 64-bit-target flavour.
#include "target64/lu_raid/drive_state64.h"

#include "framework/output.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

namespace {

// The drive's fields.
struct DriveLayout {
    // ready is true only when every size and width below is non-zero; only a ready layout is
    // cached.
    bool ready = false;
    std::uint32_t fruSize = 0, unitSize = 0, pdStateWidth = 0;
    // Byte offsets: fruTable and unitTable lie within ADM_DATA, pdState within PD_FRU_INFO (added
    // to fruPd), and the rest within FRU.
    std::uint32_t fruTable = 0, unitTable = 0, fruPd = 0, state = 0, pdState = 0, cmElement = 0, numLuns = 0,
                  fruFlags = 0, rebuildCmElement = 0, hotFru = 0, hotFruType = 0;
};

// The partitions' and their units' fields.
struct PartitionLayout {
    bool ready = false;
    std::uint32_t partitionTable = 0, partitionSize = 0, fruInfo = 0, fruInfoSize = 0, lun = 0, unitState = 0,
                  fruInfoIndex = 0, fruInfoFlags = 0, attributes = 0, unitFlags = 0;
    // Read widths, each capped at 4 bytes by widthOf.
    std::uint32_t lunWidth = 0, stateWidth = 0, indexWidth = 0, bitsWidth = 0;
};

std::uint32_t widthOf(const char* type)
{
    return std::min<std::uint32_t>(GetTypeSize(type), 4);
}

// Kept only once every lookup succeeded; a failure is asked again on the next call.
bool driveLayout(DriveLayout* out)
{
    static DriveLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    DriveLayout l;
    l.fruSize = GetTypeSize("FRU");
    l.unitSize = GetTypeSize("LOGICAL_UNIT");
    l.pdStateWidth = widthOf("PROBATIONAL_DRIVE_STATE");
    if (!lookupOffset("ADM_DATA", "fru_tabl", &l.fruTable) || !lookupOffset("ADM_DATA", "glut_tabl", &l.unitTable) ||
        !lookupOffset("FRU", "fru_pd", &l.fruPd) || !lookupOffset("FRU", "state", &l.state) ||
        !lookupOffset("PD_FRU_INFO", "pd_state", &l.pdState) || !lookupOffset("FRU", "cm_element", &l.cmElement) ||
        !lookupOffset("FRU", "num_luns", &l.numLuns) || !lookupOffset("FRU", "fru_flags", &l.fruFlags) ||
        !lookupOffset("FRU", "rebuild_cm_element", &l.rebuildCmElement) || !lookupOffset("FRU", "hot_fru", &l.hotFru) ||
        !lookupOffset("FRU", "hot_fru_type", &l.hotFruType))
        return false;
    // When a size is 0, the result is still returned as true and used by the caller, but it is not
    // cached, so every lookup runs again on the next call.
    l.ready = l.fruSize != 0 && l.unitSize != 0 && l.pdStateWidth != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

// Follows the same caching rule as driveLayout: only a layout whose lookups all succeeded and
// whose sizes are non-zero is kept.
bool partitionLayout(PartitionLayout* out)
{
    static PartitionLayout kept;
    if (kept.ready) {
        *out = kept;
        return true;
    }
    PartitionLayout l;
    if (!lookupOffset("FRU", "partition_table", &l.partitionTable))
        return false;
    l.partitionSize = GetTypeSize("FRU_TBL_PARTITION_TABLE");
    if (!lookupOffset("LOGICAL_UNIT", "fru_info", &l.fruInfo))
        return false;
    l.fruInfoSize = GetTypeSize("GLUT_FRU_INFO");
    if (!lookupOffset("FRU_TBL_PARTITION_TABLE", "lun", &l.lun) || !lookupOffset("LOGICAL_UNIT", "state", &l.unitState) ||
        !lookupOffset("FRU_TBL_PARTITION_TABLE", "lun_fru_info_index", &l.fruInfoIndex) ||
        !lookupOffset("GLUT_FRU_INFO", "flags", &l.fruInfoFlags) ||
        !lookupOffset("LOGICAL_UNIT", "lu_attributes", &l.attributes) || !lookupOffset("LOGICAL_UNIT", "flags", &l.unitFlags))
        return false;
    l.lunWidth = widthOf("INT_32");
    l.stateWidth = widthOf("LU_STATE");
    l.indexWidth = widthOf("UINT_32");
    l.bitsWidth = widthOf("BITS_32");
    l.ready = l.partitionSize != 0 && l.fruInfoSize != 0 && l.lunWidth != 0 && l.stateWidth != 0 &&
              l.indexWidth != 0 && l.bitsWidth != 0;
    if (l.ready)
        kept = l;
    *out = l;
    return true;
}

constexpr std::uint32_t kFruRemoved = 0, kFruOff = 1, kFruPoweringUp = 2, kFruDefined = 3, kFruEnabled = 4;
constexpr std::uint32_t kPdActive = 2;
constexpr std::uint32_t kHotSpareFru = 0x400, kFruDbRebuilding = 0x800, kFruFruZeroing = 0x200000;
constexpr std::uint32_t kProactiveSparing = 2;
constexpr std::uint32_t kPartitionZeroing = 0x80;
constexpr std::uint32_t kHostAttributes = 0x700000;
constexpr std::uint32_t kLuExpanding = 0x40000;
// kNone marks an unused hot_fru or an empty partition lun.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// What a unit's state adds to the code: its bit, or 0 for a state this view does not show.
std::uint32_t unitStateBit(std::uint32_t state, std::uint32_t driveState)
{
    switch (state) {
    case 1: case 12: return kDriveBinding;
    case 3: case 4: case 13: case 14: return kDriveReady;
    case 2: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 15: case 16: case 17: case 18: case 19: case 20:
        // These unit states count as enabled only while the drive itself is enabled; otherwise
        // they give 0, which the caller reports as unsupported.
        return driveState == kFruEnabled ? kDriveEnabled : 0;
    default: return 0;
    }
}

std::uint32_t word(std::uint64_t address, std::uint32_t width)
{
    // Reads width bytes and keeps the low 32 bits of the value.
    return static_cast<std::uint32_t>(readAdmValue(address, width));
}

}  // namespace

// The drive's own state is checked first, in order: removed, off, powering up, then enabled with
// no units. Only a drive past these checks reaches the rebuild checks and the partition walk,
// whose unit bits are ORed into the code.
std::uint32_t fru_display_state(std::uint64_t adm, std::uint32_t f)
{
    DriveLayout d;
    if (!driveLayout(&d))
        return 0;
    const std::uint64_t fruTable = readTargetPointer(adm + d.fruTable, "FRU");
    const std::uint64_t unitTable = readTargetPointer(adm + d.unitTable, "LOGICAL_UNIT");
    // The drive number only places the reads in the target's table.
    const std::uint64_t drive = fruTable + std::uint32_t(f * d.fruSize);
    const std::uint32_t state = word(drive + d.state, 4);
    const std::uint32_t pdState = word(drive + d.fruPd + d.pdState, d.pdStateWidth);
    const std::uint64_t cmElement = readTargetPointer(drive + d.cmElement, "CM_REQUEST");
    const std::uint32_t numLuns = word(drive + d.numLuns, 4);
    const std::uint32_t fruFlags = word(drive + d.fruFlags, 4);
    const std::uint64_t rebuildCmElement = readTargetPointer(drive + d.rebuildCmElement, "CM_REQUEST");
    const std::uint32_t hotFru = word(drive + d.hotFru, 4);
    const std::uint32_t hotFruType = word(drive + d.hotFruType, 4);

    // A removed drive whose pd_state is still active is reported as probational.
    if (state == kFruRemoved)
        return pdState == kPdActive ? kDriveProbational : kDriveRemoved;
    if (state == kFruOff)
        return kDriveOff;
    // A pending cm_element also counts as powering up, whatever the state.
    if (state == kFruPoweringUp || state == kFruDefined || cmElement != 0)
        return kDrivePoweringUp;
    if (state == kFruEnabled && numLuns == 0)
        return fruFlags & kFruFruZeroing ? kDriveZeroing : kDriveUnbound;

    std::uint32_t code = 0;
    // Hot spares skip the rebuild checks. Any other drive with a hot_fru looks at that spare's
    // rebuild element; a non-zero element means a copy is running, proactive or equalizing
    // according to hot_fru_type.
    if ((fruFlags & kHotSpareFru) == 0) {
        if ((fruFlags & kFruDbRebuilding) != 0 || rebuildCmElement != 0) {
            code = kDriveRebuilding;
        } else if (hotFru != kNone) {
            const std::uint64_t spare = fruTable + std::uint32_t(hotFru * d.fruSize);
            if (readTargetPointer(spare + d.rebuildCmElement, "CM_REQUEST") != 0)
                code = hotFruType == kProactiveSparing ? kDriveProactiveCopy : kDriveEqualizing;
        }
    }

    PartitionLayout p;
    if (!partitionLayout(&p))
        return 0;
    std::uint32_t remaining = numLuns;
    // remaining counts the units still to visit. The loop ends once numLuns units are seen or all
    // 272 partitions are checked; empty partitions do not count.
    for (std::uint32_t i = 0; remaining != 0 && i < kDrivePartitions; ++i) {
        const std::uint64_t partition = drive + p.partitionTable + std::uint32_t(i * p.partitionSize);
        const std::uint32_t lun = word(partition + p.lun, p.lunWidth);
        if (lun == kNone)
            continue;
        const std::uint64_t unit = unitTable + std::uint32_t(lun * d.unitSize);
        const std::uint32_t unitState = word(unit + p.unitState, p.stateWidth);
        const std::uint32_t index = word(partition + p.fruInfoIndex, p.indexWidth);
        const std::uint32_t infoFlags =
            word(unit + p.fruInfo + std::uint32_t(index * p.fruInfoSize) + p.fruInfoFlags, p.indexWidth);
        const std::uint32_t attributes = word(unit + p.attributes, p.bitsWidth);
        const std::uint32_t bit = unitStateBit(unitState, state);
        // A unit without host attribute bits clears the code built so far but is still counted;
        // later units OR their bits into 0.
        if ((attributes & kHostAttributes) == 0) {
            code = 0;
            out("\n ERROR - Host state is not supported for this LU_STATE %d.\n", unitState);
            --remaining;
            continue;
        }
        if (bit != 0) {
            code |= bit;
        } else {
            // An unsupported state clears the code, yet the expanding and zeroing checks below
            // still run for this unit.
            code = 0;
            out("\n ERROR - Host state is not supported for this LU_STATE %d.\n", unitState);
        }
        // Expanding is added only when rebuilding is not already set.
        if ((word(unit + p.unitFlags, p.bitsWidth) & kLuExpanding) != 0 && (code & kDriveRebuilding) == 0)
            code |= kDriveExpanding;
        if (infoFlags & kPartitionZeroing)
            code |= kDriveZeroing;
        --remaining;
    }
    return code;
}

}  // namespace brendl::t64
