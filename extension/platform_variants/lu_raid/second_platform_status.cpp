/*
 * Builds the second platform's status texts. The SPS word for the local or peer supply comes from
 * its state word in the hardware-information copy and, when that state is 2, from a cabling nibble
 * of the SPS testing info. The processor enclosure's supplies and three fan modules are read from
 * the environment-local copy. spstatEnvironment prints the processor-enclosure lines first, then
 * fills one table entry per enclosure from that copy's descriptors and prints the slot map from
 * the table.
 */
#include "platform_variants/lu_raid/second_platform_status.h"

#include "enclosure/env_layouts.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "lu_raid/adm_snapshot.h"
#include "lu_raid/spstat_slots.h"
#include "lu_raid/status_shared.h"

#include <cstring>

namespace brendl::second_platform {
namespace {

// Four buses of eight enclosures.
constexpr int kEnclosures = 32;
// Splits an enclosure number into bus and position: number / 8 is the bus, number % 8 the
// position.
constexpr std::uint32_t kEnclosuresPerBus = 8;
// A state with one of these bits is a fault; any other unnamed state is not ready.
constexpr std::uint32_t kSpsFaultBits = 0x1017C;

const EnclosureLayouts& enclosures() { return *target32().enclosure; }

// Enclosure n's descriptor: position n % 8 of bus n / 8 in the copy of the four buses.
View descriptor(std::uint32_t n) {
    const EnvironLocalLayout& env = enclosures().environLocal;
    // Each bus occupies env.size bytes of the copy; for n = 13 the bus part starts at 1 * env.size
    // and the descriptor is element 5 of it.
    View bus = environLocalCopy().part(n / kEnclosuresPerBus * env.size, env.size);
    return bus.element(env.descriptors, n % kEnclosuresPerBus);
}

// Without the enclosure state, fault symptom and speeds of the first platform's map.
void printSlotMap(const SpstatEncl (&table)[kEnclosures]) {
    out("\nSlot 0    1    2    3    4    5    6    7    8    9   10   11   12   13   14\n");
    for (std::uint32_t n = 0; n < kEnclosures; ++n) {
        const SpstatEncl& e = table[n];
        // Enclosures not marked present get no lines at all.
        if (!e.present)
            continue;
        out("%s %d (Bus %d, Pos %d)\n", spstat_encl_type_name(n), n, n / kEnclosuresPerBus, e.position);
        out("PS's A/B: ");
        for (const char* ps : e.power_supplies)
            out("%4.4s ", ps);
        out("  Fans A/B: ");
        // Never more than two fans are shown, even when fan_count is larger.
        for (std::uint32_t k = 0; k < e.fan_count && k < 2; ++k)
            out("%4.4s ", e.fans[k]);
        out("\n");
        out("  ");
        for (const SpstatSlot& slot : e.slots)
            out("%4.3s ", slot.label);
        out("\n ");
        for (const SpstatSlot& slot : e.slots)
            out("%5s", slot.text);
        out("\n");
    }
}

// Appends at most the room left after the terminator, so a long part is cut short rather than
// written past the 100 bytes.
void append(char (&text)[kSpsTextRoom], const char* part) {
    std::size_t used = std::strlen(text);
    std::strncat(text, part, kSpsTextRoom - 1 - used);
}

}  // namespace

void spsText(int which, char (&text)[kSpsTextRoom]) {
    const StatusWords& s = status_word_table;
    // Clearing the buffer lets append measure from the start and keeps the result terminated.
    std::memset(text, 0, kSpsTextRoom);
    if (which != 0 && which != 1) {
        append(text, s.dashes);
        return;
    }
    const SnapshotLayout& S = luRaidLayouts().snapshot;
    bool local = which == 0;
    std::uint32_t state = hardwareInformationCopy().word(local ? S.localSpsStatus : S.peerSpsStatus);
    // The local supply's cabling code is bits 16–19 of the testing info, the peer's bits 20–23.
    std::uint32_t cabling = (spstatCopies.sps_testing_info >> (local ? 16 : 20)) & 0xF;
    const char* word = s.nr;
    // In state 2 the cabling code picks the word: 0 is OK, a single bit 1, 2, 4 or 8 names one
    // problem, and any other code (for example 3) means multiple cables.
    if (state == 2) {
        switch (cabling) {
        case 0: word = s.ok; break;
        case 1: word = s.invalidPowerCable1; break;
        case 2: word = s.invalidPowerCable2; break;
        case 4: word = s.invalidSerialCable; break;
        case 8: word = s.unknownConfig; break;
        default: word = s.invalidMultipleCables; break;
        }
    } else if (state == 0x80 || state == 0x81) {
        word = s.te;
    } else if (state == 0x20000) {
        word = s.dashes;
    } else if (state & kSpsFaultBits) {
        word = s.flt;
    }
    append(text, word);
    // Only the local supply's text gets the suffix.
    if (local)
        append(text, sps_local_suffix());
}

const char* fanModuleState(char id) {
    const StatusWords& s = status_word_table;
    const EnclosureLayouts& E = enclosures();
    View xpe = environLocalCopy().part(E.environLocal.xpe, E.environLocal.size);
    // 'm' and 'M' are answered from the processor enclosure's multiple-fan-fault flag alone.
    if (id == 'm' || id == 'M')
        return xpe.flag(E.xpe.multFanFault) ? "YES" : "NO";
    if (id < '1' || id > '3')
        return s.dashes;
    // Module '1'–'3' is element 0–2 of the fan-module table; a nonzero first word reads as a
    // fault.
    return xpe.element(E.xpe.fanModules, static_cast<std::uint32_t>(id - '1')).word(u32(0)) ? s.flt : s.ok;
}

void spstatEnvironment() {
    out("\nxPE Power Supplies:\tPSA: %s\tPSB: %s\n", spstat_xpe_ps_state('a'), spstat_xpe_ps_state('b'));
    out("xPE Fan Modules:\tMod1: %s\tMod2: %s\tMod3: %s\n", fanModuleState('1'), fanModuleState('2'),
        fanModuleState('3'));
    out("xPE Multiple Fan Failures: %s\n", fanModuleState('m'));
    // The table is static, so it outlives the call; each entry is passed to spstat_fill_encl
    // before the map prints.
    static SpstatEncl table[kEnclosures];
    for (std::uint32_t n = 0; n < kEnclosures; ++n)
        spstat_fill_encl(descriptor(n), n, table[n]);
    printSlotMap(table);
}

}  // namespace brendl::second_platform
