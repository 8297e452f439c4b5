// The service runs under systemd: the service manager's side is platform/service, the event
// log is platform/eventlog.
#include "service.h"

#include "startup.h"

#include "eventlog/eventlog.h"
#include "service/service.h"

#include <cerrno>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace trelvo {
namespace {

// Tags every entry written by AddToMessageLog and logCommandEvent.
constexpr std::uint16_t kEventCategory = 1234;
constexpr std::uint32_t kCommandEventId = 0x60000001;
constexpr std::uint32_t kMessageEventId = 0x60000002;
constexpr std::uint8_t kMessageData[4] = {0x71, 0x21, 0x40, 0x00};  // 0x00402171
// CmdRemoveService waits this long before each state query while the service is stop-pending.
constexpr unsigned kStopPollMs = 1000;
// runningImagePath fails with ENAMETOOLONG unless the full path and its NUL fit, so at most 511
// characters.
constexpr std::size_t kImagePathSize = 512;

// Indexed by EventType, whose enumerators 0, 1 and 2 map in order to information, warning and
// error. logCommandEvent checks the range before indexing.
constexpr eventlog::EntryType kEntryTypes[] = {eventlog::kInformation, eventlog::kWarning, eventlog::kError};

// The status the service last reported and the check-point counter.
std::mutex statusMutex;
// service_ctrl re-sends this value for any control other than stop, so it is read and written only
// under statusMutex.
std::uint32_t currentState = service::kStopped;
// Each pending report takes the current value and then increments it, so the first pending report
// carries 1 and the next carries 2. Settled states send 0 and leave the counter as it is.
std::uint32_t checkPoint = 1;

// The unnamed manual-reset stop event; it lives as long as the process, since the stop
// watcher may still wait on it while the process ends.
struct StopEvent {
    std::mutex mutex;
    std::condition_variable changed;
    // Once true it is never cleared, so any waiter passes, including one that starts waiting
    // later.
    bool set = false;
};
// ServiceStart creates it on first use and never deletes it. ServiceStop and the watcher thread
// read it under stopEventMutex.
StopEvent* hServerStopEvent = nullptr;
std::mutex stopEventMutex;

void sleepMs(unsigned ms) { usleep(ms * 1000); }

// The full path of the image as it was started. Its file name chooses the role, so a link
// named like the service stays as it is; only its folder is resolved.
bool runningImagePath(char* out, std::size_t size)
{
    // Main copied argv[0] here, so the name may be bare, relative or absolute.
    std::string image = programImage;
    std::size_t slash = image.rfind('/');
    std::string name = slash == std::string::npos ? image : image.substr(slash + 1);
    std::string folder = slash == std::string::npos ? "" : image.substr(0, slash);
    // An image such as /prog leaves an empty folder after the cut, which stands for the root.
    if (slash != std::string::npos && folder.empty()) folder = "/";
    if (slash == std::string::npos) {
        // Started through the search path: the first folder that holds it.
        const char* path = std::getenv("PATH");
        std::string list = path ? path : "";
        // Walks the colon-separated list until a folder is found. The bound at <= size lets the
        // last entry, or an empty list, be examined once. Empty entries are skipped. Example: with
        // PATH=/bin:/usr/bin and prog in /usr/bin, /bin fails access and /usr/bin is taken.
        for (std::size_t at = 0; folder.empty() && at <= list.size();) {
            std::size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            std::string dir = list.substr(at, end - at);
            if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) folder = dir;
            at = end + 1;
        }
    }
    char real[PATH_MAX];
    // No match in PATH, or an argv[0] that ends in '/', leaves nothing to resolve. ENOENT gives
    // GetLastErrorText a reason.
    if (name.empty() || folder.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!::realpath(folder.c_str(), real)) return false;
    // Avoids a double slash when the folder resolves to the root: / and prog give /prog.
    std::string full = std::string(real) + (std::string(real) == "/" ? "" : "/") + name;
    if (full.size() >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::snprintf(out, size, "%s", full.c_str());
    return true;
}

}  // namespace

char* GetLastErrorText(char* buffer, std::size_t size)
{
    // errno is read first, before any later call can change it.
    int code = errno;
    const char* text = strerrordesc_np(code);
    // strerrordesc_np returns null for an unknown code. The 14 covers " (0x", up to eight hex
    // digits, ")" and the NUL: 4 + 8 + 1 + 1.
    if (!text || std::strlen(text) + 14 > size) {
        if (size > 0) buffer[0] = '\0';
        return buffer;
    }
    std::snprintf(buffer, size, "%s (0x%x)", text, static_cast<unsigned>(code));
    return buffer;
}

void CmdInstallService()
{
    char path[kImagePathSize];
    char text[256];
    if (!runningImagePath(path, sizeof path)) {
        std::printf("Unable to install %s - %s\n", kServiceDisplayName, GetLastErrorText(text, sizeof text));
        return;
    }
    // Failures to reach the manager or to create the service print nothing.
    if (service::openManager() != 0) return;
    if (service::install({kServiceName, kServiceDisplayName, path}) != 0) return;
    std::printf("%s installed.\n", kServiceDisplayName);
}

void CmdRemoveService()
{
    char text[256];
    // Each step stores the returned code in errno so that GetLastErrorText can describe it.
    if (int e = service::openManager()) {
        errno = e;
        std::printf("OpenSCManager failed - %s\n", GetLastErrorText(text, sizeof text));
        return;
    }
    if (int e = service::openService(kServiceName)) {
        errno = e;
        std::printf("OpenService failed - %s\n", GetLastErrorText(text, sizeof text));
        return;
    }
    // When the stop request fails, the wait is skipped and removal is still tried.
    if (service::requestStop(kServiceName) == 0) {
        std::printf("Stopping %s.", kServiceDisplayName);
        std::fflush(stdout);
        sleepMs(kStopPollMs);
        service::State state = service::kStopped;
        // state starts as stopped, so a query that fails at once is reported as stopped.
        while (service::queryState(kServiceName, &state) == 0 && state == service::kStopPending) {
            std::printf(".");
            std::fflush(stdout);
            sleepMs(kStopPollMs);
        }
        if (state == service::kStopped) std::printf("\n%s stopped.\n", kServiceDisplayName);
        else std::printf("\n%s failed to stop.\n", kServiceDisplayName);
    }
    if (int e = service::remove(kServiceName)) {
        errno = e;
        std::printf("DeleteService failed - %s\n", GetLastErrorText(text, sizeof text));
    } else {
        std::printf("%s removed.\n", kServiceDisplayName);
    }
    std::fflush(stdout);
}

// Written by ServiceStart when the server returns, and read by initAndRunConsoleIntf after the
// dispatcher returns.
bool serviceServerFailed = false;

void service_entry_func()
{
    if (!service::runDispatcher(kServiceName, service_main, service_ctrl))
        AddToMessageLog("StartServiceCtrlDispatcher failed.");
}

void service_main(int argc, char** argv)
{
    // ServiceStart runs only if this first start-pending report succeeds. Either way, stopped is
    // reported afterwards.
    if (ReportStatusToSCMgr(service::kStartPending, 0, 3000)) ServiceStart(argc, argv);
    AddToMessageLog("Stopping Service...");
    ReportStatusToSCMgr(service::kStopped, 0, 0);
}

void service_ctrl(int control)
{
    // Stop-pending is reported before the event is set, so the watcher thread's stopped report
    // comes after it.
    if (control == service::kControlStop) {
        ReportStatusToSCMgr(service::kStopPending, 0, 0);
        ServiceStop();
        return;
    }
    std::uint32_t state;
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        state = currentState;
    }
    ReportStatusToSCMgr(state, 0, 0);
}

bool ReportStatusToSCMgr(std::uint32_t state, std::uint32_t exitCode, std::uint32_t waitHint)
{
    bool reported;
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        currentState = state;
        bool settled = state == service::kRunning || state == service::kStopped;
        std::uint32_t point = settled ? 0 : checkPoint++;
        // The manager call stays inside the lock, so reports from the dispatcher, the control
        // handler and the watcher thread are sent one at a time, in the order currentState records
        // them.
        reported = service::reportStatus(static_cast<service::State>(state), exitCode, waitHint, point);
    }
    if (!reported) AddToMessageLog("SetServiceStatus");
    return reported;
}

void ServiceStart(int, char**)
{
    // Each start-pending report advances the check point between steps. A failed report abandons
    // the start.
    if (!ReportStatusToSCMgr(service::kStartPending, 0, 3000)) return;
    {
        std::lock_guard<std::mutex> lock(stopEventMutex);
        // Created once and kept, so a later start in the same process reuses the same event.
        if (!hServerStopEvent) hServerStopEvent = new StopEvent;
    }
    if (!ReportStatusToSCMgr(service::kStartPending, 0, 3000)) return;
    try {
        // The watcher reads hServerStopEvent once, so it is started only after the event exists.
        // It is detached and ends the process itself.
        std::thread(serviceCtlThreadEntry).detach();
    } catch (const std::system_error&) {
        AddToMessageLog("beginThread failed");
        return;
    }
    if (ReportStatusToSCMgr(service::kStartPending, 0, 3000) && ReportStatusToSCMgr(service::kRunning, 0, 0))
        serviceServerFailed = initAndRunConsIntfFromService() < 0;
}

void ServiceStop()
{
    StopEvent* stop;
    {
        std::lock_guard<std::mutex> lock(stopEventMutex);
        stop = hServerStopEvent;
    }
    // A stop that arrives before ServiceStart creates the event does nothing.
    if (!stop) return;
    std::lock_guard<std::mutex> lock(stop->mutex);
    // Setting the flag under the event's mutex keeps the watcher from missing it between its check
    // and its wait.
    stop->set = true;
    stop->changed.notify_all();
}

void serviceCtlThreadEntry()
{
    StopEvent* stop;
    {
        std::lock_guard<std::mutex> lock(stopEventMutex);
        stop = hServerStopEvent;
    }
    {
        std::unique_lock<std::mutex> lock(stop->mutex);
        // The predicate covers a stop set before the wait and any spurious wake-up.
        stop->changed.wait(lock, [stop] { return stop->set; });
    }
    ReportStatusToSCMgr(service::kStopped, 0, 0);
    // The whole process ends; the server's threads are not told.
    std::fflush(nullptr);
    _exit(1);
}

void AddToMessageLog(const char* text)
{
    eventlog::Entry entry;
    entry.source = kServiceName;
    entry.type = eventlog::kInformation;
    entry.category = kEventCategory;
    entry.eventId = kMessageEventId;
    // The caller's text is the second insertion string, after a fixed prefix.
    entry.strings = {"trelvoService log: ", text};
    entry.data.assign(std::begin(kMessageData), std::end(kMessageData));
    eventlog::report(entry);
}

bool logCommandEvent(EventType type, const char* text)
{
    eventlog::Entry entry;
    entry.source = kServiceName;
    // Values outside the enum fall back to information instead of reading past the table.
    entry.type = type >= kEventInformation && type <= kEventError ? kEntryTypes[type] : eventlog::kInformation;
    entry.category = kEventCategory;
    entry.eventId = kCommandEventId;
    entry.strings = {text};
    return eventlog::report(entry);
}

}  // namespace trelvo
