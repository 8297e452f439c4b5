/*
 * Tests file-operation helpers: type lookup, parent creation, single-file copy, per-file and
 * per-tree copy, move and remove, pattern-driven operations, directory listing and name checks.
 * Most calls return 0 or -1 and print "ERROR:" lines unless their quiet argument is 1, and the
 * tests capture standard output to compare messages exactly. Several tests plant symbolic links
 * into a separate scratch directory and then check that the outside content is unchanged.
 * FileOpsTest runs from inside the scratch directory, so plain relative names work.
 */
#include "analysis_driver/file_ops.h"
#include "driver_fixture.h"

#include <sys/stat.h>

using namespace hessel;
using testing_download::read_text;
using testing_download::scratch_dir;
using testing_download::write_text;

namespace {

// An operation that must fail with exactly this output.
struct refusal {
    int op;
    const char* path;
    const char* target;
    // This is the exact expected standard output; an empty string means the refusal is silent.
    const char* message;
};

// Each row is run with quiet 0, so any message shows up in the capture, and each row must return
// -1.
template <typename Op>
void expect_refusals(Op op, std::initializer_list<refusal> rows)
{
    for (const refusal& r : rows) {
        std::string out = stdout_of([&] { EXPECT_EQ(op(r.op, r.path, r.target, 0), -1) << r.path; });
        EXPECT_EQ(out, r.message) << r.path;
    }
}

class FileOpsTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void mkdirs(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            ASSERT_EQ(mkdir(n, 0755), 0) << n;
    }
    // lstat counts a link as existing even when its target is missing, which the planted-link
    // checks need.
    static bool exists(const std::string& p)
    {
        struct stat st;
        return lstat(p.c_str(), &st) == 0;
    }
    // Reads relative to the current directory, unlike DriverTest::read, which goes through
    // dir.file.
    static std::string local(const std::string& p) { return read_text(p); }
};

TEST_F(FileOpsTest, FileTypes)
{
    mkdirs({"d"});
    write_text("f", "x");
    ASSERT_EQ(symlink("d", "link"), 0);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    struct row {
        const char* path;
        int type;
    };
    // A link to a directory is TYPE_OTHER, so it is not followed. An empty path errors without the
    // checked message (it skips the output check). "f/below" errors because its parent is a file.
    const row rows[] = {{"d", TYPE_DIRECTORY}, {"f", TYPE_FILE}, {"missing", TYPE_MISSING}, {"", TYPE_ERROR},
                        {"link", TYPE_OTHER},  {"fifo", TYPE_OTHER}, {"f/below", TYPE_ERROR}};
    for (const row& r : rows) {
        std::string out = stdout_of([&] { EXPECT_EQ(get_filetype(r.path), r.type) << r.path; });
        if (r.type == TYPE_ERROR && *r.path) {
            EXPECT_EQ(out, std::string("ERROR: Can't stat '") + r.path + "': Not a directory\n");
        }
    }
    EXPECT_EQ(get_filetype(nullptr), TYPE_ERROR);
    driver.verbosity = 3;
    EXPECT_EQ(stdout_of([] { get_filetype("d"); }), "DEBUG: [get_filetype] 'd': DIRECTORY\n");
}

TEST_F(FileOpsTest, MakeParentsStopsBeforeLastComponent)
{
    // The last component is never created, and a bare name has no parents to make.
    EXPECT_EQ(make_parents("plain"), 0);
    EXPECT_FALSE(exists("plain"));
    EXPECT_EQ(make_parents("a/b/c"), 0);
    EXPECT_TRUE(exists("a/b"));
    EXPECT_FALSE(exists("a/b/c"));
    EXPECT_EQ(make_parents(""), -1);
    // a linked directory on the way is the installation's and is used
    mkdirs({"real"});
    ASSERT_EQ(symlink("real", "via"), 0);
    // A linked directory on the way is followed, so the new directory lands inside its target.
    EXPECT_EQ(make_parents("via/x/y"), 0);
    EXPECT_TRUE(exists("real/x"));
    write_text("file", "");
    // The error names the component that blocked the path.
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(make_parents("file/x/y"), -1); }), "ERROR: 'file': Not a directory\n");
}

TEST_F(FileOpsTest, DoMkdirMakesTheDirectoryItself)
{
    EXPECT_EQ(do_mkdir("n1/n2", 0), 0);
    EXPECT_EQ(get_filetype("n1/n2"), TYPE_DIRECTORY);
    EXPECT_EQ(do_mkdir("n1/n2", 0), 0) << "an existing directory is fine";
    write_text("n1/file", "");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(do_mkdir("n1/file", 0), -1); }),
              "ERROR: Can't mkdir 'n1/file': Not a directory\n");
    // A quiet argument of 1 drops the message but still returns -1.
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(do_mkdir("n1/file", 1), -1); }), "");
}

TEST_F(FileOpsTest, CopyLandsInDirectoryOrUnderNewName)
{
    // A 20000-byte body where every 97th byte is set from its index. For example, index 0 gets a
    // zero byte and index 97 gets 'a', so the copy must carry binary content intact.
    std::string big(20000, 'b');
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = static_cast<char>(i);
    write_text("src.bin", big);
    mkdirs({"into"});
    // An existing directory as target receives the file under its own base name; any other target
    // is the new name.
    EXPECT_EQ(copyfile("src.bin", "into", 0666, 0), 0);
    EXPECT_EQ(local("into/src.bin"), big);
    EXPECT_EQ(copyfile("src.bin", "renamed.bin", 0666, 0), 0);
    EXPECT_EQ(local("renamed.bin"), big);
}

TEST_F(FileOpsTest, CopyNeverDestroysItsSourceOrWritesThroughLinks)
{
    write_text("keep.txt", "precious");
    // "." resolves to ./keep.txt, the source itself. The copy is refused and the content survives.
    std::string out = stdout_of([] { EXPECT_EQ(copyfile("keep.txt", ".", 0666, 0), -1); });
    EXPECT_EQ(out, "ERROR: 'keep.txt' and './keep.txt' are the same file.\n");
    EXPECT_EQ(local("keep.txt"), "precious");

    scratch_dir outside;
    write_text(outside.file("victim"), "outside");
    ASSERT_EQ(symlink(outside.file("victim").c_str(), "planted"), 0);
    // A target that is a link to an outside file is refused, so nothing is written through it.
    stdout_of([] { EXPECT_EQ(copyfile("keep.txt", "planted", 0666, 0), -1); });
    EXPECT_EQ(read_text(outside.file("victim")), "outside");

    // The quiet argument suppresses the open failure message.
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(copyfile("absent", "x", 0666, 1), -1); }), "");
    EXPECT_EQ(stdout_of([] { copyfile("absent", "x", 0666, 0); }),
              "ERROR: Can't open 'absent' for reading: No such file or directory\n");
}

TEST_F(FileOpsTest, FileOpChecksItsSource)
{
    mkdirs({"d"});
    // A directory source for copy and a missing source for remove are reported. An empty source or
    // an empty target fails silently.
    expect_refusals(file_op, {
                                 {OP_CP, "d", "x", "ERROR: 'd' is not a file.\n"},
                                 {OP_RM, "missing", nullptr, "ERROR: 'missing' does not exist.\n"},
                                 {OP_CP, "", "x", ""},
                                 {OP_MV, "d", "", ""},
                             });
    write_text("f", "1");
    // An unknown operation code returns 0 and does nothing.
    EXPECT_EQ(file_op(99, "f", "x", 0), 0);
    EXPECT_FALSE(exists("x"));
}

TEST_F(FileOpsTest, CopyMoveAndRemoveOneFile)
{
    write_text("f", "data");
    // Missing parents of the target are made first.
    EXPECT_EQ(file_op(OP_CP, "f", "deep/er/copy", 0), 0);
    EXPECT_EQ(local("deep/er/copy"), "data");
    EXPECT_EQ(file_op(OP_MV, "f", "moved/f2", 0), 0);
    EXPECT_FALSE(exists("f"));
    EXPECT_EQ(local("moved/f2"), "data");
    EXPECT_EQ(file_op(OP_RM, "moved/f2", nullptr, 0), 0);
    EXPECT_FALSE(exists("moved/f2"));
}

TEST_F(FileOpsTest, MoveAcrossDevicesCopiesThenRemoves)
{
    struct stat a, b;
    // A move across file systems cannot be a plain rename, so the test needs /dev/shm on another
    // device.
    if (stat(dir.path.c_str(), &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system";
    char templ[] = "/dev/shm/suite-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(templ));
    std::string other = templ;
    write_text("f", "across");
    EXPECT_EQ(file_op(OP_MV, "f", (other + "/f").c_str(), 0), 0);
    EXPECT_FALSE(exists("f"));
    EXPECT_EQ(read_text(other + "/f"), "across");

    // the copy fails (the target is a link, which is not written through): the source stays
    write_text("g", "stays");
    // The target is a dangling link that the copy refuses. The move copies before it removes, so
    // the source stays.
    ASSERT_EQ(symlink("/nonexistent", (other + "/g").c_str()), 0);
    stdout_of([&] { EXPECT_EQ(file_op(OP_MV, "g", (other + "/g").c_str(), 0), -1); });
    EXPECT_EQ(local("g"), "stays");
    // Cleanup is by hand because this directory lies outside the scratch directory.
    unlink((other + "/f").c_str());
    unlink((other + "/g").c_str());
    rmdir(other.c_str());
}

TEST_F(FileOpsTest, RemoveTreeLeavesTopAndLinkedDirectory)
{
    scratch_dir outside;
    write_text(outside.file("keep"), "outside");
    mkdirs({"top", "top/sub", "top/sub/deeper"});
    write_text("top/a", "");
    write_text("top/sub/b", "");
    write_text("top/sub/deeper/c", "");
    ASSERT_EQ(symlink(outside.path.c_str(), "top/sub/link"), 0);
    // Removing a tree empties it but keeps the top directory. The link inside is removed without
    // touching its target.
    EXPECT_EQ(dir_op(OP_RM, "top", nullptr, 0), 0);
    EXPECT_EQ(get_filetype("top"), TYPE_DIRECTORY);
    string_list left;
    enumerate_dir("top", &left);
    EXPECT_EQ(q_count(left), 0);
    EXPECT_EQ(read_text(outside.file("keep")), "outside");
}

TEST_F(FileOpsTest, CopyTreeIntoMissingDestination)
{
    scratch_dir outside;
    write_text(outside.file("secret"), "outside");
    mkdirs({"src", "src/sub"});
    write_text("src/one", "1");
    write_text("src/two", "2");
    write_text("src/sub/three", "3");
    ASSERT_EQ(symlink(outside.path.c_str(), "src/out"), 0);
    // The missing destination and its parent are created, and the link out of the tree is skipped.
    EXPECT_EQ(dir_op(OP_CP, "src", "new/dest", 0), 0);
    EXPECT_EQ(local("new/dest/one"), "1");
    EXPECT_EQ(local("new/dest/two"), "2");
    EXPECT_EQ(local("new/dest/sub/three"), "3");
    EXPECT_FALSE(exists("new/dest/out")) << "a link out of the tree is not followed";
    EXPECT_EQ(local("src/one"), "1");
}

TEST_F(FileOpsTest, MoveTreeEmptiesSource)
{
    mkdirs({"src", "src/sub"});
    write_text("src/one", "1");
    write_text("src/sub/two", "2");
    EXPECT_EQ(dir_op(OP_MV, "src", "dest", 0), 0);
    EXPECT_EQ(local("dest/one"), "1");
    EXPECT_EQ(local("dest/sub/two"), "2");
    EXPECT_FALSE(exists("src/one"));
    EXPECT_FALSE(exists("src/sub"));
    EXPECT_TRUE(exists("src")) << "the top directory is its caller's to remove";
}

TEST_F(FileOpsTest, CopyTreeIntoItselfEnds)
{
    mkdirs({"t"});
    write_text("t/f", "x");
    // The new subdirectory is not copied into itself again, so the walk ends with one level.
    EXPECT_EQ(dir_op(OP_CP, "t", "t/copy", 0), 0);
    EXPECT_EQ(local("t/copy/f"), "x");
    EXPECT_FALSE(exists("t/copy/copy"));
}

TEST_F(FileOpsTest, DirOpRefusesWhatIsNotADirectory)
{
    scratch_dir outside;
    write_text(outside.file("keep"), "outside");
    ASSERT_EQ(symlink(outside.path.c_str(), "linkdir"), 0);
    write_text("file", "");
    mkdirs({"d"});
    // A link to a directory is refused as well as a file. A file as target gives the
    // make-directory error, and an empty target is silent.
    expect_refusals(dir_op, {
                                {OP_RM, "linkdir", nullptr, "ERROR: 'linkdir' is not a directory.\n"},
                                {OP_CP, "linkdir", "x", "ERROR: 'linkdir' is not a directory.\n"},
                                {OP_CP, "file", "x", "ERROR: 'file' is not a directory.\n"},
                                {OP_MV, "missing", "x", "ERROR: 'missing' does not exist.\n"},
                                {OP_CP, "d", "file", "ERROR: 'file': Not a directory\n"},
                                {OP_CP, "d", "", ""},
                            });
    EXPECT_EQ(read_text(outside.file("keep")), "outside");
    EXPECT_FALSE(exists("x"));
}

TEST_F(FileOpsTest, PatternOperations)
{
    mkdirs({"logs", "logs/inner", "out"});
    write_text("logs/a.log", "a");
    write_text("logs/b.log", "b");
    write_text("logs/c.txt", "c");
    write_text("logs/inner/d.log", "d");
    // do_file_op takes a pattern and applies the operation to each match; the last argument here
    // is quiet.
    do_file_op(OP_CP, "logs/*.log", "out", 1);
    EXPECT_EQ(local("out/a.log"), "a");
    EXPECT_EQ(local("out/b.log"), "b");
    EXPECT_FALSE(exists("out/c.txt"));

    EXPECT_EQ(stdout_of([] { do_file_op(OP_RM, "logs/*.none", nullptr, 0); }), "") << "no match: nothing to do";
    do_file_op(OP_CP, "logs/inner", "out", 1);
    EXPECT_EQ(local("out/d.log"), "d") << "a directory match copies its contents";
    // Files are removed at every level, but matched directories are only emptied.
    do_file_op(OP_RM, "logs/*", nullptr, 1);
    EXPECT_FALSE(exists("logs/a.log"));
    EXPECT_FALSE(exists("logs/inner/d.log"));
    EXPECT_TRUE(exists("logs/inner"));
}

TEST_F(FileOpsTest, EscapedWildcardMatchesOnlyItself)
{
    write_text("case*", "");
    write_text("caseA", "");
    // Five marks for "case*": index 4 makes the star literal.
    std::vector<bool> literal = {false, false, false, false, true};
    do_file_op(OP_RM, "case*", nullptr, 1, &literal);
    EXPECT_FALSE(exists("case*"));
    EXPECT_TRUE(exists("caseA"));
    write_text("case*", "");
    do_file_op(OP_RM, "case*", nullptr, 1);
    EXPECT_FALSE(exists("caseA")) << "without the mark the star is a wildcard";
}

TEST_F(FileOpsTest, MoveIntoKeepsRelativePaths)
{
    mkdirs({"rep", "save"});
    write_text("rep/r1.txt", "1");
    write_text("rep/r2.txt", "2");
    // Each match keeps its relative path under the target, so rep/r1.txt lands at save/rep/r1.txt.
    move_into("rep/*.txt", "save/");
    EXPECT_EQ(local("save/rep/r1.txt"), "1");
    EXPECT_EQ(local("save/rep/r2.txt"), "2");
    EXPECT_EQ(stdout_of([] { move_into("absent.txt", "save/"); }), "ERROR: 'absent.txt' does not exist.\n");
}

TEST_F(FileOpsTest, EnumerateListsNamesInOrder)
{
    mkdirs({"e", "e/z"});
    write_text("e/b", "");
    write_text("e/a", "");
    string_list l;
    EXPECT_EQ(enumerate_dir("e", &l), 0);
    // The names come sorted, with "." and ".." left out.
    EXPECT_EQ(q_argv(l), (arg_array{"a", "b", "z"}));
    std::string out = stdout_of([&] { EXPECT_EQ(enumerate_dir("nope", &l), -1); });
    EXPECT_EQ(out, "ERROR: Can't open directory 'nope': No such file or directory\n");
    // An empty name or a null list fails.
    EXPECT_EQ(enumerate_dir("", &l), -1);
    EXPECT_EQ(enumerate_dir("e", nullptr), -1);
}

TEST_F(FileOpsTest, RemoveDirAndChdirReport)
{
    mkdirs({"full"});
    write_text("full/x", "");
    // A non-empty directory is not removed; quiet 1 only drops the message.
    EXPECT_EQ(stdout_of([] { EXPECT_NE(remove_dir("full", 0), 0); }),
              "ERROR: Can't remove 'full': Directory not empty\n");
    EXPECT_EQ(stdout_of([] { EXPECT_NE(remove_dir("full", 1), 0); }), "");
    EXPECT_EQ(stdout_of([] { do_chdir("absent"); }), "ERROR: Can't chdir to 'absent': No such file or directory\n");
    // The move into the directory is checked by finding x through a relative name.
    do_chdir("full");
    EXPECT_TRUE(exists("x"));
}

TEST(FileNames, Basename)
{
    struct row {
        const char* path;
        const char* base;
    };
    // A trailing slash is dropped, "/" stays as it is, "" gives "", and null gives nullopt.
    const row rows[] = {{"a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"a/b/", "b"}, {"/", "/"}, {"", ""}, {"/x", "x"}};
    for (const row& r : rows)
        EXPECT_EQ(get_basename(r.path), r.base) << r.path;
    EXPECT_EQ(get_basename(nullptr), std::nullopt);
}

TEST(FileNames, CheckDirname)
{
    struct row {
        const char* name;
        const char* message;
    };
    // check_dirname returns 1 for a good name and 0 otherwise. With several illegal characters,
    // the one reported follows a fixed precedence rather than position: '>' or '<' come before a
    // single quote, and a single quote comes before a double quote.
    const row rows[] = {
        {"/cases/ok name", ""},
        {"/cases/a\"b>c", "ERROR: Containing directory name contains illegal character '>'!\n"},
        {"/cases/'x'<", "ERROR: Containing directory name contains illegal character '<'!\n"},
        {"/cases/\"'", "ERROR: Containing directory name contains illegal character '''!\n"},
        {"/cases/\"", "ERROR: Containing directory name contains illegal character '\"'!\n"},
    };
    for (const row& r : rows) {
        int ok = -1;
        std::string out = stdout_of([&] { ok = check_dirname(r.name); });
        EXPECT_EQ(ok, *r.message ? 0 : 1) << r.name;
        EXPECT_EQ(out, r.message) << r.name;
    }
}

}  // namespace
