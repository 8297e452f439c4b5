// Access-log lines as the web server writes them: a bracketed tag, the duration in
// microseconds, then a common-log-format entry with its time stamp.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace testkit {

// Seconds since the epoch (UTC) as a common-log-format time text without the zone.
inline std::string clf_time(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%d/%b/%Y:%H:%M:%S", &tm);
    return buf;
}

inline std::string access_line(const std::string& time_text, const std::string& duration,
                               const std::string& path = "/index.html") {
    return "[web1] " + duration + " 10.1.2.3 - admin [" + time_text + " +0000] \"GET " + path +
           " HTTP/1.1\" 200 2326\n";
}

// 01/Mar/2024:10:00:00 UTC
constexpr int64_t kBase = 1709287200;

inline std::string access_line_at(int64_t offset, long long duration) {
    return access_line(clf_time(kBase + offset), std::to_string(duration));
}

} // namespace testkit
