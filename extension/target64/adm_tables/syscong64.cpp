// !syscong of the 64-bit-target flavour: the array database's system configuration record alone,
// every field from the image at its byte position, without names.
#include "framework/command.h"
#include "framework/help.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/state.h"
#include "target64/adm_tables/drt_system64.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/adm_tables/adm_views64.h"
#include "target64/lu_raid/adm_access64.h"
#include "target64/typed_read.h"

#include <string>

namespace brendl {
namespace t64 {
namespace {

const HelpRecord kHelp[] = {
    {"!syscong \n  Display global array configuration. \n", kAdmViews64},
};
const HelpRegistration registerHelp(kHelp);

// sys_config's offset in ADM_DATA, looked up once a load.
struct SysconfigOffset {
    bool known = false;
    std::uint32_t offset = 0;
};
// Shared by every call: the offset is looked up on the first call and reused until the reset hook
// below clears it.
SysconfigOffset sysconfigOffset;
// Restoring the defaults sets known back to false, so the next syscong_print looks the offset up
// again.
const ResetHook resetOffset([] { sysconfigOffset = SysconfigOffset{}; });

// printLine has one case per value; a value added here without a case there prints no line.
enum class Form {
    Hex,       // "<label>: 0x%x\n"
    Dec,       // "<label>: %d\n"
    DecBlank,  // "<label>: %d \n"
    Text,      // "<label>: %s\n", the system id
};

// One output line: its label, the field's position and width in the image, and its form; the Text
// line carries kNoField, and its position comes from sysconfig64 instead.
struct ConfigLine {
    const char* label;
    Field field;
    Form form;
};

namespace s = sysconfig64;

// In the record's order.
const ConfigLine kLines[] = {
    {"rev_num", u32(s::rev_num), Form::Dec},
    {"system_id_number", kNoField, Form::Text},
    {"write_cache_size", u32(s::write_cache_size), Form::Hex},
    {"SPA_read_cache_size", u32(s::SPA_read_cache_size), Form::Hex},
    {"SPB_read_cache_size", u32(s::SPB_read_cache_size), Form::Hex},
    {"cache_page_size", u32(s::cache_page_size), Form::Hex},
    {"hi_watermark", u32(s::hi_watermark), Form::Hex},
    {"lo_watermark", u32(s::lo_watermark), Form::Hex},
    {"system_config", u32(s::system_config), Form::Hex},
    {"system_type", u32(s::system_type), Form::Hex},
    {"config_options", u32(s::config_options), Form::Hex},
    {"misc_flags_A", u32(s::misc_flags_A), Form::Hex},
    {"misc_flags_B", u32(s::misc_flags_B), Form::Hex},
    {"addressing_model", u32(s::addressing_model), Form::Hex},
    {"unsol_resend_period_A", u16(s::unsol_resend_period_A), Form::Hex},
    {"unsol_resend_period_B", u16(s::unsol_resend_period_B), Form::Hex},
    {"bbu_timeout.min", u8(s::bbu_min), Form::Dec},
    {"bbu_timeout.hour", u8(s::bbu_hour), Form::Dec},
    {"bbu_timeout.day", u8(s::bbu_day), Form::Dec},
    {"bbu_timeout.correct_day", u8(s::bbu_correct_day), Form::Dec},
    {"host_interface_flags", u32(s::host_interface_flags), Form::Hex},
    {"dravel_characteristics_flags", u32(s::dravel_characteristics_flags), Form::Hex},
    {"FE_fairness_algorithm", u8(s::FE_fairness_algorithm), Form::Hex},
    {"SFE_fairness_algorithm", u8(s::SFE_fairness_algorithm), Form::Hex},
    {"raid_optimization_type", u16(s::raid_optimization_type), Form::Hex},
    {"dravel_performance_flags", u32(s::dravel_performance_flags), Form::Hex},
    {"edi_bits", u32(s::edi_bits), Form::Hex},
    {"safe_rev_no", u32(s::safe_rev_no), Form::Hex},
    {"automode_configuration", u32(s::automode_configuration), Form::Hex},
    {"cm_L2_cache_size", u32(s::cm_L2_cache_size), Form::Hex},
    {"chrbEnablerInstalled", u32(s::chrbEnablerInstalled), Form::DecBlank},
    {"conversion_commit_check_disabled", u32(s::conversion_commit_check_disabled), Form::DecBlank},
};

// The value is read as a 32-bit word before the switch, whatever the field's width (u8, u16 or
// u32); for the Text line that value goes unused.
void printLine(const ConfigLine& line, const View& image)
{
    const std::uint32_t value = image.word(line.field);
    switch (line.form) {
    case Form::Hex:
        out("%s: 0x%x\n", line.label, value);
        break;
    case Form::Dec:
        // Dec and DecBlank cast to signed, so a word with its top bit set prints as a negative
        // number.
        out("%s: %d\n", line.label, static_cast<std::int32_t>(value));
        break;
    case Form::DecBlank:
        out("%s: %d \n", line.label, static_cast<std::int32_t>(value));
        break;
    case Form::Text: {
        // Up to its first NUL, never past its 16 characters.
        const std::string id = image.text(TextField{s::system_id_number, s::kSystemIdLength});
        out("%s: %s\n", line.label, id.c_str());
        break;
    }
    }
}

}  // namespace

// Runs in a fixed order: the ADM_DATA address, the sys_config offset, the image read by
// drt_read_sysconfig_image into drt_sysconfig_image, then a read of system_id_number by name; any
// failure returns before the first line, so a failure never prints part of the record.
void syscong_print()
{
    const std::uint64_t adm = drt_adm_data();
    if (!sysconfigOffset.known) {
        if (!lookupOffset("ADM_DATA", "sys_config", &sysconfigOffset.offset))
            return;
        // Set only after a successful lookup, so a failed lookup is tried again on the next call.
        sysconfigOffset.known = true;
    }
    if (!drt_read_sysconfig_image(adm))
        return;
    // The id is read by name as a test only; its text comes from the image.
    const std::uint64_t record = adm + sysconfigOffset.offset;
    // Sized exactly to the id's length; the buffer is never printed, so it needs no terminator.
    char id[s::kSystemIdLength] = {};
    if (GetFieldData(record, "SYSCONFIG", "system_id_number", sizeof id, id) != 0) {
        printFieldDataFailure("SYSCONFIG", "system_id_number", record);
        return;
    }
    // The image is wrapped with adm as its address, and every field position comes from
    // sysconfig64.
    const View image(drt_sysconfig_image.data(), kSysconfigImageSize, adm);
    for (const ConfigLine& line : kLines)
        printLine(line, image);
}

}  // namespace t64

namespace cmd {

// The argument text is not read.
void syscong(const Call&) { t64::syscong_print(); }

}  // namespace cmd
}  // namespace brendl
