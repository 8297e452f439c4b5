// Session pairing and durations of the combined report against `last -f FILE -F -x` on the
// same file.
//
// Where the two differ by design, the check says so: `last` ends a session by a logout on
// the same line whatever its user, and ends a boot's uptime only at a shutdown (a boot after
// a crash leaves it "still running" or ending at a later shutdown); the combined report pairs
// a logout with a login of the same user and line, and a boot with the next boot or shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "regex_text.h"
#include "utmp_fixture.h"

namespace {

using testkit::boot;
using testkit::login;
using testkit::logout;
using testkit::shutdown;

// A session or uptime: who, where, when it began and, when paired, how long it lasted.
struct Span {
    std::string user; // "reboot" for an uptime
    std::string line;
    long long start;
    std::optional<long long> length;
};

long long parse_time(const std::string& text, const char* format) {
    std::tm tm{};
    strptime(text.c_str(), format, &tm);
    return static_cast<long long>(timegm(&tm));
}

std::vector<Span> last_spans(const std::string& text) {
    const std::string stamp = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4})";
    const testkit::Regex re("^(\\S+) +(.*?) +(" + stamp + ")( - (" + stamp + "))?");
    std::vector<Span> spans;
    std::istringstream in(text);
    std::string l;
    testkit::RegexMatch m;
    while (std::getline(in, l)) {
        // Run-level changes, shutdowns and the closing "<file> begins" line are no spans.
        if (!re.search(l, &m) || m[1] == "runlevel" || m[1] == "shutdown" ||
            m[2] == "begins")
            continue;
        std::string line =
            m[1] == "reboot" ? "" : std::string(m[2]).substr(0, std::string(m[2]).find(' '));
        Span s{m[1], line, parse_time(m[3], "%a %b %d %H:%M:%S %Y"), std::nullopt};
        if (m.matched[5])
            s.length = parse_time(m[5], "%a %b %d %H:%M:%S %Y") - s.start;
        spans.push_back(s);
    }
    return spans;
}

long long duration_seconds(const std::string& text) {
    static const std::map<std::string, long long> units = {
        {"day", 86400}, {"hour", 3600}, {"minute", 60}, {"second", 1}};
    long long total = 0;
    static const testkit::Regex part(R"((-?\d+) (day|hour|minute|second)s?)");
    for (const testkit::RegexMatch& m : part.all(text))
        total += std::stoll(m[1]) * units.at(m[2]);
    return total;
}

std::vector<Span> report_spans(const std::string& text) {
    const testkit::Regex login_re(
        R"(^. {6} (\d\d/\d\d/\d\d \d\d:\d\d:\d\d) login +(\S+) pid \d+ on (\S+)(?: from \S+)?(?: for (.*))?$)");
    const testkit::Regex boot_re(R"(^. {6} (\d\d/\d\d/\d\d \d\d:\d\d:\d\d) reboot +\S+(?: uptime (.*))?$)");
    std::vector<Span> spans;
    std::istringstream in(text);
    std::string l;
    testkit::RegexMatch m;
    while (std::getline(in, l)) {
        Span s;
        if (login_re.match(l, &m)) {
            s = {m[2], m[3], parse_time(m[1], "%m/%d/%y %H:%M:%S"), std::nullopt};
            if (m.matched[4])
                s.length = duration_seconds(m[4]);
        } else if (boot_re.match(l, &m)) {
            s = {"reboot", "", parse_time(m[1], "%m/%d/%y %H:%M:%S"), std::nullopt};
            if (m.matched[2])
                s.length = duration_seconds(m[2]);
        } else {
            ADD_FAILURE() << "unexpected report line: " << l;
            continue;
        }
        spans.push_back(s);
    }
    return spans;
}

TEST(UlvekLastCheck, PairingAndDurationsAgree) {
    testkit::ScratchDir dir;
    testkit::make_utmp(
        dir, "wtmp",
        {boot("2024-03-01T08:00:00"),
         {1, 51, "~~", "runlevel", "~", "6.1.0-spa", "0.0.0.0", "2024-03-01T08:00:05"},
         login("admin", "pts/0", 1201, "10.0.0.1", "2024-03-01T10:00:00"),
         login("svc", "pts/1", 1202, "2001:db8::1", "2024-03-01T10:10:00"),
         logout("admin", "pts/0", 1201, "2024-03-01T11:30:05"),
         login("admin", "pts/2", 1203, "10.0.0.1", "2024-03-01T12:00:00"),
         logout("svc", "pts/1", 1202, "2024-03-01T12:45:10"),
         login("root", "tty1", 1204, "0.0.0.0", "2024-03-01T13:00:00"),
         shutdown("2024-03-01T18:00:00"),
         boot("2024-03-02T07:00:00"),
         login("admin", "pts/0", 1301, "10.0.0.2", "2024-03-02T09:00:00"),
         logout("admin", "pts/0", 1301, "2024-03-02T09:00:59"),
         login("ops", "pts/3", 1302, "10.0.0.3", "2024-03-02T10:00:00"),
         boot("2024-03-03T08:00:00"),
         login("admin", "pts/0", 1401, "10.0.0.1", "2024-03-03T09:00:00"),
         logout("admin", "pts/0", 1401, "2024-03-04T10:01:01"),
         login("admin", "pts/1", 1402, "10.0.0.1", "2024-03-04T11:00:00"),
         shutdown("2024-03-05T12:00:00"),
         boot("2024-03-05T12:05:00")});
    testkit::Output last = testkit::run_shell(dir, "last -f wtmp -F -x");
    ASSERT_EQ(last.status, 0) << last.err;
    testkit::Output ours = testkit::run_program(dir, ULVEK_BIN, {"-C", "wtmp"});
    ASSERT_EQ(ours.status, 0);

    std::vector<Span> theirs = last_spans(last.out);
    std::vector<Span> mine = report_spans(ours.out);
    ASSERT_EQ(mine.size(), 12u) << ours.out;
    ASSERT_EQ(theirs.size(), mine.size()) << last.out;

    std::vector<long long> boots;
    for (const Span& s : mine)
        if (s.user == "reboot")
            boots.push_back(s.start);
    int compared = 0;
    for (const Span& s : mine) {
        const Span* match = nullptr;
        for (const Span& t : theirs)
            if (std::tie(t.user, t.line, t.start) == std::tie(s.user, s.line, s.start))
                match = &t;
        ASSERT_NE(match, nullptr) << s.user << " " << s.line << " " << s.start;
        // An uptime ended by the next boot (a crash): last has no end for it at that boot.
        bool crash_ended =
            s.user == "reboot" && s.length &&
            std::find(boots.begin(), boots.end(), s.start + *s.length) != boots.end();
        if (crash_ended) {
            EXPECT_NE(match->length, s.length) << s.start;
            continue;
        }
        EXPECT_EQ(match->length, s.length) << s.user << " " << s.line << " " << s.start;
        ++compared;
    }
    EXPECT_EQ(compared, 11);
}

} // namespace
