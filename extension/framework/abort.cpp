/*
 * Keeps the sticky abort flag: abortRequested polls the host for a break and latches it, while
 * clearAbort and the reset hook zero it.
 */
#include "framework/abort.h"

#include "framework/host.h"
#include "framework/state.h"
#include "framework/walk.h"

namespace brendl {

std::uint32_t stickyAbort = 0;

namespace {
// Runs whenever the framework resets shared state, so a stale break never carries into the next
// session.
const ResetHook resetAbort([] { stickyAbort = 0; });
}

bool abortRequested() {
    bool userBreak = host::checkControlC();
    // Once set, the flag alone keeps returning true until it is cleared, even when the host
    // reports no new break.
    if (userBreak || stickyAbort) {
        stickyAbort = 1;
        return true;
    }
    return false;
}

void clearAbort() { stickyAbort = 0; }

}  // namespace brendl
