/*
 * Maps the terminal's SIGINT and SIGQUIT onto the two control events. setControlHandler stores the
 * handler and routes both signals to onSignal. onSignal hands the matching event to the handler;
 * when the handler declines, or none is set, it restores the default action and re-raises the
 * signal.
 */
#include "console/console.h"

#include <csignal>

namespace console {
namespace {

volatile ControlHandler installed = nullptr;

struct SignalEvent {
    int signal;
    ControlEvent event;
};
constexpr SignalEvent kEvents[] = {{SIGINT, CTRL_C_EVENT}, {SIGQUIT, CTRL_BREAK_EVENT}};

void onSignal(int signal)
{
    ControlHandler handler = installed;
    for (const SignalEvent& e : kEvents)
        if (e.signal == signal && handler && handler(e.event)) return;
    // Not handled: the default action ends the process, as the platform's console does.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

bool setControlHandler(ControlHandler handler)
{
    installed = handler;
    struct sigaction action = {};
    action.sa_handler = handler ? onSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (const SignalEvent& e : kEvents) ok = sigaction(e.signal, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace console
