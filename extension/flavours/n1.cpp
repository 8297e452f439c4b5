// Profile of the first-platform, newest flavour.
#include "cache/newest_layouts.h"
#include "cmdb/cmdb_newest_layouts.h"
#include "drvobj_trace/drvobj_newest_layouts.h"
#include "drvobj_trace/handler_bodies.h"
#include "drvobj_trace/pipe_bodies.h"
#include "drvobj_trace/trace_bodies.h"
#include "enclosure/newest_layouts.h"
#include "enclosure/variants.h"
#include "framework/bodies32.h"
#include "framework/profile.h"
#include "frontend/frontend_newest_layouts.h"
#include "lu_raid/newest_layouts.h"
#include "lu_raid/bd_newest_layouts.h"
#include "lu_raid/raid_newest_layouts.h"

namespace brendl::flavours {
namespace {
// Offsets within ADM_DATA of the three table addresses cached at load time. o1 uses these same
// three values, while n2 and o2 use lower ones.
constexpr AdmTableOffsets kAdmTables = {.raidGroupTable = 176, .logicalUnitTable = 168, .fruTable = 172};
}  // namespace

// Every 32-bit-target family here points at the newest tables, enclosureBodies included
// (newest::kEnclosureBodies). The other 32-bit-target profiles keep the same bodies block and swap
// in variant tables family by family.
const Profile n1 = {
    .flavour = Flavour::n1,
    .name = "n1",
    .argBackquote = false,
    .bodies = {.loadInit = &loadInit32, .what = &what32, .redirectOutput = &redirectDprintf,
               .peerAlive = &cm_peer_alive, .trace = &trace::kTraceBodies32,
               .handler = &kHandlerBodies32,
               .pipes = &kPipeBodies32},
    .target32 =
        {
            .admTables = &kAdmTables,
            .enclosure = &newest::kEnclosure,
            .lcc = &newest::kLcc,
            .cmm = &newest::kCmm,
            .enclosureBodies = &newest::kEnclosureBodies,
            .luRaid = &newest::kLuRaid,
            .cache = &newest::kCache,
            .drvObj = &newest::kDrvObj,
            .raidDriver = &newest::kRaidDriver,
            .diskServices = &newest::kDiskServices,
            .cmdb = &newest::kCmdb,
            .frontend = &newest::kFrontend,
        },
};

}  // namespace brendl::flavours
