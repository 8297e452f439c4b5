/*
 * Prints the system section of the array configuration dump from one table of lines, kept in the
 * driver's order. drt_print_sysconfig reads the ADM data address and copies SYSCONFIG and
 * ADM_DYNAMIC_SP_INFO once each. It then walks kSystemLines: each row says where its value comes
 * from, prints it with its format and, if it has a decoder, appends the names. Driver globals are
 * looked up as "VERIDADOR!" followed by the bare name. A fixed word that fails ends the whole
 * section, while a by-name word that fails costs only its own line.
 */
#include "cmdb/drt_system.h"

#include "cache/page_records.h"
#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_names.h"
#include "cmdb/drt_sections.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "lu_raid/lu_records.h"

#include <cstdio>
#include <iterator>

namespace brendl {
namespace {

constexpr const char kDriverModule[] = "VERIDADOR!";

// The source of a row's value. drt_print_sysconfig switches on it to fetch, print or skip.
enum class From {
    Sysconfig,  // a field of the SYSCONFIG copy
    SpInfo,     // a field of the SP information copy
    Fixed,      // a driver word whose failure ends the section
    ByName,     // a driver word whose failure costs only its line
    Text,       // the format alone
};

// The builders below set only the member the row's source uses and leave the others null.
struct SystemLine {
    From from;
    const char* format;
    // A pointer to a member of the layout, applied to the layout fetched when the section runs.
    // This keeps offsets out of the table itself.
    Field CacheSysconfigLayout::*sysconfig;
    Field SpInfoLayout::*spInfo;
    const char* word;  // the driver global's bare name
    // Appends the names after the printed value. It is null for a line that shows only the value.
    void (*decode)(std::uint32_t);
};

constexpr SystemLine config(const char* format, Field CacheSysconfigLayout::*field, void (*decode)(std::uint32_t) = nullptr) {
    return {From::Sysconfig, format, field, nullptr, nullptr, decode};
}
constexpr SystemLine spInfo(const char* format, Field SpInfoLayout::*field) {
    return {From::SpInfo, format, nullptr, field, nullptr, nullptr};
}
constexpr SystemLine fixed(const char* format, const char* word, void (*decode)(std::uint32_t)) {
    return {From::Fixed, format, nullptr, nullptr, word, decode};
}
constexpr SystemLine byName(const char* format, const char* word) {
    return {From::ByName, format, nullptr, nullptr, word, nullptr};
}
constexpr SystemLine text(const char* format) { return {From::Text, format, nullptr, nullptr, nullptr, nullptr}; }

using S = CacheSysconfigLayout;
using P = SpInfoLayout;

// In the driver's order, which is not the record's.
const SystemLine kSystemLines[] = {
    config("write_cache_size: 0x%x\n", &S::writeCacheSize),
    config("SPA_read_cache_size: 0x%x\n", &S::spaReadCacheSize),
    config("SPB_read_cache_size: 0x%x\n", &S::spbReadCacheSize),
    config("cm_L2_cache_size: 0x%x\n", &S::l2CacheSize),
    byName("cm_peer_physical_data_cache_size: %d\n", "cm_peer_physical_data_cache_size"),
    byName("cm_peer_physical_cache_size: %d\n", "cm_peer_physical_cache_size"),
    config("cache_page_size: 0x%x\n", &S::cachePageSize),
    config("hi_watermark: 0x%x\n", &S::hiWatermark),
    config("lo_watermark: 0x%x\n", &S::loWatermark),
    fixed("ca_cache_state: 0x%x\n", "ca_cache_state", drt_print_cache_state),
    fixed("ca_peer_state: 0x%x\n", "ca_peer_state", drt_print_cache_state),
    byName("ca_dump_needed: 0x%x\n", "ca_dump_needed"),
    fixed("ca_dump_status: 0x%x\n", "ca_dump_status", drt_print_ca_status),
    fixed("ca_peer_dump_status: 0x%x\n", "ca_peer_dump_status", drt_print_ca_status),
    fixed("ca_read_cache_state: 0x%x\n", "ca_read_cache_state", drt_print_cache_state),
    fixed("ca_peer_read_cache_state: 0x%x\n", "ca_peer_read_cache_state", drt_print_cache_state),
    fixed("ca_hw_state: 0x%x\n", "ca_hw_state", drt_print_ca_status),
    fixed("ca_raid3_state: 0x%x\n", "ca_raid3_state", drt_print_ca_status),
    byName("ca_peer_channel_open: 0x%x\n", "ca_peer_channel_open"),
    byName("ca_allow_cache_to_enable: 0x%x\n", "ca_allow_cache_to_enable"),
    fixed("cm_SafeState: 0x%x\n", "cm_SafeState", drt_print_safe_state),
    fixed("cm_PeerSafeState: 0x%x\n", "cm_PeerSafeState", drt_print_safe_state),
    config("system_type: 0x%x\n", &S::systemType, drt_print_system_type),
    config("system_config: 0x%x\n", &S::systemConfig),
    config("config_options: 0x%x\n", &S::configOptions),
    fixed("cm_misc_flags: 0x%x\n", "cm_misc_flags", drt_print_misc_flags),
    config("misc_flags_A: 0x%x\n", &S::miscFlagsA, drt_print_misc_flags),
    config("misc_flags_B: 0x%x\n", &S::miscFlagsB, drt_print_misc_flags),
    config("addressing_model: 0x%x\n", &S::addressingModel),
    byName("cm_unsol_resend_period: 0x%x\n", "cm_unsol_resend_period"),
    config("unsol_resend_period_A: 0x%x\n", &S::unsolResendPeriodA),
    config("unsol_resend_period_B: 0x%x\n", &S::unsolResendPeriodB),
    config("bbu_timeout.min: %d\n", &S::bbuMin),
    config("bbu_timeout.hour: %d\n", &S::bbuHour),
    config("bbu_timeout.day: %d\n", &S::bbuDay),
    config("bbu_timeout.correct_day: %d\n", &S::bbuCorrectDay),
    config("host_interface_flags: 0x%x\n", &S::hostInterfaceFlags),
    config("dravel_characteristics_flags: 0x%x\n", &S::characteristics, drt_print_characteristics_flags),
    config("dravel_performance_flags: 0x%x\n", &S::performanceFlags, drt_print_perf_flags),
    config("edi_bits: 0x%x\n", &S::ediBits),
    text("safe_width: SAFE_WIDTH\n"),
    config("safe_rev_no: 0x%x\n", &S::safeRevNo),
    config("automode_configuration: 0x%x\n", &S::automodeConfiguration),
    byName("begin_ctrl_ram: 0x%x\n", "begin_ctrl_ram"),
    byName("end_ctrl_ram: 0x%x\n", "end_ctrl_ram"),
    byName("cm_WriteCacheAllowed: 0x%x\n", "cm_WriteCacheAllowed"),
    byName("cm_ReadCacheAllowed: 0x%x\n", "cm_ReadCacheAllowed"),
    byName("cm_CacheSizeAllowed: 0x%x\n", "cm_CacheSizeAllowed"),
    byName("cm_AutoTrespassAllowed: 0x%x\n", "cm_AutoTrespassAllowed"),
    byName("cm_FastRestoresAllowed: 0x%x\n", "cm_FastRestoresAllowed"),
    byName("cm_AutoFailoverAllowed: 0x%x\n", "cm_AutoFailoverAllowed"),
    byName("cm_SimulAccessAllowed: 0x%x\n", "cm_SimulAccessAllowed"),
    spInfo("wwn_seed: 0x%x\n", &P::wwnSeed),
    spInfo("cabinet_id: 0x%x\n", &P::cabinetId),
    spInfo("sp_model_number: 0x%x\n", &P::spModelNumber),
    spInfo("major_rev: 0x%x\n", &P::majorRev),
    spInfo("minor_rev: 0x%x\n", &P::minorRev),
    spInfo("pass_number: 0x%x\n", &P::passNumber),
    spInfo("write_hit_ratio: 0x%x\n", &P::writeHitRatio),
    spInfo("enclosure_count: 0x%x\n", &P::enclosureCount),
    spInfo("peer_sp_present: 0x%x\n", &P::peerSpPresent),
};

// "VERIDADOR!" and name into expression; false when it would not fit.
bool driverExpression(const char* name, char (&expression)[kDriverGlobalExpressionRoom]) {
    // snprintf returns the full length it wanted, so a length at or past the room means the text
    // was cut. For example, a 120-character name plus the 10-character prefix wants 130 and fails.
    int length = std::snprintf(expression, sizeof expression, "%s%s", kDriverModule, name);
    return length >= 0 && static_cast<std::uint32_t>(length) < sizeof expression;
}

// A fixed word: false (after the lookup's or the read's message) ends the section.
bool readFixedWord(const char* name, std::uint32_t* word) {
    char expression[kDriverGlobalExpressionRoom];
    // A cut expression is reported and never resolved, since a shortened name could match some
    // other symbol.
    if (!driverExpression(name, expression)) {
        reportExpressionFailure(expression);
        return false;
    }
    // Address 0 counts as not found. The read runs only for a nonzero address, and its failure
    // message names the full expression.
    std::uint32_t address = static_cast<std::uint32_t>(resolveSymbol(expression));
    return address != 0 && readTargetRecord(address, expression, word, sizeof *word);
}

}  // namespace

void drt_print_driver_global(const char* name, const char* format) {
    char expression[kDriverGlobalExpressionRoom];
    // A name cut to the room would resolve some other symbol: it counts as not found.
    std::uint32_t address =
        driverExpression(name, expression) ? static_cast<std::uint32_t>(host::getExpression(expression)) : 0;
    if (address == 0) {
        out("Could not get address of symbol '%s'.\n", name);
        return;
    }
    std::uint32_t word = 0;
    if (readTargetBlock(address, name, &word, sizeof word))
        out(format, word);
}

void drt_print_sysconfig() {
    const CacheSysconfigLayout& C = cachePageLayouts().sysconfig;
    const SpInfoLayout& I = cmdbLayouts().spInfo;
    std::uint32_t adm = 0;
    // Without the ADM data address neither copy can be located, so no line of the table prints.
    if (!readAdmDataAddress(&adm))
        return;
    Record sysconfig(C.size);
    // Both records are read once, up front, so every table row reads a field from the same copy
    // instead of going back to the target.
    if (!sysconfig.readOnce(std::uint32_t(adm + C.offset), "SYSCONFIG"))
        return;
    Record spInfoCopy(I.size);
    if (!spInfoCopy.readOnce(std::uint32_t(adm + I.admOffset), "ADM_DYNAMIC_SP_INFO"))
        return;

    // Rows are printed in table order, so lines already printed before a failing fixed word stay
    // on the screen.
    for (const SystemLine& line : kSystemLines) {
        std::uint32_t value = 0;
        switch (line.from) {
        case From::Sysconfig:
            value = sysconfig.word(C.*line.sysconfig);
            break;
        case From::SpInfo:
            value = spInfoCopy.word(I.*line.spInfo);
            break;
        case From::Fixed:
            // A fixed word that fails returns from the whole section, skipping every later row,
            // the SP information lines included.
            if (!readFixedWord(line.word, &value))
                return;
            break;
        case From::ByName:
            // By-name rows print through drt_print_driver_global with their own format and skip
            // the shared print and decode below. For this reason they carry no decoder.
            drt_print_driver_global(line.word, line.format);
            continue;
        case From::Text:
            // Text rows hold no conversion, so the format prints as it stands.
            out(line.format);
            continue;
        }
        // Only Sysconfig, SpInfo and Fixed rows reach this point. For example, ca_cache_state
        // prints "ca_cache_state: 0x..." and drt_print_cache_state then appends its name line.
        out(line.format, value);
        if (line.decode)
            line.decode(value);
    }
}

}  // namespace brendl
