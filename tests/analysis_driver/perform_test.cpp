/*
 * Exercises perform lines, their built-in steps and combine rules inside the StepTest fixture,
 * with logs as the working directory. PerformTest::perform hands one whole configuration line to
 * do_perform with the given run flags, and list appends values to a named driver list that the
 * built-ins read. The tests cover requirement expressions, named steps running at most once,
 * output files and step directories, backslash handling, file moves and deletes, the local cache,
 * renames, cleanup, summaries and which report a combine rule writes to.
 */
#include "analysis_driver/combine.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/perform.h"
#include "step_fixture.h"

using namespace hessel;

namespace perform_test {
namespace {

class PerformTest : public StepTest {
protected:
    // flags are run flags; the cache tests pass RUN_LC to enable the local cache.
    int perform(const std::string& line, uint32_t flags = 0)
    {
        return do_perform(line.c_str(), flags, nullptr, "");
    }
    void list(const char* name, std::initializer_list<const char*> values)
    {
        for (const char* v : values)
            q_insert(driver_list(name), v);
    }
};

TEST_F(PerformTest, Requirements)
{
    put("a.log");
    put("b.log");
    put("core.1");
    ASSERT_EQ(mkdir(log("d.out").c_str(), 0755), 0);
    struct row {
        const char* requirements;
        bool met;
    };
    // & needs both sides and ! negates presence; a wildcard with no match counts as met, while a
    // plain name or a wildcard match that is a directory counts as missing.
    const row rows[] = {
        {"", true},
        {"a.log & b.log", true},
        {"a.log & c.log", false},
        {"a.log | c.log", true},   // what follows "|" is not looked at
        {"c.log | a.log", false},
        {"!c.log", true},
        {"!a.log", false},
        {"!core*", false},
        {"!nocore*", true},
        {"x*.txt", true},          // a wildcard without matches never fails
        {"*.log", true},
        {"*.out", false},          // its match is a directory
        {"d.out", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(requirements_met(r.requirements), r.met) << r.requirements;
}

TEST_F(PerformTest, NamedLinesRunOnce)
{
    // Fields after the step name are command, output file, directory and requirements. The first
    // report line fails on missing.log and does not claim the name, the second runs, and the third
    // is skipped because report already ran; the first other line is skipped for its missing
    // directory nodir.
    const char* lines[] = {
        "perform::report:mark.sh first.txt:::missing.log:",
        "perform::report:mark.sh second.txt:",
        "perform::report:mark.sh third.txt:",
        "perform::other:mark.sh other.txt::nodir::",
        "perform::other:mark.sh other.txt:",
    };
    for (const char* line : lines)
        EXPECT_EQ(perform(line), 1) << line;
    EXPECT_FALSE(exists("first.txt"));
    EXPECT_EQ(read("logs/second.txt"), "ran\n");
    EXPECT_FALSE(exists("third.txt"));
    // A step skipped for its directory leaves its name free.
    EXPECT_EQ(read("logs/other.txt"), "ran\n");
}

TEST_F(PerformTest, OutputFileAndDirectoryBelongToTheStep)
{
    // where.sh prints its working directory; the command runs in sub while out.txt is still
    // created in logs, and afterwards the working directory is back at logs.
    script("where.sh", "pwd\n");
    ASSERT_EQ(mkdir(log("sub").c_str(), 0755), 0);
    EXPECT_EQ(perform("perform:::where.sh:out.txt:sub::"), 1);
    EXPECT_EQ(read("logs/out.txt"), log("sub") + "\n");
    EXPECT_EQ(cwd(), file("logs"));
}

TEST_F(PerformTest, BackslashesBecomeSlashesAndTheRunLogShowsThem)
{
    ASSERT_EQ(mkdir(log("in").c_str(), 0755), 0);
    put("in/a.log", "data\n");
    ::testing::internal::CaptureStderr();
    // The backslash becomes a slash both in the copy that is carried out and in the run log line.
    perform("perform:::_copy in\\a.log copied.log:");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read("logs/copied.log"), "data\n");
    EXPECT_NE(err.find(" ---------- _copy in/a.log copied.log\n"), std::string::npos) << err;
}

TEST_F(PerformTest, FileSteps)
{
    struct row {
        const char* command;
        std::vector<const char*> before;
        std::vector<const char*> after_present;
        std::vector<const char*> after_absent;
    };
    // _mv and _move move a file, _copy copies every wildcard match into an existing directory and
    // keeps the sources, and _delete and _rm remove matches; -f options are accepted.
    const row rows[] = {
        {"_mv -f a b", {"a"}, {"b"}, {"a"}},
        {"_move c d", {"c"}, {"d"}, {"c"}},
        {"_copy x*.log dest", {"x1.log", "x2.log"}, {"x1.log", "dest/x1.log", "dest/x2.log"}, {}},
        {"_delete *.tmp", {"1.tmp", "2.tmp", "keep.txt"}, {"keep.txt"}, {"1.tmp", "2.tmp"}},
        {"_rm -f z.tmp", {"z.tmp"}, {}, {"z.tmp"}},
    };
    ASSERT_EQ(mkdir(log("dest").c_str(), 0755), 0);
    for (const row& r : rows) {
        for (const char* f : r.before)
            put(f);
        perform(std::string("perform:::") + r.command + ":");
        for (const char* f : r.after_present)
            EXPECT_TRUE(exists(f)) << r.command << ": " << f;
        for (const char* f : r.after_absent)
            EXPECT_FALSE(exists(f)) << r.command << ": " << f;
    }
}

TEST_F(PerformTest, CacheStepsNeedLocalCacheAndWorkInTheCache)
{
    ASSERT_EQ(mkdir(file("temp").c_str(), 0755), 0);
    var_set("TEMPPATH", escape(file("temp").c_str()).c_str());
    list("cache.copy", {"*.log"});
    list("cache.copyback", {"result.txt"});
    list("cache.postdelete", {"*.log"});
    put("a.log", "A\n");
    ASSERT_EQ(mkdir(log("sub").c_str(), 0755), 0);

    // Without RUN_LC, _startcache does nothing and prints nothing.
    std::string out = stdout_of([&] { perform("perform:::_startcache:"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(cwd(), file("logs"));

    // With RUN_LC it makes a directory with the Vedrix_Cache_ prefix under TEMPPATH, copies the
    // cache.copy matches into it and changes into it.
    stdout_of([&] { perform("perform:::_startcache:", RUN_LC); });
    std::string cache = cwd();
    ASSERT_NE(cache, file("logs"));
    EXPECT_EQ(cache.rfind(file("temp/Vedrix_Cache_"), 0), 0u) << cache;
    // cache is absolute; dropping the fixture root and its slash gives the relative path read
    // expects.
    EXPECT_EQ(read(cache.substr(dir.path.size() + 1) + "/a.log"), "A\n");
    // A step with a directory returns to the cache.
    ASSERT_EQ(mkdir("sub", 0755), 0);
    // Steps now run inside the cache, so result.txt is created there, and a step with a directory
    // comes back to the cache afterwards.
    perform("perform:::mark.sh result.txt::sub::");
    EXPECT_EQ(cwd(), cache);
    perform("perform:::mark.sh result.txt:");

    // _endcache copies cache.copyback files to logs and returns there; the cache.postdelete
    // matches are deleted in the cache, not in logs, and nothing is left under the cache path.
    stdout_of([&] { perform("perform:::_endcache:", RUN_LC); });
    EXPECT_EQ(cwd(), file("logs"));
    EXPECT_EQ(read("logs/result.txt"), "ran\n");
    EXPECT_EQ(read("logs/a.log"), "A\n");
    string_list left;
    enumerate_dir(cache.c_str(), &left);
    EXPECT_TRUE(left.items.empty());
    // Once the cache has ended, a step with a directory returns to logs.
    perform("perform:::mark.sh sub.txt::sub::");
    EXPECT_EQ(cwd(), file("logs"));
}

// _endcache without a cache made by _startcache never touches the incident directory.
TEST_F(PerformTest, EndCacheWithoutStartCacheTouchesNothing)
{
    // If _endcache acted on logs, this postdelete pattern would remove a.log.
    list("cache.postdelete", {"*.log"});
    put("a.log", "A\n");
    stdout_of([&] { perform("perform:::_endcache:", RUN_LC); });
    EXPECT_EQ(read("logs/a.log"), "A\n");
    EXPECT_EQ(cwd(), file("logs"));
}

TEST_F(PerformTest, PostRenameAddsTheTimeWindow)
{
    list("renamefile", {"Vedrix_summary.txt", "Vedrix_out", "other.txt"});
    put("Vedrix_summary.txt");
    put("other.txt");
    ASSERT_EQ(mkdir(log("Vedrix_out").c_str(), 0755), 0);
    put("Vedrix_out/inner.txt");
    perform("perform:::_postrename:");
    EXPECT_TRUE(exists("Vedrix_summary.txt"));   // NAME_TAG empty: nothing renamed

    var_set("NAME_TAG", "7day");
    // With NAME_TAG set, each renamefile entry that exists, file or folder, gets "7day_" after its
    // "Vedrix_" prefix, while other.txt keeps its name.
    perform("perform:::_postrename:");
    EXPECT_TRUE(exists("Vedrix_7day_summary.txt"));
    EXPECT_FALSE(exists("Vedrix_summary.txt"));
    EXPECT_TRUE(exists("Vedrix_7day_out/inner.txt"));
    EXPECT_TRUE(exists("other.txt"));
}

TEST_F(PerformTest, CleanupSteps)
{
    // savedir does not exist yet and ends with a slash; _precleanup creates it as it saves files.
    driver.settings["savedir"] = log("saved/");
    driver.settings["debugdir"] = log("debug");
    ASSERT_EQ(mkdir(log("debug").c_str(), 0755), 0);
    list("savefile", {"keep.txt"});
    list("transientfile", {"scratch.tmp"});
    list("tracefile", {"trace.out"});
    list("directory", {"outdir"});
    put("keep.txt", "kept\n");
    put("scratch.tmp");
    put("trace.out", "trace\n");
    ASSERT_EQ(mkdir(log("outdir").c_str(), 0755), 0);
    put("outdir/old.txt");

    // _precleanup moves savefile entries into savedir and deletes transient and trace files.
    perform("perform:::_precleanup:");
    EXPECT_EQ(read("logs/saved/keep.txt"), "kept\n");
    EXPECT_FALSE(exists("keep.txt"));
    EXPECT_FALSE(exists("scratch.tmp"));
    EXPECT_FALSE(exists("trace.out"));

    // _createdirs makes each directory entry anew and empty, dropping old contents.
    perform("perform:::_createdirs:");
    EXPECT_TRUE(exists("outdir"));
    EXPECT_FALSE(exists("outdir/old.txt"));

    put("trace.out", "trace\n");
    put("scratch.tmp");
    // _postcleanup moves trace files into debugdir and deletes transient files again.
    perform("perform:::_postcleanup:");
    EXPECT_EQ(read("logs/debug/trace.out"), "trace\n");
    EXPECT_FALSE(exists("scratch.tmp"));
}

// A folder whose name cannot be looked up is told once, with the lookup's own reason, and the
// next folder is still made.
TEST_F(PerformTest, CreateDirsTellsANameItCannotLookUpOnce)
{
    // A 300-character name is over the usual single-name limit, so stat fails with ENAMETOOLONG.
    const std::string too_long(300, 'n');
    list("directory", {too_long.c_str(), "made"});
    std::string out = stdout_of([&] { perform("perform:::_createdirs:"); });
    EXPECT_EQ(out, "ERROR: Can't stat '" + too_long + "': File name too long\n");
    EXPECT_TRUE(exists("made"));
}

TEST_F(PerformTest, SummaryIsCollectedAndShown)
{
    put("part1.txt", "one\ntwo\n");
    put("part2.txt", "three\n");
    // _savesummary appends each file's text in call order, and _showsummary prints all of it.
    perform("perform:::_savesummary part1.txt:");
    perform("perform:::_savesummary part2.txt:");
    std::string out = stdout_of([&] { perform("perform:::_showsummary:"); });
    EXPECT_EQ(out, "one\ntwo\nthree\n");
}

class CombineTest : public PerformTest {
protected:
    // Passes nullptr and an empty string as its last two arguments, as PerformTest::perform does
    // for do_perform.
    void rule(const std::string& text) { combine(text.c_str(), nullptr, ""); }
};

// Rules before any open report are skipped without using up their names.
TEST_F(CombineTest, RulesWithoutAReportAreSkipped)
{
    // intro comes before any report is open, so it is skipped without using its name; "late" then
    // uses it, so "later" is skipped.
    rule("combine::intro:text:early:");
    rule("combine:::open:first.txt:");
    rule("combine::intro:text:late:");
    rule("combine::intro:text:later:");
    rule("combine:::open:second.txt:");
    rule("combine:::text:into the second:");
    // The report stream is buffered; flushing makes the text visible to read.
    if (driver.report_stream)
        fflush(driver.report_stream);
    EXPECT_EQ(read("logs/first.txt"), "late\n");
    EXPECT_EQ(read("logs/second.txt"), "into the second\n");
}

TEST_F(CombineTest, ReportThatCannotBeOpenedLeavesNoReport)
{
    std::string out = stdout_of([&] {
        rule("combine:::open:nodir/report.txt:");
        rule("combine:::text:nowhere:");
    });
    // After the failed open report_stream stays null, and the following text rule writes nowhere
    // and prints nothing more.
    EXPECT_EQ(out, "ERROR: Can't open 'nodir/report.txt' for writing: No such file or directory\n");
    EXPECT_EQ(driver.report_stream, nullptr);
}

}  // namespace
}  // namespace perform_test
