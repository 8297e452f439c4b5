// The FRU signature-cache section of the 64-bit-target drt: entries selected through what the FRU
// section recorded, before any read, and each printed as 821 lines from its 3296-byte image (the
// partition slots that a smaller target type holds, when it is smaller).
#include "target64/adm_tables/drt_fru_sigs64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/runtime_config.h"
#include "target64/typed_read.h"

#include <array>

namespace brendl::t64 {

namespace {

constexpr const char* kCacheType = "DBA_FRU_SIG_CACHE";
constexpr const char* kSignatureType = "FRU_SIGNATURE";

// FRU_SIGNATURE as the 64-bit target lays it out.
constexpr Field rev_num = u32(0), wwn_seed = u32(4), fru = u32(8), zeroed_mark = u64(3280), zeroed_stamp = u32(3288);
constexpr Table partition_table{12, 12, kDrtFruSlots};
constexpr Field slot_lun = u32(0), slot_timestamp = u16(4), slot_group_id = u32(8);

// The offset of fru_sig and the signature's size, kept once both offsets are known; a missing
// offset is asked for again by the next entry that passes the filters.
DrtReady learnSignature()
{
    std::uint32_t offset = 0, tableOffset = 0;
    if (!lookupOffset(kCacheType, "fru_sig", &offset) || !lookupOffset(kSignatureType, "partition_table", &tableOffset))
        return DrtReady::skipEntry;
    const std::uint32_t size = GetTypeSize(kSignatureType);
    if (size == 0) {
        drt_print_no_type_size(kSignatureType);
        return DrtReady::endSection;
    }
    drt_target.fruSigOffset = offset;
    drt_target.fruSigSize = size;
    return DrtReady::go;
}

void printSignature(std::int32_t n, const View& s, std::int32_t slots)
{
    out("cm_fru_sig_cache[%d].fru_sig.fru: %d\n", n, static_cast<std::int32_t>(s.word(fru)));
    out("cm_fru_sig_cache[%d].fru_sig.zeroed_mark: 0x%X\n", n, s.word(zeroed_mark));
    out("cm_fru_sig_cache[%d].fru_sig.zeroed_stamp: 0x%X\n", n, s.word(zeroed_stamp));
    out("cm_fru_sig_cache[%d].fru_sig.rev_num: 0x%X\n", n, s.word(rev_num));
    out("cm_fru_sig_cache[%d].fru_sig.wwn_seed: 0x%X\n", n, s.word(wwn_seed));
    for (std::int32_t i = 0; i < slots; ++i) {
        const View slot = s.element(partition_table, static_cast<std::uint32_t>(i));
        const std::uint32_t lun = slot.word(slot_lun);
        out("cm_fru_sig_cache[%d].fru_sig.partition_table[%d].lun = %d (0x%X)\n", n, i, static_cast<std::int32_t>(lun),
            lun);
        out("cm_fru_sig_cache[%d].fru_sig.partition_table[%d].group_id = 0x%X\n", n, i, slot.word(slot_group_id));
        out("cm_fru_sig_cache[%d].fru_sig.partition_table[%d].timestamp = 0x%X\n", n, i, slot.word(slot_timestamp));
    }
}

}  // namespace

bool drt_print_fru_sig(std::int32_t n, std::int32_t lun, std::int32_t rg, std::int32_t showAll)
{
    if (n < 0)
        return true;
    DrtTableView& cache = drt_target.fruSigs;
    if (const DrtReady ready = drt_view_ready(cache, "fru_sig_cache", kCacheType); ready != DrtReady::go)
        return ready == DrtReady::skipEntry;
    // Filtered before anything of the entry is read.
    if (!drt_fru_sig_selected(n, lun, rg, showAll))
        return true;
    if (const DrtReady ready = drt_target.fruSigSize == 0 ? learnSignature() : DrtReady::go; ready != DrtReady::go)
        return ready == DrtReady::skipEntry;
    const std::uint64_t address = drt_entry_address(cache, n) + drt_target.fruSigOffset;
    std::array<std::uint8_t, kFruSignatureImageSize> image;
    const DrtTableView signature{address, drt_target.fruSigSize};
    if (!drt_read_entry(signature, 0, "fru_sig", image))
        return true;
    printSignature(n, View(image.data(), kFruSignatureImageSize, address), drt_elements_within(partition_table, drt_target.fruSigSize));
    return true;
}

void drt_dump_fru_sig_table(std::int32_t lun, std::int32_t rg, std::int32_t fru, std::int32_t showAll)
{
    drt_walk(fru, fru >= 0 ? 0 : ccr_platform_fru_count(), [&](std::int32_t n, bool alone) {
        return alone ? drt_print_fru_sig(n, -1, -1, 1) : drt_print_fru_sig(n, lun, rg, showAll);
    });
}

}  // namespace brendl::t64
