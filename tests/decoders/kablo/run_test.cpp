/*
 * Tests the command-line driver: option parsing, where the default data file is looked for, each
 * input's own tree, output by file name or descriptor, report selection, and the exit status.
 * KabloRun calls run in the test process with a synthetic argv, and its output is captured through
 * the fixture. EnvVar sets VEDRIX_TOOLPATH for one scope and then restores it. run_program spawns
 * the built binary with an environment holding only VEDRIX_TOOLPATH, and returns its status and
 * what it wrote.
 */
#include "kablo_fixture.h"
#include "run.h"
#include "settings.h"

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kablo;
using kablo_test::KabloTest;

namespace run_test {
namespace {

const std::string stars(80, '*');
const std::string dashes(80, '-');

// The expected frame of one report: stars, "Zarlcmd " and the heading, dashes, the body, dashes.
std::string frame(const std::string& heading, const std::string& body = "")
{
    return stars + "\nZarlcmd " + heading + "\n" + dashes + "\n" + body + dashes + "\n";
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, because the stream iterator starts at
    // its end.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Sets an environment variable for one test.
class EnvVar {
public:
    // Keeps any earlier value so that the destructor can put it back.
    EnvVar(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if it was unset.
    ~EnvVar()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is held, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

class KabloRun : public KabloTest {
protected:
    // args is taken by value so that its strings can lend writable char pointers. "kablo" becomes
    // argv[0], and argc counts everything except the closing null.
    int run_args(std::vector<std::string> args)
    {
        args.insert(args.begin(), "kablo");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return run(static_cast<int>(args.size()), argv.data());
    }
    std::string data(const std::string& text) { return tmp.write("given.dat", text); }
    std::string dump(const std::string& name, const std::string& text) { return tmp.write(name, text); }
};

TEST_F(KabloRun, NoArgumentsReadTheDefaultDataFileAndPrintNothing)
{
    // The only line of the default data file is unknown: it is reported on stderr, yet the status
    // stays 0. With no input nothing is printed.
    tmp.write("kablo.dat", "bogus line\n");
    EnvVar tools("VEDRIX_TOOLPATH", tmp.path());
    EXPECT_EQ(run_args({}), 0);
    EXPECT_EQ(cap.out(), "");
    EXPECT_EQ(cap.err(), "Unrecognized command 'bogus' at line 1:\n    bogus line\n");
}

TEST_F(KabloRun, HelpAndVersionEndTheRunAtOnce)
{
    // -h prints the usage and ends the run before the input is opened, so the later -v never
    // prints. In the second call, -v comes first and prints only the version.
    EXPECT_EQ(run_args({tmp.path() + "/in.xml", "-h", "-v"}), 0);
    EXPECT_EQ(cap.out(), "Usage: kablo [options]... file...\n"
                         "    -c <file>: Specify alternate location for the config file.\n"
                         "    -i:        Print in indented format.\n"
                         "    -o <file>: Write output to named file.\n"
                         "    -r:        Print formatted reports instead of tree.\n"
                         "    -R <name>: Print only named report (can be used multiple times).\n"
                         "               Also implies -r.\n"
                         "    -h:        Display this message.\n"
                         "    -v:        Display program version information.\n");
    EXPECT_EQ(cap.err(), "");
    kablo_test::Captured version;
    EXPECT_EQ(run_args({"-c", "x", "-v", "-h"}), 0);
    EXPECT_EQ(version.out(), "[ kablo v0.6.5 ]\n");
    EXPECT_EQ(version.err(), "");
}

TEST_F(KabloRun, ValueOptionsTakeTheNextArgumentWhateverItIs)
{
    std::string d = dump("d.xml", "<a><b>x</b></a>");
    tmp.write("kablo.dat", "hide a.b\n");
    EnvVar tools("VEDRIX_TOOLPATH", tmp.path());
    // -c standing last changes nothing: the default data file hides b.
    EXPECT_EQ(run_args({d, "-c"}), 0);
    EXPECT_EQ(cap.out(), "/a: \n");
    // -c -h names a data file "-h" and does not ask for help; it cannot be opened.
    kablo_test::Captured second;
    // The status is 1 because the data file "-h" cannot be opened. The dump is still printed,
    // unfiltered.
    EXPECT_EQ(run_args({"-c", "-h", d}), 1);
    EXPECT_EQ(second.out(), "/a: \n/a/b: x\n");
    EXPECT_EQ(second.err(), "-h: No such file or directory\n");
}

TEST_F(KabloRun, ReportSelection)
{
    std::string d = dump("d.xml", "<a/>");
    // Report words 4, 8 and 10 with headings. xyx expands to three names, spaced has a blank after
    // its comma, and twice names another alias.
    std::string dat = data("reportname defaultlist 4\nreporthead Default 4\n"
                           "reportname x 8\nreporthead X 8\nreportname y 10\nreporthead Y 10\n"
                           "reportalias xyx x,y,x\nreportalias spaced x, y\nreportalias twice xyx\n");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-c", dat, d, "-R"}, frame("Default")},
        {{"-c", dat, d, "-r"}, frame("Default")},
        {{"-c", dat, d, "-R", "x", "-R", "nosuch", "-R", "y"}, frame("X") + frame("Y")},
        {{"-c", dat, d, d, "-R", "xyx"}, frame("X") + frame("Y") + frame("X") + frame("X") + frame("Y") + frame("X")},
        {{"-c", dat, d, "-R", "spaced"}, frame("X")},
        {{"-c", dat, d, "-R", "twice"}, ""},
    };
    for (const auto& c : cases) {
        kablo_test::Captured local;
        EXPECT_EQ(run_args(c.args), 0);
        EXPECT_EQ(local.out(), c.out) << c.args.back();
        EXPECT_EQ(local.err(), "");
    }
}

TEST_F(KabloRun, DefaultDataFileComesFromTheToolPathOrBesideTheProgram)
{
    // The fallback is kablo.dat in the directory of the running executable.
    std::string beside = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/kablo.dat";
    {
        EnvVar tools("VEDRIX_TOOLPATH", tmp.path());
        EXPECT_EQ(get_default_data_file(), beside);  // no kablo.dat there
        tmp.write("kablo.dat", "");
        EXPECT_EQ(get_default_data_file(), tmp.path() + "/kablo.dat");
    }
    {
        EnvVar tools("VEDRIX_TOOLPATH", "");
        EXPECT_EQ(get_default_data_file(), beside);
    }
    // A directory whose path is 489 characters is tried, one of 490 is not.
    for (size_t length : {489u, 490u}) {
        std::string dir = tmp.path() + "/";
        // Builds a path of exactly the wanted length from segments of at most 100 characters.
        while (dir.size() < length) {
            size_t part = std::min<size_t>(100, length - dir.size());
            dir += std::string(part, 'd');
            if (dir.size() < length)
                dir += '/';
        }
        ASSERT_EQ(dir.size(), length);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/kablo.dat") << "";
        EnvVar tools("VEDRIX_TOOLPATH", dir);
        EXPECT_EQ(get_default_data_file(), length == 489 ? dir + "/kablo.dat" : beside) << length;
        // The first 100-character segment holds the whole chain; removing it lets the next length
        // start fresh.
        std::filesystem::remove_all(tmp.path() + "/" + std::string(100, 'd'));
    }
}

TEST_F(KabloRun, EachInputHasItsOwnTree)
{
    // The unclosed <open> of the first input does not take in the second input's <c/>.
    std::string one = dump("one.xml", "<a><b/></a><open>");
    std::string two = dump("two.xml", "<c/>");
    EXPECT_EQ(run_args({"-c", data(""), one, two}), 0);
    EXPECT_EQ(cap.out(), "/a: \n/a/b: \n/open: \n/c: \n");
}

TEST_F(KabloRun, AMissingInputEndsTheRunWithStatus1)
{
    std::string one = dump("one.xml", "<first/>");
    std::string three = dump("three.xml", "<third/>");
    std::string missing = tmp.path() + "/missing.xml";
    // Reading stops at the missing input, so three.xml is never printed.
    EXPECT_EQ(run_args({"-c", data(""), one, missing, three}), 1);
    EXPECT_EQ(cap.out(), "/first: \n");
    EXPECT_EQ(cap.err(), missing + ": No such file or directory\n");
}

TEST_F(KabloRun, DirectoriesAreNotReadAsEmptyFiles)
{
    std::string d = dump("d.xml", "<a/>");
    // A directory given as the data file or as an input is an error each time, which makes the
    // status 1. The readable dump in between is still printed.
    EXPECT_EQ(run_args({"-c", tmp.path(), d, tmp.path()}), 1);
    EXPECT_EQ(cap.out(), "/a: \n");
    EXPECT_EQ(cap.err(), tmp.path() + ": Is a directory\n" + tmp.path() + ": Is a directory\n");
}

TEST_F(KabloRun, OutputFileByNameOrDescriptor)
{
    std::string d = dump("d.xml", "<a/>");
    std::string out = tmp.path() + "/out.txt";
    EXPECT_EQ(run_args({"-c", data(""), "-o", out, d}), 0);
    EXPECT_EQ(read_file(out), "/a: \n");
    EXPECT_EQ(cap.out(), "");

    kablo_test::Captured failed;
    std::string bad = tmp.path() + "/no/such/dir/out.txt";
    // When the output file cannot be created, the report goes to standard output and the status is
    // 1.
    EXPECT_EQ(run_args({"-c", data(""), "-o", bad, d}), 1);
    EXPECT_EQ(failed.out(), "/a: \n");
    EXPECT_EQ(failed.err(), bad + ": No such file or directory\n");

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // "@" followed by a number writes to that open descriptor. The five bytes "/a: \n" arrive on
    // the pipe.
    EXPECT_EQ(run_args({"-c", data(""), "-o", "@" + std::to_string(fds[1]), d}), 0);
    char buf[32] = {};
    EXPECT_EQ(read(fds[0], buf, sizeof buf - 1), 5);
    EXPECT_STREQ(buf, "/a: \n");
    close(fds[0]);
}

TEST_F(KabloRun, AFailedReportWriteIsReportedWithStatus1)
{
    // The failed write is reported with the system's error text.
    EXPECT_EQ(run_args({"-c", data(""), "-o", "/dev/full", dump("d.xml", "<a><b>x</b></a>")}), 1);
    EXPECT_EQ(cap.err(), "/dev/full: No space left on device\n");
}

TEST_F(KabloRun, HashTablesListedWithDh)
{
    std::string d = dump("d.xml", "<L><N>k1</N>red</L>");
    EXPECT_EQ(run_args({"-c", data("hashtable luns 0\nhashtable empty 1\nhash L N luns\n"), "-dh", d}), 0);
    // After the tree, -dh lists each hash table by name, then "  key: value" for each entry. The
    // empty table prints only its name.
    EXPECT_EQ(cap.out(), "/L: red\n/L/N: k1\nluns\n  k1: red\nempty\n");
}

TEST_F(KabloRun, OwnSpIdFromOptionsAndMarkersCarriesOver)
{
    std::string dat = data("marker sp 1\nmark S sp\n");
    std::string marked = dump("m.xml", "<S>spb</S>");
    std::string plain = dump("p.xml", "<x/>");
    // -A sets the own SP to A. A marked input read later sets it to B from "spb", and it stays B
    // through the plain input after it. A run with no -A and no marker leaves ' '.
    EXPECT_EQ(run_args({"-c", dat, "-A", plain}), 0);
    EXPECT_EQ(spid_marker, 'A');
    EXPECT_EQ(run_args({"-c", dat, "-A", marked, plain}), 0);
    EXPECT_EQ(spid_marker, 'B');
    EXPECT_EQ(run_args({"-c", dat, plain}), 0);
    EXPECT_EQ(spid_marker, ' ');
}

TEST_F(KabloRun, SwitchesReachTheTreeAndTheTokenizer)
{
    std::string d = dump("d.xml", "<ns:a k=\"v\"><b/></ns:a>");
    std::string dat = data("flag visited 1\nhide b\n");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-c", dat, d}, "/a: \n/a/k: v\n"},
        {{"-c", dat, "-i", d}, "a: \n  k: v\n"},
        {{"-c", dat, "-p", d}, "/a: \n"},
        {{"-c", dat, "-F", d}, "/a:  { visited }\n/a/k: v { visited }\n/a/b:  { visited }\n"},
        {{"-c", dat, "-z", "-ep", "-ev", "-t", d}, "/a: \n/a/k: v\n"},
        {{"-c", dat, "-d", "0x40", d}, "Adding: /a\nAdding: /a/k\nData: /a/k: v\nAdding: /a/b\n/a: \n/a/k: v\n"},
        {{"-c", dat, "-d", "40", d}, "Adding: /a\nAdding: /a/k\nData: /a/k: v\nAdding: /a/b\n/a: \n/a/k: v\n"},
    };
    for (const auto& c : cases) {
        kablo_test::Captured local;
        EXPECT_EQ(run_args(c.args), 0);
        EXPECT_EQ(local.out(), c.out) << c.args[2];
    }
    kablo_test::Captured prefixed;
    EXPECT_EQ(run_args({"-c", dat, "-n", d}), 0);
    EXPECT_EQ(prefixed.out(), "/ns:a: \n/ns:a/k: v\n");
}

// ---- the program itself ----

namespace {

struct result {
    int status;
    std::string out;
    std::string err;
};

// Output and error go to files in a temporary directory. A failed spawn, or an exit that is not
// normal, gives status -1.
result run_program(const std::vector<std::string>& args, const std::string& toolpath,
                   const std::string& binary = KABLO_BINARY)
{
    kablo_test::TempDir tmp;
    std::string out = tmp.path() + "/out";
    std::string err = tmp.path() + "/err";
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string env_tools = "VEDRIX_TOOLPATH=" + toolpath;
    // The child sees no other variable from the test's environment.
    std::vector<char*> envp{env_tools.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return {-1, "", ""};
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

}  // namespace

TEST(KabloProgram, ReadsTheDataFileBesideItself)
{
    kablo_test::TempDir empty;
    // The tool path holds no data file, so the one beside the binary is used; the bracketed names
    // come from its indexes.
    result r = run_program({"-i", KABLO_SAMPLE_DUMP}, empty.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n      StorageProcessor[A]: \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n      Disk[0.0.1]: \n"), std::string::npos) << r.out;
}

TEST(KabloProgram, ExitsWith1ForAMissingInput)
{
    kablo_test::TempDir empty;
    result r = run_program({KABLO_SAMPLE_DUMP, empty.path() + "/missing.xml"}, empty.path());
    EXPECT_EQ(r.status, 1);
    // The output starts with the first input's tree, printed before the missing input ends the
    // run.
    EXPECT_EQ(r.out.rfind("/ArrayConfiguration: \n", 0), 0u);
}

// A file named on the command line that cannot be opened fails the run; the run still goes on
// as far as it can. The default data file is optional.
TEST(KabloProgram, ExitStatusOfNamedFiles)
{
    kablo_test::TempDir dir;
    std::string dump = dir.write("d.xml", "<a><b>x</b></a>");
    std::string dat = dir.write("given.dat", "hide a.b\n");
    std::string missing = dir.path() + "/missing.dat";
    std::string uncreatable = dir.path() + "/no/such/dir/out.txt";
    std::string written = dir.path() + "/out.txt";
    // A copy of the program with no data file beside it.
    std::string alone = dir.path() + "/kablo";
    // A copy in the temporary directory has no kablo.dat beside it, and the tool path points at
    // the same directory.
    std::filesystem::copy_file(KABLO_BINARY, alone);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string binary;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"good run", {"-c", dat, dump}, KABLO_BINARY, "/a: \n", "", 0},
        {"good run into a file", {"-c", dat, "-o", written, dump}, KABLO_BINARY, "", "", 0},
        {"data file missing: tree unfiltered", {"-c", missing, dump}, KABLO_BINARY,
         "/a: \n/a/b: x\n", missing + ": No such file or directory\n", 1},
        {"output cannot be created: standard output", {"-c", dat, "-o", uncreatable, dump},
         KABLO_BINARY, "/a: \n", uncreatable + ": No such file or directory\n", 1},
        {"input missing", {"-c", dat, dump, missing}, KABLO_BINARY, "/a: \n",
         missing + ": No such file or directory\n", 1},
        {"default data file missing", {dump}, alone, "/a: \n/a/b: x\n",
         dir.path() + "/kablo.dat: No such file or directory\n", 0},
    };
    for (const auto& c : cases) {
        result r = run_program(c.args, dir.path(), c.binary);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
    // Checked after the loop: only the second case writes this file.
    EXPECT_EQ(read_file(written), "/a: \n");
}

}  // namespace run_test
