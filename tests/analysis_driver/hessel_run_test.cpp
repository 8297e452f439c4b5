// Whole runs of hessel: banner and notices, lock, run log, statistics, report, the
// directory-check search and -noexec.
#include "hessel_fixture.h"

#include "analysis_driver/text.h"
#include "regex_text.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace hessel_run_test {
namespace {

// The widths add up to 79: name 6, 27 spaces, revision text 11, 14 spaces, build text 21; the
// values come from base_config().
const std::string rule79(79, '*');
const std::string header79 =
    "Hessel" + std::string(27, ' ') + "REV: v4.1.4" + std::string(14, ' ') + "BUILD DATE 2024-03-01";
// Two-digit date and time fields, as a regex; the tests match it on single lines and use
// regexSearch on whole outputs.
const std::string stamp = "[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";

bool matches(const std::string& text, const std::string& pattern)
{
    return testkit::regexMatch(text, pattern);
}

class RunTest : public HesselTest {
protected:
    void SetUp() override
    {
        HesselTest::SetUp();
        // mark.sh writes "ran" into each file it is given, and check.sh succeeds only for an
        // existing directory. list.sh echoes its arguments and the lock file it finds in its
        // working directory, which shows the lock is held while a step runs.
        write_script("mark.sh", "#!/bin/sh\nfor f; do echo ran > \"$f\"; done\n");
        write_script("check.sh", "#!/bin/sh\n[ -d \"$1\" ]\n");
        write_script("list.sh", "#!/bin/sh\necho \"args: $*\"\ncat hessel.lock\n");
        // x1.log and x2.log are what the x*.log pattern of a step expands to.
        write(logs("x1.log"), "first\n");
        write(logs("x2.log"), "second\n");
    }
    // Drops base lines that begin with key; because it is a prefix match, "lock" removes both the
    // lockfile and the locktext lines.
    std::vector<std::string> without(const std::string& key) const
    {
        std::vector<std::string> lines = base_config();
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; }),
                    lines.end());
        return lines;
    }
};

TEST_F(RunTest, BannerNoticesStepsAndRunLog)
{
    write_main_config({
        "stats.file::stats.dat:",
        "motd::Welcome to the analysis:",
        "perform:::list.sh $(TIMESPEC) x*.log:listing.txt:::Listing the collection:",
        "perform:::_footer:",
    });
    // -days 2 gives the "2 day" window and makes $(TIMESPEC) expand to -Wd -W 2; "extra" appears
    // in the input line.
    hessel_result r = run_standard({"-days", "2", "extra"});
    ASSERT_EQ(r.status, 0) << r.out;

    std::vector<std::string> out = hessel::split(r.out, '\n', 13);
    EXPECT_EQ(out[0], header79);
    EXPECT_EQ(out[1], rule79);
    EXPECT_EQ(out[2], "Welcome to the analysis");
    EXPECT_EQ(out[3], "");
    EXPECT_EQ(out[4], "Input specified:         [ hessel -days 2 extra ]");
    EXPECT_EQ(out[5], "Generating:              [ 2 day ] Vedrix Analysis.");
    EXPECT_EQ(out[6], "Processing directory:    [ " + logs() + " ]");
    EXPECT_EQ(out[7], "");
    EXPECT_TRUE(matches(out[8], stamp + "  Listing the collection")) << out[8];
    EXPECT_EQ(out[9], rule79);
    EXPECT_TRUE(matches(out[10], "Hessel Complete +Start: " + stamp + " +End: " + stamp)) << out[10];
    // The completion line is padded between its fields to exactly the rule width.
    EXPECT_EQ(out[10].size(), 79u);
    EXPECT_EQ(out[11], "");

    // The tool ran with its output in the step's file, while the lock held the lock text.
    std::vector<std::string> listing = hessel::split(read(logs("listing.txt")), '\n', 4);
    // The glob is expanded before the tool starts, while the run log below keeps the command as
    // written.
    EXPECT_EQ(listing[0], "args: -Wd -W 2 x1.log x2.log");
    EXPECT_EQ(listing[1], "Analysis running for " + hessel::get_username());
    EXPECT_TRUE(matches(listing[2], "Started " + stamp)) << listing[2];
    EXPECT_FALSE(exists(logs("hessel.lock")));

    std::vector<std::string> log = hessel::split(read(logs("run.log")), '\n', 7);
    EXPECT_EQ(log[0], header79);
    EXPECT_EQ(log[1], rule79);
    EXPECT_TRUE(matches(log[2], stamp + " ---------- list.sh \\$\\(TIMESPEC\\) x\\*.log")) << log[2];
    EXPECT_TRUE(matches(log[3], stamp + " ---------- _footer")) << log[3];
    EXPECT_EQ(log[4], rule79);
    EXPECT_TRUE(matches(log[5], "Hessel Complete +Start: " + stamp + " +End: " + stamp)) << log[5];
}

// The words of the command line reach COMMAND, the time window and the switch table that
// option letters of the configuration consult.
TEST_F(RunTest, CommandLineWordsReachCommandWindowAndSwitches)
{
    // option::v:-f: ties letter v to the -f switch, so "motd:v:" is shown only when -f or -full is
    // given; x ties to the word extra.
    write_main_config({"stats.file::stats.dat:", "option::v:-f:", "option::x:extra:", "motd:v:full run:",
                       "motd:x:extra given:"});
    struct row {
        std::vector<std::string> args;
        const char* input;
        const char* window;
        const char* motd;   // "" when no motd line applies
    };
    // The rows show -full echoed as -f, 0x10 read as hexadecimal 16, and -days without a number,
    // like no arguments at all, falling back to 30 days.
    const row rows[] = {
        {{"-days", "3", "extra"}, "hessel -days 3 extra", "3 day", "extra given\n"},
        {{"-full"}, "hessel -f", "full", "full run\n"},
        {{"-f", "extra"}, "hessel -f extra", "full", "full run\nextra given\n"},
        {{"-weeks", "2"}, "hessel -weeks 2", "2 week", ""},
        {{"-hours", "0x10"}, "hessel -hours 0x10", "16 hour", ""},
        {{"-days"}, "hessel -days", "30 day", ""},
        {{}, "hessel", "30 day", ""},
    };
    for (const row& w : rows) {
        hessel_result r = run_standard(w.args);
        EXPECT_EQ(r.status, 0) << w.input;
        // Each motd that is shown is followed by a blank line before the input line.
        std::string notices = std::string(w.motd) + (*w.motd ? "\n" : "") + "Input specified:         [ " + w.input +
                              " ]\nGenerating:              [ " + w.window + " ] Vedrix Analysis.\n";
        EXPECT_NE(r.out.find(rule79 + "\n" + notices), std::string::npos) << w.input << "\n" << r.out;
    }
}

TEST_F(RunTest, StaleInstallationIsAnnouncedOnBothStreams)
{
    write_main_config({"stats.file::stats.dat:", "freshdays::7:", "updater.enable::1:",
                       "freshness::Updates are overdue.:"});
    // update.lastcheck is in hours since the epoch; with freshdays 7 the limit is 168 hours, so 24
    // hours ago is fresh and 192 hours ago is stale.
    int now = static_cast<int>(time(nullptr) / 3600);
    for (int hours_ago : {24, 8 * 24}) {
        write(path("user/stats.dat"), "update.lastcheck:" + std::to_string(now - hours_ago) + ":\n");
        hessel_result r = run_standard();
        EXPECT_EQ(r.status, 0);
        bool stale = hours_ago > 7 * 24;
        std::string notice = rule79 + "\nUpdates are overdue.\n\n";
        EXPECT_EQ(r.out.find(notice) != std::string::npos, stale) << hours_ago << "\n" << r.out;
        EXPECT_EQ(read(logs("run.log")).find(notice) != std::string::npos, stale) << hours_ago;
    }
}

TEST_F(RunTest, StatisticsCountRunsAndReportThem)
{
    testing_download::test_server server(dir);
    ASSERT_TRUE(server.running());
    write_main_config({"stats.file::stats.dat:", "architecture::x86-64:"});
    EXPECT_EQ(run_standard().status, 0);
    EXPECT_EQ(run_standard().status, 0);
    // Without stats.url both runs only count; the last check stays 0.
    EXPECT_EQ(read(path("user/stats.dat")), "invocations:2:\ninvocations.unreported:2:\nupdate.lastcheck:0:\n");

    // Not reported with -Sd; then reported, and the count of unreported runs starts again.
    std::string url = server.base() + "/echo";
    // Fields are separated by colons, so each of the first two colons in the address is written as
    // &c, the same escape that shows as a colon in the report test.
    url.replace(url.find(':'), 1, "&c");
    url.replace(url.find(':'), 1, "&c");
    write_main_config({"stats.file::stats.dat:", "architecture::x86-64:", "stats.url::" + url + ":"});
    EXPECT_EQ(run_standard({"-Sd"}).status, 0);
    EXPECT_EQ(server.requests(), "");
    EXPECT_EQ(run_standard().status, 0);
    EXPECT_EQ(read(path("user/stats.dat")), "invocations:4:\ninvocations.unreported:0:\nupdate.lastcheck:0:\n");
    // ti is the total of four runs; after the report the unreported count is 0 again.
    EXPECT_EQ(server.requests(), "/echo?ti=4&oi=3&ar=x86-64&mo=?&un=" + hessel::get_username() + "\n");
}

TEST_F(RunTest, ReportFromCombineRules)
{
    write(logs("errors.txt"), "E1\n");
    write(logs("notes.txt"), "tab\there\x01\n");
    write(logs("app.log"), "ok one\nWARN disk slow\r\nok two\nERROR disk gone\n");
    // errors.txt exists, so the !errors.txt text is skipped. Of the summary group only the second
    // entry is written, because its x1.log exists and nothing.txt does not; the third entry,
    // though it has no condition, is not written.
    write_main_config({
        "perform:::_reportgen:",
        "combine:::open:report.txt:",
        "combine:::head:",
        "combine:::text:Window&c $(TIMETEXT):",
        "combine:::text:No errors:!errors.txt:",
        "combine::summary:text:first summary:missing-*.txt:",
        "combine::summary:text:second summary:x1.log !nothing.txt:",
        "combine::summary:text:third summary::",
        "combine:::file:notes.txt:",
        "combine:::grep:app.log:^(WARN|ERROR):",
        "combine::bad:grep:app.log:(unclosed:",
        "combine::bad:grep:app.log:ok:",
        "combine:::foot:",
    });
    hessel_result r = run_standard({"-hours", "6"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("ERROR: Bad regex: "), std::string::npos) << r.out;
    std::vector<std::string> report = hessel::split(read(logs("report.txt")), '\n', 8);
    EXPECT_EQ(report[0], header79);
    EXPECT_EQ(report[1], "Window: 6 hour");
    EXPECT_EQ(report[2], "second summary");
    // The file entry turns the tab into a space and drops the control byte.
    EXPECT_EQ(report[3], "tab here");
    // grep keeps the matching lines without the carriage return. Neither entry of the bad group
    // adds a line, and the unclosed pattern is reported on the console.
    EXPECT_EQ(report[4], "WARN disk slow");
    EXPECT_EQ(report[5], "ERROR disk gone");
    EXPECT_TRUE(matches(report[6], "Hessel Complete +Start: " + stamp + " +End: " + stamp)) << report[6];
    EXPECT_EQ(report[7], "");
}

TEST_F(RunTest, LockHeldByAnotherRunIsShownAndLeft)
{
    write_main_config({"perform:::mark.sh ran.txt:"});
    write(logs("hessel.lock"), "held by the first run\n");
    hessel_result r = run_standard();
    // A lock that is already present is printed and left in place; no step runs and no run log is
    // started.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "held by the first run\n");
    EXPECT_EQ(read(logs("hessel.lock")), "held by the first run\n");
    EXPECT_FALSE(exists(logs("ran.txt")));
    EXPECT_FALSE(exists(logs("run.log")));
}

TEST_F(RunTest, LockProblemsEndTheRun)
{
    struct row {
        const char* what;
        std::vector<std::string> config;
        bool lock_is_directory;
        std::string out;
    };
    // Without the lockfile key the run ends silently with status 1; a directory under the lock
    // name is reported twice and left in place.
    const row rows[] = {
        {"no lockfile key", without("lock"), false, ""},
        {"lock name is a directory", base_config(), true,
         "ERROR: 'hessel.lock' exists and is not a file.\nERROR: 'hessel.lock' exists and is not a file.\n"},
    };
    for (const row& w : rows) {
        std::vector<std::string> lines = w.config;
        lines.push_back("perform:::mark.sh ran.txt:");
        write_config("hessel.cfg", lines);
        if (w.lock_is_directory)
            mkdir(logs("hessel.lock").c_str(), 0777);
        hessel_result r = run_standard();
        EXPECT_EQ(r.status, 1) << w.what;
        EXPECT_EQ(r.out, w.out) << w.what;
        EXPECT_FALSE(exists(logs("ran.txt"))) << w.what;
        EXPECT_EQ(exists(logs("hessel.lock")), w.lock_is_directory) << w.what;
    }
}

// A run that ends inside its local cache still removes the lock in the incident directory.
TEST_F(RunTest, LockIsRemovedWhereverTheStepsLeftTheRun)
{
    mkdir(path("temp").c_str(), 0777);
    write_main_config({"cache.copy::x1.log:", "perform:::_startcache:"});
    // -lc with -TD runs the steps in a local cache under temp, yet the lock in logs/ is still
    // removed.
    hessel_result r = run_standard({"-lc", "-TD", path("temp")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Copying Norvast to local cache."), std::string::npos) << r.out;
    EXPECT_FALSE(exists(logs("hessel.lock")));
}

TEST_F(RunTest, FailingLockStepStopsThePerformLines)
{
    // _lock finds the lock this run already made, prints its text, fails with status 1 and stops
    // the later perform lines.
    write_main_config({"perform:::mark.sh before.txt:", "perform:::_lock:", "perform:::mark.sh after.txt:"});
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(exists(logs("before.txt")));
    EXPECT_FALSE(exists(logs("after.txt")));
    // The run's own lock file, met again, is another run's as far as the step knows: left.
    EXPECT_NE(r.out.find("Analysis running for "), std::string::npos) << r.out;
    EXPECT_TRUE(exists(logs("hessel.lock")));
}

class DircheckTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // spa and spb are the directories the dircheck commands look for; each sub configuration
        // gets a valid integrity line and marks its own file.
        mkdir(logs("spa").c_str(), 0777);
        mkdir(logs("spb").c_str(), 0777);
        for (const char* name : {"a", "b", "c", "none"})
            write_config(std::string("sub-") + name + ".cfg",
                         {"vedrix.version::v4.1.4:", "vedrix.engine::v4.1:",
                          std::string("perform:::mark.sh sub-") + name + ".txt:"});
    }
};

TEST_F(DircheckTest, FirstAcceptedEntryWithoutContinueEndsTheSearch)
{
    // Entry fields are check command, sub configuration, continue flag and message. nothere fails;
    // spa is accepted with continue 1, so the search goes on to spb, which is accepted with 0 and
    // ends the search before the fourth entry. dircheckfail stays silent because an entry was
    // accepted, and the main perform line still runs.
    write_main_config({
        "dircheck::check.sh nothere:sub-none.cfg:0:Looking for nothing:",
        "dircheck::check.sh spa:sub-a.cfg:1:Looking for SP A:",
        "dircheck::check.sh spb:sub-b.cfg:0:Looking for SP B:",
        "dircheck::check.sh spa:sub-c.cfg:0:Never announced:",
        "dircheckfail::No known collection here.:",
        "perform:::mark.sh main.txt:",
    });
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* message : {"Looking for nothing", "Looking for SP A", "Looking for SP B"})
        EXPECT_TRUE(testkit::regexSearch(r.out, stamp + "  " + message + "\n")) << message;
    EXPECT_EQ(r.out.find("Never announced"), std::string::npos);
    EXPECT_EQ(r.out.find("No known collection"), std::string::npos);
    EXPECT_FALSE(exists(logs("sub-none.txt")));
    EXPECT_TRUE(exists(logs("sub-a.txt")));
    EXPECT_TRUE(exists(logs("sub-b.txt")));
    EXPECT_FALSE(exists(logs("sub-c.txt")));
    EXPECT_TRUE(exists(logs("main.txt")));
}

TEST_F(DircheckTest, SubConfigurationThatFailsItsChecksEndsTheRun)
{
    std::string text = read(tools("sub-b.cfg"));
    // Nine characters is the length of sub-b.txt; editing the file after write_config leaves its
    // integrity line stale.
    write(tools("sub-b.cfg"), text.replace(text.find("sub-b.txt"), 9, "sub-x.txt"));
    write_main_config({
        "dircheck::check.sh spa:sub-a.cfg:1:Looking for SP A:",
        "dircheck::check.sh spb:sub-b.cfg:1:Looking for SP B:",
        "perform:::mark.sh main.txt:",
    });
    hessel_result r = run_standard();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("ERROR: Config file '" + tools("sub-b.cfg") + "' has been modified.\n"), std::string::npos)
        << r.out;
    EXPECT_FALSE(exists(logs("main.txt")));
    // sub-a was accepted first, yet none of its steps ran: the modified sub-b ends the run before
    // any step, and the lock is still removed.
    EXPECT_FALSE(exists(logs("sub-a.txt")));
    EXPECT_FALSE(exists(logs("hessel.lock")));
}

TEST_F(DircheckTest, NothingAcceptedPrintsTheFailureLinesAndGoesOn)
{
    for (bool with_entries : {false, true}) {
        std::vector<std::string> lines = {"dircheckfail::No known collection in $(DIRECTORY).:",
                                          "perform:::mark.sh main.txt:"};
        if (with_entries)
            lines.push_back("dircheck::check.sh nothere:sub-a.cfg:0:Looking:");
        write_main_config(lines);
        hessel_result r = run_standard();
        EXPECT_EQ(r.status, 0);
        // $(DIRECTORY) expands to the incident directory. The failure line follows a blank line,
        // both with no entries and with one that fails, and the main steps go on.
        EXPECT_NE(r.out.find("\n\nNo known collection in " + logs() + ".\n"), std::string::npos) << r.out;
        EXPECT_TRUE(exists(logs("main.txt")));
        EXPECT_FALSE(exists(logs("sub-a.txt")));
    }
}

// -noexec: every tool counts as run with status 0, so the first dircheck entry is taken;
// the steps are announced and logged, and no tool starts.
TEST_F(DircheckTest, NoexecShowsThePlanWithoutRunningIt)
{
    write_main_config({
        "dircheck::check.sh nothere:sub-a.cfg:0:Looking for SP A:",
        "perform:::mark.sh main.txt::::Marking the collection:",
    });
    // Under -noexec check.sh counts as succeeding even though nothere is absent, so sub-a is taken
    // and its step is logged but not run.
    hessel_result r = run_standard({"-noexec"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(testkit::regexSearch(r.out, stamp + "  Marking the collection\n")) << r.out;
    std::string log = read(logs("run.log"));
    EXPECT_TRUE(testkit::regexSearch(log, stamp + " ---------- mark.sh main.txt\n")) << log;
    EXPECT_TRUE(testkit::regexSearch(log, stamp + " ---------- mark.sh sub-a.txt\n")) << log;
    EXPECT_FALSE(exists(logs("main.txt")));
    EXPECT_FALSE(exists(logs("sub-a.txt")));
}

}  // namespace
}  // namespace hessel_run_test
