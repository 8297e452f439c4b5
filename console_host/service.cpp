// The event log is the system log, under the service's name. Running under the service
// manager, and installing and removing the service, are not served yet: they fail the way
// they do on a machine without a service manager.
#include "service.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <syslog.h>

namespace trelvo {
namespace {

constexpr const char* kServiceName = "trelvoService";
constexpr const char* kDisplayName = "Tessan Trace";

constexpr int kPriorities[] = {LOG_INFO, LOG_WARNING, LOG_ERR};

}  // namespace

void service_entry_func() { AddToMessageLog("StartServiceCtrlDispatcher failed."); }

void CmdInstallService()
{
    std::printf("Unable to install %s - %s (0x%x)\n", kDisplayName, std::strerror(ENOSYS), ENOSYS);
}

void CmdRemoveService() { std::printf("OpenSCManager failed - %s (0x%x)\n", std::strerror(ENOSYS), ENOSYS); }

void AddToMessageLog(const char* text)
{
    openlog(kServiceName, LOG_PID, LOG_DAEMON);
    syslog(LOG_INFO, "trelvoService log: %s", text);
    closelog();
}

bool logCommandEvent(EventType type, const char* text)
{
    openlog(kServiceName, LOG_PID, LOG_DAEMON);
    syslog(kPriorities[type], "%s", text);
    closelog();
    return true;
}

}  // namespace trelvo
