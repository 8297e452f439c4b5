// Profile of the first-platform, older flavour.
#include "cache/newest_layouts.h"
#include "cmdb/cmdb_newest_layouts.h"
#include "drvobj_trace/drvobj_newest_layouts.h"
#include "drvobj_trace/handler_bodies.h"
#include "drvobj_trace/pipe_bodies.h"
#include "drvobj_trace/trace_bodies.h"
#include "enclosure/newest_layouts.h"
#include "framework/bodies32.h"
#include "framework/profile.h"
#include "frontend/frontend_newest_layouts.h"
#include "lu_raid/newest_layouts.h"
#include "lu_raid/bd_newest_layouts.h"
#include "lu_raid/raid_newest_layouts.h"
#include "platform_variants/lu_raid/older_first_layouts.h"
#include "platform_variants/cache/cache_variant_layouts.h"
#include "platform_variants/cmdb/drt_variant_layouts.h"
#include "platform_variants/cmdb/request_variant_layouts.h"
#include "platform_variants/drvobj_trace/drvobj_variant_layouts.h"
#include "platform_variants/enclosure/older_first_layouts.h"
#include "platform_variants/frontend/frontend_variant_layouts.h"

namespace brendl::flavours {
namespace {
// The same ADM_DATA offsets as n1, so this flavour differs from the newest first-platform one only
// in the family tables below.
constexpr AdmTableOffsets kAdmTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172};
// sp_info in ADM_DATA, the FRUs !cmrequests walks, the last disk enclosure of !getprominfo.
constexpr CmdbLayouts kCmdb =
    cmdb_variants::olderFirst(cmdb_variants::olderRequestViews(newest::cmdbWith(3416, 120, 7)));
}  // namespace

// Only cmm stays on newest::kCmm; every other family, enclosureBodies included, takes the
// older_first tables. kCmdb starts from cmdbWith(3416, 120, 7), swaps in the older request views
// through olderRequestViews and then applies olderFirst last, so that outermost wrapper works on
// the request views already replaced. The bodies block is the same as in the other 32-bit-target
// profiles.
const Profile o1 = {
    .flavour = Flavour::o1,
    .name = "o1",
    .argBackquote = false,
    .bodies = {.loadInit = &loadInit32, .what = &what32, .redirectOutput = &redirectDprintf,
               .peerAlive = &cm_peer_alive, .trace = &trace::kTraceBodies32,
               .handler = &kHandlerBodies32,
               .pipes = &kPipeBodies32},
    .target32 =
        {
            .admTables = &kAdmTables,
            .enclosure = &older_first::kEnclosure,
            .lcc = &older_first::kLcc,
            .cmm = &newest::kCmm,
            .enclosureBodies = &older_first::kEnclosureBodies,
            .luRaid = &older_first::kLuRaid,
            .cache = &older_first::kCache,
            .drvObj = &older_first::kDrvObj,
            .raidDriver = &older_first::kRaidDriver,
            .diskServices = &older_first::kDiskServices,
            .cmdb = &kCmdb,
            // The front end's records of the newest target until this flavour's own are filled in.
            .frontend = &older_first::kFrontend,
        },
};

}  // namespace brendl::flavours
