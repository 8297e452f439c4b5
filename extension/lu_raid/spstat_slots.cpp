/*
 * Builds the !spstat drive-slot map from the local environment copy and the array-database
 * snapshot. spstat_build_encl_table hands each enclosure descriptor to spstat_fill_encl, which
 * decodes presence, state, supplies and fans, then fills each slot. fillSlot resolves a slot's
 * drive through the physical-to-logical map and derives its display code, units and groups in
 * spstat_slot_status. Only then does it derive the label and the five-character text, both of
 * which read that status. spstat_print_slot_map prints present enclosures only: a heading, then a
 * label line, then a text line.
 */
#include "lu_raid/spstat_slots.h"

#include "enclosure/encl_names.h"
#include "enclosure/env_layouts.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/lu_records.h"
#include "lu_raid/slot_map_words.h"
#include "lu_raid/status_shared.h"
#include "msfmt/msfmt.h"

#include <algorithm>
#include <cstring>

namespace brendl {
namespace {

constexpr std::uint32_t kHotSpare = 0x20000;
constexpr std::uint32_t kRgExpanding = 0x4, kRgDefragmenting = 0x8;

constexpr std::uint32_t kEnabled = 0x100;

const EnclosureLayouts& enclosureLayout() { return *target32().enclosure; }

// A missing unit reads as type 0, which matches none of the unit types compared against it.
std::uint32_t unitType(std::int32_t lun) {
    return lun == kNoEntry ? 0 : admMirror().unit(lun).word(luRaidLayouts().unit.unitType);
}

// The partition units of drive f, -1 for a free slot or a unit outside the table.
void partitionLuns(const View& f, std::int32_t (&luns)[SpstatSlot::kLuns]) {
    const LuRaidLayouts& L = luRaidLayouts();
    for (int p = 0; p < SpstatSlot::kLuns; ++p)
        luns[p] = entryNumber(f.element(L.fru.partitions, p).word(L.partition.lun), L.adm.units);
}

const char* slotLabel(const SpstatSlot& slot) {
    // slot_state_label runs this check only when the enabled row matches. It then scans every
    // group, not just the first.
    return slot_state_label(slot.code, [&slot] {
        for (std::int32_t g : slot.groups)
            if (g != kNoEntry && rg_flags_test(admMirror(), g, kRgDefragmenting))
                return true;
        return false;
    });
}

void slotText(SpstatSlot& slot, std::uint32_t drive) {
    const LuRaidLayouts& L = luRaidLayouts();
    const StatusWords& s = status_word_table;
    char* text = slot.text;
    constexpr std::size_t room = SpstatSlot::kTextRoom;
    // The text is chosen in this order of precedence. No first group gives a blank or star cell,
    // blank when code is 1. A group with no units prints the group, for example groups[0] = 3
    // prints "G0003". A hot spare prints its unit. Several units print the group. One unit prints
    // that unit or SWP.
    if (slot.groups[0] == kNoEntry) {
        msfmt::format(text, room, "%s", slot.code == 1 ? s.blankSlot : s.starSlot);
    } else if (slot.num_luns == 0) {
        msfmt::format(text, room, "G%04d", slot.groups[0]);
    } else if (slot.first_type == kHotSpare) {
        msfmt::format(text, room, "H%04d", slot.luns[0]);
    } else if (slot.num_luns > 1) {
        msfmt::format(text, room, "G%04d", slot.groups[0]);
    } else {
        // u is the raw lun-list word, and U%04d prints it unchanged.
        std::uint32_t u = admMirror().group(slot.groups[0]).word(L.group.lunList);
        std::int32_t spare = entryNumber(admMirror().fru(drive).word(L.fru.hotFru), L.adm.frus);
        if (spare != kNoEntry && unitType(entryNumber(u, L.adm.units)) == kHotSpare)
            msfmt::format(text, room, "SWP");
        else
            msfmt::format(text, room, "U%04d", u);
    }
}

}  // namespace

void spstat_slot_status(SpstatSlot& slot) {
    const LuRaidLayouts& L = luRaidLayouts();
    const AdmImage& adm = admMirror();
    std::uint32_t n = slot.drive;
    // The smaller of the two bounds keeps n inside both the snapshot's map and the copy array. Any
    // drive beyond it gets ~0u.
    std::uint32_t mapped = n < std::min(L.snapshot.fruMapEntries, kFruMapRoom) ? phy_to_log_fru_copy[n] : ~0u;
    std::int32_t i = entryNumber(mapped, L.adm.frus);
    View f = i == kNoEntry ? View() : adm.fru(i);

    // Both arrays are reset first. The static enclosure table reuses slots between calls, and a
    // drive with no database entry must not keep an earlier drive's units.
    std::fill(std::begin(slot.luns), std::end(slot.luns), kNoEntry);
    std::fill(std::begin(slot.groups), std::end(slot.groups), kNoEntry);
    if (i != kNoEntry) {
        partitionLuns(f, slot.luns);
        for (int k = 0; k < SpstatSlot::kGroups; ++k)
            slot.groups[k] = entryNumber(f.element(L.fru.groups, k).word(u32(0)), L.adm.groups);
    }
    // The display code is taken from mapped even when the drive has no database entry.
    slot.code = fru_display_state(adm, mapped);
    slot.first_type = 0;

    int used = static_cast<int>(std::count_if(std::begin(slot.groups), std::end(slot.groups),
                                              [](std::int32_t g) { return g != kNoEntry; }));
    if (used > 0) {
        std::int32_t spare = i == kNoEntry ? kNoEntry : entryNumber(f.word(L.fru.hotFru), L.adm.frus);
        if (spare == kNoEntry) {
            // Without a hot drive, the first unit's type decides. An enabled hot spare has its
            // code replaced by 0x4000, which the label table shows as HSR.
            if (slot.luns[0] != kNoEntry) {
                slot.first_type = unitType(slot.luns[0]);
                if ((slot.first_type & L.types.typeMask) == kHotSpare && (slot.code & kEnabled))
                    slot.code = 0x4000;
            }
        } else {
            // Only the first used entries, as many as there are groups.
            for (int k = 0; k < used; ++k) {
                std::int32_t g = slot.groups[k];
                if (g == kNoEntry)
                    continue;
                std::int32_t first = entryNumber(adm.group(g).word(L.group.lunList), L.adm.units);
                if (first == kNoEntry || unitType(first) == kHotSpare)
                    continue;
                partitionLuns(adm.fru(spare), slot.luns);
                break;
            }
        }
    }

    // A drive in an expanding group whose flags and code meet these bits gets code 0x2000, which
    // the label table shows as EXP.
    for (std::int32_t g : slot.groups)
        if (g != kNoEntry && rg_flags_test(adm, g, kRgExpanding) && (f.word(L.fru.fruFlags) & 0x10) &&
            (slot.code & (kEnabled | 0x40)))
            slot.code = 0x2000;

    // The type is recomputed from the first unit present, which may now come from the hot drive's
    // partitions.
    for (std::int32_t lun : slot.luns)
        if (lun != kNoEntry) {
            slot.first_type = unitType(lun);
            break;
        }

    bool parityUnit = false;
    // parityUnit is set when first_type equals any nonzero entry of slotFlagTypes. Zero entries
    // never match.
    for (std::uint32_t type : L.types.slotFlagTypes)
        parityUnit = parityUnit || (type != 0 && slot.first_type == type);
    slot.candidate = cm_fru_valid(n) && ((slot.code & 0x40) || (parityUnit && slot.code <= 1)) ? 1 : 0;
    slot.num_luns = f.word(L.fru.numLuns);
    fru_to_encl_slot(n, &slot.enclosure, &slot.slot);
    slot.valid = 1;
}

namespace {

void fillSlot(SpstatSlot& slot, std::uint32_t drive) {
    slot.drive = drive;
    // The text is cleared before slotText writes it, so a short text leaves no bytes from an
    // earlier fill.
    std::memset(slot.text, 0, sizeof slot.text);
    spstat_slot_status(slot);
    // The label and the text must follow spstat_slot_status, because both read the code, groups
    // and units it sets.
    slot.label = slotLabel(slot);
    slotText(slot, drive);
}

}  // namespace

void spstat_fill_encl(const View& d, std::uint32_t e, SpstatEncl& r) {
    const EnclosureLayouts& E = enclosureLayout();
    const EnclDescLayout& D = E.enclDesc;
    const LccReadLayout& R = E.lccRead;
    View read = d.part(D.readState, d.size());
    std::uint32_t state = d.word(D.state);
    // An absent enclosure returns here with its other fields left as they were. The print skips it
    // because present is 0.
    r.present = state != 0 ? 1 : 0;
    if (state == 0)
        return;
    r.position = d.word(D.position);
    r.state = encl_state_abbrev(state);
    r.fault_symptom = encl_fault_symptom_abbrev(d.word(D.faultSymptom));
    r.speed = d.word(D.currentEnclSpeed);
    // A DPE enclosure gets one fan text, and any other enclosure gets two.
    r.fan_count = read.flag(R.dpeEncl) ? 1 : 2;
    r.ps_count = 2;

    bool presentA = read.flag(R.psPresentA), presentB = read.flag(R.psPresentB);
    EnclFanTexts fans = encl_fan_texts(presentA, presentB, read.flag(R.singleFanFaultA), read.flag(R.singleFanFaultB),
                                       read.flag(R.multFanFaultA), read.flag(R.multFanFaultB));
    r.fans[0] = fans.a;
    r.fans[1] = fans.b;
    r.power_supplies[0] = encl_ps_text(presentA, read.flag(R.psFaultA) || read.flag(R.psShutA) || read.flag(R.thermalFaultA));
    r.power_supplies[1] = encl_ps_text(presentB, read.flag(R.psFaultB) || read.flag(R.psShutB) || read.flag(R.thermalFaultB));

    // Drives are numbered per enclosure. Enclosure 2's slot 3 is drive 2 × kSlots + 3.
    for (std::uint32_t k = 0; k < SpstatEncl::kSlots; ++k)
        fillSlot(r.slots[k], e * SpstatEncl::kSlots + k);
}

void spstat_build_encl_table(SpstatEncl (&table)[kSpstatEnclosures]) {
    const EnclosureLayouts& E = enclosureLayout();
    View env = environLocalCopy();
    for (int e = 0; e < kSpstatEnclosures; ++e)
        spstat_fill_encl(env.element(E.environLocal.descriptors, e), static_cast<std::uint32_t>(e), table[e]);
}

void spstat_print_slot_map(const SpstatEncl (&table)[kSpstatEnclosures]) {
    print_slot_map_columns();
    for (int e = 0; e < kSpstatEnclosures; ++e) {
        const SpstatEncl& r = table[e];
        if (!r.present)
            continue;
        print_encl_heading({spstat_encl_type_name(e), static_cast<std::uint32_t>(e), r.position, r.state, r.fault_symptom,
                            r.ps_count, r.power_supplies, r.fan_count, r.fans, r.speed});
        out("  ");
        for (const SpstatSlot& slot : r.slots)
            out("%4.3s ", slot.label);
        out("\n ");
        for (const SpstatSlot& slot : r.slots)
            out("%5s", slot.text);
        out("\n");
    }
}

}  // namespace brendl
