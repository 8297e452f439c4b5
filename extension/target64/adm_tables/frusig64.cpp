// !frusig of the 64-bit-target flavour: one entry of the FRU signature cache, its cache words
// read by name and its signature read whole and decoded at fixed positions.
#include "target64/adm_tables/adm_views64.h"

#include "cmdb/fru_names.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/record.h"
#include "framework/target.h"
#include "target64/adm_tables/drt_fru_sigs64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <array>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!frusig <FRU>\n  Display FRU signature cache information for specified FRU\n", kAdmViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kCacheType = "DBA_FRU_SIG_CACHE";
// A partition slot whose lun word holds this value is treated as unused and prints nothing.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The signature image.
constexpr Field kRevNum = u32(0), kWwnSeed = u32(4), kFru = u32(8), kZeroedMark = u64(3280), kZeroedStamp = u32(3288);
constexpr Table kPartitions{12, 12, 272};
// Byte positions within one partition slot; each slot is a View that element cuts from the
// signature image by kPartitions.
constexpr Field kLun = u32(0), kTimestamp = u16(4), kGroupId = u32(8);

// Reads three cache words by name: the first call, with the entry address and kShortRecord, names
// the record, and the later calls pass address 0 with kShortField and read from it, so that first
// call must come before them.
void printCacheWords(std::uint64_t entry)
{
    if (GetShortField(entry, kCacheType, kShortRecord) != 0) {
        // The signature follows on the same line.
        out("Error in reading DBA_FRU_SIG_CACHE at %p", entry);
        // Returning here skips all three cache words but not the signature, which the caller
        // prints regardless.
        return;
    }
    const auto flags = static_cast<std::uint32_t>(GetShortField(0, "flags", kShortField));
    out("    Flags:              0x%08x\n", flags);
    printFlagBits(8, fru_sig_cache_flag_name, flags);
    out("    cm_element: 0x%x, busy_queue: 0x%x\n", static_cast<std::uint32_t>(GetShortField(0, "cm_element", kShortField)),
        static_cast<std::uint32_t>(GetShortField(0, "busy_queue", kShortField)));
}

// Works only on the image already read, making no target reads of its own.
void printSignature(const View& s)
{
    out("FRU Signature\n");
    out("    rev_num: 0x%x, wwn_seed: 0x%x, fru: %d\n", s.word(kRevNum), s.word(kWwnSeed),
        static_cast<std::int32_t>(s.word(kFru)));
    // The zeroed mark is the one 64-bit field, so it is taken with get rather than word and
    // printed with %I64x.
    out("    zeroed mark: 0x%I64x  zeroed_stamp: 0x%x\n", s.get(kZeroedMark), s.word(kZeroedStamp));
    for (std::uint32_t p = 0; p < kPartitions.count; ++p) {
        const View slot = s.element(kPartitions, p);
        const std::uint32_t lun = slot.word(kLun);
        // Skipped slots leave gaps in the output, since each printed partition number is the slot
        // index p.
        if (lun == kNone)
            continue;
        out(" Partition: %d\n", static_cast<std::int32_t>(p));
        out("   Lun:           %d (0x%x)\n", static_cast<std::int32_t>(lun), lun);
        out("   TimeStamp:     0x%08x\n", slot.word(kTimestamp));
        out("   group_id:      %d\n", static_cast<std::int32_t>(slot.word(kGroupId)));
    }
    out("\n");
}

}  // namespace

// Finds entry n through a chain of reads: adm_data_ptr gives ADM_DATA, its fru_sig_cache field
// gives the array, and n times the entry type's size gives the entry; for n = 3 and a size of 0x40
// the entry is cache + 0xC0. n is used as given, with no bound.
void frusig_print(std::uint32_t n)
{
    // Read afresh on every call.
    const std::uint64_t adm = readTargetPointer(host::getExpression("VERIDADOR!adm_data_ptr"), "ADM_DATA");
    std::uint64_t cache = 0;
    if (GetFieldData(adm, "ADM_DATA", "fru_sig_cache", sizeof cache, &cache) != 0) {
        printFieldDataFailure("ADM_DATA", "fru_sig_cache", adm);
        return;
    }
    const std::uint64_t entry = cache + std::uint64_t(n) * GetTypeSize(kCacheType);
    std::uint32_t offset = 0;
    if (!lookupOffset(kCacheType, "fru_sig", &offset))
        return;
    const std::uint64_t signature = entry + offset;
    std::array<std::uint8_t, kFruSignatureImageSize> image{};
    // The signature is read whole before any output, so a failed block read prints nothing, not
    // even the heading.
    if (!readTargetBlockAt(signature, "fru_sig", image.data(), kFruSignatureImageSize))
        return;
    out("FRU_Sig_Cache %d (0x%p)\n", static_cast<std::int32_t>(n), entry);
    printCacheWords(entry);
    printSignature(View(image.data(), kFruSignatureImageSize, signature));
}

}  // namespace t64

namespace cmd {

void frusig(const Call& call) { t64::frusig_print(getArgN(call.args, 1)); }

}  // namespace cmd
}  // namespace brendl
