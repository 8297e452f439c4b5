/*
 * Checks the string helpers: keyword abbreviations, on/off words, blank skipping and trimming,
 * strtok_r, case conversion, dotting of unprintable bytes, LF to CRLF conversion and digit
 * reading; a '#' after each output shows how far a function writes.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelvo {
namespace {

TEST(CmpStr2abbrev, TypedPartOfKeyword)
{
    struct Case {
        const char* word;
        const char* pattern;
        int expected;
    };
    // The bar splits the keyword into a part that must be typed and an optional rest: "co" is too
    // short, "comx" strays, "commandrepeats" overruns and "COM" differs in case, and "file" fails
    // against a pattern with no bar.
    const Case cases[] = {
        {"com", "com|mandrepeat", 1},           {"comm", "com|mandrepeat", 1},
        {"commandrepeat", "com|mandrepeat", 1}, {"co", "com|mandrepeat", 0},
        {"comx", "com|mandrepeat", 0},          {"commandrepeats", "com|mandrepeat", 0},
        {"COM", "com|mandrepeat", 0},           {"file", "file|", 1},
        {"files", "file|", 0},                  {"file", "file", 0},
        {"", "con|sole", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cmpStr2abbrev(c.word, c.pattern), c.expected) << c.word << " " << c.pattern;
}

TEST(MatchOnOff, LeadingWord)
{
    // Only the leading letters decide, so "offset" counts as off and "onward" as on; "of", other
    // words and null give -1.
    EXPECT_EQ(matchOnOff("offset"), 0);
    EXPECT_EQ(matchOnOff("off"), 0);
    EXPECT_EQ(matchOnOff("onward"), 1);
    EXPECT_EQ(matchOnOff("of"), -1);
    EXPECT_EQ(matchOnOff("yes"), -1);
    EXPECT_EQ(matchOnOff(nullptr), -1);
}

TEST(Blanks, SkipAndTrim)
{
    const char* text = " \t ab\tcd";
    EXPECT_STREQ(skipWSP(text), "ab\tcd");
    EXPECT_STREQ(skipToWSP(skipWSP(text)), "\tcd");
    EXPECT_STREQ(skipToWSP("abc"), "");

    // trimWSP cuts trailing blanks and tabs in place and returns the length left: 0 here, 4 for
    // "name \t".
    char blanks[] = "  \t ";
    EXPECT_EQ(trimWSP(blanks), 0u);
    EXPECT_STREQ(blanks, "");
    char word[] = "name \t";
    EXPECT_EQ(trimWSP(word), 4u);
    EXPECT_STREQ(word, "name");
}

std::vector<std::string> tokens(char* text, const char* delimiters)
{
    std::vector<std::string> out;
    char* save = nullptr;
    for (char* t = strtok_r(text, delimiters, &save); t; t = strtok_r(nullptr, delimiters, &save)) out.push_back(t);
    return out;
}

TEST(StrtokR, Tokens)
{
    char blanks[] = "  a  b";
    EXPECT_EQ(tokens(blanks, " \t"), (std::vector<std::string>{"a", "b"}));
    char only[] = " \t ";
    EXPECT_TRUE(tokens(only, " \t").empty());

    // An empty delimiter set takes the rest of the line.
    char line[] = "load  the rest";
    // After the first token an empty set skips nothing, so the rest keeps its leading blank; a
    // third call returns null.
    char* save = nullptr;
    EXPECT_STREQ(strtok_r(line, " ", &save), "load");
    EXPECT_STREQ(strtok_r(nullptr, "", &save), " the rest");
    EXPECT_EQ(strtok_r(nullptr, "", &save), nullptr);
}

TEST(Case, UpperAndLowerInPlace)
{
    char text[] = "Veridador.sys!x_1";
    upperStr(text, text);
    EXPECT_STREQ(text, "VERIDADOR.SYS!X_1");
    char lower[32];
    lowerStr(lower, text);
    EXPECT_STREQ(lower, "veridador.sys!x_1");
}

TEST(DotCtrl, ControlBytesBecomeDots)
{
    // 0x00, 0x1F, 0x7F and 0x9F become dots while blank, tilde and 0xA0 stay; the '#' shows
    // exactly n bytes are written, with no terminator.
    const char source[] = {'a', 0x00, 0x1F, 0x20, 0x7E, 0x7F, char(0x9F), char(0xA0), 'z'};
    char out[sizeof source + 1] = {};
    out[sizeof source] = '#';
    dotCtrl(out, source, sizeof source);
    EXPECT_EQ(std::string(out, sizeof source + 1), std::string("a.. ~..") + char(0xA0) + "z#");
}

TEST(DotNonAscii, OnlyPrintableAsciiStays)
{
    const char source[] = {'a', 0x00, 0x09, 0x1B, 0x20, 0x7E, 0x7F, char(0x80), char(0x9B), char(0xA0), char(0xFF), 'z'};
    char out[sizeof source + 1] = {};
    out[sizeof source] = '#';
    dotNonAscii(out, source, sizeof source);
    EXPECT_EQ(std::string(out, sizeof source + 1), "a... ~.....z#");
    EXPECT_EQ(printableAscii('A'), 'A');
    EXPECT_EQ(printableAscii(0x141), '.');  // a 16-bit character is no byte
}

TEST(Unix2dos, BufferWithNulBytes)
{
    // unix2dos_n goes by the given length, not by NUL: these 4 bytes grow to 5 and the NUL stays.
    char text[8] = {'a', '\0', '\n', 'b'};
    EXPECT_EQ(unix2dos_n(text, 4, sizeof text), 5);
    EXPECT_EQ(std::string(text, 6), std::string("a\0\r\nb\0", 6));
    // Two CRs would grow 3 bytes to 5 in a 5-byte buffer; this is refused with -1 and the bytes
    // are left as they were.
    char tight[5] = {'\0', '\n', '\n'};
    EXPECT_EQ(unix2dos_n(tight, 3, sizeof tight), -1);
    EXPECT_EQ(std::string(tight, 3), std::string("\0\n\n", 3));
}

TEST(Unix2dos, FitsOrRefuses)
{
    // The returned size counts the terminator: "a\r\nb" needs 5, so a 4-byte buffer gets -1 and
    // stays unchanged.
    char fits[5] = "a\nb";
    EXPECT_EQ(unix2dos_1(fits, sizeof fits), 5);
    EXPECT_STREQ(fits, "a\r\nb");
    char tight[4] = "a\nb";
    EXPECT_EQ(unix2dos_1(tight, sizeof tight), -1);
    EXPECT_STREQ(tight, "a\nb");
    char many[16] = "\n\nx\n";
    EXPECT_EQ(unix2dos_1(many, sizeof many), 8);
    EXPECT_STREQ(many, "\r\n\r\nx\r\n");
}

TEST(DigitReaders, StopOnFirstOtherCharacter)
{
    struct Case {
        const char* text;
        bool hex;
        std::uint32_t value;
        const char* rest;
    };
    // No digit gives 0 and leaves the cursor where it was; a ninth hex digit pushes the top one
    // out of 32 bits, and 8 ends an octal number.
    const Case cases[] = {
        {"1aF g", true, 0x1AF, " g"},     {"zz", true, 0, "zz"},
        {"ffffffff1", true, 0xFFFFFFF1, ""}, {"0778", false, 077, "8"},
        {"9", false, 0, "9"},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(c.hex ? hex2i(&cursor) : oct2i(&cursor), c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

}  // namespace
}  // namespace trelvo
