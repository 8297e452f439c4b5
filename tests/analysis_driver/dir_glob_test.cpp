/*
 * Tests dir_glob, which matches a pattern against a directory listing and fills a glob_result with
 * sorted paths and a count. It also tests q_glob, which appends matches to a string_list. GlobTest
 * moves into the scratch directory and creates a fixed set of files under g, including a hidden
 * name and a name with brackets. The tests check return codes, the DG_NOCHECK and DG_NOMAGIC
 * flags, optional per-character literal marks, debug output and freeing.
 */
#include "analysis_driver/dir_glob.h"
#include "driver_fixture.h"

#include <sys/stat.h>

using namespace hessel;

namespace {

class GlobTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        // Patterns are relative, so the working directory must be the scratch one; DriverTest's
        // TearDown changes back.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        mkdir("g", 0755);
        for (const char* n : {"g/a.log", "g/b.log", "g/ab.txt", "g/.hidden", "g/x[1]", "g/b2.log"})
            testing_download::write_text(n, "");
    }
    // Besides the paths, every call checks that count equals the number of paths.
    std::vector<std::string> matches(const char* pattern, int flags, int expected_rc = 0)
    {
        glob_result r;
        EXPECT_EQ(dir_glob(pattern, flags, &r), expected_rc) << pattern;
        EXPECT_EQ(r.count, static_cast<int>(r.paths.size()));
        return r.paths;
    }
};

using paths = std::vector<std::string>;

TEST_F(GlobTest, WildcardsInLastComponent)
{
    struct row {
        const char* pattern;
        paths found;
    };
    // Unlike a shell, "*" also yields ".", ".." and hidden names. "[[]" matches a literal '[',
    // while an unclosed '[' as in "x[1" matches nothing. DG_NOMATCH is expected exactly when a
    // row's list is empty.
    const row rows[] = {
        {"g/*.log", {"g/a.log", "g/b.log", "g/b2.log"}},
        {"g/?.log", {"g/a.log", "g/b.log"}},
        {"g/[ab]*.txt", {"g/ab.txt"}},
        {"g/[!a]*.log", {"g/b.log", "g/b2.log"}},
        {"g/b[0-9].log", {"g/b2.log"}},
        {"g/.h*", {"g/.hidden"}},
        {"g/*", {"g/.", "g/..", "g/.hidden", "g/a.log", "g/ab.txt", "g/b.log", "g/b2.log", "g/x[1]"}},
        {"g/x[[]1]", {"g/x[1]"}},
        {"g/x[1", {}},
        {"g/a.log", {"g/a.log"}},
        {"g/*.none", {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(matches(r.pattern, 0, r.found.empty() ? DG_NOMATCH : 0), r.found) << r.pattern;
    ASSERT_EQ(chdir("g"), 0);
    // A pattern with no slash yields bare names, with no directory prefix.
    EXPECT_EQ(matches("a*", 0), (paths{"a.log", "ab.txt"})) << "no directory part: bare names";
}

TEST_F(GlobTest, NoCheckFlags)
{
    // DG_NOCHECK hands back the pattern itself when nothing matches. DG_NOMAGIC does so only when
    // the pattern has no wildcard, and '[' counts as a wildcard there.
    EXPECT_EQ(matches("g/none.txt", DG_NOCHECK), (paths{"g/none.txt"}));
    EXPECT_EQ(matches("g/*.none", DG_NOCHECK), (paths{"g/*.none"}));
    EXPECT_EQ(matches("g/none.txt", DG_NOMAGIC), (paths{"g/none.txt"}));
    EXPECT_EQ(matches("g/*.none", DG_NOMAGIC, DG_NOMATCH), paths{});
    EXPECT_EQ(matches("g/[x].none", DG_NOMAGIC, DG_NOMATCH), paths{});
    // A null result pointer is rejected with DG_BADARG.
    EXPECT_EQ(dir_glob("x", 0, nullptr), DG_BADARG);
}

TEST_F(GlobTest, LiteralMarksAreNotWildcards)
{
    testing_download::write_text("g/star*", "");
    glob_result r;
    // The marks are indexed by character position: in "g/star*", index 6 is the '*', so it matches
    // only the file whose name holds a star.
    std::vector<bool> literal(7, false);
    literal[6] = true;
    EXPECT_EQ(dir_glob("g/star*", 0, &r, &literal), 0);
    EXPECT_EQ(r.paths, (paths{"g/star*"}));
    std::vector<bool> marked_none(9, false);
    marked_none[8] = true;
    EXPECT_EQ(dir_glob("g/*.none*", DG_NOMAGIC, &r, &marked_none), DG_NOMATCH)
        << "an unmarked wildcard still counts for no-check";
    // All six characters of "g/?*[x" are marked, so the pattern has no wildcard left.
    std::vector<bool> all(6, true);
    EXPECT_EQ(dir_glob("g/?*[x", DG_NOMAGIC, &r, &all), 0);
    EXPECT_EQ(r.paths, (paths{"g/?*[x"})) << "only marked wildcards: stands for itself";
}

TEST_F(GlobTest, QGlobSkipsDotsAndPassesPlainNames)
{
    // Results pile up in one list across calls. "g/.*" adds only .hidden, not "." or "..". A
    // wildcard-free missing name is passed through, while an unmatched wildcard, an empty string
    // or null gives -1.
    string_list l;
    EXPECT_EQ(q_glob(l, "g/*.log"), 0);
    EXPECT_EQ(q_glob(l, "g/.*"), 0);
    EXPECT_EQ(q_glob(l, "g/plain-missing"), 0);
    EXPECT_EQ(q_argv(l), (arg_array{"g/a.log", "g/b.log", "g/b2.log", "g/.hidden", "g/plain-missing"}));
    EXPECT_EQ(q_glob(l, "g/*.none"), -1);
    EXPECT_EQ(q_glob(l, ""), -1);
    EXPECT_EQ(q_glob(l, nullptr), -1);
}

TEST_F(GlobTest, DebugLinesNameDirectoryAndFinds)
{
    // Verbosity 3 is the level at which the [glob] debug lines appear.
    driver.verbosity = 3;
    glob_result r;
    std::string out = stdout_of([&] { dir_glob("g/a*.log", 0, &r); });
    EXPECT_EQ(out, "DEBUG: [glob] directory is 'g'\nDEBUG: [glob] target is 'g/a*.log'\nDEBUG: [glob] found 'g/a.log'\n");
    // Freeing clears both the paths and the count.
    dir_globfree(&r);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.paths.empty());
}

TEST_F(GlobTest, RootDirectoryPattern)
{
    glob_result r;
    // The directory part here is the root itself; the test relies on the host having /etc.
    EXPECT_EQ(dir_glob("/e*c", 0, &r), 0);
    EXPECT_NE(std::find(r.paths.begin(), r.paths.end(), "/etc"), r.paths.end());
}

}  // namespace
