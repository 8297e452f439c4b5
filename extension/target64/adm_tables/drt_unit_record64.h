// The unit table entry (LOGICAL_UNIT) of a 64-bit target as drt reads it: one read of the whole
// entry into a 664-byte image, decoded at fixed offsets (many fields are unaligned, so never
// through a compiled structure). Only the table address and the entry stride come from the
// target's type information. Also the ADM_DATA address every drt section and syscong share.
#pragma once

#include "framework/record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace brendl::t64 {

// The ADM_DATA address: 0 until a section reads it from VERIDADOR!adm_data_ptr.
extern std::uint64_t drt_adm_data_addr;
// The address, read first when still 0 (a short pointer read is reported and the value kept).
std::uint64_t drt_adm_data();

// What one view learnt of a table: the address of entry 0 and the target's entry size.
struct DrtTableView {
    std::uint64_t table = 0;
    std::uint32_t stride = 0;
};
inline std::uint64_t drt_entry_address(const DrtTableView& view, std::int32_t n)
{
    return view.table + static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) * view.stride;
}

// Everything the drt sections learn of a target; cleared by drt's reset so that each command
// looks them up afresh.
struct DrtTargetState {
    std::uint64_t peerSpId = 0;  // VERIDADOR!cmi_peer_sp_id
    DrtTableView units;          // the unit view's glut_tabl and LOGICAL_UNIT size
    DrtTableView fruUnits;       // the FRU view's own pair, for the partitions' units
    bool fruUnitsRead = false;   // its table address was read: one not read is not followed
    DrtTableView groups;         // raid_group_tabl and RAID_GROUP size
    DrtTableView frus;           // fru_tabl and FRU size; a size means the FRU view's setup is done
    DrtTableView fruSigs;        // fru_sig_cache and DBA_FRU_SIG_CACHE size
    std::uint32_t fruSigOffset = 0;  // fru_sig in DBA_FRU_SIG_CACHE
    std::uint32_t fruSigSize = 0;    // FRU_SIGNATURE size; 0 until both offsets were found
};
extern DrtTargetState drt_target;
void drt_forget_target();

inline constexpr std::uint32_t kLogicalUnitSize = 664;
using DrtUnitImage = std::array<std::uint8_t, kLogicalUnitSize>;

namespace lu64 {
constexpr Field rev_num = u32(0), unit_type = u32(4), dirty_word = u32(8), status = u32(12), capacity = u64(16),
                rebuild_time = u32(24), address_offset = u64(28), request_count = u32(36), num_frus = u32(40),
                timestamp = u16(364), sectors_per_element = u32(366), total_element_count = u64(370),
                chkpt_verify_time = u32(378), chkpt_verify_checkpoint = u64(382), assign_word = u32(390),
                flags = u32(398), elements_per_parity_stripe = u64(402), lun_SessionID = u32(410),
                vp_sniff_time = u32(418), group_id = u32(422), partition_index = u32(426), L2_stage = u32(430),
                pre_exp_num_frus = u32(434), pre_exp_addr_offset = u64(438), exp_timestamp = u32(446),
                bind_offset = u32(530), aligned_sector = u32(534), external_capacity = u64(538), nhead = u32(546),
                nsec = u32(550), ncyl = u32(554), state = u32(594), bg_zero_checkpoint = u64(598),
                bg_zero_throttle_rate = u32(606), bd_transition_lba = u64(610), bd_transition_data = u32(618),
                dirty_io_count = u32(622), cm_element = u64(632), disk_io_count = u32(640), rg_next_lun = u32(644);
constexpr std::uint32_t kWwnPort = 450, kWwnNode = 458, kWwnHalf = 8;
constexpr TextField lu_name{466, 64};
// fru_info: 16 GLUT_FRU_INFO entries 20 bytes apart, whatever the target says of that type.
constexpr Table fru_info{44, 20, 16};
constexpr Field fru_info_fru = u32(0), fru_info_flags = u32(8), fru_info_checkpoint = u64(12);
}  // namespace lu64

// The probe every table walk makes first: VERIDADOR!adm_data_ptr resolves and 4 bytes there read;
// false after "GetExpression(%s) failed.\n" or "Read %s @ 0x%p failed.\n".
bool drt_probe_adm_pointer();
// The walk of every table section after the probe: entry one alone when one >= 0, else entries 0
// to count - 1 until one of them ends the section. entry(n, alone) handles entry n.
void drt_walk(std::int32_t one, std::uint32_t count, const std::function<bool(std::int32_t, bool)>& entry);
// The one line a section ends with when the debugger does not know its entry type (every entry
// would lie at the table's address).
void drt_print_no_type_size(const char* type);

// A signed 32-bit field of an image.
inline std::int32_t drt_signed(const View& image, Field field) { return static_cast<std::int32_t>(image.word(field)); }

// A view's table address through GetFieldData of the field of ADM_DATA at adm, the address the
// entry already holds (false after "Err reading ...", the table address left 0 so that the next
// entry asks again), and its entry type's size unless the view already has one.
bool drt_fetch_table(DrtTableView& view, const char* field, const char* type, std::uint64_t adm);
// What the lookups before an entry leave a view to do.
enum class DrtReady {
    go,
    skipEntry,   // a lookup failed and was reported; the next entry tries it again
    endSection,  // the type's size is 0: every entry would lie at the table's address
};
// What a view does before its entry: the ADM_DATA address, fetched once for the entry, then the
// table address and entry size when still unknown.
DrtReady drt_view_ready(DrtTableView& view, const char* field, const char* type);
// The elements of an array in a record that lie whole within the `size` bytes the target's type
// has: a smaller type holds fewer, and an element past its end was never read.
inline std::int32_t drt_elements_within(const Table& array, std::uint32_t size)
{
    if (size <= array.offset || array.stride == 0)
        return 0;
    return static_cast<std::int32_t>(std::min(array.count, (size - array.offset) / array.stride));
}

// Entry n (n >= 0) with one read of min(stride, buffer size) bytes into the cleared buffer; false
// after "Read <type> @ 0x%p failed.\n".
bool drt_read_entry(const DrtTableView& view, std::int32_t n, const char* type, std::span<std::uint8_t> buffer);

// The unit view's (or the FRU view's) table address, through GetFieldData of glut_tabl of the
// ADM_DATA at adm; false after "Err reading ..." when that read fails. The stride is asked for
// with it unless the view already has one.
bool drt_fetch_unit_table(DrtTableView& view, std::uint64_t adm);

// Entry n (n >= 0), min(stride, 664) bytes into the cleared image with one read; false after
// "Read LOGICAL_UNIT @ 0x%p failed.\n".
bool drt_read_unit(const DrtTableView& view, std::int32_t n, DrtUnitImage& image);

// The entry's GLUT_FRU_INFO at index: empty for an index outside 0-15.
View drt_unit_fru_info(const View& unit, std::int32_t index);

}  // namespace brendl::t64
