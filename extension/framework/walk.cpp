#include "framework/walk.h"

#include "framework/abort.h"
#include "framework/output.h"
#include "framework/state.h"

namespace brendl {

namespace {
constexpr std::uint32_t kDefaultWalkStepLimit = 100000;
std::uint32_t stepsLeft = kDefaultWalkStepLimit;
const ResetHook resetWalkLimit([] {
    walkStepLimit = kDefaultWalkStepLimit;
    stepsLeft = kDefaultWalkStepLimit;
});
}  // namespace

std::uint32_t walkStepLimit = kDefaultWalkStepLimit;

void refillWalkBudget() { stepsLeft = walkStepLimit; }

bool WalkGuard::next() {
    if (stopped_ || abortRequested())
        return false;
    if (ownBound_) {
        if (tableLeft_ == 0)
            return false;
        --tableLeft_;
        return true;
    }
    if (stepsLeft == 0) {
        stopped_ = true;
        out("List walk stopped after %u elements.\n", walkStepLimit);
        return false;
    }
    --stepsLeft;
    return true;
}

}  // namespace brendl
