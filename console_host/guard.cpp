/*
 * Turns whatever ends a guarded call into an exception code: a signal from a hardware fault, a
 * RaisedException, or any other C++ exception. runGuarded installs the fault handlers once per
 * process and gives each calling thread an alternate signal stack. It then points the thread-local
 * activeJump at a sigsetjmp buffer, so onFault can siglongjmp straight back to it. Nested guards
 * save the outer buffer and restore it on both exits. Outside every guard, onFault hands the
 * signal to the handler that was saved when the handlers were installed.
 */
#include "guard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>

namespace trelvo {
namespace {

struct FaultSignal {
    int signal;
    std::uint32_t code;
};
constexpr FaultSignal kFaultSignals[] = {
    {SIGSEGV, kAccessViolation},   {SIGBUS, kAccessViolation},      {SIGILL, kIllegalInstruction},
    {SIGFPE, kArithmeticException}, {SIGTRAP, kBreakpointException},
};
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

struct sigaction previous[kSignalCount];
std::once_flag handlersInstalled;

// Null outside any guard, otherwise the innermost guard's return point on this thread.
thread_local sigjmp_buf* activeJump = nullptr;
thread_local volatile std::sig_atomic_t caughtSignal = 0;
thread_local bool stackReady = false;

constexpr std::size_t kAltStackSize = 64 * 1024;

void onFault(int signal, siginfo_t* info, void* context)
{
    if (activeJump) {
        caughtSignal = signal;
        // The buffer was saved with its signal mask, so this jump also unblocks the signal that is
        // being handled.
        siglongjmp(*activeJump, 1);
    }
    // Outside a guard the fault is the host's own: hand it to whoever handled it before.
    for (int i = 0; i < kSignalCount; ++i) {
        if (kFaultSignals[i].signal != signal) continue;
        const struct sigaction& old = previous[i];
        if (old.sa_flags & SA_SIGINFO) {
            old.sa_sigaction(signal, info, context);
            return;
        }
        if (old.sa_handler != SIG_IGN && old.sa_handler != SIG_DFL) {
            old.sa_handler(signal);
            return;
        }
        // Puts back the earlier default or ignore disposition, so the repeated fault or re-raised
        // signal reaches it instead of this handler.
        sigaction(signal, &old, nullptr);
        // A fault repeats when its instruction runs again; a sent signal has to be sent again.
        if (info->si_code <= 0) raise(signal);
        return;
    }
}

void installHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    // SA_ONSTACK runs onFault on the stack from prepareThread, so an overflowed stack can still be
    // handled.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kFaultSignals[i].signal, &action, &previous[i]);
}

// Each thread that runs guarded calls needs a stack for the handlers of its own.
void prepareThread()
{
    if (stackReady) return;
    stackReady = true;
    stack_t current{};
    // A stack the thread already has is kept; stackReady is set first, so a failed mmap is not
    // retried.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t fresh{};
    fresh.ss_sp = memory;
    fresh.ss_size = kAltStackSize;
    sigaltstack(&fresh, nullptr);
}

std::uint32_t codeOf(int signal)
{
    for (const FaultSignal& f : kFaultSignals)
        if (f.signal == signal) return f.code;
    // Only reached for an unlisted signal, which is reported as an access violation.
    return kAccessViolation;
}

}  // namespace

void raiseException(std::uint32_t code) { throw RaisedException{code}; }

void debugBreak() { raiseException(kBreakpointException); }

void trapGuardedCall()
{
    // The trap is delivered to this thread, and onFault jumps back into runGuarded with
    // kBreakpointException.
    if (activeJump) raise(SIGTRAP);
}

std::uint32_t runGuarded(void (*call)(void* context), void* context)
{
    std::call_once(handlersInstalled, installHandlers);
    prepareThread();

    sigjmp_buf jump;
    // Saving the outer buffer lets guards nest: a fault inside an inner call returns to the inner
    // guard only.
    sigjmp_buf* const outer = activeJump;
    if (sigsetjmp(jump, 1) != 0) {
        // The jump skips the restore after the call, so the outer guard is put back here.
        activeJump = outer;
        return codeOf(caughtSignal);
    }
    activeJump = &jump;
    std::uint32_t code = 0;
    try {
        call(context);
    } catch (const RaisedException& e) {
        code = e.code;
    } catch (...) {
        code = kCppException;
    }
    activeJump = outer;
    return code;
}

}  // namespace trelvo
