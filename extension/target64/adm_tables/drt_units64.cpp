// The unit-table section of the 64-bit-target drt: each entry read whole, recorded, filtered and
// printed as 46 "glut" lines through the drt line printers.
#include "target64/adm_tables/drt_units64.h"

#include "cmdb/drt_lines.h"
#include "cmdb/drt_unit_fields.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_unit_record64.h"

#include <array>

namespace brendl::t64 {

namespace {

constexpr const char* kTable = "glut";
// The walk's bound: without a single unit, entries 0 to 4099 are visited.
constexpr std::int32_t kUnits = 4100;

// Decides which drt line printer printLine uses. The array and name lines carry kNoField, and the
// bytes lines use only their field's offset.
enum class Shown {
    hex,          // "0x%x", the low 32 bits
    dec,          // "%d", the low 32 bits
    decoded,      // "0x%x" and the field's name printer
    fruNumbers,   // fru_info[].fru
    fruFlags,     // fru_info[].flags
    checkpoints,  // fru_info[].checkpoint, low halves
    bytes,        // the eight bytes of one half of lu_wwn
    name,         // lu_name
};

// One printed line: its label, how it is shown, where its value lies in the image, and for decoded
// lines the name printer handed to drt_line_decoded.
struct UnitLine {
    const char* label;
    Shown shown;
    Field field;
    void (*decoder)(std::uint32_t) = nullptr;
};

// The lines in the order the section prints them (not the record's).
const UnitLine kLines[] = {
    {".state: ", Shown::decoded, lu64::state, drt_print_lu_state},
    {".unit_type: ", Shown::decoded, lu64::unit_type, drt_print_lu_unit_type},
    {".dirty_word: ", Shown::hex, lu64::dirty_word},
    {".status: ", Shown::decoded, lu64::status, drt_print_lu_status},
    {".capacity: ", Shown::hex, lu64::capacity},
    {".rebuild_time: ", Shown::dec, lu64::rebuild_time},
    {".address_offset: ", Shown::hex, lu64::address_offset},
    {".request_count: ", Shown::dec, lu64::request_count},
    {".fru", Shown::fruNumbers, kNoField},
    {".num_frus: ", Shown::dec, lu64::num_frus},
    {".timestamp: ", Shown::hex, lu64::timestamp},
    {".sectors_per_element: ", Shown::dec, lu64::sectors_per_element},
    {".cm_element: ", Shown::hex, lu64::cm_element},
    {".dirty_io_count: ", Shown::dec, lu64::dirty_io_count},
    {".total_element_count: ", Shown::dec, lu64::total_element_count},
    {".chkpt_verify_time: ", Shown::hex, lu64::chkpt_verify_time},
    {".chkpt_verify_checkpoint: ", Shown::hex, lu64::chkpt_verify_checkpoint},
    {".assign_word: ", Shown::decoded, lu64::assign_word, drt_print_lu_assign_word},
    {".rev_num: ", Shown::hex, lu64::rev_num},
    {".flags", Shown::fruFlags, kNoField},
    {".checkpoint", Shown::checkpoints, kNoField},
    {".flags: ", Shown::hex, lu64::flags},
    {".elements_per_parity_stripe: ", Shown::dec, lu64::elements_per_parity_stripe},
    {".lun_SessionID: ", Shown::hex, lu64::lun_SessionID},
    {".disk_io_count: ", Shown::dec, lu64::disk_io_count},
    {".vp_sniff_time: ", Shown::hex, lu64::vp_sniff_time},
    {".group_id: ", Shown::dec, lu64::group_id},
    {".partition_index: ", Shown::dec, lu64::partition_index},
    {".rg_next_lun: ", Shown::dec, lu64::rg_next_lun},
    {".L2_stage: ", Shown::hex, lu64::L2_stage},
    {".pre_exp_num_frus: ", Shown::dec, lu64::pre_exp_num_frus},
    {".pre_exp_addr_offset: ", Shown::hex, lu64::pre_exp_addr_offset},
    {".exp_timestamp: ", Shown::hex, lu64::exp_timestamp},
    {".lu_wwn.nPort.bytes", Shown::bytes, {lu64::kWwnPort, 1}},
    {".lu_wwn.node.bytes", Shown::bytes, {lu64::kWwnNode, 1}},
    {".lu_name", Shown::name, kNoField},
    {".bind_offset: ", Shown::hex, lu64::bind_offset},
    {".aligned_sector: ", Shown::hex, lu64::aligned_sector},
    {".external_capacity: ", Shown::hex, lu64::external_capacity},
    {".nhead: ", Shown::dec, lu64::nhead},
    {".nsec: ", Shown::dec, lu64::nsec},
    {".ncyl: ", Shown::dec, lu64::ncyl},
    {".bg_zero_throttle_rate: ", Shown::dec, lu64::bg_zero_throttle_rate},
    {".bg_zero_checkpoint: ", Shown::hex, lu64::bg_zero_checkpoint},
    {".bd_transition_lba: ", Shown::hex, lu64::bd_transition_lba},
    {".bd_transition_data: ", Shown::hex, lu64::bd_transition_data},
};

// One member of all 16 disk positions, as 32-bit values (a 64-bit member by its low half).
std::array<std::int32_t, 16> positions(const View& unit, Field member)
{
    // Indexes 0 to 15 always lie within fru_info's count, so every element is read. The cast keeps
    // only the low 32 bits of a 64-bit member such as checkpoint at offset 12.
    std::array<std::int32_t, 16> values{};
    for (std::int32_t i = 0; i < 16; ++i)
        values[i] = static_cast<std::int32_t>(drt_unit_fru_info(unit, i).get(member));
    return values;
}

// All 16 positions are compared, including those past num_frus.
bool holdsFru(const View& unit, std::int32_t fru)
{
    for (std::int32_t value : positions(unit, lu64::fru_info_fru))
        if (value == fru)
            return true;
    return false;
}

void printLine(DrtEntry entry, const View& unit, const UnitLine& line)
{
    // Read for every line, but only the hex, dec and decoded cases use it, each with the low 32
    // bits (a 64-bit capacity prints its low half).
    const auto low = static_cast<std::uint32_t>(unit.get(line.field));
    switch (line.shown) {
    case Shown::hex: drt_line_hex(entry, line.label, low); break;
    case Shown::dec: drt_line_dec(entry, line.label, static_cast<std::int32_t>(low)); break;
    case Shown::decoded: drt_line_decoded(entry, line.label, low, line.decoder); break;
    case Shown::fruNumbers: drt_line_array_dec(entry, line.label, positions(unit, lu64::fru_info_fru)); break;
    case Shown::fruFlags: drt_line_array_dec(entry, line.label, positions(unit, lu64::fru_info_flags)); break;
    case Shown::checkpoints:
        drt_line_array_dec(entry, line.label, positions(unit, lu64::fru_info_checkpoint));
        break;
    case Shown::bytes:
        // The field's offset alone locates the WWN half: 8 bytes from 450 (nPort) or from 458
        // (node).
        drt_line_bytes(entry, line.label, {unit.data() + line.field.offset, lu64::kWwnHalf});
        break;
    case Shown::name:
        // At most 64 characters from offset 466; they lie within the image, since 466 + 64 = 530 ≤
        // 664.
        drt_line_chars(entry, line.label,
                       {reinterpret_cast<const char*>(unit.data()) + lu64::lu_name.offset, lu64::lu_name.room});
        break;
    }
}

}  // namespace

bool drt_print_lu(std::int32_t n, std::int32_t rg, std::int32_t fru, std::int32_t showAll, std::int32_t print)
{
    // A negative n only makes sure the ADM_DATA address is read; nothing is printed and the
    // section goes on.
    if (n < 0) {
        drt_adm_data();
        return true;
    }
    DrtTableView& view = drt_target.units;
    // skipEntry returns true so the walk continues with the next unit; endSection returns false so
    // drt_walk stops.
    if (const DrtReady ready = drt_view_ready(view, "glut_tabl", "LOGICAL_UNIT"); ready != DrtReady::go)
        return ready == DrtReady::skipEntry;
    DrtUnitImage image;
    // drt_read_unit has already reported the failure; the walk goes on with the next unit.
    if (!drt_read_unit(view, n, image))
        return true;
    // The View spans the whole 664-byte image even when the stride was smaller; the part not read
    // is zero.
    const View unit(image.data(), kLogicalUnitSize, drt_entry_address(view, n));
    const std::int32_t groupId = drt_signed(unit, lu64::group_id);
    // Recorded before any filter, so filtered-out units and units of type 0 still enter the map.
    drt_record_lu(n, groupId);

    // rg and fru filter only when they are ≥ 0. With rg 3, a unit of group 5 is skipped; with fru
    // 7, a unit whose 16 positions hold no 7 is skipped.
    if (print == 0 || (rg >= 0 && groupId != rg) || (fru >= 0 && !holdsFru(unit, fru)))
        return true;
    // A unit whose unit_type is 0 is printed only with showAll set.
    if (unit.word(lu64::unit_type) == 0 && showAll == 0)
        return true;
    for (const UnitLine& line : kLines)
        printLine({kTable, n}, unit, line);
    return true;
}

void drt_dump_glut(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll, std::int32_t print)
{
    drt_walk(lun, kUnits, [&](std::int32_t n, bool alone) {
        // A unit asked for alone drops the rg and fru filters and forces showAll but keeps print,
        // so print 0 only records it.
        return alone ? drt_print_lu(n, -1, -1, 1, print) : drt_print_lu(n, rg, fru, showAll, print);
    });
}

}  // namespace brendl::t64
