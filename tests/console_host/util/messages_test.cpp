/*
 * Captures standard output to check the message helpers: zapEOL cutting a line at its first
 * end-of-line, ntErrorMsg printing its text and then the system text for errno, and warnMsg's
 * warning prefix.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace trelvo {
namespace {

TEST(ZapEOL, CutsAndWarns)
{
    struct Case {
        const char* line;
        const char* cut;
        const char* output;
    };
    // A trailing LF or CRLF is cut silently; an LF or CR with text after it also cuts there, and
    // warns with the kept part between bars.
    const Case cases[] = {
        {"plain\n", "plain", ""},
        {"plain\r\n", "plain", ""},
        {"ab\ncd", "ab", "?*unk*-W-embedded newline: |ab|\n"},
        {"ab\rcd\n", "ab", "?*unk*-W-embedded carriage return: |ab|\n"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        testing::internal::CaptureStdout();
        zapEOL(line.data());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.line;
        EXPECT_STREQ(line.c_str(), c.cut);
    }
}

TEST(NtErrorMsg, TextThenSystemText)
{
    testing::internal::CaptureStdout();
    errno = ENOENT;
    ntErrorMsg("Trelvo -- log write failed\n\t");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Trelvo -- log write failed\n\tNo such file or directory\n");

    // The text is printed as it stands, never read as a format.
    testing::internal::CaptureStdout();
    errno = ENOENT;
    ntErrorMsg("100%s ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s No such file or directory\n");

    testing::internal::CaptureStdout();
    // 123456 is 0x1E240, printed as eight hex digits when errno has no system text; a null text
    // puts nothing before it.
    errno = 123456;
    ntErrorMsg(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unable to format message number 0x0001E240\n");
}

TEST(WarnMsg, Prefix)
{
    testing::internal::CaptureStdout();
    warnMsg("%d items\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?*unk*-W-3 items\n");
}

}  // namespace
}  // namespace trelvo
