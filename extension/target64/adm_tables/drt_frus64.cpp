// The FRU-table section of the 64-bit-target drt: each entry read whole into its image, recorded
// in the filter caches, selected, marked and printed with its partitions and their units' flags.
#include "target64/adm_tables/drt_frus64.h"

#include "cmdb/drt_lines.h"
#include "cmdb/drt_names.h"
#include "framework/output.h"
#include "framework/record.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <array>
#include <cstring>

namespace brendl::t64 {

namespace {

constexpr const char* kTable = "fru_tbl";
constexpr const char* kType = "FRU";

// FRU as the 64-bit target lays it out.
constexpr Field rev_num = u32(0), fru_flags = u32(4), hot_fru = u32(8), hot_fru_type = u32(12), bus = u32(16),
                deviceID = u32(20), enclosure = u32(24), slot_mask = u32(28), state = u32(32),
                death_reason = u32(36), dh_error_code = u32(40), capacity = u64(64), num_luns = u32(104),
                fru_deads_in_progress = u32(136);
constexpr std::uint32_t kSerialNum = 44, kSerialRoom = 20;
constexpr Table group_id{72, 4, 8};
constexpr Table partition_table{140, 8, kDrtFruSlots};
constexpr Field partition_lun = u32(0), lun_fru_info_index = u32(4);
// The units a partition may name.
constexpr std::int32_t kPartitionLuns = 4134;

std::int32_t signedWord(const View& v, Field f) { return static_cast<std::int32_t>(v.word(f)); }

// fru_tabl through its offset and the target's pointer, and the unit table the partitions use.
// A missing offset is asked for again by the next entry; once the FRU size is kept the setup is
// done, whatever fails after it.
DrtReady setUp(std::uint64_t adm)
{
    std::uint32_t offset = 0;
    if (!lookupOffset("ADM_DATA", "fru_tabl", &offset))
        return DrtReady::skipEntry;
    DrtTableView& frus = drt_target.frus;
    frus.stride = GetTypeSize(kType);
    if (frus.stride == 0) {
        drt_print_no_type_size(kType);
        return DrtReady::endSection;
    }
    frus.table = readTargetPointer(adm + offset, kType);
    // Without the unit table this entry ends; the later ones show their partitions' lun lines
    // only, since a table address that was not read is not followed.
    DrtTableView& units = drt_target.fruUnits;
    units = DrtTableView{};
    drt_target.fruUnitsRead = drt_fetch_unit_table(units, adm);
    if (!drt_target.fruUnitsRead)
        return DrtReady::skipEntry;
    if (units.stride == 0)
        drt_print_no_type_size("LOGICAL_UNIT");
    return DrtReady::go;
}

void printPartition(std::int32_t n, std::int32_t p, const View& slot)
{
    const std::int32_t lun = signedWord(slot, partition_lun);
    out("fru_tbl[%d].partition_table[%d].lun = %d (0x%X)\n", n, p, lun, static_cast<std::uint32_t>(lun));
    const std::int32_t index = signedWord(slot, lun_fru_info_index);
    const DrtTableView& units = drt_target.fruUnits;
    if (lun < 0 || lun >= kPartitionLuns || index < 0 || index >= 16 || units.stride == 0 ||
        !drt_target.fruUnitsRead)
        return;
    DrtUnitImage image;
    if (!drt_read_unit(units, lun, image))
        return;
    const View info = drt_unit_fru_info(View(image.data(), kLogicalUnitSize, 0), index);
    const std::uint32_t flags = info.word(lu64::fru_info_flags);
    out("fru_tbl[%d].partition_table[%d].flags = 0x%X", n, p, flags);
    drt_print_partition_flags(flags);
    out("fru_tbl[%d].partition_table[%d].checkpoint = 0x%X\n", n, p,
        static_cast<std::uint32_t>(info.get(lu64::fru_info_checkpoint)));
}

void printFru(std::int32_t n, const View& f, const char* serial)
{
    const DrtEntry e{kTable, n};
    drt_line_decoded(e, ".state: ", f.word(state), drt_print_pfsm_state_bits);
    drt_line_decoded(e, ".fru_flags: ", f.word(fru_flags), drt_print_fru_flags);
    drt_line_dec(e, ".enclosure: ", signedWord(f, enclosure));
    drt_line_hex(e, ".slot_mask: ", f.word(slot_mask));
    drt_line_dec(e, ".bus: ", signedWord(f, bus));
    drt_line_hex(e, ".deviceID: ", f.word(deviceID));
    drt_line_hex(e, ".capacity: ", f.word(capacity));
    drt_line_hex(e, ".rev_num: ", f.word(rev_num));
    drt_line_hex(e, ".fru_deads_in_progress: ", f.word(fru_deads_in_progress));
    drt_line_dec(e, ".hot_fru: ", signedWord(f, hot_fru));
    drt_line_dec(e, ".hot_fru_type: ", signedWord(f, hot_fru_type));
    std::array<std::int32_t, 8> groups{};
    for (std::uint32_t i = 0; i < groups.size(); ++i)
        groups[i] = signedWord(f.element(group_id, i), u32(0));
    drt_line_array_dec(e, ".group_id", groups);
    drt_line_dec(e, ".num_luns: ", signedWord(f, num_luns));
    out("fru_tbl[%d].disk_obit.serial_num = %s \n", n, serial);
    out("fru_tbl[%d].disk_obit.dh_error_code = 0x%x\n", n, f.word(dh_error_code));
    const std::uint32_t reason = f.word(death_reason);
    out("fru_tbl[%d].disk_obit.death_reason = %d ", n, static_cast<std::int32_t>(reason));
    drt_print_death_reason(reason);
    for (std::int32_t p = 0; p < drt_elements_within(partition_table, drt_target.frus.stride); ++p) {
        const View slot = f.element(partition_table, static_cast<std::uint32_t>(p));
        if (signedWord(slot, partition_lun) != -1)
            printPartition(n, p, slot);
    }
}

}  // namespace

bool drt_print_fru(std::int32_t n, std::int32_t lun, std::int32_t rg, std::int32_t showAll, std::int32_t print)
{
    const std::uint64_t adm = drt_adm_data();
    if (n < 0)
        return true;
    if (const DrtReady ready = drt_target.frus.stride == 0 ? setUp(adm) : DrtReady::go; ready != DrtReady::go)
        return ready == DrtReady::skipEntry;
    std::array<std::uint8_t, kFruImageSize> image;
    if (!drt_read_entry(drt_target.frus, n, kType, image))
        return true;
    const View fru(image.data(), kFruImageSize, drt_entry_address(drt_target.frus, n));

    const std::int32_t firstGroup = signedWord(fru.element(group_id, 0), u32(0));
    // A slot past the end of a smaller target type was never read: it holds no unit.
    std::array<std::int32_t, kDrtFruSlots> luns;
    luns.fill(-1);
    for (std::int32_t p = 0; p < drt_elements_within(partition_table, drt_target.frus.stride); ++p)
        luns[p] = signedWord(fru.element(partition_table, static_cast<std::uint32_t>(p)), partition_lun);
    drt_record_fru(n, firstGroup, luns);

    // The serial number, never past its 20 bytes.
    char serial[kSerialRoom + 1] = {};
    std::memcpy(serial, image.data() + kSerialNum, kSerialRoom);
    if (serial[0] == '\0') {
        // An obituary lets a drive through every filter; otherwise the first group decides.
        if (firstGroup == -1 || (rg >= 0 && firstGroup != rg))
            return true;
        if (lun >= 0 && !drt_fru_holds_lun(n, lun))
            return true;
        if (fru.word(state) == 0 && showAll == 0)
            return true;
    }
    drt_mark_fru_printed(n);
    if (print != 0)
        printFru(n, fru, serial);
    return true;
}

void drt_dump_fru_table(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll, std::int32_t print)
{
    // The count is asked for only when the table is walked.
    drt_walk(fru, fru >= 0 ? 0 : ccr_platform_fru_count(), [&](std::int32_t n, bool alone) {
        return alone ? drt_print_fru(n, -1, -1, 1, print) : drt_print_fru(n, lun, rg, showAll, print);
    });
}

}  // namespace brendl::t64
