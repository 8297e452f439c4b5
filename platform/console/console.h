// Console control events: the terminal's interrupt key plays Ctrl-C and its quit key
// (SIGQUIT) plays Ctrl-Break.
//
// The handler runs inside a signal handler, on whatever thread the signal arrives: it may only
// set flags. An event it does not handle takes the default action, which ends the process.
#pragma once

namespace console {

enum ControlEvent { CTRL_C_EVENT = 0, CTRL_BREAK_EVENT = 1 };

using ControlHandler = bool (*)(ControlEvent event);  // true: handled

// Installs the handler for both events, replacing the one installed before; null returns both
// signals to their default action. False when the signal actions cannot be changed.
bool setControlHandler(ControlHandler handler);

}  // namespace console

namespace console {

// Sets the title of the terminal the process runs in (through its controlling terminal, so
// neither standard output nor a log sees it). Control characters in the title are shown as
// "?". False when the process has no terminal.
bool setTitle(const char* title);

}  // namespace console
