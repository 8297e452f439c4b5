// The unit-table section of !drt. It runs in every run, printing or not, because the RAID-group
// section's -l filter takes the groups it records. Units are read in one call each, without a
// break test, and the table pointer is read anew for every unit.
#include "cmdb/drt_units.h"

#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_lines.h"
#include "cmdb/drt_sections.h"
#include "cmdb/drt_unit_fields.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/record.h"
#include "framework/target.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/status_shared.h"

#include <algorithm>
#include <span>

namespace brendl {
namespace {

// The table name that heads every printed unit line, as in "glut[n].state".
constexpr const char* kTable = "glut";
// Caps the positions copied per unit, whatever count the layout gives.
constexpr std::uint32_t kPositions = 16;  // GLUT_FRU_INFO records a unit prints

// Units the walk visits and the selection table covers: the profile's walk, never past the table.
std::int32_t recordedUnits() {
    // The walk bound comes from the profile, but selection rows exist only for kDrtMaxUnits. Units
    // past 2052 can still print, but their groups are not recorded.
    return std::min<std::int32_t>(static_cast<std::int32_t>(cmdbLayouts().drtUnitWalk), kDrtMaxUnits);
}

// The disk positions of a unit, each field widened as the lines print it.
struct Positions {
    // Each field is widened as it is copied, so one set of array printers serves every layout
    // width.
    std::int32_t frus[kPositions] = {};
    std::int32_t flags[kPositions] = {};
    std::int64_t checkpoints[kPositions] = {};
    std::uint32_t count = 0;

    explicit Positions(const View& unit) {
        const LuRaidLayouts& L = luRaidLayouts();
        // count is the smaller of the layout's count and 16. Entries past count stay zero and are
        // never printed or searched.
        count = std::min(L.unit.fruInfo.count, kPositions);
        for (std::uint32_t i = 0; i < count; ++i) {
            View p = unit.element(L.unit.fruInfo, i);
            frus[i] = static_cast<std::int32_t>(p.word(L.fruInfo.drive));
            flags[i] = static_cast<std::int32_t>(p.word(L.fruInfo.flags));
            checkpoints[i] = static_cast<std::int64_t>(p.get(L.fruInfo.checkpoint));
        }
    }
    // A linear search of the first count drives, used by the -f filter.
    bool holds(std::int32_t fru) const {
        return std::find(frus, frus + count, fru) != frus + count;
    }
};

std::span<const std::uint8_t> bytesOf(const View& record, const Table& table) {
    // Spans count times stride bytes from the table's offset, so any padding between elements
    // prints as well.
    View part = record.part(table.offset, table.count * table.stride);
    return {part.data(), part.size()};
}

// Reads the 32-bit word as signed, so 0xFFFFFFFF prints as -1.
std::int32_t s32(const View& v, Field f) { return static_cast<std::int32_t>(v.word(f)); }

void printUnit(DrtEntry e, const View& u, const Positions& p) {
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    const DrtUnitLayout& D = cmdbLayouts().drtUnit;
    drt_line_decoded(e, ".state: ", u.word(U.state), drt_print_lu_state);
    drt_line_decoded(e, ".unit_type: ", u.word(U.unitType), drt_print_lu_unit_type);
    drt_line_hex(e, ".dirty_word: ", u.word(U.dirtyWord));
    drt_line_decoded(e, ".status: ", u.word(U.status), drt_print_lu_status);
    drt_line_hex64(e, ".capacity: ", u.get(U.capacity));
    drt_line_dec(e, ".rebuild_time: ", s32(u, U.rebuildTime));
    drt_line_hex64(e, ".address_offset: ", u.get(U.addressOffset));
    drt_line_dec(e, ".request_count: ", s32(u, U.requestCount));
    // The .fru, .flags and .checkpoint arrays each print count entries taken from the positions
    // copy, not from the record.
    drt_line_array_dec(e, ".fru", {p.frus, p.count});
    drt_line_dec(e, ".num_frus: ", s32(u, U.numFrus));
    drt_line_hex(e, ".timestamp: ", u.word(U.timestamp));
    drt_line_dec(e, ".sectors_per_element: ", s32(u, U.sectorsPerElement));
    drt_line_hex(e, ".cm_element: ", u.word(U.cmElement));
    drt_line_dec(e, ".dirty_io_count: ", s32(u, U.dirtyIoCount));
    drt_line_dec64(e, ".total_element_count: ", static_cast<std::int64_t>(u.get(U.totalElementCount)));
    drt_line_hex(e, ".chkpt_verify_time: ", u.word(U.chkptVerifyTime));
    drt_line_hex64(e, ".chkpt_verify_checkpoint: ", u.get(U.chkptVerifyCheckpoint));
    drt_line_decoded(e, ".assign_word: ", u.word(D.assignWord), drt_print_lu_assign_word);
    drt_line_hex(e, ".rev_num: ", u.word(U.revNum));
    drt_line_array_dec(e, ".flags", {p.flags, p.count});
    drt_line_array_dec64(e, ".checkpoint", {p.checkpoints, p.count});
    drt_line_hex(e, ".flags: ", u.word(U.flags));
    drt_line_dec64(e, ".elements_per_parity_stripe: ", static_cast<std::int64_t>(u.get(U.elementsPerParityStripe)));
    drt_line_hex(e, ".lun_SessionID: ", u.word(U.sessionId));
    drt_line_dec(e, ".disk_io_count: ", s32(u, U.diskIoCount));
    drt_line_hex(e, ".vp_sniff_time: ", u.word(U.vpSniffTime));
    drt_line_dec(e, ".group_id: ", s32(u, U.groupId));
    drt_line_dec(e, ".partition_index: ", s32(u, U.partitionIndex));
    drt_line_dec(e, ".rg_next_lun: ", s32(u, U.rgNextLun));
    drt_line_hex(e, ".L2_stage: ", u.word(D.l2Stage));
    drt_line_dec(e, ".pre_exp_num_frus: ", s32(u, U.preExpNumFrus));
    drt_line_hex64(e, ".pre_exp_addr_offset: ", u.get(U.preExpAddrOffset));
    drt_line_hex(e, ".exp_timestamp: ", u.word(U.expTimestamp));
    drt_line_bytes(e, ".lu_wwn.nPort.bytes", bytesOf(u, D.wwnPort));
    drt_line_bytes(e, ".lu_wwn.node.bytes", bytesOf(u, D.wwnNode));
    // The whole room of lu_name is passed, not only the part up to a terminator.
    View name = u.part(U.name.offset, U.name.room);
    drt_line_chars(e, ".lu_name", {reinterpret_cast<const char*>(name.data()), name.size()});
    drt_line_hex(e, ".bind_offset: ", u.word(D.bindOffset));
    drt_line_hex(e, ".aligned_sector: ", u.word(D.alignedSector));
    drt_line_hex64(e, ".external_capacity: ", u.get(D.externalCapacity));
    drt_line_dec(e, ".nhead: ", s32(u, D.nhead));
    drt_line_dec(e, ".nsec: ", s32(u, D.nsec));
    drt_line_dec(e, ".ncyl: ", s32(u, D.ncyl));
    drt_line_dec(e, ".bg_zero_throttle_rate: ", s32(u, U.bgZeroThrottleRate));
    drt_line_hex64(e, ".bg_zero_checkpoint: ", u.get(U.bgZeroCheckpoint));
    drt_line_hex64(e, ".bd_transition_lba: ", u.get(U.bdTransitionLba));
    drt_line_hex(e, ".bd_transition_data: ", u.word(U.bdTransitionData));
}

}  // namespace

// The group recorded by the last unit walk. It is -1 for a unit outside the recorded range or one
// not read since the reset.
std::int32_t drt_recorded_raid_group(std::int32_t n) {
    return n >= 0 && n < recordedUnits() ? drt_selection.luRaidGroup[n] : -1;
}

void drt_print_lu(std::int32_t n, std::int32_t rgFilter, std::int32_t fruFilter, std::int32_t showAll,
                  std::int32_t print) {
    // A negative unit number is ignored, which is how the unset -l value of -1 reaches nothing.
    if (n < 0)
        return;
    const LogicalUnitLayout& U = luRaidLayouts().unit;
    // The table pointer is read again for every unit, costing one extra target read per call.
    std::uint32_t pointer = static_cast<std::uint32_t>(admDataAddress) + target32().admTables->logicalUnitTable;
    std::uint32_t table = 0;
    if (!readTargetRecord(pointer, "glut_p", &table, sizeof table))
        return;
    Record unit(U.size);
    // Unit n lies at table + n × size in 32-bit arithmetic. For example, unit 3 with a 0x200-byte
    // record reads table + 0x600.
    if (!unit.readOnce(std::uint32_t(table + static_cast<std::uint32_t>(n) * U.size), "LOGICAL_UNIT"))
        return;
    View u = unit.view();
    std::int32_t group = s32(u, U.groupId);
    // The group is recorded before any filter or print test, so a run that prints nothing still
    // feeds the RAID-group section's -l filter.
    if (n < recordedUnits())
        drt_selection.luRaidGroup[n] = group;
    if (!print)
        return;
    // A filter applies only when it is nonnegative; -1 means the switch was not given.
    if (rgFilter >= 0 && rgFilter != group)
        return;
    Positions positions(u);
    if (fruFilter >= 0 && !positions.holds(fruFilter))
        return;
    // A unit with no type bits counts as empty and prints only under -A.
    if (u.word(U.unitType) == 0 && !showAll)
        return;
    printUnit({kTable, n}, u, positions);
}

void drt_dump_glut(std::int32_t luFilter, std::int32_t rgFilter, std::int32_t fruFilter, std::int32_t showAll,
                   std::int32_t print) {
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    // -l visits one unit and shows it even when empty, ignoring -g and -f, so only that unit's
    // group is recorded.
    if (luFilter >= 0) {
        drt_print_lu(luFilter, -1, -1, 1, print);
        return;
    }
    // This bound is not capped by kDrtMaxUnits, so every unit the profile walks is read and may
    // print.
    const std::int32_t units = static_cast<std::int32_t>(cmdbLayouts().drtUnitWalk);
    for (std::int32_t n = 0; n < units; ++n)
        drt_print_lu(n, rgFilter, fruFilter, showAll, print);
}

}  // namespace brendl
