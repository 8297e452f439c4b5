// !cmlccreaddata, !cmlccwritedata and !cmlccdebugdata: the last data read from and written to an
// enclosure's LCC, and the register masks of its debug interface.
#include "enclosure/encl_names.h"
#include "enclosure/enclosure_lookup.h"
#include "enclosure/environ_local.h"
#include "framework/flavour_sets.h"
#include "framework/lines.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!cmlccreaddata [encl_addr]\n  Displays the last values read from the LCC for the specified encl.\n",
     kTarget32Flavours},
    {"!cmlccwritedata [encl_addr]\n  Displays the last values written to the LCC for the specified encl.\n",
     kTarget32Flavours},
    {"!cmlccdebugdata [encl_addr]\n  Displays the register bits that were masked for the specified encl.\n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// How printDataLine renders a word. Mask prints four hex digits, YesNo prints the yesNo text of
// "nonzero", Number prints signed decimal, and Slot prints B for nonzero and A for zero.
enum class Shown { Mask, YesNo, Number, Slot };

// One row of a table-driven view: a label and a pointer to the layout member that holds the field.
// One table thus serves every flavour, and each flavour's layout supplies its own offsets.
template <class Layout>
struct DataLine {
    const char* label;
    Field Layout::*field;
    Shown shown;
};

using ReadLine = DataLine<LccReadLayout>;
// printReadData prints these rows in this order. A row whose field the flavour lacks prints
// nothing, so later rows move up without a gap.
const ReadLine kReadLines[] = {
    {"drv pbc bmask", &LccReadLayout::drvPbcBmask, Shown::Mask},
    {"drv ins bmask", &LccReadLayout::drvInsBmask, Shown::Mask},
    {"drv flt bmask", &LccReadLayout::drvFltBmask, Shown::Mask},
    {"drv pbc status bmask", &LccReadLayout::drvPbcStatusBmask, Shown::Mask},
    {"Single fan fault on PS A?", &LccReadLayout::singleFanFaultA, Shown::YesNo},
    {"Single fan fault on PS B?", &LccReadLayout::singleFanFaultB, Shown::YesNo},
    {"Multi fan fault on PS A?", &LccReadLayout::multFanFaultA, Shown::YesNo},
    {"Multi fan fault on PS B?", &LccReadLayout::multFanFaultB, Shown::YesNo},
    {"PS A Shutdown?", &LccReadLayout::psShutA, Shown::YesNo},
    {"PS B Shutdown?", &LccReadLayout::psShutB, Shown::YesNo},
    {"PS A Inserted?", &LccReadLayout::psPresentA, Shown::YesNo},
    {"PS B Inserted?", &LccReadLayout::psPresentB, Shown::YesNo},
    {"PS A Faulted?", &LccReadLayout::psFaultA, Shown::YesNo},
    {"PS B Faulted?", &LccReadLayout::psFaultB, Shown::YesNo},
    {"PS A Thermal Fault?", &LccReadLayout::thermalFaultA, Shown::YesNo},
    {"PS B Thermal Fault?", &LccReadLayout::thermalFaultB, Shown::YesNo},
    {"Peer LCC Inserted?", &LccReadLayout::peerLccIns, Shown::YesNo},
    {"Peer LCC Faulted?", &LccReadLayout::peerLccFault, Shown::YesNo},
    {"Rack Mount?", &LccReadLayout::rackMount, Shown::YesNo},
    {"Midplane Rev", &LccReadLayout::midplaneRev, Shown::Number},
    {"LCC Slot", &LccReadLayout::lccSlot, Shown::Slot},
    {"Is it a DPE Encl?", &LccReadLayout::dpeEncl, Shown::YesNo},
    {"Bus ID", &LccReadLayout::busId, Shown::Number},
    {"Encl. Fault Indicated", &LccReadLayout::enclFaultIndicated, Shown::YesNo},
    {"Cable Port 0 Bypassed?", &LccReadLayout::cablePortByp0, Shown::YesNo},
    {"Cable Port 1 Bypassed?", &LccReadLayout::cablePortByp1, Shown::YesNo},
    {"Cable 0 in 1 Gig Mode?", &LccReadLayout::cableIn1Gig0, Shown::YesNo},
    {"Cable 1 in 1 Gig Mode?", &LccReadLayout::cableIn1Gig1, Shown::YesNo},
    {"Cable 0 signal loss?", &LccReadLayout::cableSignalLoss0, Shown::YesNo},
    {"Cable 1 signal loss?", &LccReadLayout::cableSignalLoss1, Shown::YesNo},
    {"Cable 0 latched signal loss?", &LccReadLayout::cableLatchedSignalLoss0, Shown::YesNo},
    {"Cable 1 latched signal loss?", &LccReadLayout::cableLatchedSignalLoss1, Shown::YesNo},
    {"PS A AC Failed?", &LccReadLayout::psAcFailA, Shown::YesNo},
    {"PS B AC Failed?", &LccReadLayout::psAcFailB, Shown::YesNo},
    {"Media Converted Cable 0 flt?", &LccReadLayout::mcCableFault0, Shown::YesNo},
    {"Media Converted Cable 1 flt?", &LccReadLayout::mcCableFault1, Shown::YesNo},
    {"Is Cable 1 input port", &LccReadLayout::cable1Input, Shown::YesNo},
};

using WriteLine = DataLine<LccWriteLayout>;
// The rows of the last LCC write, printed in order with labels padded to 34 columns. As with the
// read rows, a field the flavour lacks is skipped.
const WriteLine kWriteLines[] = {
    {"pbc bmask", &LccWriteLayout::pbcBmask, Shown::Mask},
    {"pbc odis bmask", &LccWriteLayout::pbcOdisBmask, Shown::Mask},
    {"drv led bmask", &LccWriteLayout::drvLedBmask, Shown::Mask},
    {"Shutdown PS A?", &LccWriteLayout::shutdownA, Shown::YesNo},
    {"Shutdown PS B?", &LccWriteLayout::shutdownB, Shown::YesNo},
    {"Turn on LCC fault LED?", &LccWriteLayout::lccFaultLed, Shown::YesNo},
    {"Turn on Encl Fault LED?", &LccWriteLayout::enclFaultLed, Shown::YesNo},
    {"Bypass Cable 0 Loop?", &LccWriteLayout::bypassLoop0, Shown::YesNo},
    {"Bypass Cable 1 Loop?", &LccWriteLayout::bypassLoop1, Shown::YesNo},
    {"Disable O/P from Cable 0?", &LccWriteLayout::disableCableOut0, Shown::YesNo},
    {"Disable O/P from Cable 1?", &LccWriteLayout::disableCableOut1, Shown::YesNo},
    {"Bypass Cable 0?", &LccWriteLayout::bypassCable0, Shown::YesNo},
    {"Bypass Cable 1?", &LccWriteLayout::bypassCable1, Shown::YesNo},
    {"Disable O/P from PBC to SPA?", &LccWriteLayout::disablePbcOutSpa, Shown::YesNo},
    {"Disable O/P from PBC to SPB?", &LccWriteLayout::disablePbcOutSpb, Shown::YesNo},
    {"Disable O/P of MC from Cable 0?", &LccWriteLayout::disableMcOut0, Shown::YesNo},
    {"Disable O/P of MC from Cable 1?", &LccWriteLayout::disableMcOut1, Shown::YesNo},
};

// Enclosure types whose card returns its enclosure status.
constexpr std::uint32_t kPalvo2G = 4, kPalvo4G = 5;

// The label left-justified in width characters, ":" and the value.
template <class Layout>
void printDataLine(const DataLine<Layout>& line, const Layout& layout, const View& data, int width) {
    // Resolves the row's member pointer against the current flavour's layout to get that flavour's
    // Field for the row.
    Field field = layout.*line.field;
    // A field the flavour's record lacks (kNoField) gives no line at all, not even its label.
    if (!present(field))
        return;
    std::uint32_t value = data.word(field);
    switch (line.shown) {
    case Shown::Mask:
        // For example, width 29, label "drv ins bmask" and value 0x1F print the label padded to 29
        // columns, then ":0x001f".
        out("%-*s:0x%04x\n", width, line.label, value);
        break;
    case Shown::YesNo:
        out("%-*s:%s\n", width, line.label, yesNo(value != 0));
        break;
    case Shown::Number:
        // %d prints the word as signed, so a word of 0xFFFFFFFF shows as -1.
        out("%-*s:%d\n", width, line.label, value);
        break;
    case Shown::Slot:
        // A zero word is slot A; any other value is slot B.
        out("%-*s:%s\n", width, line.label, value != 0 ? "B" : "A");
        break;
    }
}

// The speed byte: 0 is 2G, 1 is 4G; otherwise the number, in a line of its own spelling.
void printSpeed(std::uint32_t speed, const char* twoG, const char* fourG, const char* other) {
    // The third text is used as a format with the speed as its argument. For example, speed 2 with
    // the midplane texts prints "Midplane  Speed       :0x2".
    if (speed == 0)
        out("%s", twoG);
    else if (speed == 1)
        out("%s", fourG);
    else
        out(other, speed);
}

// Prints the LCC's returned enclosure status. Speeds, peer errors and identifiers appear for the
// 4G type alone, and only where the flavour's block has them. The other lines print for both block
// kinds.
void printEnclStatus(const View& status, std::uint32_t type) {
    const LccEnclStatusLayout& S = enclosureLayouts().lccEnclStatus;
    out("    Return Encl Status\n");
    // A block without the wrong-speed mask has no speeds, peer errors or identifiers either.
    bool shortBlock = !present(S.drvWrongSpeedBmask);
    // The wider label goes with the full block even when the type is 2G and the longer lines below
    // are skipped. The short block keeps its own narrower alignment.
    out(shortBlock ? "      Drv Init Flt bmask :0x%x\n" : "      Drv Init Flt bmask    :0x%x\n",
        status.word(S.drvInitFltBmask));
    // Both conditions are needed: a 4G enclosure on a flavour with the short block still prints
    // only the init-fault and general-fault lines.
    if (type == kPalvo4G && !shortBlock) {
        out("      Drv Wrong Speed bmask :0x%x\n", status.word(S.drvWrongSpeedBmask));
        printSpeed(status.word(S.midplaneSpeed), "      Midplane Speed        : 2G\n",
                   "      Midplane Speed        : 4G\n", "      Midplane  Speed       :0x%x\n");
        printSpeed(status.word(S.currentSpeed), "      Current Speed         : 2G\n",
                   "      Current Speed         : 4G\n", "      Current  Speed        :0x%x\n");
        out("      Peer CMI Error        :0x%x\n", status.word(S.peerCmiError));
        out("      Peer Com Error        :0x%x\n", status.word(S.peerComError));
        out("      Peer Rcv Error        :0x%x\n", status.word(S.peerRcvError));
        out("      Midplane ID           :0x%x\n", status.word(S.midplaneId));
        out("      PCB ID                :0x%x\n", status.word(S.pcbId));
    }
    // The change count and both general-fault words follow whichever branch ran above.
    out("      Gen Flt Chg        :%d\n", status.word(S.genFltChg));
    out("      Gen Fault %d - 0x%08x\n", 0, status.word(S.genFltBytes0));
    out("      Gen Fault %d - 0x%08x\n", 1, status.word(S.genFltBytes1));
}

// Views the read-state block inside the descriptor and prints the table rows. Next comes the
// enclosure-type line, and for the two types whose card returns status, the extra state bits and
// the status block.
void printReadData(std::uint32_t encl, const View& desc) {
    const EnclosureLayouts& layouts = enclosureLayouts();
    const LccReadLayout& R = layouts.lccRead;
    View read = desc.part(layouts.enclDesc.readState, desc.size());
    out("LCC Read Info for encl %d: \n", encl);
    for (const ReadLine& line : kReadLines)
        printDataLine(line, R, read, 29);
    // The same type word decides two things: the enclosure-type line, which lcc_encl_type_line
    // leaves out by returning null, and whether anything more prints.
    std::uint32_t type = read.word(R.enclType);
    if (const char* line = lcc_encl_type_line(type))
        out("%s", line);
    // Only types 4 and 5 go on. Type 3, for example, ends after the table and its type line.
    if (type != kPalvo2G && type != kPalvo4G)
        return;
    out("    Ext State Chg :%d\n", read.word(R.extStateChg));
    out("    Encl Map Chg  :%d\n", read.word(R.enclMapReq));
    out("    Volt Marg Hi  :%d\n", read.word(R.voltMarginHigh));
    out("    Volt Marg Lo  :%d\n", read.word(R.voltMarginLow));
    // The status block is taken from the descriptor at enclStatus, beside the read block rather
    // than inside it, and the type chooses its 4G lines.
    printEnclStatus(desc.part(layouts.enclDesc.enclStatus, desc.size()), type);
}

// Views the write-state block of the descriptor and prints each write row against the flavour's
// write layout.
void printWriteData(std::uint32_t encl, const View& desc) {
    const EnclosureLayouts& layouts = enclosureLayouts();
    View written = desc.part(layouts.enclDesc.writeState, desc.size());
    out("LCC Write Info for encl %d: \n", encl);
    for (const WriteLine& line : kWriteLines)
        printDataLine(line, layouts.lccWrite, written, 34);
}

// Prints every debug register the flavour's table counts, numbered from 0 in two hex digits. Each
// gets its name from lcc_register_name and its AND and OR masks as four hex digits. A count of 0
// prints the heading alone.
void printDebugData(std::uint32_t encl, const View& desc) {
    const EnclosureLayouts& layouts = enclosureLayouts();
    const Table& registers = layouts.enclDesc.debugRegisters;
    out("LCC Debug Info for encl %d: \n", encl);
    for (std::uint32_t i = 0; i < registers.count; ++i) {
        // Register i is element i of the descriptor's debug table, so the index shown is also the
        // name index.
        View r = desc.element(registers, i);
        out("Register:0x%02x\n", i);
        out("%s\n", lcc_register_name(i));
        out("\t And Mask  :0x%04x\n", r.word(layouts.lccDebug.andMask));
        out("\t Or Mask   :0x%04x\n\n", r.word(layouts.lccDebug.orMask));
    }
}

}  // namespace

namespace cmd {

// Each command passes its first argument as the enclosure number. showPresentEnclosure clears the
// abort flag, checks the number and reads the bus record at full size. It calls the printer only
// when the descriptor's state is nonzero.
void cmlccreaddata(const Call& call) { showPresentEnclosure(getArgN(call.args, 1), printReadData); }
// The same path as the read view, with the write-state printer.
void cmlccwritedata(const Call& call) { showPresentEnclosure(getArgN(call.args, 1), printWriteData); }
// The same path again, with the debug-register printer.
void cmlccdebugdata(const Call& call) { showPresentEnclosure(getArgN(call.args, 1), printDebugData); }

}  // namespace cmd
}  // namespace brendl
