/*
 * Routes each entry to the installed sink or, when there is none, to syslog. One mutex covers both
 * replacing the sink and each openlog, syslog, closelog sequence.
 */
#include "eventlog/eventlog.h"

#include <mutex>
#include <syslog.h>

namespace eventlog {
namespace {

std::mutex logMutex;  // openlog/closelog are process-wide
Sink installed;

constexpr int kPriorities[] = {LOG_INFO, LOG_WARNING, LOG_ERR};

bool validSource(const std::string& source)
{
    if (source.empty()) return false;
    for (unsigned char c : source)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

void setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(logMutex);
    installed = std::move(sink);
}

bool report(const Entry& entry)
{
    if (!validSource(entry.source)) return false;
    std::lock_guard<std::mutex> lock(logMutex);
    if (installed) {
        installed(entry);
        return true;
    }
    std::string text;
    // Insertion strings are joined with no separator: {"a", "b"} logs "ab".
    for (const std::string& s : entry.strings) text += s;
    // The identity must stay valid until closelog.
    openlog(entry.source.c_str(), LOG_PID, LOG_DAEMON);
    // A type outside the three known values is logged as information.
    int priority = entry.type >= kInformation && entry.type <= kError ? kPriorities[entry.type] : LOG_INFO;
    // Passed as an argument so a percent sign in the text is printed, not read as a format.
    syslog(priority, "%s", text.c_str());
    closelog();
    return true;
}

}  // namespace eventlog
