// The service process's side: the dispatcher and the state reports to the service manager.
#include "service/service.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace service {
namespace {

const char* notifySocket()
{
    const char* path = std::getenv("NOTIFY_SOCKET");
    return path && *path ? path : nullptr;
}

// One datagram to the manager's socket: a path, or "@" for the abstract namespace.
bool notify(const std::string& message)
{
    const char* path = notifySocket();
    if (!path) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t length = std::strlen(path);
    if ((path[0] != '/' && path[0] != '@') || length >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path, length);
    if (path[0] == '@') address.sun_path[0] = '\0';
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    ssize_t sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&address), size);
    ::close(fd);
    return sent == static_cast<ssize_t>(message.size());
}

}  // namespace

bool startedByManager()
{
    if (!notifySocket()) return false;
    // A child of the service inherits the variable; the manager names the process it started.
    const char* started = std::getenv("SYSTEMD_EXEC_PID");
    return !started || !*started || std::strtol(started, nullptr, 10) == static_cast<long>(::getpid());
}

bool runDispatcher(const char* name, ServiceMain main, ControlHandler handler)
{
    if (!startedByManager()) return false;
    // Every thread of the service inherits the blocked stop signal; only this one takes it.
    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, &previous);
    std::atomic<bool> done{false};
    std::string serviceName = name;
    std::thread worker([&] {
        char* argv[] = {serviceName.data(), nullptr};
        main(1, argv);
        done = true;
    });
    while (!done) {
        timespec tick{0, 100 * 1000 * 1000};
        if (sigtimedwait(&stop, nullptr, &tick) == SIGTERM) handler(kControlStop);
    }
    worker.join();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

bool reportStatus(State state, std::uint32_t exitCode, std::uint32_t waitHintMs, std::uint32_t checkPoint)
{
    std::string message;
    switch (state) {
    case kStartPending:
        message = "STATUS=Start pending (" + std::to_string(checkPoint) + ")\nEXTEND_TIMEOUT_USEC=" +
                  std::to_string(static_cast<std::uint64_t>(waitHintMs) * 1000);
        break;
    case kRunning: message = "READY=1\nSTATUS=Running"; break;
    case kStopPending: message = "STOPPING=1\nSTATUS=Stop pending"; break;
    case kStopped: message = "STATUS=Stopped\nEXIT_STATUS=" + std::to_string(exitCode); break;
    default: return false;
    }
    return notify(message);
}

}  // namespace service
