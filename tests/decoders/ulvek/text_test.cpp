/*
 * Checks the ulvek text helpers against fixed tables. The helpers turn a count of seconds into a
 * spelled-out duration, a 16-byte address buffer into optional text, and a tag, a UTC broken-down
 * time and a word into a fixed-width stamp line. A fourth helper trims an 8-byte field. Each
 * table-driven loop streams its input into the failure message so that a failing row can be
 * identified.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "text.h"
#include "utmp_record.h"

namespace {

// The expected texts drop zero-valued units, except that zero itself gives "0 seconds". They use
// the singular only for a value of exactly 1. For example, 90061 = 86400 + 3600 + 60 + 1 gives one
// of each unit.
TEST(UlvekDuration, Texts) {
    struct {
        long long seconds;
        const char* text;
    } cases[] = {
        {90061, "1 day, 1 hour, 1 minute, 1 second"},
        {0, "0 seconds"},
        {7200, "2 hours"},
        {5405, "1 hour, 30 minutes, 5 seconds"},
        {172800 + 120, "2 days, 2 minutes"},
        {59, "59 seconds"},
        {86400, "1 day"},
        {-30, "-30 seconds"},
        // A negative span keeps every part instead of losing the minutes.
        {-90, "-1 minutes, -30 seconds"},
        {-86400 - 1, "-1 days, -1 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ulvek::get_duration(c.seconds), c.text) << c.seconds;
}

TEST(UlvekNetaddr, Texts) {
    using Bytes = std::array<unsigned char, 16>;
    struct {
        Bytes addr;
        // The expected texts print a buffer with only its first four bytes set as a dotted quad.
        // Other addresses are printed as four-digit hex groups. Only the first run of zero groups
        // becomes "::", and later zero groups print as a single "0".
        const char* text; // nullptr: no address
    } cases[] = {
        {{}, nullptr},
        {{10, 0, 0, 1}, "10.0.0.1"},
        {{192, 168, 200, 254}, "192.168.200.254"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::0001"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:0db8::0001"},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x02, 0xb3, 0xff, 0, 0, 0, 1},
         "fe80::0202:b3ff:0:0001"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "2001:0db8:0001::"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 1}, "::ffff:0a00:0001"},
        {{0x20, 0x01, 0, 0, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, "2001::0db8:0:0:0:0:0007"},
    };
    for (const auto& c : cases) {
        // The helper returns an optional, and value_or keeps the comparison from throwing when a
        // text was expected but none came back.
        auto text = ulvek::get_netaddr(c.addr.data());
        if (!c.text)
            EXPECT_FALSE(text.has_value());
        else
            EXPECT_EQ(text.value_or("(none)"), c.text);
    }
}

TEST(UlvekStamp, TagColumnAndWord) {
    // 3723 = 3600 + 120 + 3, so the clock reads 1 h 2 min 3 s past the base time.
    std::tm t = ulvek::utc_time(1709287200 + 3723); // 01 Mar 2024 11:02:03
    // The tag fills an 8-column field, followed by the date as month/day/two-digit year, the time,
    // and the word left-justified in a padded column.
    EXPECT_EQ(ulvek::get_stamp('A', t, "login"),
              "A       03/01/24 11:02:03 login                    ");
    EXPECT_EQ(ulvek::get_stamp(' ', ulvek::utc_time(0), "reboot"),
              "        01/01/70 00:00:00 reboot                   ");
}

// The std::string(ptr, 8) constructor keeps embedded NUL bytes, so each field is exactly the 8
// bytes the helper is given.
TEST(UlvekFieldText, TrimmedAndBounded) {
    struct {
        std::string field; // exactly 8 bytes
        const char* text;
    } cases[] = {
        {std::string("  ab c \0zz", 8), "ab c"},  {std::string("abcdefgh", 8), "abcdefgh"},
        {std::string("\0abcdefg", 8), ""},        {std::string("        ", 8), ""},
        {std::string("\tx\t\0\0\0\0\0", 8), "x"},
    };
    for (const auto& c : cases) {
        auto bytes = reinterpret_cast<const unsigned char*>(c.field.data());
        // The expected texts show that reading stops at the first NUL or after 8 bytes, and that
        // surrounding spaces and tabs are trimmed. A NUL in the first byte gives an empty text
        // even though letters follow it.
        EXPECT_EQ(ulvek::strndup(bytes, 8), c.text);
    }
}

} // namespace
