// The back-end environment: !cmbeenviron, !cmbesfpinfo and !cmbefltrecovery.
#include "enclosure/backend.h"
#include "enclosure/encl_names.h"
#include "enclosure/environ_local.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "enclosure/loop_names.h"
#include "enclosure/variants.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/printers.h"

namespace brendl {
namespace {

// Each help text is tied to the flavour set it is listed for; !cmbesfpinfo is paired with
// kFirstPlatform rather than the 32-bit target set.
const HelpRecord kHelp[] = {
    {"!cmbeenviron <bus> \n  Displays the Back End Loop Related Info.\n", kTarget32Flavours},
    {"!cmbesfpinfo \n  Displays the SFP info for back end ports.\n", kFirstPlatform},
    {"!cmbefltrecovery <bus_num>\n Displays the Fault Recovery related Info for the specified bus.\n",
     kTarget32Flavours},
};
// A namespace-scope object, so the registration runs when this file's statics are initialized.
const HelpRegistration registerHelp(kHelp);

// Pairs an output format with a pointer to a Field member, so the same row can be read from
// whichever BeEnvironLayout the current flavour supplies.
struct CounterLine {
    const char* format;
    Field BeEnvironLayout::*field;
};

// printLoop prints these in this order, one %d row per discovery counter.
const CounterLine kDiscoverLines[] = {
    {" Discover Retries           :%d\n", &BeEnvironLayout::discoverRetries},
    {" Discover Count             :%d\n", &BeEnvironLayout::discoverCount},
    {" Discover Found             :%d\n", &BeEnvironLayout::discoverFound},
    {" Discover Attempts          :%d\n", &BeEnvironLayout::discoverAttempts},
    {" Discover Success           :%d\n", &BeEnvironLayout::discoverSuccess},
};

// The per-enclosure recovery states that printRecovery names; any other value gets no line.
constexpr std::uint32_t kRecoveryGood = 1, kRecoveryFaulted = 2;

// Shows the bus's entry of a freshly read back-end environment; nothing more after the bus
// prompt, a read failure or a break.
void showBus(std::uint32_t bus, void (*show)(std::uint32_t bus, const View& entry)) {
    clearAbort();
    // Sized from the current flavour's layout, so the read covers that flavour's whole record.
    Record be = beEnvironRecord();
    // checkBus is tested first, so a refused bus number causes no memory read; show runs only when
    // both succeed.
    if (checkBus(bus) && readBeEnviron(be))
        show(bus, beBus(be, bus));
}

// SP A exactly when the smuId word equals the flavour's marker; any other value counts as not A.
bool isSpA(const View& bus) {
    const BeEnvironLayout& L = enclosureLayouts().beEnviron;
    return bus.word(L.smuId) == L.spAMarker;
}

// Prints the four counters unconditionally. The drive entries follow only when the enclosure index
// is inside the table, its descriptor pointer is nonzero and that descriptor's address field can
// be read; if any of these fails, the output ends quietly.
void printRecoveryDrives(const View& bus) {
    const EnclosureLayouts& layouts = enclosureLayouts();
    const BeEnvironLayout& L = layouts.beEnviron;
    out(" Fault recovery Drive Info\n");
    std::uint32_t enclosure = bus.word(L.drvEnclosure);
    out(" Enclosure         :%d\n", enclosure);
    out(" Array Index       :%d\n", bus.word(L.drvArrayIndex));
    out(" Discovered Drives :%d\n", bus.word(L.drvDiscovered));
    out(" Failed Drives     :%d\n", bus.word(L.drvFailed));
    // Guards the table lookup below, since the index comes from target memory and may exceed the
    // flavour's enclosure count.
    if (enclosure >= L.recoveryEnclosures.count)
        return;
    std::uint32_t desc = bus.element(L.recoveryEnclosures, enclosure).word(L.recoveryEnclDesc);
    if (desc == 0)
        return;
    std::uint32_t address = 0, done = 0;
    // Reads one 32-bit word at the descriptor plus the address field's offset; the sum is cut to
    // 32 bits before the read.
    if (!host::readMemory(std::uint32_t(desc + layouts.enclDesc.address.offset), &address, sizeof address, &done))
        return;
    // Every drive entry in the table is printed, whatever the discovered or failed counts say.
    for (std::uint32_t k = 0; k < L.drvEntries.count; ++k) {
        View entry = bus.element(L.drvEntries, k);
        out("\n");
        // The FRU number is the enclosure's address times the slots per enclosure plus the entry
        // index: with address 2, 15 slots and k = 3 it is 33.
        out(" FRU             :%d\n", address * layouts.slotsPerEnclosure + k);
        out(" Drive Position  :%d\n", entry.word(L.drvPosition));
        out(" Initial State   :0x%x\n", entry.word(L.drvInitState));
        out("\t\t%s\n", recovery_drive_flag_name(entry.word(L.drvInitState)));
        out(" Work State      :0x%x\n", entry.word(L.drvWorkState));
        out("\t\t%s\n", recovery_drive_flag_name(entry.word(L.drvWorkState)));
    }
}

void printLoop(std::uint32_t bus, const View& b) {
    const BeEnvironLayout& L = enclosureLayouts().beEnviron;
    out("cm_be_environ Info for bus %d: \n", bus);
    out(" Flags                      :0x%08x\n", b.word(L.flags));
    printFlagBits(8, be_loop_flag_name, b.word(L.flags));
    out(" Bus                        :%d\n", b.word(L.busNumber));
    out(" Timeout Id                 :0x%08x\n", b.word(L.timeoutId));
    out(" Discover Mode              :0x%02x\n", b.word(L.discoverMode));
    out("\t\t%s\n", discovery_mode_name(b.word(L.discoverMode)));
    // L.*line.field selects the Field from the current flavour's layout, and fieldLine reads it
    // from this bus entry.
    for (const CounterLine& line : kDiscoverLines)
        fieldLine(line.format, b, L.*line.field);
    out(" Fault Symptom              :0x%02x\n", b.word(L.loopFaultSymptom));
    out("\t\t%s\n", loop_fault_symptom_name(b.word(L.loopFaultSymptom)));
    out(" Is this SP A?              :%s\n", yesNo(isSpA(b)));
}

// The bus number is unused; cmbesfpinfo is its only caller and passes bus 0.
void printSfp(std::uint32_t, const View& b) {
    const EnclosureLayouts& layouts = enclosureLayouts();
    const SfpLayout& S = layouts.sfp;
    View sfp = b.part(layouts.beEnviron.sfp, b.size());
    // The flavour's sfpProcessorName turns the smuId word into a processor label.
    out("Information on SFP for %s\n", enclosureBodies().sfpProcessorName(b.word(layouts.beEnviron.smuId)));
    // The port number is printed as a fixed 0.
    out("\n  cm_be_sfpinfo for Back end port %d: \n", 0);
    out("    SFP condition\t: %d\n", sfp.word(S.condition));
    out("    SFP subcondition\t: %d\n", sfp.word(S.subcondition));
    out("\t\t%s\n", sfp_condition_name(sfp.word(S.condition), sfp.word(S.subcondition)));
    out("    SFP cable length\t: %dm\tStatus : %s\n", sfp.word(S.cableLength), sfp_status_name(sfp.word(S.cableLengthStatus)));
    out("    SFP speeds\t\t: %s\tStatus : %s\n", sfp_speed_text(sfp.word(S.speedMask)), sfp_status_name(sfp.word(S.speedStatus)));
    out("    SFP HW type\t\t: 0x%xm\tStatus : %s\n", sfp.word(S.hwType), sfp_status_name(sfp.word(S.hwTypeStatus)));
    out("    FRUMON Setting\t: Status %s\n\t\tEqualization %d, PreEmphasis %d\n",
        sfp.flag(S.frumonNotified) ? "FRUMON Notified" : "FRUMON Not Notified", sfp.word(S.equalization),
        sfp.word(S.preEmphasis));
}

// Prints flags and recovery state first, then the enclosures in a known state, then the drive
// details from printRecoveryDrives.
void printRecovery(std::uint32_t bus, const View& b) {
    const BeEnvironLayout& L = enclosureLayouts().beEnviron;
    out(" Recovery Info for bus :%d\n", bus);
    out(" Flags          :0x%x\n", b.word(L.flags));
    printFlagBits(8, be_loop_flag_name, b.word(L.flags));
    out(" Fault Recovery Info:\n");
    out(" State          :0x%x\n", b.word(L.recoveryState));
    out("\t\t%s\n", fault_recovery_state_name(b.word(L.recoveryState)));
    out(" Chain Position :%d\n", b.word(L.chainPos));
    out(" Loop State     :0x%x\n", b.word(L.loopState));
    out("\t\t%s\n", recovery_discovery_flag_name(b.word(L.loopState)));
    // Enclosure numbers are table indexes, so a state other than good or faulted leaves a gap in
    // the numbering.
    for (std::uint32_t e = 0; e < L.recoveryEnclosures.count; ++e) {
        std::uint32_t state = b.element(L.recoveryEnclosures, e).word(L.recoveryEnclState);
        if (state == kRecoveryGood)
            out("\tEnclosure %d: Good\n", e);
        else if (state == kRecoveryFaulted)
            out("\tEnclosure %d: Faulted\n", e);
    }
    printRecoveryDrives(b);
}

}  // namespace

// Uses the same marker test as isSpA: the marker gives SPA and every other smuId gives SPB.
const char* newestSfpProcessorName(std::uint32_t smuId) {
    return smuId == enclosureLayouts().beEnviron.spAMarker ? "SPA" : "SPB";
}

namespace cmd {

// The bus is the first argument as getArgN evaluates it; showBus checks it through checkBus before
// any read.
void cmbeenviron(const Call& call) { showBus(getArgN(call.args, 1), printLoop); }
// Always port 0 of bus 0, whatever follows the command.
void cmbesfpinfo(const Call&) { showBus(0, printSfp); }
// Handles the bus the same way as cmbeenviron, but with the recovery printer.
void cmbefltrecovery(const Call& call) { showBus(getArgN(call.args, 1), printRecovery); }

}  // namespace cmd
}  // namespace brendl
