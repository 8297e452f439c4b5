#include "framework/walk.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"

namespace brendl {

namespace {
constexpr std::uint32_t kDefaultWalkStepLimit = 100000;
std::uint32_t stepsLeft = kDefaultWalkStepLimit;
bool budgetStopPrinted = false;
bool countBoundPrinted = false;
const ResetHook resetWalkLimit([] {
    walkStepLimit = kDefaultWalkStepLimit;
    stepsLeft = kDefaultWalkStepLimit;
    budgetStopPrinted = false;
    countBoundPrinted = false;
});
}  // namespace

std::uint32_t walkStepLimit = kDefaultWalkStepLimit;

void refillWalkBudget() { stepsLeft = walkStepLimit; }

void startCommandWalks() {
    refillWalkBudget();
    budgetStopPrinted = false;
    countBoundPrinted = false;
}

std::uint32_t boundTargetCount(std::uint32_t count, std::uint32_t most) {
    if (count <= most)
        return count;
    if (!countBoundPrinted) {
        countBoundPrinted = true;
        out("Count %u read from the target is more than the %u this table holds; walking %u.\n", count, most, most);
    }
    return most;
}

bool WalkGuard::next() {
    if (stopped_ || abortRequested())
        return false;
    if (ownBound_) {
        if (tableLeft_ == 0)
            return false;
        --tableLeft_;
        return true;
    }
    return takeBudgetStep();
}

bool WalkGuard::takeBudgetStep() {
    if (stepsLeft == 0) {
        stopped_ = true;
        if (!budgetStopPrinted) {
            budgetStopPrinted = true;
            out("List walk stopped after %u elements.\n", walkStepLimit);
        }
        return false;
    }
    --stepsLeft;
    return true;
}

bool WalkGuard::next(std::uint64_t element) {
    if (!next() || (ownBound_ && !takeBudgetStep()))
        return false;
    if (visited_.insert(element).second)
        return true;
    stopped_ = true;
    cycled_ = true;
    // "%p" is read in the table form's pointer width.
    if (host::pointerWidth() == msfmt::PointerWidth::Bits32)
        out("List walk stopped: 0x%p was already visited.\n", static_cast<std::uint32_t>(element));
    else
        out("List walk stopped: 0x%p was already visited.\n", element);
    return false;
}

}  // namespace brendl
