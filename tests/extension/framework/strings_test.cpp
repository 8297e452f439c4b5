/*
 * Checks the string helpers on worked inputs: control-byte masking, bounded upper-casing, on/off
 * parsing, and blank skipping and trimming.
 */
#include "framework/strings.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

namespace strings_test {
namespace {

TEST(Strings, PrintableCopyMasksControlBytesOnly) {
    const char source[] = "\x41\x0A\x7F\xA0\x1F\x20\x9F\x7E\xFF\x00";
    char copy[10];
    std::memset(copy, 'Z', sizeof copy);
    // Exactly nine bytes are written and no terminator is added, so the tenth stays 'Z'. Control
    // bytes become dots; space, tilde and high bytes outside the control range pass unchanged.
    brendl::printableCopy(copy, source, 9);
    EXPECT_EQ(std::string(copy, 10), std::string("\x41.." "\xA0" ". ." "\x7E\xFF" "Z", 10));
}

TEST(Strings, UpperCopyIsCutToItsBuffer) {
    char buffer[6];
    // With a six-byte buffer, five characters and a NUL fit, so the trailing space of "DISK " is
    // kept. Digits and dashes pass unchanged.
    brendl::upperCopy(buffer, sizeof buffer, "disk array");
    EXPECT_STREQ(buffer, "DISK ");
    brendl::upperCopy(buffer, sizeof buffer, "a1-b");
    EXPECT_STREQ(buffer, "A1-B");
}

TEST(Strings, ParseOnOff) {
    const struct {
        const char* text;
        int want;
    } cases[] = {{"offline", 0}, {"off", 0}, {"onward", 1}, {"on", 1}, {"of", -1}, {"o", -1},
                 {"", -1},       {"ON", -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(brendl::parseOnOff(c.text), c.want);
    }
}

TEST(Strings, SkipAndTrim) {
    // Space and tab are both blanks. On all-blank input skipBlanks returns the empty end rather
    // than null.
    EXPECT_STREQ(brendl::skipBlanks(" \t x y"), "x y");
    EXPECT_STREQ(brendl::skipBlanks(" \t "), "");
    EXPECT_STREQ(brendl::skipToBlank("word\trest"), "\trest");
    EXPECT_STREQ(brendl::skipToBlank("word"), "");
    const struct {
        const char* text;
        const char* want;
    } cases[] = {{" \t ", ""}, {"a b \t", "a b"}, {"\tab", "\tab"}, {"", ""}};
    for (const auto& c : cases) {
        std::string s = c.text;
        brendl::trimTrailingBlanks(s.data());
        EXPECT_STREQ(s.c_str(), c.want);
    }
}

}  // namespace
}  // namespace strings_test
