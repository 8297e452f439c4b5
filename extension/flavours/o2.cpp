// Profile of the second-platform, older flavour.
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
#include "platform_variants/lu_raid/older_second_layouts.h"
#include "platform_variants/cache/cache_variant_layouts.h"
#include "platform_variants/cmdb/drt_variant_layouts.h"
#include "platform_variants/cmdb/prom_variant_layouts.h"
#include "platform_variants/cmdb/request_variant_layouts.h"
#include "platform_variants/drvobj_trace/drvobj_variant_layouts.h"
#include "platform_variants/enclosure/older_second_layouts.h"
#include "platform_variants/frontend/frontend_variant_layouts.h"

namespace brendl::flavours {
namespace {
// In hexadecimal these are 156, 148 and 152: each is 4 below n2's offsets and 20 below n1's and
// o1's, in the same order.
constexpr AdmTableOffsets kAdmTables = {.raidGroupTable = 0x9C, .logicalUnitTable = 0x94, .fruTable = 0x98};
// sp_info in ADM_DATA, the FRUs !cmrequests walks, the last disk enclosure of !getprominfo.
constexpr CmdbLayouts kCmdb = cmdb_variants::olderSecond(
    cmdb_variants::olderRequestViews(cmdb_variants::secondPlatformProms(newest::cmdbWith(740, 480, 31))));
}  // namespace

// The lcc, cmm and enclosureBodies families come from the second-platform tables, and the rest
// come from older_second. kCmdb layers three wrappers on cmdbWith(740, 480, 31), applied innermost
// first: secondPlatformProms, then olderRequestViews, then olderSecond. So it shares its PROM
// views with n2 and its request views with o1.
const Profile o2 = {
    .flavour = Flavour::o2,
    .name = "o2",
    .argBackquote = false,
    .bodies = {.loadInit = &loadInit32, .what = &what32, .redirectOutput = &redirectDprintf,
               .peerAlive = &cm_peer_alive, .trace = &trace::kTraceBodies32,
               .handler = &kHandlerBodies32,
               .pipes = &kPipeBodies32},
    .target32 =
        {
            .admTables = &kAdmTables,
            .enclosure = &older_second::kEnclosure,
            .lcc = &second_platform::kLcc,
            .cmm = &second_platform::kCmm,
            .enclosureBodies = &second_platform::kEnclosureBodies,
            .luRaid = &older_second::kLuRaid,
            .cache = &older_second::kCache,
            .drvObj = &older_second::kDrvObj,
            .raidDriver = &older_second::kRaidDriver,
            .diskServices = &older_second::kDiskServices,
            .cmdb = &kCmdb,
            // The front end's records of the newest target until this flavour's own are filled in.
            .frontend = &older_second::kFrontend,
        },
};

}  // namespace brendl::flavours
