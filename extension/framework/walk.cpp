#include "enclosure/walk.h"

#include "framework/abort.h"
#include "framework/output.h"
#include "framework/state.h"

namespace brendl {

namespace {
constexpr std::uint32_t kDefaultWalkStepLimit = 100000;
const ResetHook resetWalkLimit([] { walkStepLimit = kDefaultWalkStepLimit; });
}  // namespace

std::uint32_t walkStepLimit = kDefaultWalkStepLimit;

bool WalkGuard::next() {
    if (abortRequested())
        return false;
    if (steps_ >= walkStepLimit) {
        out("List walk stopped after %u elements.\n", steps_);
        return false;
    }
    ++steps_;
    return true;
}

}  // namespace brendl
