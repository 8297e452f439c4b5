// The enclosure table and slot map of the 64-bit-target flavour.
#include "target64/lu_raid/encl_table64.h"

#include "enclosure/encl_names.h"
#include "framework/output.h"
#include "lu_raid/slot_map_words.h"
#include "lu_raid/status_shared.h"
#include "msfmt/msfmt.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/lu_raid/xpe_state64.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl::t64 {

// Index bus × 8 + position; refilled by spstat_collect_encls at the start of each table build,
// then read by that build's loop.
std::uint64_t encl_desc_addresses[kEnclosures64];
spstat_encl_row encl_table[kEnclosures64];

namespace {

// An unused group entry; a first entry of kNone gives the slot the blank or star text.
constexpr std::int32_t kNone = -1;
constexpr std::uint32_t kHotSpare = 0x20000, kRgDefragmenting = 0x8;
// 8 × 8 gives the 64 enclosures, enclosure n being bus n / 8 and position n % 8.
constexpr std::uint32_t kBuses = 8, kPositions = 8;

// The LCC read state's fields the heading reads.
struct ReadStateLayout {
    // Offsets, not values: the LCC_ReadB offsets are added to readState, boolSize steps between
    // units' BOOLs, and fruTabl and fruSize locate a FRU record.
    std::uint32_t readState = 0, dpeEncl = 0, psPresent = 0, singleFanFault = 0, multFanFault = 0, psFault = 0,
                  psShut = 0, thermalFault = 0, boolSize = 0, fruTabl = 0, fruSize = 0;
};

// False at the first failed lookup, the later fields staying 0; the caller then builds no rows.
bool readStateLayout(ReadStateLayout* l)
{
    if (!lookupOffset("CM_ENCL_DESC", "read_state", &l->readState) ||
        !lookupOffset("LCC_ReadB", "dpe_encl", &l->dpeEncl) || !lookupOffset("LCC_ReadB", "ps_present", &l->psPresent) ||
        !lookupOffset("LCC_ReadB", "single_fan_fault", &l->singleFanFault) ||
        !lookupOffset("LCC_ReadB", "mult_fan_fault", &l->multFanFault) ||
        !lookupOffset("LCC_ReadB", "ps_fault", &l->psFault) || !lookupOffset("LCC_ReadB", "ps_shut", &l->psShut) ||
        !lookupOffset("LCC_ReadB", "thermal_fault", &l->thermalFault))
        return false;
    l->boolSize = GetTypeSize("BOOL");
    if (!lookupOffset("ADM_DATA", "fru_tabl", &l->fruTabl))
        return false;
    l->fruSize = GetTypeSize("FRU");
    return true;
}

// The callback passed to slot_state_label answers whether any of the slot's groups, kNone entries
// skipped, has the defragmenting flag set.
const char* slotStateText(const SlotStatusRecord& slot)
{
    return slot_state_label(slot.code, [&slot] {
        for (std::int32_t g : slot.groups)
            if (g != kNone && adm_rg_state_flags_test(admDataAddress, g, kRgDefragmenting) != 0)
                return true;
        return false;
    });
}

// The group or unit label of a slot; false when the build must end.
bool slotLabel(SlotStatusRecord& slot, const ReadStateLayout& l)
{
    const StatusWords& s = status_word_table;
    char* label = slot.label;
    constexpr std::size_t room = SlotStatusRecord::kLabelRoom;
    // Only the first group picks the case, and the order of the tests matters: a hot-spare slot
    // gets H and its first unit even when it lists several units. Group 5 without units gives
    // "G0005".
    const std::int32_t g = slot.groups[0];
    if (g == kNone) {
        msfmt::format(label, room, "%s", slot.code == 1 ? s.blankSlot : s.starSlot);
    } else if (slot.num_luns == 0) {
        msfmt::format(label, room, "G%04d", g);
    } else if (slot.unit_type == kHotSpare) {
        msfmt::format(label, room, "H%04d", slot.luns[0]);
    } else if (slot.num_luns > 1) {
        msfmt::format(label, room, "G%04d", g);
    } else {
        // With exactly one unit, the drive's hot_fru together with the unit's hot-spare type picks
        // "SWP" over "U" and the unit number.
        const std::uint32_t u = adm_rg_lun_list(admDataAddress, g);
        const std::uint64_t frus = readTargetPointer(admDataAddress + l.fruTabl, "FRU");
        // drive × fruSize is kept in 32 bits; drive 49 with 0x40-byte FRUs lies 0xC40 past the
        // table.
        const std::uint64_t drive = frus + std::uint32_t(slot.drive * l.fruSize);
        std::uint32_t hotFru = 0;
        if (GetFieldData(drive, "FRU", "hot_fru", sizeof hotFru, &hotFru) != 0) {
            printFieldDataFailure("FRU", "hot_fru", drive);
            // Makes spstat_build_encl_table return at once, the later slots and enclosures staying
            // zeroed.
            return false;
        }
        if (hotFru != kNoEntry && adm_lu_unit_type_is(admDataAddress, u, kHotSpare) == 1)
            msfmt::format(label, room, "SWP");
        else
            msfmt::format(label, room, "U%04d", u);
    }
    return true;
}

}  // namespace

// Addresses are computed, not read: bus b's CM_ENVIRON_LOCAL lies b sizes past the base, and
// position p's descriptor lies p sizes past its encl field; bus 2, position 3 is index 19.
std::uint32_t spstat_collect_encls(std::uint64_t (&table)[kEnclosures64])
{
    std::uint32_t numEnclosures = 0, encl = 0;
    if (!lookupOffset("CM_ENVIRON_LOCAL", "num_enclosures", &numEnclosures) ||
        !lookupOffset("CM_ENVIRON_LOCAL", "encl", &encl))
        return 0;
    const std::uint32_t environSize = GetTypeSize("CM_ENVIRON_LOCAL");
    const std::uint32_t descSize = GetTypeSize("CM_ENCL_DESC");
    std::uint32_t total = 0;
    for (std::uint32_t b = 0; b < kBuses; ++b) {
        const std::uint64_t environ = cm_environ_local_address + std::uint64_t(b) * environSize;
        total += static_cast<std::uint32_t>(readAdmValue(environ + numEnclosures, 4));
        for (std::uint32_t p = 0; p < kPositions; ++p)
            table[b * kPositions + p] = environ + encl + std::uint64_t(p) * descSize;
    }
    return total;
}

// Finds enclosure n's descriptor the same way spstat_collect_encls does; type stays 0, the
// failed-lookup text, unless encl_type is stored.
const char* spstat_encl_type_name(std::uint32_t n)
{
    std::uint32_t encl = 0;
    if (!lookupOffset("CM_ENVIRON_LOCAL", "encl", &encl))
        return spstat_encl_type_text(0);
    const std::uint64_t desc = cm_environ_local_address + std::uint64_t(n / kPositions) * GetTypeSize("CM_ENVIRON_LOCAL") +
                               encl + std::uint64_t(n % kPositions) * GetTypeSize("CM_ENCL_DESC");
    std::uint32_t type = 0;
    GetFieldData(desc, "CM_ENCL_DESC", "encl_type", sizeof type, &type);
    return spstat_encl_type_text(type);
}

// For each enclosure with a nonzero state, fills the heading fields, the supply and fan texts and
// the 15 slots; a failed layout or slot label ends the build, the rest staying zeroed.
void spstat_build_encl_table(spstat_encl_row (&rows)[kEnclosures64])
{
    std::memset(rows, 0, sizeof rows);
    spstat_collect_encls(encl_desc_addresses);
    ReadStateLayout l;
    if (!readStateLayout(&l))
        return;
    for (std::uint32_t n = 0; n < kEnclosures64; ++n) {
        spstat_encl_row& row = rows[n];
        const std::uint64_t d = encl_desc_addresses[n];
        // The GetShortField calls with address 0 read this record; a failed start is only
        // reported.
        if (GetShortField(d, "CM_ENCL_DESC", kShortRecord) != 0)
            out("Initing of CM_ENCL_DESC failed at %p\n", d);
        const std::uint32_t state = static_cast<std::uint32_t>(GetShortField(0, "state", kShortField));
        // A zero state keeps the zeroed row, which the slot map skips.
        if (state == 0) {
            row.present = 0;
            continue;
        }
        row.address = static_cast<std::uint32_t>(GetShortField(0, "address", kShortField));
        row.position = static_cast<std::uint32_t>(GetShortField(0, "position", kShortField));
        row.present = 1;
        row.state_text = encl_state_abbrev(state);
        row.fault_text = encl_fault_symptom_abbrev(static_cast<std::uint32_t>(GetShortField(0, "fault_symptom", kShortField)));
        row.speed = static_cast<std::uint32_t>(GetShortField(0, "current_encl_speed", kShortField));

        // Element k of a BOOL array in the read state; the second supply's ps_present lies
        // boolSize past the first.
        auto r = [&](std::uint32_t field, std::uint32_t k) {
            return readAdmValue(d + l.readState + field + std::uint64_t(k) * l.boolSize, 4) != 0;
        };
        // The first dpe_encl element alone chooses the label and the fan count.
        if (r(l.dpeEncl, 0)) {
            msfmt::format(row.label, sizeof row.label, "DPE");
            row.fan_count = 1;
        } else {
            // A ten-digit address is cut to the label's room.
            msfmt::format(row.label, sizeof row.label, "VDX%d", row.address);
            row.fan_count = 2;
        }
        row.ps_count = 2;
        const EnclFanTexts fans = encl_fan_texts(r(l.psPresent, 0), r(l.psPresent, 1), r(l.singleFanFault, 0),
                                                 r(l.singleFanFault, 1), r(l.multFanFault, 0), r(l.multFanFault, 1));
        row.fan_text[0] = fans.a;
        row.fan_text[1] = fans.b;
        for (std::uint32_t k = 0; k < row.ps_count; ++k)
            row.ps_text[k] = encl_ps_text(r(l.psPresent, k), r(l.psFault, k) || r(l.psShut, k) || r(l.thermalFault, k));

        for (std::uint32_t slot = 0; slot < kEnclosureSlots; ++slot) {
            SlotStatusRecord& record = row.slots[slot];
            // With 15 drives to an enclosure, enclosure 3 slot 4 is drive 49, slotLabel's FRU
            // index.
            record.drive = n * kEnclosureSlots + slot;
            std::memset(record.label, 0, sizeof record.label);
            spstat_slot_status(&record);
            // Needs the code and groups that spstat_slot_status has just filled.
            record.state_text = slotStateText(record);
            if (!slotLabel(record, l))
                return;
        }
    }
}

// Only present enclosures and filled slots are printed.
void spstat_print_slot_map(const spstat_encl_row (&rows)[kEnclosures64])
{
    print_slot_map_columns();
    for (std::uint32_t n = 0; n < kEnclosures64; ++n) {
        const spstat_encl_row& row = rows[n];
        if (!row.present)
            continue;
        print_encl_heading({spstat_encl_type_name(n), n, row.position, row.state_text, row.fault_text, row.ps_count,
                            row.ps_text, row.fan_count, row.fan_text, row.speed});
        out("  ");
        // Three characters padded to four plus a space, set against labels right-aligned in five
        // after a one-space indent, so the columns of both lines end together.
        for (const SlotStatusRecord& slot : row.slots)
            if (slot.filled)
                out("%4.3s ", slot.state_text);
        out("\n ");
        for (const SlotStatusRecord& slot : row.slots)
            if (slot.filled)
                out("%5s", slot.label);
        out("\n");
    }
}

}  // namespace brendl::t64
