/*
 * Table tests of the driver's text helpers: splitting a record on a separator into a fixed number
 * of fields, reading a leading number, laying out three columns, naming bytes, and in-place line
 * editing, flag setting and word splitting.
 */
#include "analysis_driver/text.h"

#include <gtest/gtest.h>

using namespace hessel;

namespace {

TEST(Text, SplitGivesExactlyNFields)
{
    struct row {
        const char* text;
        int n;
        std::vector<std::string> fields;
    };
    // Missing fields are padded with empty strings and fields past n are dropped, not joined into
    // the last; a newline stays part of its field.
    const row rows[] = {
        {"a::b", 6, {"a", "", "b", "", "", ""}},
        {"key:spec:v1:v2:v3:v4:dropped:too", 6, {"key", "spec", "v1", "v2", "v3", "v4"}},
        {"integrity::0123:\n", 6, {"integrity", "", "0123", "\n", "", ""}},
        {"", 3, {"", "", ""}},
        {":", 3, {"", "", ""}},
        {"no separator", 2, {"no separator", ""}},
    };
    for (const row& r : rows)
        EXPECT_EQ(split(r.text, ':', r.n), r.fields) << r.text;
}

TEST(Text, AtoxReadsLeadingNumber)
{
    struct row {
        const char* text;
        int base;
        int32_t value;
    };
    // Leading whitespace and a sign are skipped, an 0x or 0X prefix switches to base 16 whatever
    // base is given, reading stops at the first digit invalid for the base, and the value wraps to
    // 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    const row rows[] = {
        {" -12", 10, -12},      {"-12x", 10, -12},       {"0x1F", 10, 31},     {"12:", 10, 12},
        {"", 10, 0},            {"\t\r\n 7", 10, 7},     {"0X1f", 10, 31},     {"-0x10", 10, -16},
        {"z", 36, 35},          {"19", 8, 1},            {"abc", 10, 0},       {"-", 10, 0},
        {"4294967297", 10, 1},  {"2147483648", 10, INT32_MIN},
    };
    for (const row& r : rows)
        EXPECT_EQ(atox(r.text, r.base), r.value) << r.text;
    EXPECT_EQ(atox(nullptr, 10), 0);
}

TEST(Text, FormatColumnsLaysOutThreeTexts)
{
    struct row {
        const char* left;
        const char* centre;
        const char* right;
        int width;
        std::string line;
    };
    // In the first row gaps of 3 and 5 blanks make "a", "b" and "c" fill exactly 11 columns.
    const row rows[] = {
        {"a", "b", "c", 11, "a   b     c"},
        // gaps of exactly 0 become 1
        {"abcd", "x", "y", 10, "abcd x    y"},
        // a negative gap gives its magnitude in blanks
        {"abcdefgh", "mid", "r", 10, "abcdefgh     mid   r"},
        {nullptr, nullptr, nullptr, 4, "    "},
    };
    for (const row& r : rows)
        EXPECT_EQ(format_columns(r.left, r.centre, r.right, r.width), r.line) << r.width;
}

TEST(Text, CmapNamesEveryByte)
{
    struct row {
        int c;
        const char* name;
    };
    // Control bytes show as ^ and a letter, 0x7F as DEL, and bytes with the high bit set get M-
    // before the name of their low seven bits.
    const row rows[] = {{0x01, "^A"},  {0x81, "M-^A"}, {0xFF, "M-DEL"}, {0x7F, "DEL"}, {'x', "x"},
                        {0x00, "^@"},  {0x1F, "^_"},  {0xE1, "M-a"},   {' ', " "}};
    for (const row& r : rows)
        EXPECT_EQ(cmap(r.c), r.name) << r.c;
}

TEST(Text, LineHelpersWorkInPlace)
{
    std::string s = "one\r\ntwo";
    EXPECT_EQ(strip_eol(s), "one");
    s = "a\tb\x01\x7f\x80\xff" "c\n";
    // Tab becomes a blank, the other control byte and both high bytes are removed, DEL stays, and
    // the newline is cut.
    EXPECT_EQ(clean_line(s), "a b\x7f" "c");
    s = "MiXeD 1";
    EXPECT_EQ(str_lower(s), "mixed 1");
    EXPECT_EQ(copy_prefix("abcdef", 3), "abc");
    EXPECT_EQ(copy_prefix("ab", 5), "ab");
    EXPECT_EQ(make_rule('=', 4), "====");
    EXPECT_EQ(make_rule('=', -1), "");
    EXPECT_STREQ(str_or_empty(nullptr), "");
}

TEST(Text, SetflagSetsAndClears)
{
    uint32_t w = 0x10;
    // Every bit of the mask is set at once, and clearing touches only the mask's bits, leaving
    // 0x11.
    setflag(&w, 1, 0x4001);
    EXPECT_EQ(w, 0x4011u);
    setflag(&w, 0, 0x4000);
    EXPECT_EQ(w, 0x11u);
    setflag(nullptr, 1, 1);
}

TEST(Text, SplitWordsSkipsRunsOfSeparators)
{
    EXPECT_EQ(split_words("  a\t\tb \r\nc  "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(split_words(" \t ").empty());
    EXPECT_TRUE(split_words(nullptr).empty());
}

}  // namespace
