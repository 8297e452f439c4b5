// Named manual-reset events shared between processes of one user.
//
// An event exists while some process holds a handle to it: creating one that exists opens it,
// and it is gone when its last handle closes (also when that process dies). Once set, it stays
// set until reset; any number of waiters see it. Events live as files in a folder that belongs
// to the user and is closed to everybody else; an event or folder that belongs to another user,
// or is open to group or others, is refused, so only the owning user can set, reset or wait.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace events {

// The folder when nothing else is set: $TESSAN_EVENTS, else /tmp/tessan-events-<user id>.
constexpr const char* kDirectoryVariable = "TESSAN_EVENTS";
std::string directory();
// An empty text returns to the environment or default choice.
void setDirectory(const std::string& folder);

class Event {
public:
    // Null with an errno value in *error: EINVAL for a bad name (1 to 200 letters, digits, "_",
    // "-" and ".", not starting with "."), EACCES for a folder or event of another user or open
    // to others, ENOENT from openExisting when no handle to the event is open anywhere.
    static std::unique_ptr<Event> createOrOpen(const std::string& name, int* error);
    static std::unique_ptr<Event> openExisting(const std::string& name, int* error);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // 0 or an errno value.
    int set();
    int reset();
    bool isSet() const;
    const std::string& name() const { return name_; }
    int descriptor() const { return fd_; }

private:
    static std::unique_ptr<Event> open(const std::string& name, bool create, int* error);
    Event(std::string name, std::string path, int fd) : name_(std::move(name)), path_(std::move(path)), fd_(fd) {}
    std::string name_;
    std::string path_;
    int fd_;
};

// Waits until one of the events is set: the index of the first set one (the lowest index wins
// when several are), -1 when timeoutMs passed (a negative timeout waits for ever), or -2 with
// an errno value in *error.
int waitForAny(const std::vector<Event*>& list, int timeoutMs, int* error);

}  // namespace events
