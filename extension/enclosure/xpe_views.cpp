// The processor enclosure (xPE): !cmxpedesc, !xpereaddata, !xpewritedata and !cmxpeflt.
#include "enclosure/encl_names.h"
#include "enclosure/environ_local.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/printers.h"

#include <iterator>

namespace brendl {
namespace {

// One help entry per command below, each offered only on the 32-bit-target flavours, and handed as
// a whole to the HelpRegistration object that follows.
const HelpRecord kHelp[] = {
    {"!cmxpedesc \n  Displays the value of CM_XPE_ENV_DESC structure for the xPE\n", kTarget32Flavours},
    {"!xpereaddata \n  Displays the last values read from xPE\n", kTarget32Flavours},
    {"!xpewritedata \n  Displays the last values written to the xPE\n", kTarget32Flavours},
    {"!cmxpeflt\n  Display the reason why the xPE fault light is on.\n", kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// One yes/no output line: its printf format and a pointer to the XpeLayout member that locates the
// flag, so one loop can print a whole table through L.*field.
struct FlagLine {
    const char* format;
    Field XpeLayout::*field;
};

// The ten power-supply flags in print order, A before B for each condition; printRead prints every
// row with yesNoLine.
const FlagLine kPowerSupplyLines[] = {
    {"PS A Shutdown?               :%s\n", &XpeLayout::psShutdownA},
    {"PS B Shutdown?               :%s\n", &XpeLayout::psShutdownB},
    {"PS A Inserted?               :%s\n", &XpeLayout::psInsertedA},
    {"PS B Inserted?               :%s\n", &XpeLayout::psInsertedB},
    {"PS A Faulted?                :%s\n", &XpeLayout::psFaultedA},
    {"PS B Faulted?                :%s\n", &XpeLayout::psFaultedB},
    {"PS A AC Failed?              :%s\n", &XpeLayout::psAcFailA},
    {"PS B AC Failed?              :%s\n", &XpeLayout::psAcFailB},
    {"Thermal Overtemp in PS A?    :%s\n", &XpeLayout::psThermalA},
    {"Thermal Overtemp in PS B?    :%s\n", &XpeLayout::psThermalB},
};

// The three flags printWritten shows, read from the same descriptor view as the other commands,
// only through different layout fields.
const FlagLine kWriteLines[] = {
    {"Shutdown PS A?               :%s\n", &XpeLayout::writeShutdownA},
    {"Shutdown PS B?               :%s\n", &XpeLayout::writeShutdownB},
    {"Turn on Encl. Fault LED      :%s\n", &XpeLayout::writeEnclFaultLed},
};

// The fan modules' lines, one per module word in this order.
const char* const kFanModuleLines[] = {
    "FanC faulted?\t\t          :%s\n",
    "FanB faulted?\t\t          :%s\n",
    "FanA faulted?\t\t          :%s\n",
};

// The number of fan-module lines that can be printed: the layout's fanModules count capped at the
// three labels. A layout with 5 module words still prints 3, and kFanModuleLines is never indexed
// past its end.
std::uint32_t fanModules(const XpeLayout& L) {
    return L.fanModules.count < std::size(kFanModuleLines) ? L.fanModules.count : std::size(kFanModuleLines);
}

// Word 0 of fan-module element module; printRead treats any nonzero value as faulted.
std::uint32_t fanModuleFault(const View& x, const XpeLayout& L, std::uint32_t module) {
    return x.element(L.fanModules, module).word(u32(0));
}

// Shows the xPE descriptor of a freshly read bus-0 local environment; nothing more after a read
// failure or a break. lead is printed before the read.
void showXpe(void (*show)(const View& xpe, const XpeLayout& L), const char* lead = "", bool oneBusView = false) {
    // Cleared before the read, so only a break during this command stops it.
    clearAbort();
    if (*lead)
        out("%s", lead);
    // oneBusView selects the record's shape; only cmxpedesc and xpewritedata pass true.
    Record env = environLocalRecord(oneBusView);
    // Bus 0 only; on a failed read nothing follows the lead.
    if (readEnvironLocal(0, env))
        show(xpeDesc(env), enclosureLayouts().xpe);
}

void printDesc(const View& x, const XpeLayout& L) {
    std::uint32_t state = x.word(L.state);
    // State 0 means no xPE, and no other descriptor field is printed.
    if (state == 0) {
        out("xPE is not present\n");
        return;
    }
    out("xPE Encl Desc: \n");
    out(" xPE Encl. State            :%d\n", state);
    out("\t\t%s\n", encl_state_name(state));
    out(" Fault Symptom              :0x%02x\n", x.word(L.faultSymptom));
    out("\t\t%s\n", encl_fault_symptom_name(x.word(L.faultSymptom)));
    out(" Encl. Flags                :0x%08x\n", x.word(L.flags));
    // Each set bit of the flags word is named through encl_flag_name.
    printFlagBits(8, encl_flag_name, x.word(L.flags));
    fieldLine(" Num Writes Outstanding     :0x%04x\n", x, L.numWritesOutstanding);
    fieldLine(" Debounce Count             :0x%04x\n", x, L.debounceCount);
    fieldLine(" Debounce Matches           :0x%04x\n", x, L.debounceMatches);
}

// The fan count is not consulted: an xPE without fan modules has no independently reporting fans.
void printRead(const View& x, const XpeLayout& L) {
    out("xPE Read Info \n");
    for (const FlagLine& line : kPowerSupplyLines)
        yesNoLine(line.format, x, L.*line.field);
    // With no fan modules, this note replaces the module lines; the multi-fan and fault lines
    // still follow.
    if (fanModules(L) == 0)
        out("No independently reporting fans in this xPE.\n");
    // Labels run C, B, A, so module 0 prints as FanC and module 2 as FanA.
    for (std::uint32_t m = 0; m < fanModules(L); ++m)
        out(kFanModuleLines[m], yesNo(fanModuleFault(x, L, m) != 0));
    yesNoLine("Multi Fan fault in xPE?      :%s\n", x, L.multFanFault);
    yesNoLine("Encl. Fault Indicated        :%s\n", x, L.enclFaultIndicated);
}

void printWritten(const View& x, const XpeLayout& L) {
    out("xPE Write Info \n");
    for (const FlagLine& line : kWriteLines)
        yesNoLine(line.format, x, L.*line.field);
}

// The fan count comes from the target; only the fan words the descriptor has are shown.
void printFault(const View& x, const XpeLayout& L) {
    std::uint32_t state = x.word(L.state);
    if (state == 0) {
        out("xPE is not present\n");
        return;
    }
    // With the LED off, the reason word is never read.
    if (x.word(L.enclFaultIndicated) == 0) {
        out("xPE Fault LED status : OFF\n");
        return;
    }
    out("xPE Fault LED status : ON\n");
    std::uint32_t reason = x.word(L.faultLedReason);
    // A zero reason word prints only this message, with no reason bits and no additional info.
    if (reason == 0) {
        out("Environmental did not turn on xPE Fault LED\n");
        return;
    }
    printFlagBits(8, xpe_fault_led_reason_name, reason);
    out("Additional Info related to xPE Fault LED:\n\t");
    // On a layout with fan modules, the line always names three modules and reads elements 0, 1
    // and 2 as FanFltM1 to FanFltM3.
    if (fanModules(L) != 0) {
        out("FanFltM1 %d, FanFltM2 %d, FanFltM3 %d, MultFanFlt %d\n", fanModuleFault(x, L, 0),
            fanModuleFault(x, L, 1), fanModuleFault(x, L, 2), x.word(L.multFanFault));
        out("\tPsFltA %d, PsFltB %d, AmbOtA %d, AmbOtB %d\n", x.word(L.psFaultedA), x.word(L.psFaultedB),
            x.word(L.psThermalA), x.word(L.psThermalB));
        out("\txPE Enclosure State %s\n", encl_state_name(state));
        return;
    }
    // Otherwise the target's fan count is capped at the layout's fanFaults entries: a count of 6
    // with 4 entries prints FanFlt1 to FanFlt4.
    std::uint32_t fans = x.word(L.fanCount);
    if (fans > L.fanFaults.count)
        fans = L.fanFaults.count;
    // Labels are 1-based and read element k-1, so FanFlt1 is element 0.
    for (std::uint32_t k = 1; k <= fans; ++k)
        out("FanFlt%d %d\t", k, x.element(L.fanFaults, k - 1).word(u32(0)));
    out("\n\tPsFltA %d, PsFltB %d, AmbOtA %d, AmbOtB %d, MultiFanFlt %d\n", x.word(L.psFaultedA),
        x.word(L.psFaultedB), x.word(L.psThermalA), x.word(L.psThermalB), x.word(L.multFanFault));
    out("\txPE Enclosure State %s\n", encl_state_name(state));
}

}  // namespace

namespace cmd {

// cmxpedesc and xpewritedata read with the one-bus view, and cmxpeflt prints a blank line before
// its read.
void cmxpedesc(const Call&) { showXpe(printDesc, "", true); }
void xpereaddata(const Call&) { showXpe(printRead); }
void xpewritedata(const Call&) { showXpe(printWritten, "", true); }
void cmxpeflt(const Call&) { showXpe(printFault, "\n"); }

}  // namespace cmd
}  // namespace brendl
