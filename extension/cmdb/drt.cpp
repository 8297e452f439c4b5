// !drt: the array database of the storage processor as flat text, one field per line. The run
// resets the selection its sections share, reads its switches, then runs the sections in their
// fixed order; the unit and FRU tables are walked in every run because the later sections filter
// by what they record.
#include "cmdb/drt_sections.h"
#include "cmdb/drt_sp_info.h"
#include "cmdb/drt_switches.h"
#include "framework/abort.h"
#include "framework/command.h"

#include <cstdint>

namespace brendl {
namespace cmd {

void drt(const Call& call) {
    drt_reset_selection();
    clearAbort();
    DrtSwitches s;
    if (!drt_read_switches(call.args, s))
        return;

    const std::int32_t lun = s.lun(), group = s.group(), fru = s.fru();
    drt_print_sp_info();
    if (s.noSection)
        drt_print_sysconfig();
    if (s.runs(DrtSwitches::kCache))
        drt_print_cache_tables();
    drt_dump_glut(lun, group, fru, s.showAll, s.runs(DrtSwitches::kGlut));
    if (s.runs(DrtSwitches::kGroups))
        drt_dump_raid_groups(lun, group, fru, s.showAll);
    drt_dump_fru_table(fru, lun, group, s.showAll, s.runs(DrtSwitches::kFrus));
    if (s.runs(DrtSwitches::kSignatures))
        drt_dump_fru_sig_table(fru, lun, group, s.showAll);
    if (s.sections[DrtSwitches::kDevInfo])
        drt_dump_dd_dev_info(fru, lun, group, s.showAll);
}

}  // namespace cmd
}  // namespace brendl
