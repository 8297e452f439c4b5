// !drt of the 64-bit-target flavour: the switches are the 32-bit dump's, the sections read the
// array database by type and field name. The unit and FRU tables are walked in every run because
// the later sections filter by what they record.
#include "cmdb/drt_switches.h"
#include "framework/abort.h"
#include "framework/command.h"
#include "target64/adm_tables/drt_cache_tables64.h"
#include "target64/adm_tables/drt_dd_dev_info64.h"
#include "target64/adm_tables/drt_filters64.h"
#include "target64/adm_tables/drt_frus64.h"
#include "target64/adm_tables/drt_fru_sigs64.h"
#include "target64/adm_tables/drt_groups64.h"
#include "target64/adm_tables/drt_sp_info64.h"
#include "target64/adm_tables/drt_system64.h"
#include "target64/adm_tables/drt_units64.h"

#include <cstdint>

namespace brendl {
namespace cmd {

void drt(const Call& call) {
    using S = DrtSwitches;
    clearAbort();
    t64::drt_reset_caches();
    S s;
    if (!drt_read_switches(call.args, s))
        return;

    const std::int32_t lun = s.lun(), group = s.group(), fru = s.fru();
    t64::drt_print_sp_info();
    if (s.noSection)
        t64::drt_print_sysconfig();
    if (s.runs(S::kCache))
        t64::drt_print_cache_tables();
    t64::drt_dump_glut(lun, group, fru, s.showAll, s.runs(S::kGlut));
    if (s.runs(S::kGroups))
        t64::drt_dump_raid_groups(group, lun, fru, s.showAll);
    t64::drt_dump_fru_table(lun, group, fru, s.showAll, s.runs(S::kFrus));
    if (s.runs(S::kSignatures))
        t64::drt_dump_fru_sig_table(lun, group, fru, s.showAll);
    if (s.sections[S::kDevInfo])
        t64::drt_dump_dd_dev_info(lun, group, fru, s.showAll);
}

}  // namespace cmd
}  // namespace brendl
