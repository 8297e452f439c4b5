// Flag and state printers, name tables and the event-log time helpers.
#include "extension_kit.h"
#include "framework/getlog_time.h"
#include "framework/names.h"
#include "framework/printers.h"
#include "framework/time_fields.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace printers_test {
namespace {

using testkit::ExtensionTest;

// Names the three single bits it knows and gives the fallback text for any other value, including
// values with more than one bit set.
const char* sampleFlagName(std::uint32_t bit) {
    switch (bit) {
    case 0x80000000:
        return "TOP";
    case 0x1:
        return "BOTTOM";
    case 0x10:
        return "MIDDLE";
    default:
        return "Unknown sample flag";
    }
}

TEST_F(ExtensionTest, PrintFlagBitsPrintsEachSetBitHighestFirst) {
    // Indent 2 is written as one " " call per column before the name. Bit 0x80000000 is printed
    // before bit 0x1, so bits go from the highest down.
    brendl::printFlagBits(2, sampleFlagName, 0x80000001);
    EXPECT_EQ(host.output, "  TOP\n  BOTTOM\n");
    EXPECT_EQ(host.outputCalls, (std::vector<std::string>{" ", " ", "TOP\n", " ", " ", "BOTTOM\n"}));

    host.clearLogs();
    // 0x112 has bits 0x100, 0x10 and 0x2, giving the fallback, MIDDLE and the fallback again.
    // Indent 0 writes no blanks.
    brendl::printFlagBits(0, sampleFlagName, 0x00000112);
    EXPECT_EQ(host.output, "Unknown sample flag\nMIDDLE\nUnknown sample flag\n");

    host.clearLogs();
    brendl::printFlagBits(4, sampleFlagName, 0);
    EXPECT_EQ(host.output, "");
}

TEST_F(ExtensionTest, PrintIndentedNameNamesTheWholeValue) {
    // 0x11 is looked up as one value, not bit by bit, so the fallback text appears even though bit
    // 0x10 alone has a name.
    brendl::printIndentedName(3, sampleFlagName, 0x11);
    EXPECT_EQ(host.output, "   Unknown sample flag\n");
    host.clearLogs();
    brendl::printIndentedName(0, sampleFlagName, 0x10);
    EXPECT_EQ(host.output, "MIDDLE\n");
}

TEST_F(ExtensionTest, NameRowsBelongToTheirFlavours) {
    using brendl::flavourBit;
    using brendl::Flavour;
    // Value 2 has two rows with disjoint flavour sets, and nameOf returns the row that matches the
    // current profile. A row given no set matches every profile, and an absent value such as 3
    // returns the fallback.
    const brendl::NameRow rows[] = {
        {1, "everywhere"},
        {2, "second platform", static_cast<brendl::FlavourSet>(flavourBit(Flavour::n2) | flavourBit(Flavour::o2))},
        {2, "first platform", static_cast<brendl::FlavourSet>(flavourBit(Flavour::n1) | flavourBit(Flavour::o1))},
    };
    EXPECT_STREQ(brendl::nameOf(rows, 1, "Unknown"), "everywhere");
    EXPECT_STREQ(brendl::nameOf(rows, 2, "Unknown"), "first platform");
    EXPECT_STREQ(brendl::nameOf(rows, 3, "Unknown"), "Unknown");
    brendl::useProfile(&brendl::flavours::o2);
    EXPECT_STREQ(brendl::nameOf(rows, 2, "Unknown"), "second platform");
}

std::uint32_t packTime(unsigned month, unsigned day, unsigned year, unsigned hour, unsigned minute, unsigned second) {
    // Month takes bits 28 to 31, day 23 to 27, years since 1994 bits 17 to 22, hour 12 to 16,
    // minute 6 to 11 and second 0 to 5. The fields are wider than their ranges, so month 15 or
    // second 62 can be packed, and year 2057 is the largest.
    return month << 28 | day << 23 | (year - 1994) << 17 | hour << 12 | minute << 6 | second;
}

TEST(GetlogTime, ShiftsFiveHoursBack) {
    // 180'000'000'000 ticks of 100 ns is 5 × 3600 × 10^7, that is five hours, so only the extra
    // 123 ticks remain.
    std::int64_t in = 180'000'000'123, out = 0;
    brendl::getlog_shift_time(&in, &out);
    EXPECT_EQ(out, 123);
}

// Within five hours of the earliest time the result holds there instead of wrapping round.
TEST(GetlogTime, TheEarliestTimesHoldAtTheEarliest) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kFiveHours = 180'000'000'000;
    const struct {
        std::int64_t in, want;
    } cases[] = {
        {kMin, kMin},
        {kMin + kFiveHours - 1, kMin},
        {kMin + kFiveHours, kMin},
        {kMin + kFiveHours + 1, kMin + 1},
    };
    for (const auto& c : cases) {
        std::int64_t out = 0;
        brendl::getlog_shift_time(&c.in, &out);
        EXPECT_EQ(out, c.want) << c.in;
    }
}

TEST(GetlogTime, TextIsFiveHoursEarlier) {
    const struct {
        std::uint32_t packed;
        const char* text;
    } cases[] = {
        {packTime(3, 15, 2008, 19, 5, 9), "03/15/2008 14:05:09"},
        {packTime(3, 1, 2008, 0, 30, 0), "02/29/2008 19:30:00"},   // leap day
        {packTime(3, 1, 2007, 0, 30, 0), "02/28/2007 19:30:00"},
        {packTime(5, 1, 2010, 3, 0, 0), "04/30/2010 22:00:00"},    // hour 3 on the 1st
        {packTime(1, 1, 2000, 4, 59, 59), "12/31/1999 23:59:59"},  // across the year
        {packTime(1, 1, 1994, 5, 0, 0), "01/01/1994 00:00:00"},
        {0xFFFFFFFF, "00/00/00 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[20];
        // The return value is the number of characters written, 19 here, and a 20-byte buffer
        // holds them plus the terminator.
        EXPECT_EQ(brendl::getlog_time_text(c.packed, text, sizeof text), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(GetlogTime, UnpackFillsEveryField) {
    brendl::UnpackedTime t{};
    brendl::getlog_unpack_time(packTime(7, 4, 2009, 12, 34, 56), &t);
    EXPECT_EQ(t.year, 2009);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 4);
    // Hour 12 becomes 7 after the shift. Weekdays count from Sunday as 0, consistent with
    // 2000-02-29, a Tuesday, giving 2 below.
    EXPECT_EQ(t.weekday, 6);  // a Saturday
    EXPECT_EQ(t.hour, 7);
    EXPECT_EQ(t.minute, 34);
    EXPECT_EQ(t.second, 56);
    // Packed times carry no fraction of a second, so hundredths is always 0 here.
    EXPECT_EQ(t.hundredths, 0);

    brendl::getlog_unpack_time(0xFFFFFFFF, &t);
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.month, 0);
    EXPECT_EQ(t.weekday, 0);
}

TEST(GetlogTime, FieldsOutOfRangeCarryOver) {
    char text[20];
    // Month 0 is December of the year before, day 0 the last day of the month before.
    brendl::getlog_time_text(packTime(0, 10, 2001, 12, 0, 0), text, sizeof text);
    EXPECT_STREQ(text, "12/10/2000 07:00:00");
    brendl::getlog_time_text(packTime(3, 0, 2004, 12, 0, 0), text, sizeof text);
    EXPECT_STREQ(text, "02/29/2004 07:00:00");
    // Second 62 carries into 1 minute and 2 seconds, making minute 64, which carries into 1 hour
    // and 4 minutes. Hour 32 then becomes one day and 8 hours, and the shift gives 03:04:02. Month
    // 15 of 2057 is March 2058, and day 32 of March is April 1.
    brendl::getlog_time_text(packTime(15, 31, 2057, 31, 63, 62), text, sizeof text);
    EXPECT_STREQ(text, "04/01/2058 03:04:02");
    // A short buffer is cut, never overrun.
    char small[6];
    // Five characters plus the terminator fill the six bytes, and the return value counts only
    // what was written.
    EXPECT_EQ(brendl::getlog_time_text(packTime(3, 15, 2008, 19, 5, 9), small, sizeof small), 5);
    EXPECT_STREQ(small, "03/15");
}

// Every time converts without overflow, the most negative ones included; only times from 1601 on
// belong to the calendar that commands show.
TEST(TimeFields, EdgeTimesConvertAndOnlyTimesFrom1601AreInTheCalendar) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t time;
        bool inCalendar;
        int year, month, day, hour, minute, second, milliseconds;
    } cases[] = {
        {0, true, 1601, 1, 1, 0, 0, 0, 0},
        {-1, false, 1600, 12, 31, 23, 59, 59, 999},
        {9'999'999, true, 1601, 1, 1, 0, 0, 0, 999},
        {kMax, true, 30828, 9, 14, 2, 48, 5, 477},
        {kMin, false, -27627, 4, 19, 21, 11, 54, 522},
        {kMin + 9'999'999, false, -27627, 4, 19, 21, 11, 55, 522},
        {static_cast<std::int64_t>(0x8000000012345678), false, -27627, 4, 19, 21, 12, 25, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(brendl::timeInCalendar(c.time), c.inCalendar);
        brendl::TimeFields f = brendl::timeToTimeFields(c.time);
        EXPECT_EQ(f.year, c.year);
        EXPECT_EQ(f.month, c.month);
        EXPECT_EQ(f.day, c.day);
        EXPECT_EQ(f.hour, c.hour);
        EXPECT_EQ(f.minute, c.minute);
        EXPECT_EQ(f.second, c.second);
        EXPECT_EQ(f.milliseconds, c.milliseconds);
    }
}

TEST(TimeFields, RoundTripsKnownDates) {
    const struct {
        brendl::TimeFields fields;
        std::int64_t time;
    } cases[] = {
        {{1601, 1, 1, 0, 0, 0, 0, 1}, 0},
        {{1970, 1, 1, 0, 0, 0, 0, 4}, 116'444'736'000'000'000},
        {{2000, 2, 29, 23, 59, 59, 990, 2}, 125'963'423'999'900'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.year);
        EXPECT_EQ(brendl::timeFieldsToTime(c.fields), c.time);
        brendl::TimeFields back = brendl::timeToTimeFields(c.time);
        EXPECT_EQ(back.year, c.fields.year);
        EXPECT_EQ(back.month, c.fields.month);
        EXPECT_EQ(back.day, c.fields.day);
        EXPECT_EQ(back.hour, c.fields.hour);
        EXPECT_EQ(back.minute, c.fields.minute);
        EXPECT_EQ(back.second, c.fields.second);
        EXPECT_EQ(back.milliseconds, c.fields.milliseconds);
        EXPECT_EQ(back.weekday, c.fields.weekday);
    }
}

}  // namespace
}  // namespace printers_test
