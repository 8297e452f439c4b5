/*
 * Groups requests into fixed-length time windows and prints a table that counts each window's
 * requests by duration class. createBuckets must run first: it sorts requests.items in place, and
 * the buckets it makes are index ranges into that sorted array, which processBuckets then reads.
 * Both print through _o and return 1.
 */
#include "buckets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "report_out.h"

namespace wexam {

namespace {

constexpr int kClasses = 6;
constexpr int kMicros = 1000000;
constexpr int kClassSeconds = 60;
constexpr char kRule[] =
    "---------------------------   --------  ------ ------ ------ ------ ------ ------";

// Requests, the six classes, and the filtered ones.
struct Counts {
    long long requests = 0;
    std::array<long long, kClasses> classes{};
    long long filtered = 0;
};

// Class of a request by whole seconds: up to 60 is "0-1", 61-120 "1-2", ..., above 300 "5+".
int duration_class(long long seconds) {
    if (seconds <= kClassSeconds)
        return 0;
    // (seconds - 1) / 60 puts 61 to 120 in class 1 and 300 in class 4; 301 and above are capped at
    // class 5.
    return static_cast<int>(std::min<long long>((seconds - 1) / kClassSeconds, kClasses - 1));
}

void print_row(const std::string& first, const Counts& c) {
    char line[4096];
    std::snprintf(line, sizeof line, "%-27s   %8lld  %6lld %6lld %6lld %6lld %6lld %6lld",
                  first.c_str(), c.requests, c.classes[0], c.classes[1], c.classes[2], c.classes[3],
                  c.classes[4], c.classes[5]);
    _o(line);
}

} // namespace

int createBuckets(Requests& requests, std::vector<Bucket>& buckets, int interval) {
    auto& items = requests.items;
    std::sort(items.begin(), items.end(),
              [&requests](const LogObject& a, const LogObject& b) {
                  return logobj_cmp(requests, a, b);
              });
    if (items.empty())
        return 1;
    // Windows are anchored at the earliest request; limit is the exclusive end of the current
    // window.
    int64_t limit = items.front().time + interval;
    size_t begin = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].time < limit)
            continue;
        // One raise per bucket, however far beyond the limit the request lies.
        if (i > begin)
            buckets.push_back({begin, i});
        limit += interval;
        begin = i;
    }
    // The run still open at the end always becomes a bucket, so a non-empty array gives at least
    // one; the i > begin test keeps every bucket non-empty.
    buckets.push_back({begin, items.size()});
    return 1;
}

int processBuckets(const Requests& requests, const std::vector<Bucket>& buckets, int filter,
                   bool exclude) {
    char line[4096];
    std::snprintf(line, sizeof line, "%43s%s", "", "Duration in minutes");
    _o(line);
    if (filter > 0) {
        std::snprintf(line, sizeof line, "%43s(excluding durations of less than %d seconds)", "",
                      filter);
        _o(line);
    }
    _o("Start Time                    Requests     0-1    1-2    2-3    3-4    4-5     5+");
    _o(kRule);
    Counts totals;
    for (const Bucket& b : buckets) {
        Counts c;
        for (size_t i = b.begin; i < b.end; ++i) {
            // Microseconds are truncated to whole seconds: 59999999 counts as 59.
            long long seconds = requests.items[i].duration / kMicros;
            ++c.requests;
            // A filtered request still counts in requests and filtered, but in no duration class.
            if (seconds < filter)
                ++c.filtered;
            else
                ++c.classes[duration_class(seconds)];
        }
        // Under -x a bucket whose every request was filtered is not printed, yet it still adds to
        // the totals.
        if (!(exclude && c.filtered >= c.requests))
            print_row(std::string(requests.time_text(requests.items[b.begin])), c);
        totals.requests += c.requests;
        totals.filtered += c.filtered;
        for (int k = 0; k < kClasses; ++k)
            totals.classes[k] += c.classes[k];
    }
    // The rule above the totals is dropped only under -x when every request was filtered; the
    // Totals row is always printed.
    if (!(exclude && totals.filtered >= totals.requests))
        _o(kRule);
    print_row("Totals", totals);
    return 1;
}

} // namespace wexam
