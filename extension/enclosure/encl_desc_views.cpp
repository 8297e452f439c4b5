// !cmencldesc and !cmenclflt: the descriptor of a disk enclosure and the reasons of its fault LED.
#include "enclosure/encl_names.h"
#include "enclosure/enclosure_lookup.h"
#include "enclosure/environ_local.h"
#include "enclosure/flavour_rows.h"
#include "framework/names.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"

#include <cstdint>

namespace brendl {
namespace {

// Both commands' help is registered only for the flavours in kTarget32Flavours.
const HelpRecord kHelp[] = {
    {"!cmencldesc [encl_addr]\n"
     "  Displays the value of CM_ENCL_DESC structure for a specified encl.\n"
     "  Use negative number to display all present enclosure\n",
     kTarget32Flavours},
    {"!cmenclflt [encl_addr]\n  Display the reason why the encl fault light is on.\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// Pairs a format with a pointer to a Field member, so one loop can print any run of fields of the
// layout in use.
struct MaskLine {
    const char* format;
    Field EnclDescLayout::*field;
};

const MaskLine kMaskLines[] = {
    {" Drive Discovery Pending    :0x%04x\n", &EnclDescLayout::driveDiscoveryPending},
    {" Drive Inserts Pending      :0x%04x\n", &EnclDescLayout::driveInsertsPending},
    {" Drive Removes Pending      :0x%04x\n", &EnclDescLayout::driveRemovesPending},
    {" Drive Insert Retries       :0x%04x\n", &EnclDescLayout::driveInsertRetries},
    {" Drive Remove Retries       :0x%04x\n", &EnclDescLayout::driveRemoveRetries},
    {" Software PBC Mask          :0x%04x\n", &EnclDescLayout::softwarePbcMask},
    {" Software LED Mask          :0x%04x\n", &EnclDescLayout::softwareLedMask},
    {" Num Writes Outstanding     :0x%04x\n", &EnclDescLayout::numWritesOutstanding},
    {" Debounce Count             :0x%04x\n", &EnclDescLayout::debounceCount},
    {" Debounce Matches           :0x%04x\n", &EnclDescLayout::debounceMatches},
};

const MaskLine kSpeedLines[] = {
    {" Current Encl Speed         :%d\n", &EnclDescLayout::currentEnclSpeed},
    {" Max Encl Speed             :%d\n", &EnclDescLayout::maxEnclSpeed},
    {" Max Lcc Speed              :%d\n", &EnclDescLayout::maxLccSpeed},
    {" Current Lcc Speed          :%d\n", &EnclDescLayout::currentLccSpeed},
};

// The power supplies' wattage line; the second platform's driver prints its own spelling.
const NameRow kWattageLines[] = {
    {0, " PS:%s Wattage Rating       :%d\n", kBesideSecondPlatform},
    {0, "PS:%s Wattage Rating    :%d\n", kSecondPlatform},
};

// A number line followed by "\t\t%s\n" with its name.
void namedLine(const char* format, const View& d, Field field, const char* (*name)(std::uint32_t)) {
    // A field the current layout lacks prints neither its number nor its name.
    if (!present(field))
        return;
    out(format, d.word(field));
    // The name comes from the same word just printed as a number.
    out("\t\t%s\n", name(d.word(field)));
}

void trueFalseLine(const char* format, const View& d, Field field) {
    if (present(field))
        out(format, trueFalse(d.flag(field)));
}

// Prints the descriptor of one enclosure; an absent one (state 0 and not the unstable one) is
// reported only when report_absent says so.
void cmencldesc_print_encl(std::uint32_t encl, bool report_absent) {
    // The environment record is passed to readEnclosure and also used below for the unstable
    // address and the stability entries.
    Record env = environLocalRecord();
    View d;
    // When readEnclosure fails, this enclosure prints nothing more.
    if (!readEnclosure(encl, env, d))
        return;
    const EnclosureLayouts& layouts = enclosureLayouts();
    const EnclDescLayout& L = layouts.enclDesc;
    const Field unstable = layouts.environLocal.unstableEnclAddress;
    // Counts as unstable only when the layout has the field and its value equals this enclosure
    // number.
    bool isUnstable = present(unstable) && env.word(unstable) == encl;
    // Example: enclosure 3 with state 0 that is not the unstable one prints "Enclosure 3 is not
    // present" when asked for alone. In the all-enclosures loop it prints nothing.
    if (d.word(L.state) == 0 && !isUnstable) {
        if (report_absent)
            out("Enclosure %d is not present\n", encl);
        return;
    }

    out("cm_environ_desc Info for encl %d: \n", encl);
    fieldLine(" Position                   :%d\n", d, L.position);
    namedLine(" Encl. State                :%d\n", d, L.state, encl_state_name);
    namedLine(" Fault Symptom              :0x%02x\n", d, L.faultSymptom, encl_fault_symptom_name);
    out(" Encl. Flags                :0x%08x\n", d.word(L.flags));
    printFlagBits(8, encl_flag_name, d.word(L.flags));
    // L.*line.field selects that table row's Field from the current layout.
    for (const MaskLine& line : kMaskLines)
        fieldLine(line.format, d, L.*line.field);
    trueFalseLine(" Two Gig Mode               :%s\n", d, L.twoGigMode);
    trueFalseLine(" Cable Port Open            :%s\n", d, L.cablePortOpen);
    namedLine(" Enclosure Type             :%d\n", d, L.enclType, encl_type_name);
    namedLine(" Enclosure Drive Type       :%d\n", d, L.enclDriveType, encl_drive_type_name);
    for (const MaskLine& line : kSpeedLines)
        fieldLine(line.format, d, L.*line.field);
    namedLine(" LCC Type                   :%d\n", d, L.lccType, lcc_type_name);
    yesNoLine(" LCC Comm channel faulted?  :%s\n", d, L.lccChannelFault);
    fieldLine(" Duplicate encl count       :%d\n", d, L.duplicateEnclCount);
    yesNoLine(" Verify after write enabled :%s\n", d, L.verifyAfterWrite);
    yesNoLine(" Disable read err handling  :%s\n", d, L.disableReadErrors);
    yesNoLine(" Disable write err handling :%s\n", d, L.disableWriteErrors);
    yesNoLine(" Encl. newly added          :%s\n", d, L.newlyAdded);
    // Both rows carry value 0, so their flavour sets choose the spelling. The format takes the
    // supply letter, then its wattage.
    const char* wattage = nameOf(kWattageLines, 0, "");
    out(wattage, "A", d.word(L.psWattageA));
    out(wattage, "B", d.word(L.psWattageB));
    // Printed only when the environment layout has stability entries; enclosureStability picks
    // this enclosure's entry from env.
    if (layouts.environLocal.stability.count != 0) {
        const StabilityLayout& S = layouts.stability;
        View s = enclosureStability(env, encl);
        out(" Enclosure Stability Details:\n");
        out("\t\t Is Unstable Enclosure        :%s\n", yesNo(s.flag(S.isUnstable)));
        out("\t\t Enclosure Removals Count     :%d\n", s.word(S.removals));
        out("\t\t First Encl Removal Timestamp :0x%x\n", s.word(S.firstRemoval));
        out("\t\t Last Encl Removal Timestamp  :0x%x\n", s.word(S.lastRemoval));
    }
    out("\n");
}

// Why the present enclosure's fault LED is on.
void printFaultLed(std::uint32_t, const View& d) {
    const EnclosureLayouts& layouts = enclosureLayouts();
    const EnclDescLayout& L = layouts.enclDesc;
    // Both views start at their state block and run to the descriptor's end, so W and R offsets
    // are relative to those blocks.
    View written = d.part(L.writeState, d.size());
    View read = d.part(L.readState, d.size());
    const LccWriteLayout& W = layouts.lccWrite;
    const LccReadLayout& R = layouts.lccRead;
    // A zero LED word in the written state means the LED is off, and nothing else is shown.
    if (written.word(W.enclFaultLed) == 0) {
        out("VDX Fault LED status : OFF\n");
        return;
    }
    out("VDX Fault LED status : ON\n");
    std::uint32_t reason = d.word(L.faultLedReason);
    // Reason 0 means the LED is on, but no environmental reason is recorded to explain it.
    if (reason == 0) {
        out("Environmental did not turn on Fault LED\n");
        return;
    }
    // The reason word is handed to printFlagBits with encl_fault_led_reason_name, whose table
    // names bits 0x1 to 0x400.
    printFlagBits(8, encl_fault_led_reason_name, reason);
    out("Additional Info related to VDX Fault LED:\n\t");
    // Fan, power-supply and thermal fault values of sides A and B, all from the read state.
    out("SingleFltA %d, SingleFltB %d, MultiFltA %d, MultiFltB %d\n", read.word(R.singleFanFaultA),
        read.word(R.singleFanFaultB), read.word(R.multFanFaultA), read.word(R.multFanFaultB));
    out("\tPsFltA %d, PsFltB %d, ThermalFltA %d, ThermalFltB %d\n", read.word(R.psFaultA), read.word(R.psFaultB),
        read.word(R.thermalFaultA), read.word(R.thermalFaultB));
    out("\tVDX Enclosure State %s\n", encl_state_name(d.word(L.state)));
    out("\tMcCableFltA %d, McCableFltB %d\n", read.word(R.mcCableFault0), read.word(R.mcCableFault1));
    // The drive LED mask comes from the written state, and the insert mask from the read state.
    out("\tDriveLed 0x%x, DriveInsert 0x%x\n", written.word(W.drvLedBmask), read.word(R.drvInsBmask));
}

}  // namespace

namespace cmd {

void cmencldesc(const Call& call) {
    clearAbort();
    // The argument is read as signed, so that for example -1 selects every enclosure instead of
    // enclosure 0xFFFFFFFF.
    auto input = static_cast<std::int32_t>(getArgN(call.args, 1));
    out("New !cmencldesc, input %d\n", input);
    // Example: input 5 prints only enclosure 5 and reports it if absent. Input -1 prints
    // enclosures 0 to enclosureCount()-1 and skips absent ones without a line.
    if (input >= 0) {
        cmencldesc_print_encl(static_cast<std::uint32_t>(input), true);
        return;
    }
    for (std::uint32_t encl = 0; encl < enclosureCount(); ++encl)
        cmencldesc_print_encl(encl, false);
}

void cmenclflt(const Call& call) {
    std::uint32_t encl = getArgN(call.args, 1);
    out("\n");
    // printFaultLed ignores the enclosure number it is given and works only from the descriptor
    // view.
    showPresentEnclosure(encl, printFaultLed, true);
}

}  // namespace cmd
}  // namespace brendl
