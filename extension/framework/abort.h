// The sticky abort flag: once a break is seen, every loop and block read of the same command
// stops at its next test, without another break from the user.
#pragma once

#include <cstdint>

namespace brendl {

// 0 or 1; cleared by CheckVersion and by the commands that clear it as they start.
extern std::uint32_t stickyAbort;

// The abort test of every loop: polls CheckControlC (always, so the host sees every poll); true
// when it reports a break or the flag is already set, and then the flag is set.
bool abortRequested();

// The flag cleared, as most commands do as they start. The walk budget is not refilled: only a
// new command and a half of a two-half command (startWalkHalf, framework/walk.h) refill it.
void clearAbort();

}  // namespace brendl
