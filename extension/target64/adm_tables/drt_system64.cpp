// The system configuration section of the 64-bit-target drt, !syscong's image, and the driver
// words read by symbol.
#include "target64/adm_tables/drt_system64.h"

#include "cmdb/drt_names.h"
#include "cmdb/drt_system.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "framework/target.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/typed_read.h"

#include <algorithm>
#include <span>
#include <cstdio>
#include <vector>

namespace brendl::t64 {

std::array<std::uint8_t, kSysconfigImageSize> drt_sysconfig_image{};

namespace {

constexpr const char* kAdmType = "ADM_DATA";
// ADM_DATA's records are read by name into this much room, so that a record the driver has grown
// is cut to the image rather than refused; only the image's bytes are kept.
constexpr std::uint32_t kAdmFieldRoom = 4096;
constexpr std::uint32_t kSpInfoImageSize = 160;

enum class From {
    Config,  // the system configuration image
    SpInfo,  // the storage processor's record
    State,   // a driver word whose failure ends the section, with its name line
    Word,    // drt_print_global_word
    Qword,   // drt_print_global_qword
    Text,    // the format alone
};

// One line. Image lines print "<label>: 0x%x\n" (or "%d" when decimal) with the field's value.
struct SystemLine {
    From from;
    const char* label;
    Field field;
    bool decimal;
    void (*decode)(std::uint32_t);
    const char* format;  // Word, Qword and Text lines
};

constexpr SystemLine config(const char* label, Field field, void (*decode)(std::uint32_t) = nullptr) {
    return {From::Config, label, field, false, decode, nullptr};
}
constexpr SystemLine configDec(const char* label, Field field) {
    return {From::Config, label, field, true, nullptr, nullptr};
}
constexpr SystemLine spInfo(const char* label, Field field) { return {From::SpInfo, label, field, false, nullptr, nullptr}; }
constexpr SystemLine state(const char* name, void (*decode)(std::uint32_t)) {
    return {From::State, name, kNoField, false, decode, nullptr};
}
constexpr SystemLine word(const char* name, const char* format) {
    return {From::Word, name, kNoField, false, nullptr, format};
}
constexpr SystemLine qword(const char* name, const char* format) {
    return {From::Qword, name, kNoField, false, nullptr, format};
}
constexpr SystemLine text(const char* format) { return {From::Text, nullptr, kNoField, false, nullptr, format}; }

namespace s = sysconfig64;

// In the driver's order, which is not the record's.
constexpr SystemLine kSystemLines[] = {
    config("write_cache_size", u32(s::write_cache_size)),
    config("SPA_read_cache_size", u32(s::SPA_read_cache_size)),
    config("SPB_read_cache_size", u32(s::SPB_read_cache_size)),
    config("cm_L2_cache_size", u32(s::cm_L2_cache_size)),
    qword("cm_peer_physical_data_cache_size", "cm_peer_physical_data_cache_size: %p\n"),
    qword("cm_peer_physical_cache_size", "cm_peer_physical_cache_size: %p\n"),
    config("cache_page_size", u32(s::cache_page_size)),
    config("hi_watermark", u32(s::hi_watermark)),
    config("lo_watermark", u32(s::lo_watermark)),
    state("ca_cache_state", drt_print_cache_state),
    state("ca_peer_state", drt_print_cache_state),
    word("ca_dump_needed", "ca_dump_needed: 0x%x\n"),
    state("ca_dump_status", drt_print_ca_status),
    state("ca_peer_dump_status", drt_print_ca_status),
    state("ca_read_cache_state", drt_print_cache_state),
    state("ca_peer_read_cache_state", drt_print_cache_state),
    state("ca_hw_state", drt_print_ca_status),
    state("ca_raid3_state", drt_print_ca_status),
    word("ca_peer_channel_open", "ca_peer_channel_open: 0x%x\n"),
    word("ca_allow_cache_to_enable", "ca_allow_cache_to_enable: 0x%x\n"),
    state("cm_SafeState", drt_print_safe_state),
    state("cm_PeerSafeState", drt_print_safe_state),
    config("system_type", u32(s::system_type), drt_print_system_type),
    config("system_config", u32(s::system_config)),
    config("config_options", u32(s::config_options)),
    state("cm_misc_flags", drt_print_misc_flags),
    config("misc_flags_A", u32(s::misc_flags_A), drt_print_misc_flags),
    config("misc_flags_B", u32(s::misc_flags_B), drt_print_misc_flags),
    config("addressing_model", u32(s::addressing_model)),
    word("cm_unsol_resend_period", "cm_unsol_resend_period: 0x%x\n"),
    config("unsol_resend_period_A", u16(s::unsol_resend_period_A)),
    config("unsol_resend_period_B", u16(s::unsol_resend_period_B)),
    configDec("bbu_timeout.min", u8(s::bbu_min)),
    configDec("bbu_timeout.hour", u8(s::bbu_hour)),
    configDec("bbu_timeout.day", u8(s::bbu_day)),
    configDec("bbu_timeout.correct_day", u8(s::bbu_correct_day)),
    config("host_interface_flags", u32(s::host_interface_flags)),
    // Bit 0 carries both of its names.
    config("dravel_characteristics_flags", u32(s::dravel_characteristics_flags), drt_print_characteristics_flags),
    config("dravel_performance_flags", u32(s::dravel_performance_flags), drt_print_perf_flags),
    config("edi_bits", u32(s::edi_bits)),
    text("safe_width: SAFE_WIDTH\n"),
    config("safe_rev_no", u32(s::safe_rev_no)),
    config("automode_configuration", u32(s::automode_configuration)),
    word("begin_ctrl_ram", "begin_ctrl_ram: 0x%x\n"),
    word("end_ctrl_ram", "end_ctrl_ram: 0x%x\n"),
    word("cm_WriteCacheAllowed", "cm_WriteCacheAllowed: 0x%x\n"),
    word("cm_ReadCacheAllowed", "cm_ReadCacheAllowed: 0x%x\n"),
    word("cm_CacheSizeAllowed", "cm_CacheSizeAllowed: 0x%x\n"),
    word("cm_AutoTrespassAllowed", "cm_AutoTrespassAllowed: 0x%x\n"),
    word("cm_FastRestoresAllowed", "cm_FastRestoresAllowed: 0x%x\n"),
    word("cm_AutoFailoverAllowed", "cm_AutoFailoverAllowed: 0x%x\n"),
    word("cm_SimulAccessAllowed", "cm_SimulAccessAllowed: 0x%x\n"),
    spInfo("wwn_seed", u32(148)),
    spInfo("cabinet_id", u32(8)),
    spInfo("sp_model_number", u32(24)),
    spInfo("major_rev", u8(28)),
    spInfo("minor_rev", u8(29)),
    spInfo("pass_number", u8(30)),
    spInfo("write_hit_ratio", u32(32)),
    spInfo("enclosure_count", u32(44)),
    spInfo("peer_sp_present", u32(152)),
};

// Every field lies inside its image.
static_assert(std::all_of(std::begin(kSystemLines), std::end(kSystemLines), [](const SystemLine& line) {
    const std::uint32_t room = line.from == From::Config ? kSysconfigImageSize : kSpInfoImageSize;
    return (line.from != From::Config && line.from != From::SpInfo) || line.field.offset + line.field.width <= room;
}));

// ADM_DATA's field at adm into image (cleared first); false after "Err reading ...".
bool readAdmImage(std::uint64_t adm, const char* field, std::span<std::uint8_t> image)
{
    std::vector<std::uint8_t> room(kAdmFieldRoom);
    std::fill(image.begin(), image.end(), std::uint8_t{0});
    if (GetFieldData(adm, kAdmType, field, kAdmFieldRoom, room.data()) != 0) {
        printFieldDataFailure(kAdmType, field, adm);
        return false;
    }
    std::copy_n(room.begin(), image.size(), image.begin());
    return true;
}

// "VERIDADOR!" and name; false when it would not fit the room (a cut name would find some other
// symbol).
bool driverExpression(const char* name, char (&expression)[kDriverGlobalExpressionRoom])
{
    const int length = std::snprintf(expression, sizeof expression, "VERIDADOR!%s", name);
    return length >= 0 && static_cast<std::uint32_t>(length) < sizeof expression;
}

// The driver word's value at offset from its symbol; 0 for a name that does not resolve (after
// its line), false without a line for a failed read.
bool readGlobal(const char* name, std::uint32_t offset, void* value, std::uint32_t size)
{
    char expression[kDriverGlobalExpressionRoom];
    const std::uint64_t address = driverExpression(name, expression) ? host::getExpression(expression) : 0;
    if (address == 0) {
        out("Could not get address of symbol '%s'.\n", name);
        return false;
    }
    std::uint32_t done = 0;
    return host::readMemory(address + offset, value, size, &done) && done == size;
}

// A state word: false (after the lookup's or the read's line) ends the section.
bool printStateWord(const SystemLine& line)
{
    char expression[kDriverGlobalExpressionRoom];
    if (!driverExpression(line.label, expression)) {
        reportExpressionFailure(expression);
        return false;
    }
    const std::uint64_t address = resolveSymbol(expression);
    std::uint32_t value = 0;
    if (address == 0 || !readTargetRecord(address, expression, &value, sizeof value))
        return false;
    out("%s: 0x%x\n", line.label, value);
    line.decode(value);
    return true;
}

void printImageLine(const SystemLine& line, const View& image)
{
    const std::uint32_t value = image.word(line.field);
    if (line.decimal)
        out("%s: %d\n", line.label, static_cast<std::int32_t>(value));
    else
        out("%s: 0x%x\n", line.label, value);
    if (line.decode)
        line.decode(value);
}

}  // namespace

bool drt_read_sysconfig_image(std::uint64_t adm) { return readAdmImage(adm, "sys_config", drt_sysconfig_image); }

void drt_print_global_word(const char* name, std::uint32_t offset, const char* format)
{
    std::uint32_t value = 0;
    if (readGlobal(name, offset, &value, sizeof value))
        out(format, value);
}

void drt_print_global_qword(const char* name, std::uint32_t offset, const char* format)
{
    std::uint64_t value = 0;
    if (readGlobal(name, offset, &value, sizeof value))
        out(format, value);
}

void drt_print_sysconfig()
{
    const std::uint64_t adm = drt_adm_data();
    std::array<std::uint8_t, kSpInfoImageSize> sp{};
    if (!drt_read_sysconfig_image(adm) || !readAdmImage(adm, "sp_info", sp))
        return;
    const View config(drt_sysconfig_image.data(), kSysconfigImageSize, adm);
    const View spInfoImage(sp.data(), kSpInfoImageSize, adm);
    for (const SystemLine& line : kSystemLines) {
        switch (line.from) {
        case From::Config:
            printImageLine(line, config);
            break;
        case From::SpInfo:
            printImageLine(line, spInfoImage);
            break;
        case From::State:
            if (!printStateWord(line))
                return;
            break;
        case From::Word:
            drt_print_global_word(line.label, 0, line.format);
            break;
        case From::Qword:
            drt_print_global_qword(line.label, 0, line.format);
            break;
        case From::Text:
            out("%s", line.format);
            break;
        }
    }
}

}  // namespace brendl::t64
