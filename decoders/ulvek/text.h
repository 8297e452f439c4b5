// Texts of the history report: line stamps, durations and network addresses.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace ulvek {

// SP tag column, UTC date and time, event word.
std::string get_stamp(char tag, const std::tm& utc, const char* word);
// "1 day, 1 hour, 1 minute, 1 second"; "0 seconds" for 0.
std::string get_duration(long long seconds);
// IPv4 text when bytes 4-15 are zero, else IPv6 text; nothing for an all-zero address.
std::optional<std::string> get_netaddr(const unsigned char* address);

// Broken-down UTC time of seconds since the epoch.
std::tm utc_time(long long seconds);

} // namespace ulvek
