// The older RAID driver's !raid_ios and !raid_siots: neither has switches, and !raid_ios shows
// every minor without refreshing the cached tick values.
#include "platform_variants/lu_raid/older_unit_bodies.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/strings.h"
#include "lu_raid/raid_frame.h"
#include "lu_raid/raid_requests.h"

namespace brendl::older_source {

void raidIos(const Call& call) {
    clearAbort();
    const RaidNumberSpaces& S = raidDriverLayouts().spaces;
    if (*skipBlanks(call.args) == '\0') {
        raid_find_iots(0, S.minors);
        return;
    }
    // Any first token is a minor number, "-a" too.
    std::uint32_t minor = getArgN(call.args, 1);
    Record rgdb = rgdbRecord();
    if (std::uint32_t address = raid_read_rgdb(rgdb, minor))
        raid_print_rgdb_queues(address, rgdb, 1);
    else
        out("No instance for this group minor: 0x%x\n", minor);
}

void raidSiots(const Call& call) {
    clearAbort();
    if (*skipBlanks(call.args) == '\0') {
        raid_print_all_in_use();
        return;
    }
    raid_print_siots(getArgN(call.args, 1), 1);
}

}  // namespace brendl::older_source
