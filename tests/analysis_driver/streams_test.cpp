/*
 * Checks the driver's stream helpers: redirecting and restoring standard output and error to
 * files, copying a file line by line with control characters cleaned, and the month/day/year
 * timestamp that prefixes messages and is also copied to the debug stream. Failures print as ERROR
 * lines on standard output, which stdout_of captures.
 */
#include "analysis_driver/streams.h"
#include "driver_fixture.h"
#include "regex_text.h"

#include <ctime>

using namespace hessel;
using testing_download::read_text;

namespace {

using StreamsTest = DriverTest;

TEST_F(StreamsTest, RedirectAndRestoreStandardOutput)
{
    std::string out = file("step.out");
    testing_download::write_text(out, "stale contents");
    ASSERT_EQ(stdout_redirect(out.c_str()), 0);
    printf("into the file\n");
    ASSERT_EQ(stdout_restore(), 0);
    printf("%s", "");
    EXPECT_EQ(read_text(out), "into the file\n");
    // standard output is back where it was: a capture sees what follows
    EXPECT_EQ(stdout_of([] { printf("back\n"); }), "back\n");
}

TEST_F(StreamsTest, RedirectDoesNotWriteThroughPlantedLink)
{
    testing_download::scratch_dir outside;
    testing_download::write_text(outside.file("victim"), "outside");
    std::string planted = file("log.txt");
    ASSERT_EQ(symlink(outside.file("victim").c_str(), planted.c_str()), 0);
    // No stderr counterpart to stdout_restore is used here, so the descriptor is saved and put
    // back by hand.
    int saved = dup(STDERR_FILENO);
    ASSERT_EQ(stderr_redirect(planted.c_str()), 0);
    fprintf(stderr, "run log line\n");
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(read_text(outside.file("victim")), "outside");
    // The link at log.txt has been replaced by a regular file holding the output, while its former
    // target keeps its text.
    EXPECT_EQ(read_text(planted), "run log line\n");
}

TEST_F(StreamsTest, RedirectFailureIsReported)
{
    std::string bad = file("no-dir/out");
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(stdout_redirect(bad.c_str()), -1); }),
              "ERROR: freopen(" + bad + "): No such file or directory\n");
}

TEST_F(StreamsTest, PrintFileCleansEachLine)
{
    testing_download::write_text(file("in.txt"), "a\tb\r\nctl\x01\x02x\nlast");
    FILE* out = fopen(file("out.txt").c_str(), "w");
    print_file(file("in.txt").c_str(), out);
    fclose(out);
    // Tab becomes a blank, the CR and the bytes 0x01 and 0x02 vanish, and a last line without a
    // newline gets one.
    EXPECT_EQ(read_text(file("out.txt")), "a b\nctlx\nlast\n");
    std::string missing = file("missing");
    EXPECT_EQ(stdout_of([&] { print_file(missing.c_str(), stdout); }),
              "ERROR: Can't open '" + missing + "': No such file or directory\n");
}

TEST_F(StreamsTest, TimestampIsMonthDayYear)
{
    time_t now = time(nullptr);
    std::string stamp = get_timestamp();
    ASSERT_TRUE(testkit::regexMatch(stamp, R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)")) << stamp;
    struct tm t;
    gmtime_r(&now, &t);
    char day[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and the modulo 100.
    snprintf(day, sizeof day, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
    EXPECT_EQ(stamp.substr(0, 8), day) << "tests run in UTC";
}

TEST_F(StreamsTest, TimestampedMessageGoesToDebugFileToo)
{
    // An empty message prints nothing, not even a timestamp.
    EXPECT_EQ(stdout_of([] { timestamped_message(""); }), "");
    std::string out = stdout_of([] { timestamped_message("Copying logs."); });
    EXPECT_TRUE(testkit::regexMatch(out, R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d  Copying logs\.\n)")) << out;

    driver.debug_stream = fopen(file("debug.txt").c_str(), "w");
    driver.verbosity = 1;
    stdout_of([] { timestamped_message("Step two."); });
    // The debug copy is written through a stdio buffer, so it is flushed before being read back.
    fflush(driver.debug_stream);
    EXPECT_TRUE(testkit::regexMatch(read_text(file("debug.txt")),
                                    R"(DEBUG: \d\d/\d\d/\d\d \d\d:\d\d:\d\d  Step two\.\n)"));
}

}  // namespace
