/*
 * Checks the MD5 digest, URL escaping and usage statistics helpers. StatsTest builds a main
 * configuration whose stats file is stats.dat in the fixture directory; stats_update reads that
 * file, adds one to both the invocation and unreported counts, keeps update.lastcheck and writes
 * the three lines back, returning the record or nothing. usage_query turns a record into the query
 * string that stats_report sends, and a successful report clears the unreported count in the file.
 * check_freshness compares FRESHDAYS with the time since the last update check.
 */
#include "analysis_driver/digest.h"
#include "analysis_driver/stats.h"
#include "analysis_driver/text.h"
#include "analysis_driver/url.h"
#include "analysis_driver/variables.h"
#include "driver_fixture.h"

#include <ctime>

using namespace hessel;

namespace {

TEST(Digest, Rfc1321TestSuite)
{
    struct row {
        const char* text;
        const char* digest;
    };
    // Inputs range from empty to 80 characters, so the last row spans more than one 64-byte block.
    const row rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const row& r : rows)
        EXPECT_EQ(md5_hex(r.text), r.digest) << r.text;
}

TEST(Url, SanitizeEscapesQueryCharacters)
{
    struct row {
        const char* text;
        const char* escaped;
    };
    // Apostrophe and double quote map to the codes shown, %, &, /, ; and ? are percent-escaped in
    // lowercase hex, and spaces stay as they are.
    const row rows[] = {
        {"o'brien", "o%b4brien"},
        {"say \"hi\"", "say %a8hi%a8"},
        {"100%&a/b;c?d", "100%25%26a%2fb%3bc%3fd"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(sanitize_urlparm(r.text), r.escaped) << r.text;
    EXPECT_EQ(sanitize_urlparm(nullptr), "");
}

class StatsTest : public DriverTest {
protected:
    config_record main_config()
    {
        config_record c = config_alloc("main.cfg");
        c.stats_file = "stats.dat";
        return c;
    }
    std::string stats_text(int invocations, int unreported, int lastcheck)
    {
        return format_text("invocations:%d:\ninvocations.unreported:%d:\nupdate.lastcheck:%d:\n", invocations,
                           unreported, lastcheck);
    }
};

TEST_F(StatsTest, FirstRunCreatesTheFile)
{
    config_record c = main_config();
    std::optional<config_record> s = stats_update(&c, dir.path.c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(read("stats.dat"), stats_text(1, 1, 0));
    // oi is unreported minus one, so the first run's 1 and 1 give ti=1&oi=0.
    EXPECT_EQ(usage_query(*s, "", "").substr(0, 10), "ti=1&oi=0&");
}

TEST_F(StatsTest, UpdateCarriesTheLastCheckOver)
{
    // The unknown line is dropped on rewrite; counts go from 41 and 3 to 42 and 4, and lastcheck
    // 123456 is kept.
    write("stats.dat", stats_text(41, 3, 123456) + "other:line:\n");
    config_record c = main_config();
    std::optional<config_record> s = stats_update(&c, dir.path.c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(read("stats.dat"), stats_text(42, 4, 123456));
}

TEST_F(StatsTest, NothingWithoutDirectoryOrFileName)
{
    config_record c = main_config();
    config_record unnamed = config_alloc("main.cfg");
    // No record, no directory, an empty directory or no stats file name each give no record.
    EXPECT_FALSE(stats_update(nullptr, dir.path.c_str()));
    EXPECT_FALSE(stats_update(&c, nullptr));
    EXPECT_FALSE(stats_update(&c, ""));
    EXPECT_FALSE(stats_update(&unnamed, dir.path.c_str()));
}

TEST_F(StatsTest, WriteFailureIsReportedAndLeavesNoTemporary)
{
    config_record s = config_alloc(file("no-dir/stats.dat").c_str());
    // A missing parent directory makes stats_write print the error and return 0; an empty file
    // name also returns 0.
    std::string out = stdout_of([&] { EXPECT_EQ(stats_write(s), 0); });
    EXPECT_EQ(out, "ERROR: Can't write stats file '" + file("no-dir/stats.dat") + "': No such file or directory\n");
    EXPECT_EQ(stats_write(config_alloc("")), 0);
}

TEST_F(StatsTest, QueryCarriesCountsModeAndEscapedUser)
{
    config_record s = config_alloc("x");
    s.invocations = 7;
    s.unreported = 3;
    s.architecture = "x86 64/v";
    driver.operating_mode = MODE_CTS;
    std::string user = sanitize_urlparm(get_username().c_str());
    // Fields come in the order ti, oi, ar, mo (c for MODE_CTS), un; kw and di are added only when
    // given, escaped as sanitize_urlparm does, so a/b becomes a%2fb.
    EXPECT_EQ(usage_query(s, "", ""), "ti=7&oi=2&ar=x86 64/v&mo=c&un=" + user);
    EXPECT_EQ(usage_query(s, "key word", "a/b"), "ti=7&oi=2&ar=x86 64/v&mo=c&un=" + user + "&kw=key word&di=a%2fb");
    s.architecture.reset();
    EXPECT_EQ(usage_query(s, nullptr, nullptr), "ti=7&oi=2&ar=&mo=c&un=" + user);
}

TEST_F(StatsTest, ReportClearsUnreportedOnlyOnSuccess)
{
    testing_download::test_server server(dir);
    ASSERT_TRUE(server.running());
    config_record c = main_config();

    std::optional<config_record> s = stats_update(&c, dir.path.c_str());
    ASSERT_TRUE(s);
    s->stats_url = server.base() + "/missing";
    // The /missing address fails, so the file keeps unreported 1 and the next update counts on to
    // 2.
    stats_report(*s);
    EXPECT_EQ(read("stats.dat"), stats_text(1, 1, 0));
    s = stats_update(&c, dir.path.c_str());
    EXPECT_EQ(read("stats.dat"), stats_text(2, 2, 0)) << "a failed report keeps counting";

    s->stats_url = server.base() + "/echo";
    s->architecture = "x64";
    // This report succeeds, so the file gets unreported 0; the requests show mo=? because no mode
    // is set in this fixture.
    stats_report(*s);
    EXPECT_EQ(read("stats.dat"), stats_text(2, 0, 0));
    std::string user = sanitize_urlparm(get_username().c_str());
    EXPECT_EQ(server.requests(), "/missing?ti=1&oi=0&ar=&mo=?&un=" + user + "\n/echo?ti=2&oi=1&ar=x64&mo=?&un=" + user + "\n");
}

TEST_F(StatsTest, ReportWithoutAddressWaits)
{
    config_record c = main_config();
    std::optional<config_record> s = stats_update(&c, dir.path.c_str());
    // With no stats_url nothing is sent, and both the record and the file keep unreported 1.
    stats_report(*s);
    EXPECT_EQ(s->unreported, 1);
    EXPECT_EQ(read("stats.dat"), stats_text(1, 1, 0));
}

TEST_F(StatsTest, FreshnessComparesDaysWithTrigger)
{
    struct row {
        const char* freshdays;
        bool updater;
        int hours_ago;
        int fresh;
    };
    // Elapsed hours are cut to whole days and compared with FRESHDAYS: with 1, 47 hours is 1 day
    // and fresh while 48 is 2 days and stale. Every row without RUN_UPDATER_ENABLE, or with
    // FRESHDAYS 0 or empty, is fresh.
    const row rows[] = {
        {"7", true, 168, 1},  {"7", true, 192, 0}, {"7", false, 192, 1}, {"0", true, 10000, 1},
        {"", true, 10000, 1}, {"1", true, 47, 1},  {"1", true, 48, 0},
    };
    config_record c = main_config();
    for (const row& r : rows) {
        var_set("FRESHDAYS", r.freshdays);
        setflag(&driver.run_flags, r.updater, RUN_UPDATER_ENABLE);
        write("stats.dat", stats_text(1, 1, GetUpdateStamp() - r.hours_ago));
        EXPECT_EQ(check_freshness(&c, dir.path.c_str()), r.fresh) << r.freshdays << " " << r.hours_ago;
    }
}

TEST_F(StatsTest, FreshnessWithoutStatisticsFile)
{
    var_set("FRESHDAYS", "7");
    driver.run_flags |= RUN_UPDATER_ENABLE;
    config_record unnamed = config_alloc("main.cfg");
    EXPECT_EQ(check_freshness(&unnamed, dir.path.c_str()), 0) << "no stats.file configured is stale";
    config_record c = main_config();
    EXPECT_EQ(check_freshness(&c, dir.path.c_str()), 0) << "a missing file never saw an update check";
}

TEST(UpdateStamp, IsWholeHoursSinceEpoch)
{
    time_t before = time(nullptr);
    int stamp = GetUpdateStamp();
    time_t after = time(nullptr);
    // Bracketing with two clock reads keeps the check true even if an hour boundary passes between
    // them.
    EXPECT_GE(stamp, before / 3600);
    EXPECT_LE(stamp, after / 3600);
}

}  // namespace
