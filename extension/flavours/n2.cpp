// Profile of the second-platform flavour.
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
#include "platform_variants/lu_raid/second_platform_layouts.h"
#include "platform_variants/cache/cache_variant_layouts.h"
#include "platform_variants/cmdb/drt_variant_layouts.h"
#include "platform_variants/cmdb/prom_variant_layouts.h"
#include "platform_variants/drvobj_trace/drvobj_variant_layouts.h"
#include "platform_variants/enclosure/second_platform_layouts.h"
#include "platform_variants/frontend/frontend_variant_layouts.h"

namespace brendl::flavours {
namespace {
// Each offset is 16 below n1's: 160, 152 and 156 against 176, 168 and 172. The logical-unit, FRU
// and raid-group tables keep the same order within ADM_DATA.
constexpr AdmTableOffsets kAdmTables = {.raidGroupTable = 160, .logicalUnitTable = 152, .fruTable = 156};
// sp_info in ADM_DATA, the FRUs !cmrequests walks, the last disk enclosure of !getprominfo.
constexpr CmdbLayouts kCmdb =
    cmdb_variants::secondPlatformNewer(cmdb_variants::secondPlatformProms(newest::cmdbWith(744, 480, 31)));
}  // namespace

// The enclosure, lcc, cmm, enclosureBodies, lu_raid, cache and driver-object families all come
// from the second-platform tables, so the enclosure and memory-manager bodies differ from n1's.
// kCmdb builds on the newest layout made by cmdbWith(744, 480, 31), applies secondPlatformProms to
// it and then wraps the result in secondPlatformNewer. The order matters: the outer wrapper sees
// the PROM views already replaced.
const Profile n2 = {
    .flavour = Flavour::n2,
    .name = "n2",
    .argBackquote = false,
    .bodies = {.loadInit = &loadInit32, .what = &what32, .redirectOutput = &redirectDprintf,
               .peerAlive = &cm_peer_alive, .trace = &trace::kTraceBodies32,
               .handler = &kHandlerBodies32,
               .pipes = &kPipeBodies32},
    .target32 =
        {
            .admTables = &kAdmTables,
            .enclosure = &second_platform::kEnclosure,
            .lcc = &second_platform::kLcc,
            .cmm = &second_platform::kCmm,
            .enclosureBodies = &second_platform::kEnclosureBodies,
            .luRaid = &second_platform::kLuRaid,
            .cache = &second_platform::kCache,
            .drvObj = &second_platform::kDrvObj,
            .raidDriver = &second_platform::kRaidDriver,
            .diskServices = &second_platform::kDiskServices,
            .cmdb = &kCmdb,
            // The front end's records of the newest target until this flavour's own are filled in.
            .frontend = &second_platform::kFrontend,
        },
};

}  // namespace brendl::flavours
