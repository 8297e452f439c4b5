// !cmlccreaddata, !cmlccwritedata and !cmlccdebugdata of the 64-bit-target flavour: the last data
// read from and written to an enclosure's LCC, and the masks of its debug registers.
#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstring>

namespace brendl {
namespace t64 {
namespace {

// Three help records, all for the 64-bit-target flavour, one per command registered in cmd.
const HelpRecord kHelp[] = {
    {"!cmlccreaddata [encl_addr]\n  Displays the last values read from the LCC for the specified encl.\n",
     kTarget64Flavour},
    {"!cmlccwritedata [encl_addr]\n  Displays the last values written to the LCC for the specified encl.\n",
     kTarget64Flavour},
    {"!cmlccdebugdata [encl_addr]\n  Displays the register bits that were masked for the specified encl.\n",
     kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kReadType = "LCC_ReadB";
constexpr const char* kEnclStatusType = "LCC_RetEnclStatB";
constexpr const char* kDebugType = "LCC_DebugB";

// Picks the printing path in printReadLines: Mask and Number go through fieldLine with the line's
// format, YesNo through fieldYesNo, Slot prints B for nonzero and A for zero, and Pair reads two
// BOOL elements directly.
enum class Shown { Mask, YesNo, Number, Slot, Pair };

// A line of the read data: a field of LCC_ReadB, or a pair of BOOLs (elements 0 and 1, one line
// each) read with the read callback.
struct ReadLine {
    const char* field;
    Shown shown;
    const char* format;
    const char* second = nullptr;  // pairs: the line of element 1
};

// Printed in table order; a Pair entry prints its format for element 0 and then second for element
// 1.
const ReadLine kReadLines[] = {
    {"drv_pbc_bmask", Shown::Mask, "drv pbc bmask                :0x%04x\n"},
    {"drv_ins_bmask", Shown::Mask, "drv ins bmask                :0x%04x\n"},
    {"drv_flt_bmask", Shown::Mask, "drv flt bmask                :0x%04x\n"},
    {"drv_pbc_status_bmask", Shown::Mask, "drv pbc status bmask         :0x%04x\n"},
    {"single_fan_fault", Shown::Pair, "Single fan fault on PS A?    :%s\n", "Single fan fault on PS B?    :%s\n"},
    {"mult_fan_fault", Shown::Pair, "Multi fan fault on PS A?     :%s\n", "Multi fan fault on PS B?     :%s\n"},
    {"ps_shut", Shown::Pair, "PS A Shutdown?               :%s\n", "PS B Shutdown?               :%s\n"},
    {"ps_present", Shown::Pair, "PS A Inserted?               :%s\n", "PS B Inserted?               :%s\n"},
    {"ps_fault", Shown::Pair, "PS A Faulted?                :%s\n", "PS B Faulted?                :%s\n"},
    {"thermal_fault", Shown::Pair, "PS A Thermal Fault?          :%s\n", "PS B Thermal Fault?          :%s\n"},
    {"peer_lcc_ins", Shown::YesNo, "Peer LCC Inserted?           :%s\n"},
    {"peer_lcc_fault", Shown::YesNo, "Peer LCC Faulted?            :%s\n"},
    {"rack", Shown::YesNo, "Rack Mount?                  :%s\n"},
    {"midplane_rev", Shown::Number, "Midplane Rev                 :%d\n"},
    {"lcc_slot", Shown::Slot, "LCC Slot                     :%s\n"},
    {"dpe_encl", Shown::YesNo, "Is it a DPE Encl?            :%s\n"},
    {"bus_id", Shown::Number, "Bus ID                       :%d\n"},
    {"enclosure_fault_indicated", Shown::YesNo, "Encl. Fault Indicated        :%s\n"},
    {"cable_port_byp", Shown::Pair, "Cable Port 0 Bypassed?       :%s\n", "Cable Port 1 Bypassed?       :%s\n"},
    {"cable_in_1_gig", Shown::Pair, "Cable 0 in 1 Gig Mode?       :%s\n", "Cable 1 in 1 Gig Mode?       :%s\n"},
    {"cable_signal_loss", Shown::Pair, "Cable 0 signal loss?         :%s\n", "Cable 1 signal loss?         :%s\n"},
    {"cable_latched_signal_loss", Shown::Pair, "Cable 0 latched signal loss? :%s\n",
     "Cable 1 latched signal loss? :%s\n"},
    {"ps_ac_fail", Shown::Pair, "PS A AC Failed?              :%s\n", "PS B AC Failed?              :%s\n"},
    {"mc_cable_fault", Shown::Pair, "Media Converted Cable 0 flt? :%s\n", "Media Converted Cable 1 flt? :%s\n"},
    {"cable_1_input", Shown::YesNo, "Is Cable 1 input port        :%s\n"},
};

// Enclosure types whose card returns its enclosure status.
constexpr std::uint32_t kPalvo2G = 4, kPalvo4G = 5;

// Each entry is a format and then a field of LCC_RetEnclStatB; printed only for the 4G type.
const char* const kStatusLines[][2] = {
    {"      Peer CMI Error        :0x%x\n", "peer_cmi_error"},
    {"      Peer Com Error        :0x%x\n", "peer_com_error"},
    {"      Peer Rcv Error        :0x%x\n", "peer_rcv_error"},
    {"      Midplane ID           :0x%x\n", "midplane_id"},
    {"      PCB ID                :0x%x\n", "pcb_id"},
};
// Number of genFltBytes words printed, each the size of the target's UINT_32.
constexpr std::uint32_t kGeneralFaultWords = 2;

// The write data, fetched whole and decoded at fixed positions (little-endian).
constexpr std::uint32_t kWriteStateBytes = 124;
struct WriteLine {
    std::uint32_t offset;
    bool mask;  // a 16-bit mask; otherwise a 32-bit truth value
    const char* format;
};
// Offsets are byte positions within the fetched write_state buffer and need not be in ascending
// order; print order follows the table. Masks take 2 bytes and truth values 4, so the last entry
// ends at byte 64, inside the 124 bytes.
const WriteLine kWriteLines[] = {
    {0, true, "pbc bmask                         :0x%04x\n"},
    {2, true, "pbc odis bmask                    :0x%04x\n"},
    {12, true, "drv led bmask                     :0x%04x\n"},
    {4, false, "Shutdown PS A?                    :%s\n"},
    {8, false, "Shutdown PS B?                    :%s\n"},
    {20, false, "Turn on LCC fault LED?            :%s\n"},
    {16, false, "Turn on Encl Fault LED?           :%s\n"},
    {24, false, "Bypass Cable 0 Loop?              :%s\n"},
    {28, false, "Bypass Cable 1 Loop?              :%s\n"},
    {32, false, "Disable O/P from Cable 0?         :%s\n"},
    {36, false, "Disable O/P from Cable 1?         :%s\n"},
    {40, false, "Bypass Cable 0?                   :%s\n"},
    {44, false, "Bypass Cable 1?                   :%s\n"},
    {48, false, "Disable O/P from PBC to SPA?      :%s\n"},
    {52, false, "Disable O/P from PBC to SPB?      :%s\n"},
    {56, false, "Disable O/P of MC from Cable 0?   :%s\n"},
    {60, false, "Disable O/P of MC from Cable 1?   :%s\n"},
};

// debug_state is walked as this many consecutive LCC_DebugB records.
constexpr std::uint32_t kDebugRegisters = 14;

// The enclosure number checked and its descriptor located; false after the message.
bool locate(const Call& call, std::uint32_t* encl, std::uint64_t* desc) {
    clearAbort();
    *encl = getArgN(call.args, 1);
    // The descriptor is located only after the number passes the 0 to kEnclosures − 1 check, since
    // && stops at the first false.
    return checkNumber("encl.", *encl, 0, kEnclosures - 1) && enclosureDescAddress(*encl, desc);
}

// The descriptor's record read started and its state tested; false after the message.
bool presentEnclosure(std::uint32_t encl, std::uint64_t desc) {
    // Starts the descriptor record that the fieldValue call below reads from.
    if (!startRecord(desc, kEnclDescType)) {
        out("Reading of CM_ENCL_DESC at %p failed\n", desc);
        return false;
    }
    // A state of 0 means the enclosure is absent, and nothing else is shown.
    if (fieldValue("state") == 0) {
        out("Enclosure %d is not present\n", encl);
        return false;
    }
    return true;
}

// A speed byte: 0 is 2G, 1 is 4G; otherwise the number, in a line of its own spelling.
void printSpeed(std::uint64_t speed, const char* twoG, const char* fourG, const char* other) {
    // E.g. 0 prints twoG, 1 prints fourG, and 7 prints other with 7 substituted.
    if (speed == 0)
        out("%s", twoG);
    else if (speed == 1)
        out("%s", fourG);
    else
        out(other, low32(speed));
}

bool printReadLines(std::uint64_t readData) {
    // Taken from the target's type information; element 1 of each BOOL pair lies this many bytes
    // after element 0.
    std::uint64_t boolSize = GetTypeSize("BOOL");
    for (const ReadLine& line : kReadLines) {
        switch (line.shown) {
        case Shown::Mask:
        case Shown::Number:
            fieldLine(line.format, line.field);
            break;
        case Shown::YesNo:
            fieldYesNo(line.format, line.field);
            break;
        case Shown::Slot:
            out(line.format, fieldValue(line.field) != 0 ? "B" : "A");
            break;
        case Shown::Pair: {
            std::uint32_t offset = 0;
            if (!fieldOffset(kReadType, line.field, &offset))
                return false;
            out(line.format, yesNo(readWord(readData + offset) != 0));
            out(line.second, yesNo(readWord(readData + offset + boolSize) != 0));
            break;
        }
        }
    }
    return true;
}

// type selects the extra lines: the 4G type adds the speed and peer-status fields, while the 2G
// type gets only the fault mask, the change count and the general fault words.
void printEnclStatus(std::uint64_t desc, std::uint64_t type) {
    std::uint32_t offset = 0;
    if (!fieldOffset(kEnclDescType, "retEnclStatInfo", &offset))
        return;
    std::uint64_t status = desc + offset;
    if (!startRecord(status, kEnclStatusType)) {
        out("Error reading the LCC_RetEnclStatB at %p\n", status);
        return;
    }
    out("    Return Encl Status\n");
    fieldLine("      Drv Init Flt bmask    :0x%x\n", "drvInitFltBmask");
    if (type == kPalvo4G) {
        fieldLine("      Drv Wrong Speed bmask :0x%x\n", "drvWrongSpeedBmask");
        printSpeed(fieldValue("midplane_speed"), "      Midplane Speed        : 2G\n",
                   "      Midplane Speed        : 4G\n", "      Midplane  Speed       :0x%x\n");
        printSpeed(fieldValue("current_speed"), "      Current Speed         : 2G\n",
                   "      Current Speed         : 4G\n", "      Current  Speed        :0x%x\n");
        for (const auto& line : kStatusLines)
            fieldLine(line[0], line[1]);
    }
    fieldLine("      Gen Flt Chg        :%d\n", "genFltChg");
    for (std::uint32_t i = 0; i < kGeneralFaultWords; ++i) {
        std::uint32_t words = 0;
        if (!fieldOffset(kEnclStatusType, "genFltBytes", &words))
            return;
        // Word i lies at status plus the genFltBytes offset plus i times the UINT_32 size; e.g.
        // offset 0x20 and size 4 put word 1 at status + 0x24.
        std::uint64_t at = status + words + std::uint64_t{i} * GetTypeSize("UINT_32");
        out("      Gen Fault %d - 0x%08x\n", i, readWord(at));
    }
}

void showReadData(std::uint32_t encl, std::uint64_t desc) {
    if (!presentEnclosure(encl, desc))
        return;
    std::uint32_t offset = 0;
    // presentEnclosure has already checked the state; only now is the read-data record reached
    // through the descriptor.
    if (!fieldOffset(kEnclDescType, "read_state", &offset))
        return;
    std::uint64_t readData = desc + offset;
    if (!startRecord(readData, kReadType)) {
        out("Initing of LCC_ReadB at %p failed\n", readData);
        return;
    }
    if (!printReadLines(readData))
        return;
    // Read from the LCC_ReadB record, since it is the record started most recently.
    std::uint64_t type = fieldValue("lcc_type");
    // Types above kPalvo4G are not looked up at all, and a null result prints no type line.
    const char* typeLine = type <= kPalvo4G ? lcc_encl_type_line(low32(type)) : nullptr;
    if (typeLine)
        out("%s", typeLine);
    // Only the two Palvo types continue to the change counts and the returned enclosure status.
    if (type != kPalvo2G && type != kPalvo4G)
        return;
    fieldLine("    Ext State Chg :%d\n", "extStateChg");
    fieldLine("    Encl Map Chg  :%d\n", "enclMapReq");
    fieldLine("    Volt Marg Hi  :%d\n", "voltMarginHigh");
    fieldLine("    Volt Marg Lo  :%d\n", "voltMarginLow");
    // Called last because it starts its own record, after which fields of LCC_ReadB can no longer
    // be read through fieldValue.
    printEnclStatus(desc, type);
}

// bytes[size − 1] ends up most significant, e.g. {0x34, 0x12} with size 2 gives 0x1234.
std::uint32_t littleEndian(const std::uint8_t* bytes, std::uint32_t size) {
    std::uint32_t value = 0;
    for (std::uint32_t i = size; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

void showWriteData(std::uint32_t encl, std::uint64_t desc) {
    std::uint8_t written[kWriteStateBytes];
    // A field larger than the buffer ends the command inside GetFieldData; a smaller one leaves
    // the rest zero.
    if (GetFieldData(desc, kEnclDescType, "write_state", sizeof written, written) != 0) {
        printFieldDataFailure(kEnclDescType, "write_state", desc);
        return;
    }
    // The presence check here reads state directly instead of using presentEnclosure, and it runs
    // only after write_state has been fetched.
    std::uint32_t state = 0;
    if (GetFieldData(desc, kEnclDescType, "state", sizeof state, &state) != 0) {
        printFieldDataFailure(kEnclDescType, "state", desc);
        return;
    }
    if (state == 0) {
        out("Enclosure %d is not present\n", encl);
        return;
    }
    out("LCC Write Info for encl %d: \n", encl);
    for (const WriteLine& line : kWriteLines) {
        // Each mask is decoded from two bytes; every other entry from four bytes, with any nonzero
        // value shown as Yes.
        if (line.mask)
            out(line.format, littleEndian(written + line.offset, 2));
        else
            out(line.format, yesNo(littleEndian(written + line.offset, 4) != 0));
    }
}

void showDebugData(std::uint32_t encl, std::uint64_t desc) {
    if (!presentEnclosure(encl, desc))
        return;
    out("LCC Debug Info for encl %d: \n", encl);
    for (std::uint32_t r = 0; r < kDebugRegisters; ++r) {
        std::uint32_t offset = 0;
        if (!fieldOffset(kEnclDescType, "debug_state", &offset))
            return;
        // Register r lies at the descriptor plus the debug_state offset plus r times the size of
        // LCC_DebugB.
        std::uint64_t reg = desc + offset + std::uint64_t{r} * GetTypeSize(kDebugType);
        if (!startRecord(reg, kDebugType)) {
            out("Reading LCC_DebugB at %p failed\n", reg);
            return;
        }
        // Printed only after the record starts, so a failure ends the list without a half-printed
        // register.
        out("Register:0x%02x\n", r);
        out("%s\n", lcc_register_name(r));
        fieldLine("\t And Mask  :0x%04x\n", "and_mask");
        fieldLine("\t Or Mask   :0x%04x\n\n", "or_mask");
    }
}

// Shared by the three commands: show runs only when the enclosure number is valid and its
// descriptor was found.
void run(const Call& call, void (*show)(std::uint32_t encl, std::uint64_t desc)) {
    std::uint32_t encl = 0;
    std::uint64_t desc = 0;
    if (locate(call, &encl, &desc))
        show(encl, desc);
}

}  // namespace
}  // namespace t64

namespace cmd {

// Each command differs only in the display it hands to run.
void cmlccreaddata(const Call& call) { t64::run(call, t64::showReadData); }
void cmlccwritedata(const Call& call) { t64::run(call, t64::showWriteData); }
void cmlccdebugdata(const Call& call) { t64::run(call, t64::showDebugData); }

}  // namespace cmd
}  // namespace brendl
