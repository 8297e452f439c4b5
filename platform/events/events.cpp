/*
 * Keeps each named event as a file in a per-user folder; the file's first byte is '1' while the
 * event is set. Every handle holds a shared flock on its file. Whoever gets an exclusive lock
 * without waiting knows no other handle is open, so the last destructor unlinks the file and an
 * opener treats an unheld file as left over. Since files can vanish between open and lock, opening
 * compares path and descriptor and retries. waitForAny rechecks state after each inotify change.
 */
#include "events/events.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace events {
namespace {

std::mutex settingsMutex;
std::string chosenDirectory;

constexpr std::size_t kMaxName = 200;
constexpr int kOpenAttempts = 16;  // races with a closing last handle are retried this often

bool validName(const std::string& name)
{
    // A leading dot refuses ".", ".." and hidden names; since "/" is not allowed, the name cannot
    // leave the folder.
    if (name.empty() || name.size() > kMaxName || name[0] == '.') return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// Only the owner may reach it: no access for group or others.
bool ownedAndClosed(const struct stat& st) { return st.st_uid == geteuid() && (st.st_mode & 077) == 0; }

// 0, or ENOENT when it does not exist and create is off, or EACCES.
int checkDirectory(const std::string& folder, bool create)
{
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    struct stat st{};
    // lstat, so a symbolic link is not followed: it is not a directory and is refused.
    if (::lstat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode) || !ownedAndClosed(st)) return EACCES;
    return 0;
}

// The path still names the file open on fd (a closing last handle unlinks it).
bool samePath(const std::string& path, int fd)
{
    struct stat byPath{}, byFd{};
    if (::stat(path.c_str(), &byPath) != 0 || ::fstat(fd, &byFd) != 0) return false;
    return byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
}

int lockRetrying(int fd, int operation)
{
    // Blocks until the lock is granted; an interruption by a signal is retried.
    while (::flock(fd, operation) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

enum class Opened { kHandle, kRetry, kMissing, kFailed };

// Opens an existing event file and joins its holders. A file that nobody holds is left over
// from a crash (or its last holder is closing it): create resets it and takes it over,
// open-existing removes it and reports it missing.
Opened joinExisting(const std::string& path, bool create, int* fdOut, int* error)
{
    // O_NOFOLLOW fails with ELOOP on a symbolic link, which is reported as EACCES.
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return create ? Opened::kRetry : Opened::kMissing;
        *error = errno == ELOOP ? EACCES : errno;
        return Opened::kFailed;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ownedAndClosed(st)) {
        ::close(fd);
        *error = EACCES;
        return Opened::kFailed;
    }
    // An exclusive lock granted without waiting means no handle holds the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        bool current = samePath(path, fd);
        if (!create) {
            if (current) ::unlink(path.c_str());
            ::close(fd);
            return Opened::kMissing;
        }
        // An empty file reads as unset, so truncating clears a left-over state; a file already
        // replaced at the path is left alone.
        if (current && ::ftruncate(fd, 0) != 0) {
            *error = errno;
            ::close(fd);
            return Opened::kFailed;
        }
    }
    // Turns the exclusive lock into a shared one, or waits out a holder that is closing.
    if (int e = lockRetrying(fd, LOCK_SH)) {
        ::close(fd);
        *error = e;
        return Opened::kFailed;
    }
    // A closing last handle may have unlinked the file before the lock was taken; in that case
    // creating retries with a fresh file.
    if (!samePath(path, fd)) {
        ::close(fd);
        return create ? Opened::kRetry : Opened::kMissing;
    }
    *fdOut = fd;
    return Opened::kHandle;
}

}  // namespace

std::unique_ptr<Event> Event::open(const std::string& name, bool create, int* error)
{
    int ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (!validName(name)) {
        *error = EINVAL;
        return nullptr;
    }
    std::string folder = directory();
    if (int e = checkDirectory(folder, create)) {
        *error = e;
        return nullptr;
    }
    std::string path = folder + "/" + name;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        int fd = -1;
        if (create) {
            // O_EXCL makes exactly one racing creator the maker of a new file; the others get
            // EEXIST and join it through joinExisting.
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                if (int e = lockRetrying(fd, LOCK_SH)) {
                    ::unlink(path.c_str());
                    ::close(fd);
                    *error = e;
                    return nullptr;
                }
                return std::unique_ptr<Event>(new Event(name, path, fd));
            }
            if (errno != EEXIST) {
                *error = errno;
                return nullptr;
            }
        }
        switch (joinExisting(path, create, &fd, error)) {
        case Opened::kHandle: return std::unique_ptr<Event>(new Event(name, path, fd));
        case Opened::kRetry: continue;
        case Opened::kMissing: *error = ENOENT; return nullptr;
        case Opened::kFailed: return nullptr;
        }
    }
    *error = EAGAIN;
    return nullptr;
}

namespace {

int writeState(int fd, char state)
{
    // The state is the file's first byte, written at offset 0 so that no file position is shared.
    while (::pwrite(fd, &state, 1, 0) != 1)
        if (errno != EINTR) return errno;
    return 0;
}

}  // namespace

std::string directory()
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (!chosenDirectory.empty()) return chosenDirectory;
    const char* env = std::getenv(kDirectoryVariable);
    if (env && *env) return env;
    return "/tmp/tessan-events-" + std::to_string(geteuid());
}

void setDirectory(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    chosenDirectory = folder;
}

std::unique_ptr<Event> Event::createOrOpen(const std::string& name, int* error) { return open(name, true, error); }

std::unique_ptr<Event> Event::openExisting(const std::string& name, int* error)
{
    return open(name, false, error);
}

// An exclusive lock granted without waiting means this is the last handle; samePath keeps it from
// unlinking a newer event created at the same name.
Event::~Event()
{
    // The last handle takes the event with it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && samePath(path_, fd_)) ::unlink(path_.c_str());
    ::close(fd_);
}

int Event::set() { return writeState(fd_, '1'); }
int Event::reset() { return writeState(fd_, '0'); }

bool Event::isSet() const
{
    char state = 0;
    // A new or truncated file has no byte to read, so it counts as unset.
    return ::pread(fd_, &state, 1, 0) == 1 && state == '1';
}

int waitForAny(const std::vector<Event*>& list, int timeoutMs, int* error)
{
    int ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    if (list.empty()) {
        *error = EINVAL;
        return -2;
    }
    // Watch first, then look: a set between the two still wakes the wait.
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) {
        *error = errno;
        return -2;
    }
    for (Event* e : list) {
        // Watching through /proc/self/fd targets the open file itself, not whatever later sits at
        // its path.
        std::string self = "/proc/self/fd/" + std::to_string(e->descriptor());
        if (::inotify_add_watch(watch, self.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE) < 0) {
            *error = errno;
            ::close(watch);
            return -2;
        }
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int result = -1;
    for (;;) {
        // Scanned from index 0 and stopped at the first set event, so the lowest index wins.
        for (std::size_t i = 0; i < list.size() && result < 0; ++i)
            if (list[i]->isSet()) result = static_cast<int>(i);
        if (result >= 0) break;
        // With a negative timeout the deadline goes unused: wait stays -1 and poll blocks until a
        // change.
        int wait = -1;
        // With 2.3 ms left, the ceiling gives a 3 ms poll.
        if (timeoutMs >= 0) {
            Clock::time_point now = Clock::now();
            if (now >= deadline) break;
            // Rounded up, so the wait never ends before the deadline.
            wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        }
        pollfd p{watch, POLLIN, 0};
        int n = ::poll(&p, 1, wait);
        // An interrupted poll goes round again and rechecks the events.
        if (n < 0 && errno != EINTR) {
            *error = errno;
            result = -2;
            break;
        }
        char drain[4096];
        // The watch is non-blocking, so this reads until it is empty; leftover events would wake
        // the next poll at once.
        while (::read(watch, drain, sizeof drain) > 0) {
        }
    }
    ::close(watch);
    return result;
}

}  // namespace events
