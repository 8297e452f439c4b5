// !xpereaddata, !xpewritedata, !cmxpedesc and !cmxpeflt of the 64-bit-target flavour: what the
// configuration manager last read from and wrote to the processor enclosure, its descriptor, and
// why its fault LED is on.
#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "framework/walk.h"
#include "target64/enclosure/env_names64.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/enclosure/xpe64.h"
#include "target64/typed_read.h"

#include <iterator>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!xpereaddata \n  Displays the last values read from xPE\n", kTarget64Flavour},
    {"!xpewritedata \n  Displays the last values written to the xPE\n", kTarget64Flavour},
    {"!cmxpedesc \n  Displays the value of CM_XPE_ENV_DESC structure for the xPE\n", kTarget64Flavour},
    {"!cmxpeflt\n  Display the reason why the xPE fault light is on.\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kStatusType = "SPECL_PS_STATUS";
constexpr const char* kSupplyType = "XPE_PS_INFO";

// The offsets the supply lines need, all asked before the first line.
enum SupplyField { InfoFault, InfoShutdown, Inserted, GeneralFault, Overtemp, Shutdown, Tap1, Tap2, AcFail };
struct FieldName {
    const char* type;
    const char* field;
};
// The rows are indexed by the SupplyField enum, so the two must list the same fields in the same
// order. offsets[f] in readData and line.field both rely on this.
const FieldName kSupplyFields[] = {
    {kSupplyType, "logicalFault"},     {kSupplyType, "okayToShutdown"},  {kStatusType, "inserted"},
    {kStatusType, "generalFault"},     {kStatusType, "ambientOvertempFault"}, {kStatusType, "okayToShutdown"},
    {kStatusType, "Tap12V_1"},         {kStatusType, "Tap12V_2"},        {kStatusType, "ACFail"},
};

// One supply line: a 4-byte code through its name, or a flag at its own width.
struct SupplyLine {
    SupplyField field;
    // When true, the field is read as a 4-byte code and named by shutdown_enable_name. When false,
    // it is read at its own width through recordFlag and shown as yes or no.
    bool code;
    const char* format;
};
// Lines print in this array's order, not the enum's order. Shutdown and InfoShutdown print the
// same label: the first comes from the SPECL_PS_STATUS record and the second from the XPE_PS_INFO
// record itself.
const SupplyLine kSupplyLines[] = {
    {Shutdown, true, "%s Shutdown?         :%s\n"},     {Tap1, true, "%s Tap_12V_1?        :%s\n"},
    {Tap2, true, "%s Tap_12V_2?        :%s\n"},         {Inserted, false, "%s Inserted?         :%s\n"},
    {GeneralFault, false, "%s Faulted?          :%s\n"}, {AcFail, false, "%s AC Faulted?       :%s\n"},
    {Overtemp, false, "%s Amb Overtemp?     :%s\n"},    {InfoFault, false, "%s Logical Fault?    :%s\n"},
    {InfoShutdown, true, "%s Shutdown?         :%s\n"},
};

// The fan table, the count of fan modules and the summary's multiple-fan flag record.
bool fanPart(std::uint64_t read, const char* viewsForm, FanTable* fans, std::uint32_t* count) {
    // Because of short-circuit evaluation, the count is read only after the fan table has been
    // built.
    return fanTable(read, viewsForm, fans) && platformCount("max_fan_module_count", count);
}

// The multiple-fan flag of the fan summary, at its own width; false after the offset text.
bool multipleFanFault(const FanTable& fans, std::uint64_t* value) {
    std::uint32_t summary = 0;
    if (!fieldOffset("XPE_FAN_SUMMARY", "fanSummary", &summary))
        return false;
    // The flag's offset is not used in the address. It is looked up so that a missing member
    // produces the offset failure text before recordFlag reads the field by name.
    std::uint32_t flag = 0;
    if (!fieldOffset("SPECL_BLOWER_SUMMARY", "multFanFault", &flag))
        return false;
    *value = recordFlag(fans.summary + summary, "SPECL_BLOWER_SUMMARY", "multFanFault");
    return true;
}

// The LED code of the read data; false after the offset text.
bool faultLedCode(std::uint64_t read, std::uint32_t* code) {
    std::uint32_t sum = 0, led = 0;
    if (!fieldOffset(kXpeReadType, "xpe_led_sum", &sum) || !fieldOffset("SPECL_LED_SUMMARY", "EnclosureFaultLED", &led))
        return false;
    *code = readWord(read + sum + led);
    return true;
}

void readData() {
    std::uint64_t desc = 0, read = 0;
    if (!xpeDescAddress(&desc) || !xpeReadAddress(desc, &read))
        return;
    out("xPE Read Info \n");
    SupplyTable supplies;
    if (!supplyTable(read, &supplies))
        return;
    // Every offset is gathered before the first supply line, so a missing member stops the view
    // right after the heading and no supply line is left half-printed.
    std::uint32_t offsets[std::size(kSupplyFields)] = {};
    for (std::size_t f = 0; f < std::size(kSupplyFields); ++f)
        if (!fieldOffset(kSupplyFields[f].type, kSupplyFields[f].field, &offsets[f]))
            return;
    std::uint32_t count = 0;
    if (!platformCount("max_system_ps_count", &count))
        return;
    // A loop over the summary's slots: a break test, off the walk budget.
    WalkGuard walk(supplies.fit);
    // The walk is bounded by three things at once: the target's count, the elements the summary
    // holds, and the walk budget. With count 4 and fit 2, only two supplies are shown.
    for (std::uint32_t i = 0; i < count && i < supplies.fit && walk.next(); ++i) {
        const char* name = power_supply_name(i, count);
        for (const SupplyLine& line : kSupplyLines) {
            const FieldName& field = kSupplyFields[line.field];
            // This compares pointers. It works because kSupplyFields stores the same kStatusType
            // constant, not a copy of the text.
            bool ofStatus = field.type == kStatusType;
            // Status fields are read from each element's psStatus member; info fields are read
            // from the element itself.
            std::uint64_t record = ofStatus ? supplies.statusOf(i) : supplies.element(i);
            if (line.code)
                out(line.format, name, shutdown_enable_name(readWord(record + offsets[line.field])));
            else
                out(line.format, name, yesNo(recordFlag(record, field.type, field.field) != 0));
        }
    }
    // A nonzero stickyAbort after the supply loop ends the view before any fan line.
    if (stickyAbort != 0)
        return;

    FanTable fans;
    std::uint32_t fanCount = 0;
    // "logicalFault" is only the member name shown in the failure text when neither fan form
    // exists.
    if (!fanPart(read, "logicalFault", &fans, &fanCount))
        return;
    WalkGuard fanWalk(fans.fit);
    for (std::uint32_t i = 0; i < fanCount && i < fans.fit && fanWalk.next(); ++i)
        out("%s faulted?          :%s\n", fan_module_name(i), yesNo(fans.fault(i) != 0));
    if (stickyAbort != 0)
        return;
    // The multiple-fan line appears only when the target reports at least one fan module.
    if (fanCount != 0) {
        std::uint64_t multiple = 0;
        if (!multipleFanFault(fans, &multiple))
            return;
        out("MultiFanFlt          :%s\n", yesNo(multiple != 0));
    }
    std::uint32_t led = 0;
    // If the LED offsets are missing, the status line is left out and the view ends with no other
    // output.
    if (faultLedCode(read, &led))
        out("xPE Fault LED status : %s\n", led_blink_rate_name(led));
}

void writeData() {
    std::uint64_t desc = 0;
    std::uint32_t offset = 0;
    if (!xpeDescAddress(&desc) || !fieldOffset(kXpeDescType, "xpe_write_state", &offset))
        return;
    std::uint64_t state = desc + offset;
    // A failed start prints its error line, but the field lines below still run.
    if (!startRecord(state, "CM_XPE_WRITE_STATE"))
        out("Err reading the CM_XPE_WRITE_STATE at %p\n", state);
    out("xPE Write Info \n");
    out("Shutdown SP A?               :%s\n", shutdown_enable_name(low32(fieldValue("shut_spa_enable"))));
    out("Shutdown SP B?               :%s\n", shutdown_enable_name(low32(fieldValue("shut_spb_enable"))));
    fieldYesNo("Turn on Encl. Fault LED      :%s\n", "encl_fault_led");
    fieldLine("Mgmt vLanConfigMode          :0x%02x\n", "mgmt_fru_config_mode");
    // Any nonzero value shows ON.
    out("Mgmt Port Auto Negotiate?    :%s\n", fieldValue("mgmt_port_auto_neg") != 0 ? "ON" : "OFF");
    out("Mgmt Port Speed              :%s\n", mgmt_port_speed_name(low32(fieldValue("mgmt_port_speed"))));
    out("Mgmt Port Duplex             :%s\n", mgmt_port_duplex_name(low32(fieldValue("mgmt_port_duplex_mode"))));
}

// The descriptor's record read started; false (after "xPE is not present") when its state is 0.
bool presentXpe(std::uint64_t desc) {
    if (!startRecord(desc, kXpeDescType))
        out("Err reading the CM_XPE_ENV_DESC at %p\n", desc);
    // The descriptor stays the current record. The later fieldValue calls in descriptor and
    // faultReason, such as state and xpeFaultLedReason, read from it.
    if (fieldValue("state") != 0)
        return true;
    out("xPE is not present\n");
    return false;
}

void descriptor() {
    std::uint64_t desc = 0;
    if (!xpeDescAddress(&desc) || !presentXpe(desc))
        return;
    out("xPE Encl Desc: \n");
    fieldNamedLine(" xPE Encl. State            :%d\n", "state", encl_state_name);
    fieldNamedLine(" Fault Symptom              :0x%02x\n", "fault_symptom", encl_fault_symptom_name);
    fieldLine(" Encl. Flags                :0x%08x\n", "flags");
    // The flags value is decoded bit by bit, below the raw hex line.
    printFlagBits(8, encl_flag_name, low32(fieldValue("flags")));
    fieldLine(" Num Writes Outstanding     :0x%04x\n", "num_writes_outstanding");
    fieldLine(" XPE Force Read Flags       :0x%08x\n", "xpe_force_read_flags");
    fieldLine(" XPE Poll Fail Count        :0x%08x\n", "xpe_poll_fail_count");
    fieldLine(" XPE Fault Led Reason       :0x%08x\n", "xpeFaultLedReason");
}

// These are bits of xpeFaultLedReason. Each set bit adds its own detail block after the reason
// text.
constexpr std::uint32_t kFanReason = 0x1, kSupplyReason = 0x2;

// This returns false when an offset is missing or after an abort, so faultReason skips the supply
// detail and the final state line.
bool fanDetail(std::uint64_t read) {
    out("Additional Info related to xPE Fault LED:\n\t");
    FanTable fans;
    std::uint32_t count = 0, summary = 0;
    // The fault view asks for the summary's offset before the count, whatever the count is.
    if (!fanTable(read, "fanLogicalFault", &fans) || !fieldOffset("XPE_FAN_SUMMARY", "fanSummary", &summary) ||
        !platformCount("max_fan_module_count", &count))
        return false;
    WalkGuard walk(fans.fit);
    for (std::uint32_t i = 0; i < count && i < fans.fit && walk.next(); ++i)
        out("%s Flt: %d\t", fan_module_name(i), low32(fans.fault(i)));
    if (stickyAbort != 0)
        return false;
    // With no fan modules, the multiple-fan flag is not read and the view still goes on to the
    // supply detail.
    if (count == 0)
        return true;
    std::uint64_t multiple = 0;
    if (!multipleFanFault(fans, &multiple))
        return false;
    out("MultiFanFlt %d\n", low32(multiple));
    return true;
}

bool supplyDetail(std::uint64_t read) {
    SupplyTable supplies;
    std::uint32_t info = 0, general = 0, overtemp = 0, count = 0;
    // All offsets are asked up front so that any failure text comes before the first supply line.
    // The values themselves are read by field name through recordFlag.
    if (!supplyTable(read, &supplies) || !fieldOffset(kSupplyType, "logicalFault", &info) ||
        !fieldOffset(kStatusType, "generalFault", &general) ||
        !fieldOffset(kStatusType, "ambientOvertempFault", &overtemp) ||
        !platformCount("max_system_ps_count", &count))
        return false;
    WalkGuard walk(supplies.fit);
    for (std::uint32_t i = 0; i < count && i < supplies.fit && walk.next(); ++i) {
        const char* name = power_supply_name(i, count);
        out("\n\t%s GeneralFlt: %d\t", name, low32(recordFlag(supplies.statusOf(i), kStatusType, "generalFault")));
        out("%s AmbOt: %d\t", name, low32(recordFlag(supplies.statusOf(i), kStatusType, "ambientOvertempFault")));
        out("%s LogicalFault: %d\t", name, low32(recordFlag(supplies.element(i), kSupplyType, "logicalFault")));
    }
    // false after an abort keeps faultReason from printing the enclosure state line.
    return stickyAbort == 0;
}

void faultReason() {
    std::uint64_t desc = 0;
    if (!xpeDescAddress(&desc))
        return;
    out("\n");
    std::uint64_t read = 0;
    std::uint32_t led = 0;
    // presentXpe must run first, because it makes the descriptor the record that fieldValue reads
    // at the two later calls.
    if (!presentXpe(desc) || !xpeReadAddress(desc, &read) || !faultLedCode(read, &led))
        return;
    out("xPE Fault LED status : %s\n", led_blink_rate_name(led));
    std::uint32_t reasons = low32(fieldValue("xpeFaultLedReason"));
    // LED code 0 prints only the status line, even when reason bits are set.
    if (led == 0)
        return;
    if (reasons == 0) {
        out("Environmental did not turn on xPE Fault LED\n");
        return;
    }
    // With reasons 0x3, the reason text is followed by the fan detail and then the supply detail.
    out("%s", xpe_fault_led_reasons(reasons));
    if ((reasons & kFanReason) != 0 && !fanDetail(read))
        return;
    if ((reasons & kSupplyReason) != 0 && !supplyDetail(read))
        return;
    // state is read from the descriptor record opened by presentXpe.
    out("\txPE Enclosure State %s\n", encl_state_name(low32(fieldValue("state"))));
}

}  // namespace
}  // namespace t64

namespace cmd {

void xpereaddata(const Call&) { t64::readData(); }
void xpewritedata(const Call&) { t64::writeData(); }
void cmxpedesc(const Call&) {
    clearAbort();
    t64::descriptor();
}
void cmxpeflt(const Call&) { t64::faultReason(); }

}  // namespace cmd
}  // namespace brendl
