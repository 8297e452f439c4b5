// !cmledinfo of the 64-bit-target flavour: the fault-LED reasons of the processor enclosure and of
// every disk enclosure present, and the LEDs of the ports of the I/O modules.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "target64/enclosure/env_names64.h"
#include "target64/enclosure/environ64.h"
#include "target64/enclosure/iom64.h"
#include "target64/typed_lines.h"
#include "target64/enclosure/xpe64.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!cmledinfo\n  Displays LED related Info.\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// Module states without a module to show.
constexpr std::uint32_t kModuleEmpty = 1, kModuleMissing = 2;

// Three passes: first the processor enclosure's fault-LED reasons, then the port LEDs of each I/O
// module slot that holds a module, then the fault-LED reasons of each enclosure from 0 to
// kEnclosures - 1.
void ledInfo() {
    std::uint64_t desc = 0;
    if (!xpeDescAddress(&desc))
        return;
    if (!startRecord(desc, kXpeDescType))
        out("Err reading the CM_XPE_ENV_DESC at %p\n", desc);
    out("\txPE Fault LED\t\t: \n");
    out("%s", xpe_fault_led_reasons(low32(fieldValue("xpeFaultLedReason"))));

    // Fills iom_info_table, which the slot loop below reads, so it must come first.
    iom_info_load();
    for (std::uint32_t m = 0; m < kIomSlots; ++m) {
        std::uint32_t state = iom_info_table[m].local_iom.module_state;
        if (state == kModuleEmpty || state == kModuleMissing)
            continue;
        out("\tI/O Module %d :\n", m);
        for (std::uint32_t p = 0; p < kIomPortsPerSlot; ++p)
            out("\t\tPort %d LED State\t: %s\n", p, port_led_state_text(iom_info_table[m].iom_ports[p].led_state));
    }

    for (std::uint32_t n = 0; n < kEnclosures; ++n) {
        // Enclosure n lives on bus n / kEnclosureSlots, in slot n % kEnclosureSlots of that bus
        // record's encl array.
        std::uint64_t bus = busRecordAddress(n / kEnclosureSlots);
        if (!startRecord(bus, kEnvironLocalType)) {
            out("Err in Reading CM_ENVIRON_LOCAL at %p\n", bus);
            continue;
        }
        // Read while the bus record is still the open record, because opening the descriptor at
        // 540 replaces it.
        std::uint32_t unstable = low32(fieldValue("unstable_encl_address"));
        std::uint32_t encl = 0;
        // Losing this offset ends the whole view, not only the current enclosure.
        if (!fieldOffset(kEnvironLocalType, "encl", &encl))
            return;
        std::uint64_t address = bus + encl + std::uint64_t{n % kEnclosureSlots} * GetTypeSize(kEnclDescType);
        if (!startRecord(address, kEnclDescType)) {
            out("Err reading the CM_ENCL_DESC at %p\n", address);
            continue;
        }
        // A descriptor whose state is 0 is skipped unless this enclosure is the one the bus marks
        // as unstable.
        if (fieldValue("state") == 0 && unstable != n)
            continue;
        out("\tVDX%d Fault LED\t\t:\n", n);
        out("%s", encl_fault_led_reasons(low32(fieldValue("faultLedReason"))));
    }
}

}  // namespace
}  // namespace t64

namespace cmd {

void cmledinfo(const Call&) { t64::ledInfo(); }

}  // namespace cmd
}  // namespace brendl
