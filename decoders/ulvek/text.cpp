/*
 * Formats the pieces of the history report as text: the UTC broken-down time of epoch seconds, a
 * fixed-column stamp line, a spelled-out duration, and a dotted or colon-separated address taken
 * from a 16-byte field. Each function stands alone, keeps no state between calls and returns a new
 * string.
 */
#include "text.h"

#include <cstdio>

namespace ulvek {

std::tm utc_time(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's tm rather than a shared one; if it fails, the zero-initialised
    // tm is returned unchanged.
    gmtime_r(&t, &tm);
    return tm;
}

std::string get_stamp(char tag, const std::tm& utc, const char* word) {
    char buf[128];
    // The year is shown in two digits from tm_year % 100, so 2024 (tm_year 124) prints as "24";
    // the tag is padded to 7 columns and the word to 25.
    std::snprintf(buf, sizeof buf, "%-7c %02d/%02d/%02d %02d:%02d:%02d %-25s", tag, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_year % 100, utc.tm_hour, utc.tm_min, utc.tm_sec, word);
    return buf;
}

std::string get_duration(long long seconds) {
    struct Part {
        long long value;
        const char* unit;
    };
    // Each part is what is left below the next larger unit: 90061 seconds gives 1 day, 1 hour, 1
    // minute and 1 second.
    const Part parts[] = {{seconds / 86400, "day"},
                          {seconds % 86400 / 3600, "hour"},
                          {seconds % 3600 / 60, "minute"},
                          {seconds % 60, "second"}};
    std::string text;
    for (const Part& p : parts) {
        // Zero parts are dropped except the seconds when nothing came before, so 0 gives "0
        // seconds" and 3600 gives "1 hour".
        bool last = &p == &parts[3];
        // A negative span shows its parts with their signs rather than dropping them.
        if (p.value == 0 && !(last && text.empty()))
            continue;
        if (!text.empty())
            text += ", ";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lld %s%s", p.value, p.unit, p.value == 1 ? "" : "s");
        text += buf;
    }
    return text;
}

std::optional<std::string> get_netaddr(const unsigned char* a) {
    bool v4 = true;
    // Bytes 4 to 15 all zero make the first four bytes an IPv4 address.
    for (int i = 4; i < 16; ++i)
        v4 = v4 && a[i] == 0;
    char buf[64];
    if (v4) {
        if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0)
            return std::nullopt;
        std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        return std::string(buf);
    }
    // The first run of zero groups becomes "::"; later zero groups are written as "0".
    std::string text;
    bool in_run = false, run_done = false;
    for (int g = 0; g < 8; ++g) {
        // Each group is two bytes, high byte first; with %04x, groups 2001,0,0,0,0,0,0,1 come out
        // as "2001::0001", and 0,...,0,1 as "::0001".
        unsigned value = static_cast<unsigned>(a[2 * g] << 8 | a[2 * g + 1]);
        if (value == 0 && !run_done) {
            in_run = true;
            continue;
        }
        if (in_run) {
            text += "::";
            in_run = false;
            run_done = true;
        } else if (g > 0) {
            text += ":";
        }
        if (value) {
            std::snprintf(buf, sizeof buf, "%04x", value);
            text += buf;
        } else {
            text += "0";
        }
    }
    // A zero run reaching the last group still needs its "::", so 2001 followed by seven zero
    // groups gives "2001::".
    if (in_run)
        text += "::";
    return text;
}

} // namespace ulvek
