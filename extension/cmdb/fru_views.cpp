// !fru and !frutbl: one drive of the array database's FRU table as a readable block, with its
// probational and obituary data, the units on its partitions and the RAID groups that use it.
#include "cmdb/fru_views.h"

#include "cmdb/cmdb_layouts.h"
#include "cmdb/fru_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/profile.h"
#include "framework/walk.h"
#include "lu_raid/adm_image.h"
#include "lu_raid/lu_names.h"
#include "lu_raid/lu_records.h"

#include <string>

namespace brendl {
namespace {

// Both entries are tagged kTarget32Flavours. The help for !frutbl also names -1 for every drive.
const HelpRecord kHelp[] = {
    {"!fru <FRU>\n  Display FRU information for specified FRU\n", kTarget32Flavours},
    {"!frutbl <FRU>\n  Display FRU information for specified FRU\n!frutbl -1\n  Display FRU information for ALL FRUs\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// -1 marks three things: an unused partition, no hot FRU, and the end of the private RAID-group
// list.
constexpr std::int32_t kNone = -1;
constexpr std::uint32_t kIndent = 8;

// Reinterprets the word as signed so that the -1 markers compare equal to kNone.
std::int32_t signedWord(const View& v, Field f) { return static_cast<std::int32_t>(v.word(f)); }

void printPartitions(const View& f) {
    const LuRaidLayouts& L = luRaidLayouts();
    // One unit copy for every listed partition.
    Record unit = logicalUnitRecord();
    for (std::uint32_t p = 0; p < L.fru.partitions.count; ++p) {
        View slot = f.element(L.fru.partitions, p);
        std::int32_t lun = signedWord(slot, L.partition.lun);
        // A partition whose unit is -1 prints nothing at all, not even its number.
        if (lun == kNone)
            continue;
        std::uint32_t position = slot.word(L.partition.lunFruInfoIndex);
        out(" Partition: %d\n", static_cast<std::int32_t>(p));
        out("       Lun:           %d (0x%x)\n", lun, lun);
        out("   FRU_Pos:           %d \n", static_cast<std::int32_t>(position));
        // A unit or position the tables lack, or a unit that could not be read, shows 0.
        View info = partition_unit_info(lun, position, unit);
        // The checkpoint is 64-bit, hence the I64 size prefix.
        out("   checkPoint:        0x%I64x \n", info.get(L.fruInfo.checkpoint));
        std::uint32_t flags = info.word(L.fruInfo.flags);
        out("   Flags:         0x%08x\n", flags);
        printFlagBits(kIndent, fru_partition_flag_name, flags);
    }
}

// Element 0 holds the user RAID group. Elements from 1 on hold private groups.
void printGroups(const View& f) {
    const Table& groups = luRaidLayouts().fru.groups;
    out("   Set of raid groups that use this fru:\n");
    std::int32_t user = signedWord(f.element(groups, 0), u32(0));
    if (user != kNone)
        out("      User raid group:      0x%08x\n", user);
    for (std::uint32_t k = 1; k < groups.count; ++k) {
        std::int32_t group = signedWord(f.element(groups, k), u32(0));
        // The first -1 ends the private list; values in later elements are never printed.
        if (group == kNone)
            break;
        out("      Private raid group:   0x%08x\n", group);
    }
    out("\n");
}

// Fields come from three layouts: the FRU table layout (F), the drive layout (D) and the display
// layout (S). Lines guarded by present() are omitted for flavours whose layout lacks that field.
void printEntry(std::int32_t n, const View& f) {
    const FruLayout& F = luRaidLayouts().fru;
    const DrtFruLayout& D = cmdbLayouts().drtFru;
    const FruDisplayLayout& S = cmdbLayouts().fruDisplay;

    out("FRU %d (0x%x)\n", n, static_cast<std::uint32_t>(f.address()));
    out("    Enclosure %d, Slot %d, Bus %d, Device id: %d\n", signedWord(f, D.enclosure),
        static_cast<std::int32_t>(fru_slot_of_mask(f.word(D.slotMask))), signedWord(f, D.bus),
        signedWord(f, D.deviceId));
    std::int32_t hotFru = signedWord(f, F.hotFru);
    // The hot-FRU line appears only when the word is not -1.
    if (hotFru != kNone)
        out("    Real FRU %d (0x%x), type %s\n", hotFru, hotFru, hot_fru_type_name(f.word(F.hotFruType)));
    std::uint32_t state = f.word(F.state);
    out("    State:              0x%08x\n", state);
    printIndentedName(kIndent, fru_state_name, state);
    std::uint32_t flags = f.word(F.fruFlags);
    out("    Flags:              0x%08x\n", flags);
    printFlagBits(kIndent, fru_flag_name, flags);
    if (present(S.deathReason)) {
        std::uint32_t reason = f.word(S.deathReason);
        out("    Death Reason: %s (0x%08x)\n", drive_death_reason_name(reason), reason);
    }
    out("    Num Luns: %d, Capacity: %I64u sectors\n", signedWord(f, F.numLuns), f.get(D.capacity));
    out("    Dead in Progress: %d, Zero Marked: %I64u\n", signedWord(f, F.deadsInProgress), f.get(S.zeroedMark));
    out("    Revision: 0x%x, Powerup cm_request: 0x%x\n", f.word(D.revNum), f.word(F.cmElement));
    out("                    Rebuild cm_request: 0x%x\n", f.word(F.rebuildCmElement));
    out("    Stability: keep_dead %d, num_deaths %d, ", signedWord(f, S.keepDead), signedWord(f, S.numDeaths));
    std::int32_t interval = signedWord(f, S.interval);
    // An interval of 0 prints as "N/A" rather than "0 sec".
    if (interval == 0)
        out("interval N/A\n");
    else
        out("interval %d sec\n", interval);
    if (present(S.maxSpeed))
        out("    Max. Speed :0x%02x\n", f.word(S.maxSpeed));

    // The length is clamped to 0 when the record is no longer than pdOffset, which avoids unsigned
    // wrap of size minus offset. For example, size 0x200 with offset 0x1F0 gives 0x10 bytes.
    View pd = f.part(S.pdOffset, f.size() > S.pdOffset ? f.size() - S.pdOffset : 0);
    // Sized by kPdStateTextRoom to match the array-reference parameter of pd_state_text.
    char pdText[kPdStateTextRoom] = {};
    out("    Probational State: %s\n", pd_state_text(pd.word(S.pd.state), pdText));
    out("    Probational Sniff Count: %d\n", signedWord(pd, S.pd.sniffCount));
    out("    CM Element related to PD: 0x%x\n", pd.word(S.pd.cmElement));
    if (present(S.pd.dhError))
        out("    DH error for the probational drive: 0x%x\n", pd.word(S.pd.dhError));
    out("    Probational Flags: 0x%x\n", pd.word(S.pd.flags));
    if (present(S.pd.reason))
        out("    Probational Reason: 0x%x\n", pd.word(S.pd.reason));

    // The obituary block is printed only for layouts that define it.
    if (D.obituary) {
        out("    Disk Obituary: \n");
        std::uint32_t reason = f.word(D.deathReason);
        out("          Death Reason: %s (0x%08x)\n", drive_death_reason_name(reason), reason);
        out("          dh error code: 0x%x\n", f.word(D.dhErrorCode));
        // Within its 20 bytes, terminated or not.
        std::string serial = f.text(D.serialNum);
        out("          disk serial number: %s\n", serial.c_str());
    }

    printPartitions(f);
    printGroups(f);
}

}  // namespace

void fru_print_entry(std::int32_t n) {
    const FruLayout& F = luRaidLayouts().fru;
    std::uint32_t table = 0;
    // On a failed lookup this function returns without printing anything of its own.
    if (!readAdmTablePointer(target32().admTables->fruTable, "FRU", &table))
        return;
    // Each call reads into a copy of its own.
    Record fru(F.size);
    // The entry address is the table pointer plus n times the entry size, in 32-bit arithmetic.
    // With n 2 and a size of 0x100, that is table + 0x200. A negative n wraps below the table.
    if (!fru.readBlock(std::uint32_t(table + static_cast<std::uint32_t>(n) * F.size), "FRU"))
        return;
    printEntry(n, fru.view());
}

namespace cmd {

void fru(const Call& call) { fru_print_entry(static_cast<std::int32_t>(getArgN(call.args, 1))); }

void frutbl(const Call& call) {
    clearAbort();
    std::int32_t n = static_cast<std::int32_t>(getArgN(call.args, 1));
    // Any value other than -1, including other negatives, prints just that one drive.
    if (n != kNone) {
        fru_print_entry(n);
        return;
    }
    // Every drive of the flavour's table, a break test before each; a drive that fails goes on.
    const std::uint32_t drives = cmdbLayouts().fruWalk;
    WalkGuard walk(drives);
    // Stops at the layout's drive count or as soon as walk.next() returns false, whichever comes
    // first.
    for (std::uint32_t i = 0; i < drives && walk.next(); ++i)
        fru_print_entry(static_cast<std::int32_t>(i));
}

}  // namespace cmd
}  // namespace brendl
