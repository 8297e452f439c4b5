// Profile of the 64-bit-target flavour. Its families read records by type and field name
// (target64), so it has no 32-bit-target layouts.
#include "drvobj_trace/handler_bodies.h"
#include "drvobj_trace/pipe_bodies.h"
#include "drvobj_trace/trace_bodies.h"
#include "framework/profile.h"
#include "target64/bodies64.h"

namespace brendl::flavours {

const Profile t64 = {
    .flavour = Flavour::t64,
    .name = "t64",
    .argBackquote = true,
    .bodies = {.loadInit = &t64::loadInit, .what = &t64::what, .redirectOutput = &t64::redirectDprintf,
               .peerAlive = &t64::cm_peer_alive, .trace = &t64::kTraceBodies64,
               .handler = &t64::kHandlerBodies64,
               .pipes = &t64::kPipeBodies64},
    .target32 = {},
};

}  // namespace brendl::flavours
