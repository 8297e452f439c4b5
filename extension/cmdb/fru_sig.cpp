// !frusig: one drive's entry of the array database's FRU signature cache as a readable block: the
// entry's cache state with its flag names, then the cached signature with the partitions in use.
#include "cmdb/cmdb_layouts.h"
#include "cmdb/fru_views.h"
#include "cmdb/fru_names.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/target.h"
#include "lu_raid/lu_records.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!frusig <FRU>\n  Display FRU signature cache information for specified FRU\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kName = "FRU Sig Cache";
constexpr std::int32_t kNone = -1;

// The command's own ADM_DATA address: the configuration dump's sections share another.
std::uint32_t frusigAdmDataAddress = 0;

void printEntry(std::int32_t n, const View& entry) {
    const FruSigCacheLayout& S = cmdbLayouts().fruSigCache;
    out("FRU_Sig_Cache %d (0x%x)\n", n, static_cast<std::uint32_t>(entry.address()));
    std::uint32_t flags = entry.word(S.flags);
    out("    Flags:              0x%08x\n", flags);
    printFlagBits(8, fru_sig_cache_flag_name, flags);
    out("    cm_element: 0x%x, busy_queue: 0x%x\n", entry.word(S.cmElement), entry.word(S.busyQueue));
    out("FRU Signature\n");
    out("    rev_num: 0x%x, wwn_seed: 0x%x, fru: %d\n", entry.word(S.revNum), entry.word(S.wwnSeed),
        static_cast<std::int32_t>(entry.word(S.fru)));
    std::uint64_t mark = entry.get(S.zeroedMark);
    // The high half without leading zeros, the low half as eight digits.
    out("    zeroed mark: 0x%x%08x, zeroed_stamp: 0x%x\n", static_cast<std::uint32_t>(mark >> 32),
        static_cast<std::uint32_t>(mark), entry.word(S.zeroedStamp));
    for (std::uint32_t p = 0; p < S.partitions.count; ++p) {
        View slot = entry.element(S.partitions, p);
        std::int32_t lun = static_cast<std::int32_t>(slot.word(S.lun));
        if (lun == kNone)
            continue;
        out(" Partition: %d\n", static_cast<std::int32_t>(p));
        out("   Lun:           %d (0x%x)\n", lun, lun);
        out("   TimeStamp:     0x%08x\n", slot.word(S.timestamp));
        out("   group_id:      %d\n", static_cast<std::int32_t>(slot.word(S.groupId)));
    }
    out("\n");
}

}  // namespace

void frusig_print(std::int32_t n) {
    const FruSigCacheLayout& S = cmdbLayouts().fruSigCache;
    if (!readAdmDataPointer(&frusigAdmDataAddress))
        return;
    std::uint32_t table = 0;
    if (!readTargetRecord(std::uint32_t(frusigAdmDataAddress + S.admOffset), kName, &table, sizeof table))
        return;
    // n only computes the entry's address; each call reads into a copy of its own.
    Record entry(S.size);
    if (!entry.readBlock(std::uint32_t(table + static_cast<std::uint32_t>(n) * S.size), kName))
        return;
    printEntry(n, entry.view());
}

namespace cmd {

void frusig(const Call& call) { frusig_print(static_cast<std::int32_t>(getArgN(call.args, 1))); }

}  // namespace cmd
}  // namespace brendl
