// The RAID-group section of !drt. Every group of the walk is read (in pieces, a break test before
// the full one) before the filters look at it, and the table pointer is read anew for each group.
// After a break each later group ends at its read, silently.
#include "cmdb/drt_groups.h"

#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_lines.h"
#include "cmdb/drt_names.h"
#include "cmdb/drt_sections.h"
#include "cmdb/drt_units.h"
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

constexpr const char* kTable = "raid_group";
constexpr std::uint32_t kMembers = 16;   // disk_set and hot_fru_info
constexpr std::uint32_t kStamps = 128;   // timestamp words
constexpr std::uint32_t kLuns = 128;     // lun_list

// Up to room elements of a table of the group, each a word widened as its line prints it.
template <class T, std::uint32_t room>
struct Items {
    T values[room] = {};
    std::uint32_t count = 0;

    Items(const View& group, const Table& table, Field member) {
        count = std::min(table.count, room);
        for (std::uint32_t i = 0; i < count; ++i)
            values[i] = static_cast<T>(group.element(table, i).word(member));
    }
    std::span<const T> span() const { return {values, count}; }
};

std::int32_t s32(const View& v, Field f) { return static_cast<std::int32_t>(v.word(f)); }

void printGroup(DrtEntry e, const View& g, const Items<std::int32_t, kMembers>& disks) {
    const RaidGroupLayout& G = luRaidLayouts().group;
    const HotFruInfoLayout& H = luRaidLayouts().hotFruInfo;
    const DrtGroupLayout& D = cmdbLayouts().drtGroup;
    drt_line_decoded(e, ".state_flags: ", g.word(G.stateFlags), drt_print_rg_state_flags);
    // The older groups have no attributes.
    if (present(G.rgAttributes))
        drt_line_decoded(e, ".rg_attributes: ", g.word(G.rgAttributes), drt_print_rg_attributes);
    drt_line_dec(e, ".num_disks: ", s32(g, G.numDisks));
    drt_line_array_dec(e, ".disk_set", disks.span());
    drt_line_record_array_dec(e, ".hot_fru_info", ".fru", Items<std::int32_t, kMembers>(g, G.hotFruInfo, H.drive).span());
    drt_line_record_array_dec(e, ".hot_fru_info", ".type", Items<std::int32_t, kMembers>(g, G.hotFruInfo, H.type).span());
    drt_line_array_hex(e, ".timestamp", Items<std::uint32_t, kStamps>(g, D.timestamp, u16(0)).span());
    drt_line_dec(e, ".num_luns: ", s32(g, G.numLuns));
    drt_line_array_dec(e, ".lun_list", Items<std::int32_t, kLuns>(g, D.lunList, u32(0)).span());
    drt_line_hex64(e, ".address_offset: ", g.get(G.addressOffset));
    drt_line_dec(e, ".rev_num: ", s32(g, G.revNum));
    drt_line_hex64(e, ".logical_exp_chkpt: ", g.get(G.logicalExpChkpt));
    drt_line_hex64(e, ".physical_exp_chkpt: ", g.get(G.physicalExpChkpt));
    drt_line_hex(e, ".exp_timestamp: ", g.word(G.expTimestamp));
    drt_line_dec(e, ".exp_rate: ", s32(g, D.expRate));
    drt_line_dec(e, ".exp_lun: ", s32(g, G.expLun));
    drt_line_decoded(e, ".vp_flags: ", g.word(G.vpFlags), drt_print_rg_vp_flags);
    drt_line_dec(e, ".vp_lun: ", s32(g, G.vpLun));
    drt_line_decoded(e, ".status_flags: ", g.word(G.statusFlags), drt_print_rg_status_flags);
}

}  // namespace

void drt_print_raid_group(std::int32_t luFilter, std::int32_t n, std::int32_t fruFilter, std::int32_t showAll) {
    const RaidGroupLayout& G = luRaidLayouts().group;
    std::uint32_t pointer = static_cast<std::uint32_t>(admDataAddress) + target32().admTables->raidGroupTable;
    std::uint32_t table = 0;
    if (!readTargetRecord(pointer, "rgroup_p", &table, sizeof table))
        return;
    Record group(G.size);
    if (!group.readBlock(std::uint32_t(table + static_cast<std::uint32_t>(n) * G.size), "RAID_GROUP"))
        return;
    View g = group.view();
    // A unit the unit-table section did not record (or could not: beyond its table) is in no group.
    if (luFilter >= 0 && drt_recorded_raid_group(luFilter) != n)
        return;
    Items<std::int32_t, kMembers> disks(g, G.diskSet, u32(0));
    if (fruFilter >= 0 && std::find(disks.values, disks.values + disks.count, fruFilter) == disks.values + disks.count)
        return;
    if (g.word(G.stateFlags) == 0 && !showAll)
        return;
    printGroup({kTable, n}, g, disks);
}

void drt_dump_raid_groups(std::int32_t luFilter, std::int32_t rgFilter, std::int32_t fruFilter, std::int32_t showAll) {
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    if (rgFilter >= 0) {
        drt_print_raid_group(-1, rgFilter, -1, 1);
        return;
    }
    const std::int32_t groups = static_cast<std::int32_t>(cmdbLayouts().drtGroupWalk);
    for (std::int32_t n = 0; n < groups; ++n)
        drt_print_raid_group(luFilter, n, fruFilter, showAll);
}

}  // namespace brendl
