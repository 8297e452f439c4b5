/*
 * Tests for the wexam parsing helpers. They cover month abbreviation lookup, classifying an
 * access-log line into a request or one of the failure kinds, and converting a time text to
 * seconds. Line cases are table-driven, with each failure kind shown by the smallest line that
 * triggers it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "access_log_lines.h"
#include "parse.h"

namespace {

using wexam::LineKind;

// Lookup is exact and case-sensitive and returns a 0-based index. Wrong case, a prefix, a longer
// word or an empty string all give -1.
TEST(WexamMonths, AbbreviationsMatchExactly) {
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(wexam::getMonthIndex(names[i]), i) << names[i];
    for (const char* bad : {"jan", "JAN", "Ja", "Janu", "", "Foo"})
        EXPECT_EQ(wexam::getMonthIndex(bad), -1) << bad;
}

struct LineCase {
    const char* name;
    std::string line;
    LineKind kind;
    int32_t duration;
    std::string time_text;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class WexamLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WexamLine, TakenApart) {
    const LineCase& c = GetParam();
    wexam::ParsedLine p = wexam::parse_line(c.line.c_str());
    EXPECT_EQ(p.kind, c.kind);
    // Duration and time text are only meaningful for a Request. For the failure kinds, only the
    // kind is compared.
    if (c.kind == LineKind::Request) {
        EXPECT_EQ(p.duration, c.duration);
        // The parsed time is a pointer plus a length rather than a terminated string, so it is
        // copied by length.
        EXPECT_EQ(std::string(p.time_text, static_cast<size_t>(p.time_length)), c.time_text);
    }
}

// The time text carries no zone, so the expected parsed text appends " +0000". The parsed text
// runs up to the closing bracket.
const std::string kTime = "01/Mar/2024:10:00:00";

// The cases show the following rules. The duration is the token after the first closing bracket. A
// zero, a signed zero, a dash or a word is a bad duration. A line without a leading bracket is
// NoBracket. A missing, unclosed, short or malformed time field is BadTime. A duration too large
// for 32 bits is clamped to 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Lines, WexamLine,
    ::testing::Values(
        LineCase{"Plain", testkit::access_line(kTime, "1523"), LineKind::Request, 1523,
                 kTime + " +0000"},
        LineCase{"DurationLastOnLine", "[web1] 42\tx [" + kTime + " +0000]\n", LineKind::Request,
                 42, kTime + " +0000"},
        LineCase{"ZeroDuration", testkit::access_line(kTime, "0"), LineKind::BadDuration, 0, ""},
        LineCase{"SignedZeroDuration", testkit::access_line(kTime, "-0"), LineKind::BadDuration, 0,
                 ""},
        LineCase{"NoBracket", "GET /index.html 200\n", LineKind::NoBracket, 0, ""},
        LineCase{"DashDuration", testkit::access_line(kTime, "-"), LineKind::BadDuration, 0, ""},
        LineCase{"WordDuration", testkit::access_line(kTime, "abc"), LineKind::BadDuration, 0, ""},
        LineCase{"BracketAtEnd", "[web1]", LineKind::BadDuration, 0, ""},
        LineCase{"BracketThenNewline", "[web1]\n", LineKind::BadDuration, 0, ""},
        LineCase{"NoClosingBracket", "[web1 17 x\n", LineKind::BadDuration, 0, ""},
        LineCase{"NoTimeField", "[web1] 17 10.1.2.3 - - \"GET /\" 200\n", LineKind::BadTime, 0, ""},
        LineCase{"TimeFieldUnclosed", "[web1] 17 x [" + kTime + " +0000\n", LineKind::BadTime, 0,
                 ""},
        LineCase{"ShortTime", testkit::access_line("01/Mar/2024:10:00", "17"), LineKind::BadTime, 0,
                 ""},
        LineCase{"UnknownMonth", testkit::access_line("01/Mrz/2024:10:00:00", "17"),
                 LineKind::BadTime, 0, ""},
        LineCase{"LetterInHour", testkit::access_line("01/Mar/2024:1O:00:00", "17"),
                 LineKind::BadTime, 0, ""},
        LineCase{"HugeDurationKeptInRange", testkit::access_line(kTime, "99999999999"),
                 LineKind::Request, 2147483647, kTime + " +0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WexamTime, ReadAsLocalTimeIgnoringZone) {
    // Tests run with TZ=UTC; the zone in the text is not used.
    EXPECT_EQ(wexam::time_text_seconds("01/Mar/2024:10:00:00 +0200"), testkit::kBase);
    // 23:59:59 on the previous day is 10 hours and 1 second before the base, so 36000 + 1 seconds
    // are subtracted. The zone in the text is not used.
    EXPECT_EQ(wexam::time_text_seconds("29/Feb/2024:23:59:59 -0500"), testkit::kBase - 36001);
    // This value lies beyond 2^31 seconds, so it checks that the result is not cut to 32 bits.
    EXPECT_EQ(wexam::time_text_seconds("01/Jan/2100:00:00:00 +0000"), 4102444800LL);
}

} // namespace
