/*
 * Turns raw dump values into report text: second counts become dates and times, minute counts
 * become hh:mm, hot-spare denominators become policy names, and single values pass through
 * printf-style formats from the report tables. Every formatter returns a pointer into its own
 * static buffer, so a result stays valid only until the next call of the same function.
 * format_into sizes the buffer for the three printf-style helpers.
 */
#include "report_format.h"

#include "field_printers.h"
#include "settings.h"
#include "text.h"

#include <cstdarg>
#include <string>

namespace kablo {

namespace {

const int monthdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every fourth year counts as a leap year, with no century rule.
bool leap(uint32_t year) { return year % 4 == 0; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The formats come from the report tables, never from a dump.
void format_into(std::string& buf, const char* format, ...)
{
    // The argument list is copied before the measuring call because vsnprintf consumes it, and the
    // copy drives the writing call. The string is sized to the measured length, and the write uses
    // one extra byte for the string's own terminator. A negative or zero result leaves the buffer
    // empty.
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    buf.assign(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(buf.data(), buf.size() + 1, format, again);
    va_end(again);
}
#pragma GCC diagnostic pop

}  // namespace

const char* timeformat(uint32_t seconds, int kind)
{
    static char buf[64];
    bool trace = debugf & DBG_TIME;
    FILE* t = std_streams.out;
    uint32_t s = seconds % 60, m = (seconds / 60) % 60, h = (seconds / 3600) % 24, days = seconds / 86400;
    if (trace) {
        std::fprintf(t, "DEBUG: secs %u\n", seconds);
        std::fprintf(t, "DEBUG: days %u hms %02u:%02u:%02u\n", days, h, m, s);
    }
    bool whole_day = days > 0;
    uint32_t year = 1, length = 365;
    // Counting starts at year 1 with 365 days, and each next year's length is set after the
    // increment, so year 4 is the first 366-day year. For 400 days, year 1 takes 365 and leaves 35
    // in year 2. January then takes 31 and leaves 4 in February, so the date prints as 02/05/02.
    while (days >= length) {
        days -= length;
        ++year;
        if (trace)
            std::fprintf(t, "DEBUG: year %u len %u daysremain %u\n", year, length, days);
        length = leap(year) ? 366 : 365;
    }
    uint32_t month = 1;
    for (;;) {
        uint32_t mlen = static_cast<uint32_t>(monthdays[month - 1]) + (month == 2 && leap(year) ? 1 : 0);
        if (days < mlen || month == 12)
            break;
        days -= mlen;
        ++month;
        if (trace && whole_day)
            std::fprintf(t, "DEBUG: month %u len %u daysremain %u\n", month, mlen, days);
    }
    uint32_t day = days + 1;
    if (trace && whole_day)
        std::fprintf(t, "DEBUG: days %u\n", day);
    if (kind == 1)
        std::snprintf(buf, sizeof buf, "%02u/%02u/%02u", month, day, year % 100);
    else if (kind == 2)
        std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", h, m, s);
    else
        std::snprintf(buf, sizeof buf, "%02u/%02u/%02u %02u:%02u:%02u", month, day, year % 100, h, m, s);
    return buf;
}

const char* hhmm(const char* text)
{
    static char buf[32];
    if (!text || !*text)
        return nullptr;
    int32_t n = atox(text, 10);
    // Division and remainder by 60 split the minute count, so 90 gives 01:30.
    std::snprintf(buf, sizeof buf, "%02d:%02d", n / 60, n % 60);
    return buf;
}

const char* hspolicytype(const char* text)
{
    if (!text || !*text)
        return "Unknown";
    int32_t v = atox(text, 10);
    if (v == -1)
        return "Recommended";
    if (v == 0)
        return "No Hot Spares";
    return v > 0 ? "Custom" : "Unknown";
}

void printline(FILE* out, const char* label, const char* value)
{
    std::fprintf(out, "%-31s%s\n", txt(label), txt(value));
}

const char* iformat(const char* format, int32_t value)
{
    static std::string buf;
    format_into(buf, format, value);
    return buf.c_str();
}

const char* iformat_na(const char* format, int32_t value, int32_t marker)
{
    static std::string buf;
    // The marker value returns the literal N/A and leaves this function's buffer untouched.
    if (value == marker)
        return "N/A";
    format_into(buf, format, value);
    return buf.c_str();
}

const char* vformat(const char* format, const char* text)
{
    static std::string buf;
    format_into(buf, format, txt(text));
    return buf.c_str();
}

void child_print_timestamp(FILE* out, const node* n, const char* name, const char* label, int column)
{
    const char* key = node_key(node_find_child(n, name));
    // An empty key prints no line at all. Otherwise the key is read as a base-10 second count and
    // shown as both date and time.
    if (!*key)
        return;
    std::fprintf(out, "%s:%*s%s\n", txt(label), label_fill(label, column), "",
                 timeformat(static_cast<uint32_t>(atox(key, 10)), 3));
}

}  // namespace kablo
