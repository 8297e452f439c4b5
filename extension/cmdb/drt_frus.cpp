// The FRU-table section of the array configuration dump: every drive of the walk is read and
// recorded for the later sections, whether or not the section prints.
#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_drives.h"
#include "cmdb/drt_lines.h"
#include "cmdb/drt_names.h"
#include "cmdb/drt_sections.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/status_shared.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace brendl {
namespace {

constexpr const char* kTable = "fru_tbl";
// Marks an empty partition slot and a drive with no group, and as a filter value turns that filter
// off; signedWord makes a stored 0xFFFFFFFF compare equal to it.
constexpr std::int32_t kNone = -1;

using LunSlots = std::array<std::int32_t, kDrtLunSlots>;

// Guards every index into drt_selection in this file: a drive outside the walk is neither recorded
// nor looked up.
bool inWalk(std::int32_t n) { return n >= 0 && n < drt_fru_walk(); }

std::int32_t signedWord(const View& v, Field f) { return static_cast<std::int32_t>(v.word(f)); }

// The unit's per-position state of this drive; 0 for a unit or position the tables lack and for a
// unit that could not be read, never another unit's values.
void printPartitionState(std::int32_t n, std::int32_t slot, std::int32_t lun, std::uint32_t position,
                         Record& unit) {
    const LuRaidLayouts& L = luRaidLayouts();
    // The same unit record is passed for every partition of one drive, as printFru fetches it
    // once.
    View info = partition_unit_info(lun, position, unit);
    std::uint32_t flags = info.word(L.fruInfo.flags);
    // No line end here: the flag names drt_print_partition_flags writes follow on the same line.
    out("fru_tbl[%d].partition_table[%d].flags = 0x%X", n, slot, flags);
    drt_print_partition_flags(flags);
    out("fru_tbl[%d].partition_table[%d].checkpoint = 0x%I64X\n", n, slot, info.get(L.fruInfo.checkpoint));
}

void printFru(std::int32_t n, const View& f) {
    const FruLayout& F = luRaidLayouts().fru;
    const DrtFruLayout& D = cmdbLayouts().drtFru;
    const PartitionLayout& P = luRaidLayouts().partition;
    const DrtEntry entry{kTable, n};

    drt_line_decoded(entry, ".state: ", f.word(F.state), drt_print_pfsm_state);
    drt_line_decoded(entry, ".fru_flags: ", f.word(F.fruFlags), drt_print_fru_flags);
    drt_line_dec(entry, ".enclosure: ", signedWord(f, D.enclosure));
    drt_line_hex(entry, ".slot_mask: ", f.word(D.slotMask));
    drt_line_dec(entry, ".bus: ", signedWord(f, D.bus));
    drt_line_hex(entry, ".deviceID: ", f.word(D.deviceId));
    drt_line_hex64(entry, ".capacity: ", f.get(D.capacity));
    drt_line_hex(entry, ".rev_num: ", f.word(D.revNum));
    drt_line_hex(entry, ".fru_deads_in_progress: ", f.word(F.deadsInProgress));
    drt_line_dec(entry, ".hot_fru: ", signedWord(f, F.hotFru));
    drt_line_dec(entry, ".hot_fru_type: ", signedWord(f, F.hotFruType));
    // One entry per element of the groups table, each the word at offset 0 of its element.
    std::vector<std::int32_t> groups(F.groups.count);
    for (std::uint32_t k = 0; k < F.groups.count; ++k)
        groups[k] = signedWord(f.element(F.groups, k), u32(0));
    // Layouts with a group list print every element; the others print only the first, or -1 when
    // the table has no elements.
    if (D.groupList)
        drt_line_array_dec(entry, ".group_id", groups);
    else
        drt_line_dec(entry, ".group_id: ", groups.empty() ? kNone : groups[0]);
    drt_line_dec(entry, ".num_luns: ", signedWord(f, F.numLuns));

    if (D.obituary) {
        // The serial number stays within its field, terminated or not.
        std::string serial = f.text(D.serialNum);
        out("fru_tbl[%d].disk_obit.serial_num = %s \n", n, serial.c_str());
        out("fru_tbl[%d].disk_obit.dh_error_code = 0x%x\n", n, f.word(D.dhErrorCode));
        std::uint32_t deathReason = f.word(D.deathReason);
        // The trailing blank separates the number from the death-reason name, whose table rows
        // carry no leading blank.
        out("fru_tbl[%d].disk_obit.death_reason = %d ", n, static_cast<std::int32_t>(deathReason));
        drt_print_death_reason(deathReason);
    }

    // Fetched once for the drive and reused for each partition's state.
    Record unit = logicalUnitRecord();
    for (std::uint32_t i = 0; i < F.partitions.count; ++i) {
        View slot = f.element(F.partitions, i);
        std::int32_t lun = signedWord(slot, P.lun);
        // Slots holding -1 print nothing, so only partitions in use show.
        if (lun == kNone)
            continue;
        std::int32_t slotNumber = static_cast<std::int32_t>(i);
        out("fru_tbl[%d].partition_table[%d].lun = %d (0x%X)\n", n, slotNumber, lun, lun);
        printPartitionState(n, slotNumber, lun, slot.word(P.lunFruInfoIndex), unit);
    }
}

}  // namespace

std::int32_t drt_fru_walk() {
    // The walk is the layout's drive count capped at kDrtMaxDrives; a larger count yields the cap.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(cmdbLayouts().fruWalk, kDrtMaxDrives));
}

std::int32_t drt_fru_recorded_group(std::int32_t n) { return inWalk(n) ? drt_selection.fruRaidGroup[n] : kNone; }

bool drt_fru_recorded_lun(std::int32_t n, std::int32_t lun) {
    if (!inWalk(n))
        return false;
    const std::int32_t* slots = drt_selection.fruLunSlots[n];
    return std::find(slots, slots + kDrtLunSlots, lun) != slots + kDrtLunSlots;
}

// drt_print_fru sets this for a drive that passed its filters or carried an obituary.
bool drt_fru_recorded_selected(std::int32_t n) { return inWalk(n) && drt_selection.fruSelected[n] != 0; }

// Reads drive n, records its group and LUNs, applies the filters, marks it selected and prints it
// only when print is nonzero; a drive beyond the walk is still read, filtered and printed but not
// recorded.
void drt_print_fru(std::int32_t n, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll,
                   std::int32_t print) {
    if (n < 0)
        return;
    const LuRaidLayouts& L = luRaidLayouts();
    const FruLayout& F = L.fru;

    // The table pointer is read again for every drive.
    std::uint32_t table = 0;
    // If either read fails the drive ends here unrecorded, so drt_selection keeps what it held for
    // n before.
    if (!readTargetRecord(std::uint32_t(admDataAddress + target32().admTables->fruTable), "fru_tabl", &table,
                          sizeof table))
        return;
    Record fru(F.size);
    // The entry lies n entry sizes past the table start: n = 3 with an entry size of 0x100 reads
    // at table + 0x300.
    if (!fru.readBlock(std::uint32_t(table + static_cast<std::uint32_t>(n) * F.size), "FRU"))
        return;
    View f = fru.view();

    // Recorded before any filter, so the later sections see every drive read.
    std::int32_t group = signedWord(f.element(F.groups, 0), u32(0));
    LunSlots luns;
    // Slots beyond the layout's partition count stay -1, and at most kDrtLunSlots partitions are
    // copied.
    luns.fill(kNone);
    for (std::uint32_t i = 0; i < F.partitions.count && i < luns.size(); ++i)
        luns[i] = signedWord(f.element(F.partitions, i), L.partition.lun);
    if (inWalk(n)) {
        drt_selection.fruRaidGroup[n] = group;
        std::copy(luns.begin(), luns.end(), drt_selection.fruLunSlots[n]);
    }

    // A drive with an obituary is shown whatever its group, partitions and state.
    const DrtFruLayout& D = cmdbLayouts().drtFru;
    // A layout with obituaries counts one as present when the serial number's first byte is
    // nonzero.
    bool obituary = D.obituary && f.get(u8(D.serialNum.offset)) != 0;
    if (!obituary) {
        if (group == kNone)
            return;
        if (rgFilter >= 0 && group != rgFilter)
            return;
        if (luFilter >= 0 && std::find(luns.begin(), luns.end(), luFilter) == luns.end())
            return;
        // A drive in state 0 is skipped unless showAll is set.
        if (f.word(F.state) == 0 && showAll == 0)
            return;
    }
    if (inWalk(n))
        drt_selection.fruSelected[n] = 1;
    // With print at 0 the walk still records and selects drives for the later sections.
    if (print)
        printFru(n, f);
}

void drt_dump_fru_table(std::int32_t fruFilter, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll,
                        std::int32_t print) {
    std::uint32_t adm = 0;
    // Ends the section, with nothing recorded, when the ADM_DATA address cannot be read.
    if (!readAdmDataAddress(&adm))
        return;
    if (fruFilter >= 0) {
        // One drive asked for: the LUN and group filters and the state test are dropped, but a
        // drive with no group and no obituary still prints nothing.
        drt_print_fru(fruFilter, kNone, kNone, 1, print);
        return;
    }
    for (std::int32_t n = 0; n < drt_fru_walk(); ++n)
        drt_print_fru(n, luFilter, rgFilter, showAll, print);
}

}  // namespace brendl
