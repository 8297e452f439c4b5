// A log collection that holds symbolic links: no operation of the driver goes through one
// to change or read what lies outside the tree. Several matches never overwrite one
// another: they go into a folder, and a folder that cannot be made is told and leaves
// every match where it was.
#include "analysis_driver/combine.h"
#include "analysis_driver/dir_glob.h"
#include "analysis_driver/file_ops.h"
#include "analysis_driver/perform.h"
#include "analysis_driver/streams.h"
#include "step_fixture.h"

#include <dirent.h>
#include <functional>
#include <map>

using namespace hessel;
using testing_download::read_text;
using testing_download::scratch_dir;
using testing_download::write_text;

namespace tree_links_test {
namespace {

// Every name below a directory with the contents of its files ("/" for a folder).
void snapshot(const std::string& dir, const std::string& rel, std::map<std::string, std::string>& out)
{
    // A directory that cannot be opened adds nothing, so a missing tree snapshots as an empty map.
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        std::string path = dir + "/" + n;
        struct stat st;
        // lstat, so a link to a directory is not descended into.
        lstat(path.c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            // Folders are marked with "/" so that a folder appearing, vanishing or turning into a
            // file changes the map.
            out[rel + n] = "/";
            snapshot(path, rel + n + "/", out);
        } else {
            out[rel + n] = read_text(path);
        }
    }
    closedir(d);
}

std::map<std::string, std::string> snapshot(const std::string& dir)
{
    std::map<std::string, std::string> out;
    snapshot(dir, "", out);
    return out;
}

// The exact line printed when a path passes through a link: path is echoed as given, and link is
// the leading part of it that is the link.
std::string refused(const std::string& path, const std::string& link)
{
    return "ERROR: '" + path + "' goes through the symbolic link '" + link + "': refused.\n";
}

class TreeLinkTest : public StepTest {
protected:
    void SetUp() override
    {
        StepTest::SetUp();
        write_text(outside.file("victim.log"), "outside\n");
        ASSERT_EQ(mkdir(outside.file("sub").c_str(), 0755), 0);
        write_text(outside.file("sub/deep.log"), "deep\n");
        // Vedrix_Output is a link out of the collection; real/inner one further down.
        ASSERT_EQ(symlink(outside.path.c_str(), log("Vedrix_Output").c_str()), 0);
        ASSERT_EQ(mkdir(log("real").c_str(), 0755), 0);
        // real/inner is a link one level below a real directory, so the rows also cover a link
        // past the first component.
        ASSERT_EQ(symlink(outside.path.c_str(), log("real/inner").c_str()), 0);
        put("a.log", "a\n");
    }
    // Declared after SetUp but constructed with the fixture, before SetUp runs, so its directory
    // exists when the links are made.
    scratch_dir outside;
};

TEST_F(TreeLinkTest, EveryOperationThroughALinkIsRefused)
{
    struct row {
        const char* what;
        std::function<void()> run;
        std::string message;
    };
    // An absolute path into the collection is refused too, and its message names the link by its
    // absolute path.
    std::string abs_victim = log("Vedrix_Output/victim.log");
    const row rows[] = {
        {"remove by pattern", [] { do_file_op(OP_RM, "Vedrix_Output/*", "", 0); },
         refused("Vedrix_Output/*", "Vedrix_Output")},
        {"remove one file", [] { file_op(OP_RM, "Vedrix_Output/victim.log", nullptr, 0); },
         refused("Vedrix_Output/victim.log", "Vedrix_Output")},
        {"remove by absolute path", [&] { file_op(OP_RM, abs_victim.c_str(), nullptr, 0); },
         refused(abs_victim, log("Vedrix_Output"))},
        {"remove a tree", [] { dir_op(OP_RM, "real/inner/sub", nullptr, 0); },
         refused("real/inner/sub", "real/inner")},
        {"copy into", [] { do_file_op(OP_CP, "a.log", "Vedrix_Output", 0); },
         refused("Vedrix_Output", "Vedrix_Output")},
        {"copy out of", [] { do_file_op(OP_CP, "real/inner/*.log", "copied", 0); },
         refused("real/inner/*.log", "real/inner")},
        {"copy a tree into", [] { dir_op(OP_CP, "real", "Vedrix_Output/tree", 0); },
         refused("Vedrix_Output/tree", "Vedrix_Output")},
        {"move into", [] { do_file_op(OP_MV, "a.log", "real/inner/sub/a.log", 0); },
         refused("real/inner/sub/a.log", "real/inner")},
        {"move under a prefix", [] { move_into("a.log", "Vedrix_Output/"); },
         refused("Vedrix_Output/a.log", "Vedrix_Output")},
        {"glob", [] {
             string_list l;
             // The glob gives -1 and adds no match rather than listing the file behind the link.
             EXPECT_EQ(q_glob(l, "Vedrix_Output/victim.log"), -1);
             EXPECT_EQ(q_count(l), 0);
         },
         refused("Vedrix_Output/victim.log", "Vedrix_Output")},
        {"make a directory", [] { EXPECT_EQ(do_mkdir("Vedrix_Output/new", 0), -1); },
         refused("Vedrix_Output/new", "Vedrix_Output")},
        {"make parents", [] { EXPECT_EQ(make_parents("real/inner/new/file"), -1); },
         refused("real/inner/new/file", "real/inner")},
        {"redirect", [] { EXPECT_EQ(stdout_redirect("Vedrix_Output/victim.log"), -1); },
         refused("Vedrix_Output/victim.log", "Vedrix_Output")},
        {"report", [] { combine("combine:::open:Vedrix_Output/report.txt:", nullptr, ""); },
         refused("Vedrix_Output/report.txt", "Vedrix_Output")},
        {"report file", [] {
             // report.txt is opened inside the tree first, so the refusal on the next line
             // concerns the file to add, not the report.
             combine("combine:::open:report.txt:", nullptr, "");
             combine("combine:::file:real/inner/victim.log:", nullptr, "");
         },
         refused("real/inner/victim.log", "real/inner")},
        {"working directory", [] { do_chdir("real/inner/sub"); }, refused("real/inner/sub", "real/inner")},
    };
    // A single snapshot taken before all rows: each row is compared against it, so a change shows
    // under the first row that made it.
    std::map<std::string, std::string> before = snapshot(outside.path);
    for (const row& r : rows) {
        std::string out = stdout_of(r.run);
        EXPECT_EQ(out, r.message) << r.what;
        EXPECT_EQ(snapshot(outside.path), before) << r.what;
        // No row, the refused change of directory included, may move the process out of logs.
        EXPECT_EQ(cwd(), file("logs")) << r.what;
    }
    // report_stream is set only once a report was opened, and its buffered text must be flushed
    // before the file is read.
    if (driver.report_stream)
        fflush(driver.report_stream);
    EXPECT_EQ(read("logs/report.txt"), "") << "nothing from outside reaches the report";
    EXPECT_EQ(read("logs/a.log"), "a\n");
    // The refused copy out of real/inner must not have created its target either.
    EXPECT_FALSE(exists("copied"));
}

// The built-in steps of a run over such a collection: the clean-up empties nothing
// outside, and a step whose directory is reached through a link does not run.
TEST_F(TreeLinkTest, StepsLeaveTheOutsideAlone)
{
    std::map<std::string, std::string> before = snapshot(outside.path);
    // The clean-up's output patterns and the directories to create are read from these driver
    // lists.
    q_insert(driver_list("outputfile"), "Vedrix_Output/*");
    q_insert(driver_list("directory"), "real/inner/made");
    std::string out = stdout_of([&] {
        do_perform("perform:::_precleanup:", 0, nullptr, "");
        do_perform("perform:::_createdirs:", 0, nullptr, "");
        // The step's directory field names real/inner, a link, so the step is refused before
        // mark.sh runs and marked.txt never appears.
        do_perform("perform:::mark.sh marked.txt::real/inner:", 0, nullptr, "");
    });
    // real/inner/made is refused twice, and the last line is the perform step's own directory.
    EXPECT_EQ(out, refused("Vedrix_Output/*", "Vedrix_Output") + refused("real/inner/made", "real/inner") +
                       refused("real/inner/made", "real/inner") + refused("real/inner", "real/inner"));
    EXPECT_EQ(snapshot(outside.path), before);
    EXPECT_EQ(cwd(), file("logs"));
    EXPECT_FALSE(exists("marked.txt"));
}

// Inside the tree a link stays what it is: removed itself, never what it points to.
TEST_F(TreeLinkTest, LinkAsLastPartIsNotFollowed)
{
    std::map<std::string, std::string> before = snapshot(outside.path);
    std::string out = stdout_of([] {
        do_file_op(OP_CP, "Vedrix_Output", "copied", 0);
        do_file_op(OP_RM, "real/*", "", 0);
    });
    EXPECT_EQ(out, "ERROR: 'Vedrix_Output' is not a file or directory.\n"
                   "ERROR: 'real/inner' is not a file or directory.\n");
    EXPECT_EQ(snapshot(outside.path), before);
}

// The local cache is a tree of its own: absolute paths into it are checked below it.
TEST_F(TreeLinkTest, CacheTreeIsCheckedToo)
{
    std::string cache = file("cache");
    ASSERT_EQ(mkdir(cache.c_str(), 0755), 0);
    ASSERT_EQ(symlink(outside.path.c_str(), (cache + "/out").c_str()), 0);
    // With work_dir on cache, absolute paths under cache are checked from cache downward, so
    // cache/out is found to be the link.
    driver.work_dir = cache;
    std::map<std::string, std::string> before = snapshot(outside.path);
    std::string out = stdout_of([&] {
        do_file_op(OP_CP, "a.log", (cache + "/out").c_str(), 0);
        do_file_op(OP_RM, (cache + "/out/*").c_str(), "", 0);
    });
    EXPECT_EQ(out, refused(cache + "/out", cache + "/out") + refused(cache + "/out/*", cache + "/out"));
    EXPECT_EQ(snapshot(outside.path), before);
}

class MultipleMatchTest : public StepTest {};

TEST_F(MultipleMatchTest, SeveralMatchesOntoAMissingNameMakeAFolder)
{
    for (int op : {OP_CP, OP_MV}) {
        // The files are written afresh on each pass because the move takes them away.
        for (const char* n : {"one.log", "two.log", "three.log"})
            put(n, std::string(n) + "\n");
        std::string target = op == OP_CP ? "copied" : "saved";
        // Three matches onto a missing name make a folder of that name and put each match inside
        // it under its own name.
        do_file_op(op, "*.log", target.c_str(), 0);
        EXPECT_EQ(get_filetype(log(target).c_str()), TYPE_DIRECTORY) << target;
        for (const char* n : {"one.log", "two.log", "three.log"}) {
            EXPECT_EQ(read("logs/" + target + "/" + n), std::string(n) + "\n") << target;
            // The copy leaves the originals in logs; the move takes them out.
            EXPECT_EQ(exists(n), op == OP_CP) << n;
        }
    }
    // One match onto a missing name is still a copy under that name.
    put("single.txt", "single\n");
    do_file_op(OP_CP, "single.txt", "renamed.txt", 0);
    EXPECT_EQ(read("logs/renamed.txt"), "single\n");
}

TEST_F(MultipleMatchTest, PostCleanupCopiesEveryTraceIntoTheDebugFolder)
{
    // debug does not exist yet; the clean-up makes it as the folder for the several trace matches.
    driver.settings["debugdir"] = log("debug");
    q_insert(driver_list("tracefile"), "trace.out");
    // Entries may be exact names or patterns; spa*.trc matches two files here.
    q_insert(driver_list("tracefile"), "spa*.trc");
    put("trace.out", "trace\n");
    put("spa1.trc", "1\n");
    put("spa2.trc", "2\n");
    do_perform("perform:::_postcleanup:", 0, nullptr, "");
    EXPECT_EQ(read("logs/debug/trace.out"), "trace\n");
    EXPECT_EQ(read("logs/debug/spa1.trc"), "1\n");
    EXPECT_EQ(read("logs/debug/spa2.trc"), "2\n");
}

// The folder for the matches that cannot be made is told once, by a quiet step too, and
// every match stays where it was.
TEST_F(MultipleMatchTest, AFolderThatCannotBeMadeIsToldOnceAndNoMatchIsTouched)
{
    put("plain", "not a folder\n");
    // 300 characters is longer than one name may be on the usual file systems, so the mkdir fails
    // with ENAMETOOLONG.
    const std::string too_long(300, 'n');
    const std::string name_too_long = "ERROR: Can't mkdir '" + too_long + "': File name too long\n";
    // plain is a regular file, so any folder under it fails with ENOTDIR.
    const std::string plain_is_a_file = "ERROR: 'plain': Not a directory\n";
    struct row {
        int op;
        const char* pattern;
        std::string target;
        bool folder_target;
        std::string message;
    };
    // folder_target asks for a folder even with one match, so the one.log rows need the folder as
    // well; the first row succeeds silently and leaves copied for the checks at the end.
    const row rows[] = {
        {OP_CP, "*.log", "copied", false, ""},
        {OP_CP, "*.log", too_long, false, name_too_long},
        {OP_MV, "*.log", too_long, false, name_too_long},
        {OP_MV, "one.log", too_long, true, name_too_long},
        {OP_CP, "*.log", "plain/copied", false, plain_is_a_file},
        {OP_MV, "one.log", "plain/deeper/debug", true, plain_is_a_file},
    };
    // The same message is expected from quiet and loud runs: a folder that cannot be made is told
    // whatever quiet says.
    for (int quiet : {1, 0}) {
        for (const row& r : rows) {
            // Both files are written again before each row, so every row starts from the same
            // contents.
            put("one.log", "one\n");
            put("two.log", "two\n");
            std::string out =
                stdout_of([&] { do_file_op(r.op, r.pattern, r.target.c_str(), quiet, nullptr, r.folder_target); });
            // The 300-character name is cut to 20 so failure output stays readable.
            std::string what = r.target.substr(0, 20) + " quiet " + std::to_string(quiet);
            EXPECT_EQ(out, r.message) << what;
            EXPECT_EQ(read("logs/one.log"), "one\n") << what;
            EXPECT_EQ(read("logs/two.log"), "two\n") << what;
        }
    }
    // copied was made by the first row; plain stayed a file through every row.
    EXPECT_EQ(read("logs/copied/two.log"), "two\n");
    EXPECT_EQ(read("logs/plain"), "not a folder\n");
}

// Each trace entry tells the debug folder it cannot make, and the step goes on.
TEST_F(MultipleMatchTest, PostCleanupGoesOnPastADebugFolderThatCannotBeMade)
{
    const std::string debug = log(std::string(300, 'd'));
    driver.settings["debugdir"] = debug;
    q_insert(driver_list("tracefile"), "trace.out");
    q_insert(driver_list("tracefile"), "spa*.trc");
    q_insert(driver_list("transientfile"), "scratch.tmp");
    put("trace.out", "trace\n");
    put("spa1.trc", "1\n");
    put("spa2.trc", "2\n");
    put("scratch.tmp");
    std::string out = stdout_of([] { do_perform("perform:::_postcleanup:", 0, nullptr, ""); });
    std::string line = "ERROR: Can't mkdir '" + debug + "': File name too long\n";
    // Two trace entries give two lines: each entry tries the folder and reports its failure once.
    EXPECT_EQ(out, line + line);
    // The trace files stay in logs when their folder could not be made.
    EXPECT_EQ(read("logs/spa1.trc"), "1\n");
    EXPECT_FALSE(exists("scratch.tmp")) << "the transient files are still removed";
}

}  // namespace
}  // namespace tree_links_test
