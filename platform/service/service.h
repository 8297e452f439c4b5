// Services under systemd. Installing writes a unit file into the unit folder and enables it
// with systemctl when systemctl is present; removing stops, disables and deletes it. A service
// process hands its main routine to the dispatcher, which runs it only when the service manager
// started the process, passes the manager's stop request on, and reports the service's state
// through the manager's notification socket ($NOTIFY_SOCKET, the unit's Type=notify).
#pragma once

#include <cstdint>
#include <string>

namespace service {

// Where unit files go: $TESSAN_UNIT_DIR, else this folder.
constexpr const char* kDefaultUnitDirectory = "/etc/systemd/system";
constexpr const char* kUnitDirectoryVariable = "TESSAN_UNIT_DIR";
// The systemctl program: $TESSAN_SYSTEMCTL, else the first of /usr/bin/systemctl and
// /bin/systemctl that exists. Not present (empty): unit files are written and deleted only.
constexpr const char* kSystemctlVariable = "TESSAN_SYSTEMCTL";

std::string unitDirectory();
std::string systemctl();

struct Registration {
    std::string name;         // the unit is <name>.service
    std::string displayName;  // its description
    std::string binaryPath;   // started without arguments
};

// The unit file's text; false when a field holds what a unit file cannot (control
// characters, a name other than letters, digits, "_", "-", "." and "@", a relative path).
bool unitText(const Registration& r, std::string* text);

// All return 0 or an errno value.
// The unit folder can be used (the manager is reachable).
int openManager();
// The service's unit file exists.
int openService(const std::string& name);
// Writes the unit file (replacing it), reloads the manager and enables the service.
int install(const Registration& r);
// Disables the service and deletes its unit file.
int remove(const std::string& name);

// Windows-compatible state numbers.
enum State : std::uint32_t { kStopped = 1, kStartPending = 2, kStopPending = 3, kRunning = 4 };

// The service's state as the manager sees it; stopped without systemctl.
int queryState(const std::string& name, State* state);
// Asks the manager to stop a running service without waiting; ESRCH when it is not running.
int requestStop(const std::string& name);

// The dispatcher's side.
constexpr int kControlStop = 1;
using ServiceMain = void (*)(int argc, char** argv);
using ControlHandler = void (*)(int control);

// The process was started by the service manager for a notify-type unit.
bool startedByManager();
// Runs main(1, {name}) on a thread of its own and passes each stop request (SIGTERM) to the
// handler on the calling thread; returns true when main has returned. False at once when the
// service manager did not start the process.
bool runDispatcher(const char* name, ServiceMain main, ControlHandler handler);
// Tells the manager the service's state; true when it was told, or when there is no manager
// to tell.
bool reportStatus(State state, std::uint32_t exitCode, std::uint32_t waitHintMs, std::uint32_t checkPoint);

}  // namespace service
