/*
 * Holds the process-wide build choice; the default-constructed HostBuild supplies the newer
 * build's behaviour.
 */
#include "host_build.h"

namespace trelvo {
namespace {

const HostBuild newerBuild;
const HostBuild* chosen = &newerBuild;

}  // namespace

const HostBuild& hostBuild() { return *chosen; }

void setHostBuild(const HostBuild* build) { chosen = build ? build : &newerBuild; }

}  // namespace trelvo
