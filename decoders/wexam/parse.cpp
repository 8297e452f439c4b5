/*
 * Reads access logs through the zfile reader and appends each request's time and duration to
 * Requests. parse drives the loop: parse_line finds the duration after the first bracketed part
 * and the time text in the next bracket, time_text_seconds turns that text into epoch seconds as
 * local time, and Requests::add stores it. Lines without a bracket are passed over, lines with a
 * bad time or too long for the buffer are counted and reported once per file, and a bad duration
 * ends the file.
 */
#include "parse.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "zfile.h"

namespace wexam {

namespace {

// Column layout of a time text: day, month abbreviation, year, hour, minute, second.
struct Field {
    int column;
    int width;
};
// For "10/Oct/2000:13:55:36" the day sits at 0-1, the month at 3-5, the year at 7-10 and the hour,
// minute and second at 12, 15 and 18.
constexpr Field kDay{0, 2}, kMonth{3, 3}, kYear{7, 4}, kHour{12, 2}, kMinute{15, 2}, kSecond{18, 2};
constexpr Field kNumbers[] = {kDay, kYear, kHour, kMinute, kSecond};
constexpr struct {
    int column;
    char c;
} kSeparators[] = {{2, '/'}, {6, '/'}, {11, ':'}, {14, ':'}, {17, ':'}};
// Twenty characters reach through the seconds; anything after them, such as a zone offset, is
// neither checked nor used.
constexpr int kTimeTextMin = 20;

int field_value(const char* text, Field f) {
    int v = 0;
    // Only digits were checked, so values are not range-checked here; an hour of 99 goes on to
    // mktime.
    for (int i = 0; i < f.width; ++i)
        v = v * 10 + (text[f.column + i] - '0');
    return v;
}

int month_of(const char* text) {
    char month[4] = {text[kMonth.column], text[kMonth.column + 1], text[kMonth.column + 2], '\0'};
    return getMonthIndex(month);
}

// The length is tested before any column is read, so a short text is never read past its end.
bool time_text_well_formed(const char* text, int length) {
    if (length < kTimeTextMin)
        return false;
    for (Field f : kNumbers)
        for (int i = 0; i < f.width; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[f.column + i])))
                return false;
    for (auto s : kSeparators)
        if (text[s.column] != s.c)
            return false;
    // The lookup is exact, so "oct" gives -1 and the text is refused.
    return month_of(text) >= 0;
}

// A decimal number after optional blanks and sign; false when there are no digits.
bool read_number(const char* text, int32_t* value) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    // Out-of-range values are clamped rather than wrapped: "99999999999" becomes INT32_MAX.
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    *value = static_cast<int32_t>(v);
    return true;
}

void report_skipped(const char* name, long long skipped) {
    if (skipped > 0)
        std::fprintf(stderr,
                     "The file: %s: %lld lines skipped: too long, or with a short or malformed "
                     "time field.\n",
                     name, skipped);
}

} // namespace

int getMonthIndex(const char* abbreviation) {
    static const std::map<std::string, int> months = {
        {"Jan", 0}, {"Feb", 1}, {"Mar", 2}, {"Apr", 3}, {"May", 4},  {"Jun", 5},
        {"Jul", 6}, {"Aug", 7}, {"Sep", 8}, {"Oct", 9}, {"Nov", 10}, {"Dec", 11}};
    auto it = months.find(abbreviation);
    return it == months.end() ? -1 : it->second;
}

void Requests::add(std::string_view time_text, int32_t duration, int64_t time) {
    // text_offset starts at the pool's end, where the text is about to be appended.
    LogObject o{time, texts.size(), static_cast<uint32_t>(time_text.size()), duration};
    // Only the request just before is compared, so an equal text after a different one is stored
    // again.
    if (!items.empty() && this->time_text(items.back()) == time_text)
        o.text_offset = items.back().text_offset;
    else
        texts.append(time_text);
    items.push_back(o);
}

ParsedLine parse_line(const char* line) {
    ParsedLine p{LineKind::NoBracket, nullptr, 0, 0};
    // The duration token is taken two characters after the first ']', one separator assumed.
    const char* first = std::strchr(line, '[');
    if (!first)
        return p;
    const char* close = std::strchr(first, ']');
    p.kind = LineKind::BadDuration;
    if (!close || close[1] == '\0')
        return p;
    // close[1] is not the terminator here, so close + 2 is at most the string's end.
    const char* token = close + 2;
    // The token runs to the next blank; a trailing newline in it stops strtoll harmlessly.
    size_t token_length = std::strcspn(token, " ");
    std::string duration(token, token_length);
    // A duration of 0, as a token that is no number, marks a log of another format.
    if (!read_number(duration.c_str(), &p.duration) || p.duration == 0)
        return p;
    // Negative durations pass; only 0 and non-numbers mark another format.
    p.kind = LineKind::BadTime;
    // "[a] 120 x [10/Oct/2000:13:55:36 -0700]" gives duration 120 and the text inside the second
    // bracket.
    const char* open = std::strchr(first + 1, '[');
    if (!open)
        return p;
    const char* end = std::strchr(open + 1, ']');
    if (!end)
        return p;
    p.time_text = open + 1;
    // With a zone offset the length is 26: twenty characters plus " -0700".
    p.time_length = static_cast<int>(end - p.time_text);
    if (!time_text_well_formed(p.time_text, p.time_length))
        return p;
    p.kind = LineKind::Request;
    return p;
}

int64_t time_text_seconds(const char* text) {
    std::tm tm{};
    tm.tm_mday = field_value(text, kDay);
    // Here the month is known to be 0 to 11, since the text passed time_text_well_formed.
    tm.tm_mon = month_of(text);
    tm.tm_year = field_value(text, kYear) - 1900;
    tm.tm_hour = field_value(text, kHour);
    tm.tm_min = field_value(text, kMinute);
    tm.tm_sec = field_value(text, kSecond);
    // tm_isdst of -1 lets mktime decide whether daylight saving applies to that local time.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

int parse(const char* name, Requests& requests, int follow, bool* unreadable) {
    // The reader tells, when it is closed, whether the log could be opened and read.
    auto close = [unreadable](zfile* z) {
        // failed is merged with OR, so one unreadable log keeps *unreadable set for the rest of
        // the run.
        if (unreadable && z)
            *unreadable = *unreadable || z->failed;
        zclose(z);
    };
    // The deleter runs on every return, so the reader's flags are merged even when parsing stops
    // early.
    std::unique_ptr<zfile, decltype(close)> z(zopen(name), close);
    if (!z) {
        std::perror("zopen");
        if (unreadable)
            *unreadable = true;
        return 0;
    }
    // With follow set, the reader goes on to the rotated parts after this one ends.
    if (follow)
        zuncompress(z.get(), 1);
    char line[kLineSize];
    // Requests of one second share their time text; convert each distinct one once.
    char last_text[kTimeTextMin] = {};
    int64_t last_time = -1;
    long long skipped = 0;
    while (zgets(line, sizeof line, z.get())) {
        // A line longer than the buffer has had its rest discarded; it is counted rather than
        // parsed from a fragment.
        if (z->cut) {
            ++skipped;
            continue;
        }
        ParsedLine p = parse_line(line);
        if (p.kind == LineKind::NoBracket)
            continue;
        if (p.kind == LineKind::BadTime) {
            ++skipped;
            continue;
        }
        // The requests already added from this log stay in requests.
        if (p.kind == LineKind::BadDuration) {
            std::fprintf(stderr,
                         "The file: %s does not appear to be in the correct format for the Wexam "
                         "access_log parser.\n",
                         name);
            report_skipped(name, skipped);
            return 0;
        }
        // Only twenty characters are compared, so texts that differ only after the seconds reuse
        // the earlier conversion.
        if (last_time == -1 || std::memcmp(last_text, p.time_text, kTimeTextMin) != 0) {
            last_time = time_text_seconds(p.time_text);
            std::memcpy(last_text, p.time_text, kTimeTextMin);
        }
        // A stored -1 always forces a new conversion, so -1 here comes from the mktime call just
        // made.
        if (last_time == -1) {
            std::fprintf(stderr, "Failure in mktime()\n");
            report_skipped(name, skipped);
            return 0;
        }
        requests.add(std::string_view(p.time_text, static_cast<size_t>(p.time_length)), p.duration,
                     last_time);
    }
    // Returns 1 even when the reader set failed; that reaches the caller through *unreadable.
    report_skipped(name, skipped);
    return 1;
}

} // namespace wexam
