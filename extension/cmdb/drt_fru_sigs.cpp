// The signature-cache section of the array configuration dump: the signatures of the drives the
// FRU-table section recorded with a RAID group and that the filters let through.
#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_drives.h"
#include "cmdb/drt_lines.h"
#include "cmdb/drt_sections.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/status_shared.h"

namespace brendl {
namespace {

constexpr const char* kTable = "cm_fru_sig_cache";
constexpr std::int32_t kNone = -1;

void printSignature(std::int32_t n, const View& entry) {
    const FruSigCacheLayout& S = cmdbLayouts().fruSigCache;
    const DrtEntry line{kTable, n};
    drt_line_dec(line, ".fru_sig.fru: ", static_cast<std::int32_t>(entry.word(S.fru)));
    drt_line_hex64(line, ".fru_sig.zeroed_mark: ", entry.get(S.zeroedMark));
    drt_line_hex(line, ".fru_sig.zeroed_stamp: ", entry.word(S.zeroedStamp));
    drt_line_hex(line, ".fru_sig.rev_num: ", entry.word(S.revNum));
    drt_line_hex(line, ".fru_sig.wwn_seed: ", entry.word(S.wwnSeed));
    // Every slot, empty ones included.
    for (std::uint32_t p = 0; p < S.partitions.count; ++p) {
        View slot = entry.element(S.partitions, p);
        std::int32_t slotNumber = static_cast<std::int32_t>(p);
        std::uint32_t lun = slot.word(S.lun);
        out("cm_fru_sig_cache[%d].fru_sig.partition_table[%d].lun = %d (0x%X)\n", n, slotNumber,
            static_cast<std::int32_t>(lun), lun);
        out("cm_fru_sig_cache[%d].fru_sig.partition_table[%d].group_id = 0x%X\n", n, slotNumber,
            slot.word(S.groupId));
        out("cm_fru_sig_cache[%d].fru_sig.partition_table[%d].timestamp = 0x%X\n", n, slotNumber,
            slot.word(S.timestamp));
    }
}

}  // namespace

void drt_print_fru_sig(std::int32_t n, std::int32_t luFilter, std::int32_t rgFilter, std::int32_t showAll) {
    // A drive outside the walk has no recorded group, so it would never print: nothing is read.
    if (n < 0 || n >= drt_fru_walk())
        return;
    const FruSigCacheLayout& S = cmdbLayouts().fruSigCache;

    // The table pointer is read again for every drive.
    std::uint32_t table = 0;
    if (!readTargetRecord(std::uint32_t(admDataAddress + S.admOffset), "fste_p", &table, sizeof table))
        return;
    Record entry(S.size);
    if (!entry.readBlock(std::uint32_t(table + static_cast<std::uint32_t>(n) * S.size), "DBA_FRU_SIG_CACHE"))
        return;

    std::int32_t group = drt_fru_recorded_group(n);
    if (group == kNone)
        return;
    if (rgFilter >= 0 && group != rgFilter)
        return;
    if (luFilter >= 0 && !drt_fru_recorded_lun(n, luFilter))
        return;
    if (!drt_fru_recorded_selected(n) && showAll == 0)
        return;
    printSignature(n, entry.view());
}

void drt_dump_fru_sig_table(std::int32_t fruFilter, std::int32_t luFilter, std::int32_t rgFilter,
                            std::int32_t showAll) {
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    if (fruFilter >= 0) {
        drt_print_fru_sig(fruFilter, kNone, kNone, 1);
        return;
    }
    for (std::int32_t n = 0; n < drt_fru_walk(); ++n)
        drt_print_fru_sig(n, luFilter, rgFilter, showAll);
}

}  // namespace brendl
