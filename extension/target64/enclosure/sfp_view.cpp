// !cmbesfpinfo of the 64-bit-target flavour: the SFP records of the ports of the local storage
// processor's inserted Fibre Channel modules, copied as raw bytes and decoded at fixed positions.
#include "enclosure/encl_names.h"
#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/status_shared.h"
#include "target64/enclosure/environ64.h"
#include "target64/enclosure/iom64.h"
#include "target64/enclosure/sfp64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

#include <cstdio>
#include <cstring>

namespace brendl {
namespace t64 {

namespace {

const HelpRecord kHelp[] = {
    {"!cmbesfpinfo \n  Displays the SFP info for back end ports.\n", kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// CM_SFP_INFO as the view decodes it (little-endian); one record at a time, cut to this copy.
struct SfpInfo {  // 52 bytes
    std::uint32_t sfp_condition;
    std::uint32_t sfp_sub_condition;
    std::uint32_t cable_length_status;
    std::uint8_t cable_length;
    std::uint8_t reserved13[3];
    std::uint32_t speeds_status;
    std::uint32_t speeds;
    std::uint32_t hw_type_status;
    std::uint32_t hw_type;
    std::uint32_t frumon_notified;
    std::uint8_t equalization;
    std::uint8_t pre_emphasis;
    std::uint8_t reserved38[14];
};
static_assert(sizeof(SfpInfo) == 52);

constexpr std::uint32_t kModuleTypeFc = 1;
constexpr std::uint32_t kConditionRoom = 80;
char conditionText[kConditionRoom];

constexpr std::int32_t kFaulted = 4;
struct ConditionRow {
    std::int32_t condition;
    const char* text;
};
const ConditionRow kConditions[] = {
    {1, "Good"}, {2, "Inserted"}, {3, "Removed"}, {5, "Optical SFP Warning"}, {6, "Information"},
};
struct FaultRow {
    std::int32_t first;
    std::int32_t last;
    const char* text;
};
const FaultRow kFaults[] = {
    {2, 2, "Faulted (bad checksum)"},
    {3, 3, "Faulted (hung EEPROM)"},
    {0x1001, 0x1009, "Optical SFP Alarm"},
    {0x2000, 0x2000, "Unqualified (not appropriate Optical SFP speed)"},
    {0x2002, 0x2002, "Unqualified (not appropriate Copper SFP speed)"},
    {0x2003, 0x2003, "Unqualified (SFP speed exceeded)"},
    {0x2004, 0x2004, "Unqualified part"},
};

}  // namespace

// This flavour's own condition names; the composed texts live in one 80-byte buffer.
const char* sfp_condition_name(std::uint32_t condition, std::uint32_t subcondition) {
    std::memset(conditionText, 0, sizeof conditionText);
    auto c = static_cast<std::int32_t>(condition);
    auto d = static_cast<std::int32_t>(subcondition);
    for (const ConditionRow& row : kConditions)
        if (row.condition == c)
            return row.text;
    if (c == kFaulted) {
        for (const FaultRow& row : kFaults)
            if (d >= row.first && d <= row.last)
                return row.text;
        std::snprintf(conditionText, sizeof conditionText, "Faulted (unknown reason 0x%x)", subcondition);
        return conditionText;
    }
    std::snprintf(conditionText, sizeof conditionText, "0x%x - Unknown SFP Condition", condition);
    return conditionText;
}

void sfp_info_print() {
    iom_info_load();
    std::uint64_t base = host::getExpression("VERIDADOR!cm_sfp_info");
    std::uint32_t size = GetTypeSize("CM_SFP_INFO");
    std::uint32_t wanted = size < sizeof(SfpInfo) ? size : sizeof(SfpInfo);
    for (std::uint32_t s = 0; s < kIomSlots; ++s) {
        const IomDesc& module = iom_info_table[s].local_iom;
        if (module.module_inserted == 0 || module.module_type != kModuleTypeFc)
            continue;
        for (std::uint32_t n = 0; n < kIomPortsPerSlot && n < module.port_count; ++n) {
            std::uint32_t pa = s * kIomPortsPerSlot + n;
            const IomPort& port = iom_info_table[s].iom_ports[n];
            std::uint64_t address = base + std::uint64_t{size} * pa;
            SfpInfo sfp{};
            // A record that cannot be read is reported, not shown as a zero block of "VALID" states.
            if (!readBytes(address, "CM_SFP_INFO", &sfp, wanted))
                continue;
            out("Port Address: %d \n", pa);
            out("Port Role-logical number: %s-", port_role_name(port.port_role));
            if (port.logical_number != kNoLogicalNumber)
                out("%d", port.logical_number);
            out("\n");
            out("    SFP condition\t: %s\n", sfp_condition_name(sfp.sfp_condition, sfp.sfp_sub_condition));
            out("    SFP cable length\t: %dm\tStatus : %s\n", sfp.cable_length, sfp_status_name(sfp.cable_length_status));
            // Each of the two texts has a buffer of its own, so one line may carry both.
            out("    SFP speeds\t\t: %s\tStatus : %s\n", sfp_speed_text(sfp.speeds), sfp_status_name(sfp.speeds_status));
            out("    SFP HW type\t\t: 0x%xm\tStatus : %s\n", sfp.hw_type, sfp_status_name(sfp.hw_type_status));
            out("    FRUMON Setting\t: Status %s\n\t\tEqualization %d, PreEmphasis %d\n",
                sfp.frumon_notified != 0 ? "FRUMON Notified" : "FRUMON Not Notified", sfp.equalization,
                sfp.pre_emphasis);
            out("\n");
        }
    }
}

}  // namespace t64

namespace cmd {

void cmbesfpinfo(const Call&) {
    out(spstat_local_is_spb() != 0 ? "Information on SFP for SPB\n" : "Information on SFP for SPA\n");
    out("\n");
    t64::sfp_info_print();
}

}  // namespace cmd
}  // namespace brendl
