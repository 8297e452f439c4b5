// The program itself in the local role over an image of the fixture modules: the 64-bit-target
// extension loaded, its commands run, the host's own answers, output compared whole.
#include "support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using hosttest::Outcome;
using hosttest::TempDir;

using hosttest::kConsoleStart;
using hosttest::normalised;

// Each test gets a fresh temporary folder with a fixture image built in it before the body runs,
// so files a test writes there are seen only by its own runs.
class Local : public ::testing::Test {
protected:
    void SetUp() override { image = hosttest::buildFixtureImage(dir); }
    // Hands args and input to runLocalConsole with the test's folder and image, so each test
    // states only its extra options and typed lines.
    Outcome trelvo(const std::vector<std::string>& args, const std::string& input)
    {
        return hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image, input, args);
    }
    // Declared before image, so it is destroyed after the path that points into it.
    TempDir dir;
    std::string image;
};


TEST_F(Local, ExtensionCommandsOverTheTraceDevice)
{
    // The extension is loaded first because the bang commands after it are its own; the last three
    // lines show the separate refusals for an unknown bang command, a plain word and a dot
    // command.
    Outcome r = trelvo({}, std::string("!load ") + BRENDL_T64 +
                           "\n"
                           "!what 0x1234\n"
                           "!setpanic\n"
                           "!dphysical 0x1000 8 4\n"
                           "!dphysical 0x7000 4 4\n"
                           "!listexts\n"
                           "!nosuchcommand\n"
                           "zork\n"
                           ".nosuch\n"
                           "q\n");
    // Status 0 although several commands were refused, so refusals leave the exit code alone.
    EXPECT_EQ(r.status, 0) << r.out;
    // Typed lines are not echoed, so each '> ' prompt is followed straight by one command's
    // answer, ten in all. Dumping 8 bytes in units of 4 gives two words on a line that ends
    // without a newline, so the next prompt shares that line.
    EXPECT_EQ(normalised(r.out), std::string(kConsoleStart) +
                                     "Trelvo -- no initialization file '_trelvo.ini'\n"
                                     "> brendl (free) <built>\n"
                                     "> 0x1234 = <1234>\n"
                                     "> Trelvo -- Writing to memory not enabled.  Use '.write_enable'\n"
                                     "> \n0x00001000: 0xA3A2A1A0  0xA7A6A5A4  "
                                     "> Trelvo -- error from request to jtrace.sys\nBad address\n"
                                     "ReadPhysical() call did not read requested number of bytes (0)\n"
                                     "> " BRENDL_T64 " (default)\n"
                                     "> Trelvo -- extension command not found\n"
                                     "> Trelvo -- unsupported command\n"
                                     "> Trelvo -- unknown command\n"
                                     "> Trelvo -- Exiting...\n");
}

TEST_F(Local, HelpOfTheExtension)
{
    Outcome r = trelvo({}, std::string("!load ") + BRENDL_T64 + "\n!help\nq\n");
    EXPECT_EQ(r.status, 0);
    // Each record need only appear somewhere in the output, so the rest of the help text may
    // change without breaking this check.
    for (const char* record : {"!what <pointer>\n  Convert address to nearest identifier\n",
                               "!setpanic\n  Prime system to panic\n  You must execute '.write_enable' for this "
                               "command to work.\n",
                               "!dphysical <physical address> <# of bytes (520 max)> <output size 1|2|4>\n"})
        EXPECT_NE(r.out.find(record), std::string::npos) << record << "\n--\n" << r.out;
}

TEST_F(Local, StartUpFileRunsFirstAndEchoesItsLines)
{
    // The file's lines end in CR LF while the expected echoes hold plain newlines after
    // normalised; the asterisk line is echoed with no answer.
    dir.write("start.txt", std::string("* the extension\r\n!load ") + BRENDL_T64 + "\r\n!what 0x10\r\n");
    Outcome r = trelvo({"-f", "start.txt"}, "!what 0x20\n");  // ends without q
    EXPECT_EQ(r.status, 0);
    // Lines from the start-up file are echoed after their prompt with the answer below, while the
    // line typed on standard input shows only its answer; with no q, the end of input still closes
    // the session with status 0.
    EXPECT_EQ(normalised(r.out), std::string(kConsoleStart) +
                                     "> * the extension\n"
                                     "> !load " BRENDL_T64 "\n"
                                     "brendl (free) <built>\n"
                                     "> !what 0x10\n"
                                     "0x10 = <10>\n"
                                     "> 0x20 = <20>\n"
                                     "> Trelvo -- Exiting...\n");
}

TEST_F(Local, TrelvoIniInTheWorkingFolder)
{
    // Without -f the program runs _trelvo.ini from its working folder and echoes its line; the
    // refusal of !pagein does not stop the session.
    dir.write("_trelvo.ini", "!pagein\n");
    Outcome r = trelvo({}, "q\n");
    EXPECT_EQ(normalised(r.out), std::string(kConsoleStart) +
                                     "> !pagein\n"
                                     "Trelvo -- unsupported command\n"
                                     "> Trelvo -- Exiting...\n");
}

// An image that cannot be used ends the start, and the message says why.
TEST_F(Local, MissingImageEndsTheStartWithAnError)
{
    // A second image in the same folder, read whole so that its first half can be written out as a
    // cut-off image.
    const std::string good = hosttest::buildFixtureImage(dir);
    const std::string text = hosttest::slurp(good);
    dir.write("text.img", "not an image at all, just some text of more than sixty-four bytes......");
    dir.write("short.img", text.substr(0, text.size() / 2));
    const struct {
        const char* image;
        const char* reason;
    } cases[] = {
        {"gone.img", "No such file or directory"},
        {"text.img", "not a target image (bad magic)"},
        {"short.img", "data lies outside the file"},
    };
    for (const auto& c : cases) {
        Outcome r = hosttest::runProgram(TRELVO_PROGRAM, {TRELVO_PROGRAM, "-i", "L"}, "q\n",
                                         {"JTRACE_IMAGE=" + dir.file(c.image), "TRELVO_JTRACE_OPEN_ATTEMPTS=1"},
                                         dir.path());
        EXPECT_EQ(r.status, 6) << c.image;
        std::string said = "Trelvo -- Error in initializing symbol table\n\t" + dir.file(c.image) + ": ";
        std::size_t at = r.out.find(said);
        ASSERT_NE(at, std::string::npos) << r.out;
        // Takes the text after 'path: ' up to the next newline; with no newline the length wraps
        // to a huge value and substr keeps the rest. For gone.img the reason holds 'No such file
        // or directory'.
        std::string reason = r.out.substr(at + said.size(), r.out.find('\n', at + said.size()) - at - said.size());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// A command file named by -f that does not run is reported, the session goes on as usual, and
// its exit code is 1, at "q" or at the end of the input; the default start-up file is optional.
TEST_F(Local, CommandFileNamedByDashFThatDoesNotRunFailsTheSession)
{
    dir.write("start.txt", "* ran\n");
    dir.write("open.txt", "* ran\n");
    dir.write("foreign.txt", "* ran\n");
    ASSERT_EQ(::chmod(dir.file("open.txt").c_str(), 0664), 0);
    // chown to another user works only with privilege; without it the last case expects the file
    // to run with status 0.
    const bool foreign = ::chown(dir.file("foreign.txt").c_str(), 65534, 65534) == 0;
    const std::string failed = "Trelvo -- failed opening .source 'missing.txt'\n\tNo such file or directory\n";
    // Naming an absent _trelvo.ini by -f prints the same notice as having none, yet gives status
    // 1; each printed text ends with the prompt left before the exit line.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* input;
        std::string printed;  // after the console's start, up to the closing line
        int status;
    } cases[] = {
        {"named file runs", {"-f", "start.txt"}, "q\n", "> * ran\n> ", 0},
        {"no start-up file", {}, "q\n", "Trelvo -- no initialization file '_trelvo.ini'\n> ", 0},
        {"named file missing, q", {"-f", "missing.txt"}, "q\n", failed + "> ", 1},
        {"named file missing, end of input", {"-f", "missing.txt"}, "", failed + "> ", 1},
        {"named start-up file missing", {"-f", "_trelvo.ini"}, "q\n",
         "Trelvo -- no initialization file '_trelvo.ini'\n> ", 1},
        {"named file others may write", {"-f", "open.txt"}, "q\n",
         "Trelvo -- start-up file 'open.txt' skipped: others may write to it\n> ", 1},
        {"named folder", {"-f", "."}, "q\n", "Trelvo -- start-up file '.' skipped: it is not a regular file\n> ", 1},
        {"named file of another user", {"-f", "foreign.txt"}, "q\n",
         foreign ? "Trelvo -- start-up file 'foreign.txt' skipped: it belongs to another user\n> " : "> * ran\n> ",
         foreign ? 1 : 0},
    };
    for (const auto& c : cases) {
        Outcome r = trelvo(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(normalised(r.out), std::string(kConsoleStart) + c.printed + "Trelvo -- Exiting...\n") << c.name;
    }
}

}  // namespace
