// The exception guard around every call into an extension.
//
// Where the host raises a software exception (a symbol that did not resolve, the breakpoint of
// an unsupported callback) it throws a RaisedException with the exception code; a C++
// exception of the extension's own, and the signals of a hardware fault, are turned into
// codes too. The guard catches all of them, so nothing an extension does crosses back out.
#pragma once

#include <cstdint>

namespace trelvo {

constexpr std::uint32_t kSymbolNotFoundException = 0xE0000001;
constexpr std::uint32_t kAccessViolation = 0xC0000005;
constexpr std::uint32_t kBreakpointException = 0x80000003;
constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kArithmeticException = 0xC0000094;
constexpr std::uint32_t kCppException = 0xE06D7363;

struct RaisedException {
    std::uint32_t code;
};

[[noreturn]] void raiseException(std::uint32_t code);
// Stops in a debugger attached to the host; otherwise it ends the guarded call.
[[noreturn]] void debugBreak();
// Ends the guarded call running on this thread as a breakpoint trap does (its code is
// kBreakpointException), without unwinding through the frames of the code it called, which may
// have none. Returns at once outside a guard.
void trapGuardedCall();

// Runs call(context) under the guard: 0 when it returned, else the code of what ended it.
// SIGSEGV and SIGBUS give kAccessViolation, SIGILL kIllegalInstruction, SIGFPE
// kArithmeticException, SIGTRAP kBreakpointException; the handlers run on an alternate stack,
// so a fault from a stack overflow is caught as well.
std::uint32_t runGuarded(void (*call)(void* context), void* context);

template <typename Call>
std::uint32_t guarded(Call&& call)
{
    return runGuarded([](void* c) { (*static_cast<Call*>(c))(); }, &call);
}

}  // namespace trelvo
