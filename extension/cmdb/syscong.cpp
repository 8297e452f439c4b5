#include "cmdb/syscong.h"

#include "cache/page_records.h"
#include "framework/command.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/output.h"
#include "lu_raid/lu_records.h"

#include <string>

namespace brendl {
namespace {

// The older source level has no such command.
const HelpRecord kHelp[] = {
    {"!syscong \n  Display global array configuration. \n", kNewerSourceLevel},
};
const HelpRegistration registerHelp(kHelp);

using S = CacheSysconfigLayout;

struct ConfigLine {
    const char* format;
    Field S::*field;  // null: the system id text
};

// In the record's order; the last two lines end in a blank.
const ConfigLine kLines[] = {
    {"rev_num: %d\n", &S::revNum},
    {"system_id_number: %s\n", nullptr},
    {"write_cache_size: 0x%x\n", &S::writeCacheSize},
    {"SPA_read_cache_size: 0x%x\n", &S::spaReadCacheSize},
    {"SPB_read_cache_size: 0x%x\n", &S::spbReadCacheSize},
    {"cache_page_size: 0x%x\n", &S::cachePageSize},
    {"hi_watermark: 0x%x\n", &S::hiWatermark},
    {"lo_watermark: 0x%x\n", &S::loWatermark},
    {"system_config: 0x%x\n", &S::systemConfig},
    {"system_type: 0x%x\n", &S::systemType},
    {"config_options: 0x%x\n", &S::configOptions},
    {"misc_flags_A: 0x%x\n", &S::miscFlagsA},
    {"misc_flags_B: 0x%x\n", &S::miscFlagsB},
    {"addressing_model: 0x%x\n", &S::addressingModel},
    {"unsol_resend_period_A: 0x%x\n", &S::unsolResendPeriodA},
    {"unsol_resend_period_B: 0x%x\n", &S::unsolResendPeriodB},
    {"bbu_timeout.min: %d\n", &S::bbuMin},
    {"bbu_timeout.hour: %d\n", &S::bbuHour},
    {"bbu_timeout.day: %d\n", &S::bbuDay},
    {"bbu_timeout.correct_day: %d\n", &S::bbuCorrectDay},
    {"host_interface_flags: 0x%x\n", &S::hostInterfaceFlags},
    {"dravel_characteristics_flags: 0x%x\n", &S::characteristics},
    {"FE_fairness_algorithm: 0x%x\n", &S::feFairness},
    {"SFE_fairness_algorithm: 0x%x\n", &S::sfeFairness},
    {"raid_optimization_type: 0x%x\n", &S::raidOptimizationType},
    {"dravel_performance_flags: 0x%x\n", &S::performanceFlags},
    {"edi_bits: 0x%x\n", &S::ediBits},
    {"safe_rev_no: 0x%x\n", &S::safeRevNo},
    {"automode_configuration: 0x%x\n", &S::automodeConfiguration},
    {"cm_L2_cache_size: 0x%x\n", &S::l2CacheSize},
    {"chrbEnablerInstalled: %d \n", &S::chrbEnablerInstalled},
    {"conversion_commit_check_disabled: %d \n", &S::conversionCommitCheckDisabled},
};

}  // namespace

void syscong_print() {
    const S& C = cachePageLayouts().sysconfig;
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    // The same copy as the configuration dump's system lines: the whole record in one read.
    Record sysconfig(C.size);
    if (!sysconfig.readOnce(std::uint32_t(adm + C.offset), "SYSCONFIG"))
        return;
    for (const ConfigLine& line : kLines) {
        if (!line.field) {
            // Up to its first NUL, never past its bytes.
            std::string id = sysconfig.view().text(C.systemIdNumber);
            out(line.format, id.c_str());
            continue;
        }
        // A field the flavour does not show has no line.
        if (present(C.*line.field))
            out(line.format, sysconfig.word(C.*line.field));
    }
}

namespace cmd {

// The argument text is not read.
void syscong(const Call&) { syscong_print(); }

}  // namespace cmd
}  // namespace brendl
