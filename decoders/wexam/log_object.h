// One request of an access log and the array that holds all requests of a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexam {

struct LogObject {
    int64_t time;         // seconds since the epoch, the time text read as local time
    uint64_t text_offset; // time text, kept in Requests::texts
    uint32_t text_length;
    int32_t duration; // microseconds
};

// Requests of every log of a run. Time texts live in one pool; a request whose time text
// equals the one before it shares that copy, which keeps big logs (many requests a second) small.
struct Requests {
    std::vector<LogObject> items;
    std::string texts;

    void add(std::string_view time_text, int32_t duration, int64_t time);
    std::string_view time_text(const LogObject& o) const {
        return std::string_view(texts).substr(o.text_offset, o.text_length);
    }
};

// Orders by time, equal times by duration and then by time text, so that the report does not
// depend on the order in which the logs were named.
inline bool logobj_cmp(const Requests& r, const LogObject& a, const LogObject& b) {
    if (a.time != b.time)
        return a.time < b.time;
    if (a.duration != b.duration)
        return a.duration < b.duration;
    return r.time_text(a) < r.time_text(b);
}

} // namespace wexam
