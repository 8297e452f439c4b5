// The RAID-group section of the 64-bit-target drt: each entry read whole into its image, selected
// through the unit map the unit section filled, and printed as 18 "raid_group" lines.
#include "target64/adm_tables/drt_groups64.h"

#include "cmdb/drt_lines.h"
#include "cmdb/drt_names.h"
#include "framework/record.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_unit_record64.h"

#include <array>
#include <span>

namespace brendl::t64 {

namespace {

// The prefix of every printed line, as in "raid_group[3].num_disks: ...".
constexpr const char* kTable = "raid_group";
constexpr const char* kType = "RAID_GROUP";
// The walk's fixed count of groups; it is not asked of the target.
constexpr std::int32_t kGroups = 967;

// RAID_GROUP as the 64-bit target lays it out (fields unaligned from disk_set on).
constexpr Field rev_num = u32(0), state_flags = u32(4), num_disks = u16(8), status_flags = u32(78),
                address_offset = u64(82), exp_timestamp = u32(98), exp_rate = u32(102), exp_lun = u32(106),
                vp_flags = u32(242), vp_lun = u32(246), logical_exp_chkpt = u64(268),
                physical_exp_chkpt = u64(276), num_luns = u32(1820);
// At offset 10 there are 16 entries of 4 bytes each, ending at 74. The other tables follow the
// same pattern: hot_fru_info runs from 114 to 242 where vp_flags starts, and timestamp runs from
// 284 to 796 where lun_list starts.
constexpr Table disk_set{10, 4, 16};
constexpr Table hot_fru_info{114, 8, 16};
// These offsets are taken inside each 8-byte hot_fru_info element, not inside the group.
constexpr Field hot_fru = u32(0), hot_fru_type = u32(4);
constexpr Table timestamp{284, 2, 256};
constexpr Table lun_list{796, 4, 256};

// Reads member from the first N elements of table and casts each 32-bit word to signed, so an
// empty slot prints -1. N is meant to match the table's count of 16 or 256.
template <std::size_t N>
std::array<std::int32_t, N> signedItems(const View& group, const Table& table, Field member)
{
    std::array<std::int32_t, N> values{};
    for (std::uint32_t i = 0; i < N; ++i)
        values[i] = static_cast<std::int32_t>(group.element(table, i).word(member));
    return values;
}

bool holdsDisk(const View& group, std::int32_t fru)
{
    // All 16 slots are compared, whatever num_disks says.
    for (std::int32_t disk : signedItems<16>(group, disk_set, u32(0)))
        if (disk == fru)
            return true;
    return false;
}

// The lines come out in the driver's order, not the record's, so status_flags, at offset 78, is
// printed last.
void printGroup(DrtEntry e, const View& g)
{
    drt_line_decoded(e, ".state_flags: ", g.word(state_flags), drt_print_rg_state_flags);
    drt_line_dec(e, ".num_disks: ", static_cast<std::int32_t>(g.word(num_disks)));
    drt_line_array_dec(e, ".disk_set", signedItems<16>(g, disk_set, u32(0)));
    drt_line_record_array_dec(e, ".hot_fru_info", ".fru", signedItems<16>(g, hot_fru_info, hot_fru));
    drt_line_record_array_dec(e, ".hot_fru_info", ".type", signedItems<16>(g, hot_fru_info, hot_fru_type));
    std::array<std::uint32_t, 256> stamps{};
    for (std::uint32_t i = 0; i < stamps.size(); ++i)
        stamps[i] = g.element(timestamp, i).word(u16(0));
    drt_line_array_hex(e, ".timestamp", stamps);
    drt_line_dec(e, ".num_luns: ", static_cast<std::int32_t>(g.word(num_luns)));
    drt_line_array_dec(e, ".lun_list", signedItems<256>(g, lun_list, u32(0)));
    drt_line_hex(e, ".address_offset: ", g.word(address_offset));
    drt_line_dec(e, ".rev_num: ", static_cast<std::int32_t>(g.word(rev_num)));
    drt_line_hex(e, ".logical_exp_chkpt: ", g.word(logical_exp_chkpt));
    drt_line_hex(e, ".physical_exp_chkpt: ", g.word(physical_exp_chkpt));
    drt_line_hex(e, ".exp_timestamp: ", g.word(exp_timestamp));
    drt_line_dec(e, ".exp_rate: ", static_cast<std::int32_t>(g.word(exp_rate)));
    drt_line_dec(e, ".exp_lun: ", static_cast<std::int32_t>(g.word(exp_lun)));
    drt_line_decoded(e, ".vp_flags: ", g.word(vp_flags), drt_print_rg_vp_flags);
    drt_line_dec(e, ".vp_lun: ", static_cast<std::int32_t>(g.word(vp_lun)));
    drt_line_decoded(e, ".status_flags: ", g.word(status_flags), drt_print_rg_status_flags);
}

}  // namespace

bool drt_print_raid_group(std::int32_t lun, std::int32_t n, std::int32_t fru, std::int32_t showAll)
{
    if (n < 0)
        return true;
    DrtTableView& view = drt_target.groups;
    // skipEntry turns into true, which goes on to the next group, while endSection turns into
    // false, which ends the walk.
    if (const DrtReady ready = drt_view_ready(view, "raid_group_tabl", kType); ready != DrtReady::go)
        return ready == DrtReady::skipEntry;
    std::array<std::uint8_t, kRaidGroupImageSize> image;
    if (!drt_read_entry(view, n, kType, image))
        return true;
    const View group(image.data(), kRaidGroupImageSize, drt_entry_address(view, n));
    // The entry is read before this test is applied. The LUN filter depends on the unit section
    // having already filled drt_lu_rg_map during this command.
    if (!drt_group_selected(n, lun))
        return true;
    if (fru >= 0 && !holdsDisk(group, fru))
        return true;
    // A group whose state_flags are 0 counts as unused and is hidden unless showAll is set.
    if (group.word(state_flags) == 0 && showAll == 0)
        return true;
    printGroup({kTable, n}, group);
    return true;
}

void drt_dump_raid_groups(std::int32_t rg, std::int32_t lun, std::int32_t fru, std::int32_t showAll)
{
    drt_walk(rg, kGroups, [&](std::int32_t n, bool alone) {
        // A group named alone is shown with every filter off and showAll set, even when its
        // state_flags are 0.
        return alone ? drt_print_raid_group(-1, n, -1, 1) : drt_print_raid_group(lun, n, fru, showAll);
    });
}

}  // namespace brendl::t64
