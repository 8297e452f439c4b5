// The console device: one command line's road, the command files of .source and the log echo.
#include "callbacks.h"
#include "console_device.h"
#include "extensions.h"
#include "startup.h"
#include "output.h"
#include "source_files.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using hosttest::TempDir;

// Fixture whose tests push one typed line through processRcvdBufferConsole and capture standard
// output. Every test changes trelvo globals, so TearDown puts back the ones a later test would
// trip over.
class ConsoleLine : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Clearing the repeat switch and the remembered command keeps a later empty line from
        // rerunning this test's command.
        trelvo::Jt_retRepeat = false;
        trelvo::Jt_PrevCmd[0] = '\0';
        trelvo::closeLogFile();
        // Set back to true because FailedLogWriteClosesTheLog leaves file logging switched off.
        trelvo::Jt_logToFile = true;
        while (trelvo::srcShareIndex >= 0) trelvo::getSourceLine_close();
    }
    // Runs the line as typed; the result of process and what it printed.
    int type(const std::string& line, std::string* printed)
    {
        // The CR LF is counted in the received length: in LongLinesAreCutTo511, 600 characters
        // plus 2 give the reported Rcvlen=602.
        std::string text = line + "\r\n";
        std::vector<char> buffer(text.begin(), text.end());
        trelvo::TcpMsgHeader header{};
        // maxReplyLen carries the number of bytes received, not a reply limit, on this path.
        header.maxReplyLen = static_cast<std::uint32_t>(text.size());
        ::testing::internal::CaptureStdout();
        int result = trelvo::processRcvdBufferConsole(nullptr, &header, buffer.data());
        *printed = ::testing::internal::GetCapturedStdout();
        return result;
    }
};

// The cases show how a line is dispatched. Leading blanks and tabs are skipped, and only the exact
// word q returns 0 ("qq" and "quit" do not). A line starting with * is a silent comment returning
// 1. A bare ! has no name to look up. Dot commands match case-sensitively, since .LOGOPEN is
// unknown. Empty or blank lines return 1 and print nothing.
TEST_F(ConsoleLine, CommandWordsGoWhereTheirFirstCharacterSays)
{
    const struct {
        const char* line;
        int result;
        const char* printed;
    } cases[] = {
        {"q", 0, ""},
        {"q and more words", 0, ""},
        {"   q", 0, ""},
        {"qq", 1, "Trelvo -- unsupported command\n"},
        {"quit", 1, "Trelvo -- unsupported command\n"},
        {"* just a note", 1, ""},
        {"!", 1, "Trelvo -- command name not found\n"},
        {"!pagein", 1, "Trelvo -- unsupported command\n"},
        {"!Sympath x", 1, "Trelvo -- unsupported command\n"},
        {".nosuch", 1, "Trelvo -- unknown command\n"},
        {".LOGOPEN", 1, "Trelvo -- unknown command\n"},
        {"\tzork  \t", 1, "Trelvo -- unsupported command\n"},
        {"", 1, ""},
        {"   \t ", 1, ""},
    };
    for (const auto& c : cases) {
        std::string printed;
        // Streaming the line into each expectation names the failing case in the report.
        EXPECT_EQ(type(c.line, &printed), c.result) << c.line;
        EXPECT_EQ(printed, c.printed) << c.line;
    }
}

// The remembered command is replaced by each non-empty line, comments included. An empty or blank
// line reruns it only while Jt_retRepeat is set, and rerunning leaves Jt_PrevCmd unchanged.
TEST_F(ConsoleLine, EmptyLineRepeatsOnlyWithCommandRepeat)
{
    std::string printed;
    type("* remembered, though a comment", &printed);
    EXPECT_STREQ(trelvo::Jt_PrevCmd, "* remembered, though a comment");
    type("!pagein", &printed);
    // Jt_retRepeat is false after TearDown, so this empty line does nothing.
    type("", &printed);
    EXPECT_EQ(printed, "");
    trelvo::Jt_retRepeat = true;
    // A line of spaces counts as empty and reruns "!pagein", which prints its unsupported message
    // again.
    type("  ", &printed);
    EXPECT_EQ(printed, "Trelvo -- unsupported command\n");
    EXPECT_STREQ(trelvo::Jt_PrevCmd, "!pagein");
}

// 600 characters plus CR LF make 602 bytes. The 512-byte work buffer keeps 511 characters and the
// terminator, so the command run and remembered is 511 x's.
TEST_F(ConsoleLine, LongLinesAreCutTo511)
{
    std::string printed;
    type(std::string(600, 'x'), &printed);
    EXPECT_EQ(printed, "Rcvlen=602, workBufLen=512. Truncating...\nTrelvo -- unsupported command\n");
    EXPECT_EQ(std::string(trelvo::Jt_PrevCmd), std::string(511, 'x'));
}

// Only the text before an embedded LF is taken as the command. The rest is reported in a warning,
// and "zork" still runs.
TEST_F(ConsoleLine, TextBehindALineFeedIsWarnedAbout)
{
    std::string printed;
    type("zork\nmore", &printed);
    EXPECT_EQ(printed, "?*unk*-W-embedded newline: |zork|\nTrelvo -- unsupported command\n");
}

// ctrlCFlag is cleared as a command starts, even one that is only a comment.
TEST_F(ConsoleLine, StartingACommandClearsCtrlC)
{
    trelvo::ctrlCFlag = 1;
    std::string printed;
    type("* anything", &printed);
    EXPECT_EQ(trelvo::ctrlCFlag, 0);
}

// With a log file open, both the typed line and the command's output are written to it with CR LF
// ends. Jt_logToCon alone decides whether the console also shows them.
TEST_F(ConsoleLine, TypedCommandsAndOutputGoToTheLog)
{
    TempDir dir;
    std::string log = dir.file("trelvo.log");
    // The descriptor is placed straight into Jt_hLogFile, so no log command is involved.
    trelvo::Jt_hLogFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(trelvo::Jt_hLogFile, 0);
    trelvo::Jt_logToFile = true;
    trelvo::Jt_logToCon = false;
    std::string printed;
    type("zork", &printed);
    EXPECT_EQ(printed, "");  // the console shows nothing while only the file is on
    trelvo::Jt_logToCon = true;
    type("!pagein", &printed);
    EXPECT_EQ(printed, "Trelvo -- unsupported command\n");
    trelvo::Jt_logToCon = false;
    trelvo::closeLogFile();
    EXPECT_EQ(hosttest::slurp(log),
              "zork\r\nTrelvo -- unsupported command\r\n!pagein\r\nTrelvo -- unsupported command\r\n");
}

// 2000 bytes plus 40 LFs would grow by 40 when each LF becomes CR LF and overrun the conversion
// buffer. The warning goes to the console and the text reaches the file byte for byte, with bare
// LFs.
TEST_F(ConsoleLine, LogTextThatCannotBeConvertedIsWrittenAsItIs)
{
    TempDir dir;
    std::string log = dir.file("trelvo.log");
    trelvo::Jt_hLogFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string text(2000, 'a');
    text += std::string(40, '\n');
    ::testing::internal::CaptureStdout();
    trelvo::_writeFile(text.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Trelvo -- _writeFile buffer overrun, output truncated\n");
    trelvo::closeLogFile();
    EXPECT_EQ(hosttest::slurp(log), text);
}

// A descriptor opened read-only makes the write fail with EBADF. The first message is lost and the
// error and its strerror text are printed. The log is closed and file logging turned off, so the
// second message reaches standard output.
TEST_F(ConsoleLine, FailedLogWriteClosesTheLog)
{
    TempDir dir;
    std::string log = dir.write("read-only.log", "");
    trelvo::Jt_hLogFile = ::open(log.c_str(), O_RDONLY);
    trelvo::Jt_logToFile = true;
    ::testing::internal::CaptureStdout();
    trelvo::Jtdprintf("lost\n");
    trelvo::Jtdprintf("shown\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Trelvo -- log write failed\n\tBad file descriptor\nshown\n");
    EXPECT_EQ(trelvo::Jt_hLogFile, -1);
    EXPECT_FALSE(trelvo::Jt_logToFile);
}

// %c with 0 puts a NUL inside the text. The console gets all 17 bytes. The file gets 18, because
// the final LF becomes CR LF.
TEST_F(ConsoleLine, OutputIsWrittenByItsLengthNotUpToANul)
{
    TempDir dir;
    std::string log = dir.file("trelvo.log");
    trelvo::Jt_hLogFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(trelvo::Jt_hLogFile, 0);
    trelvo::Jt_logToFile = true;
    trelvo::Jt_logToCon = true;
    ::testing::internal::CaptureStdout();
    trelvo::Jtdprintf("'%c' and the rest\n", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("'\0' and the rest\n", 17));
    trelvo::Jt_logToCon = false;
    trelvo::closeLogFile();
    EXPECT_EQ(hosttest::slurp(log), std::string("'\0' and the rest\r\n", 18));
}

// Fixture for the .source reader. TearDown closes any command files a test left open on the
// nesting stack.
class SourceFiles : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (trelvo::srcShareIndex >= 0) trelvo::getSourceLine_close();
    }
    // Every line of the file, as the console would read them.
    std::vector<std::string> lines(const std::string& content, std::string* printed)
    {
        // Each call rewrites cmds.txt in the fixture's temporary directory, so one test can read
        // several contents.
        std::string path = dir.write("cmds.txt", content);
        std::vector<std::string> got;
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(trelvo::getSourceLine_init(path.c_str()));
        // One byte more than kSourceLineSize for the terminator.
        char line[trelvo::kSourceLineSize + 1];
        // Jt_source stays set until the last open file ends; LineEndsOfEveryKind checks it is
        // false afterwards.
        while (trelvo::Jt_source) {
            trelvo::SourceRead r = trelvo::getSourceLine(line);
            // Stopping on kSourceFailed keeps a broken read from looping forever. Other results,
            // such as a skipped long line, just continue.
            if (r == trelvo::kSourceFailed) break;
            if (r == trelvo::kSourceLine) got.emplace_back(line);
        }
        *printed = ::testing::internal::GetCapturedStdout();
        return got;
    }
    TempDir dir;
};

TEST_F(SourceFiles, LineEndsOfEveryKind)
{
    const struct {
        const char* title;
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "!help\r\n.opt\r\n", {"!help", ".opt"}},
        {"LF", "!help\n.opt\n", {"!help", ".opt"}},
        {"CR", "!help\r.opt\r", {"!help", ".opt"}},
        {"last line without end", "!help\n.opt", {"!help", ".opt"}},
        {"mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines stay", "\n\nx\n", {"", "", "x"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(lines(c.content, &printed), c.lines) << c.title;
        std::string echo;
        // Every line read is echoed to the console followed by LF, whatever line end the file
        // used.
        for (const std::string& l : c.lines) echo += l + "\n";
        EXPECT_EQ(printed, echo) << c.title;
        EXPECT_FALSE(trelvo::Jt_source);
    }
}

// A 511-character line is the longest allowed, so its CR and LF can fall into different reads. The
// expected lists have no empty line between them, so the split pair still ends one line. 510 y's
// plus CR LF fill exactly 512 bytes before the next line.
TEST_F(SourceFiles, PairCutByAReadIsStillOneLineEnd)
{
    std::string first(511, 'x');
    std::string printed;
    EXPECT_EQ(lines(first + "\r\nnext\r\n", &printed), (std::vector<std::string>{first, "next"}));
    std::string full(510, 'y');
    EXPECT_EQ(lines(full + "\r\n" + first + "\r\nlast", &printed), (std::vector<std::string>{full, first, "last"}));
}

// The 1500-character line is reported once and dropped without disturbing its neighbours. A
// 600-character last line with no end is dropped too, leaving nothing.
TEST_F(SourceFiles, TooLongLinesAreReportedAndSkipped)
{
    std::string printed;
    EXPECT_EQ(lines("first\n" + std::string(1500, 'z') + "\nnext\n", &printed),
              (std::vector<std::string>{"first", "next"}));
    EXPECT_EQ(printed, "first\nTrelvo -- .source line longer than 511 characters skipped\nnext\n");
    EXPECT_EQ(lines(std::string(600, 'z'), &printed), std::vector<std::string>{});
}

TEST_F(SourceFiles, TwelveNestedFilesAndNoMore)
{
    std::string path = dir.write("nested.txt", "* nested\n");
    // The same file can be opened at every level; each call pushes a new entry.
    for (int i = 0; i < trelvo::kSourceNesting; ++i) ASSERT_TRUE(trelvo::getSourceLine_init(path.c_str())) << i;
    ::testing::internal::CaptureStdout();
    // The next open fails; srcShareIndex stays at 11 because it counts from 0, and the open files
    // keep running.
    EXPECT_FALSE(trelvo::getSourceLine_init(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Trelvo -- .source command nesting too deep\n");
    EXPECT_EQ(trelvo::srcShareIndex, 11);
    EXPECT_TRUE(trelvo::Jt_source);
}

TEST_F(SourceFiles, InnerFileEndsAndTheOuterGoesOn)
{
    std::string inner = dir.write("inner.txt", "inner 1\ninner 2\n");
    std::string outer = dir.write("outer.txt", "outer 1\nouter 2\n");
    char line[trelvo::kSourceLineSize + 1];
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(trelvo::getSourceLine_init(outer.c_str()));
    ASSERT_EQ(trelvo::getSourceLine(line), trelvo::kSourceLine);
    EXPECT_STREQ(line, "outer 1");
    // Opening a file while another is being read stacks the new one on top. Once its two lines are
    // done, reading resumes with the outer file's second line.
    ASSERT_TRUE(trelvo::getSourceLine_init(inner.c_str()));
    std::vector<std::string> got;
    while (trelvo::Jt_source)
        if (trelvo::getSourceLine(line) == trelvo::kSourceLine) got.emplace_back(line);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, (std::vector<std::string>{"inner 1", "inner 2", "outer 2"}));
}

TEST_F(SourceFiles, MissingFilesAreReported)
{
    char* here = ::get_current_dir_name();
    std::string cwd = here;
    std::free(here);
    // Changing into the temporary directory makes the relative names resolve there, where neither
    // file exists.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(trelvo::getSourceLine_init("_trelvo.ini"));
    EXPECT_FALSE(trelvo::getSourceLine_init("missing.txt"));
    // "_trelvo.ini" gets its own message with no error text. Other names get the "failed opening"
    // message plus strerror.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Trelvo -- no initialization file '_trelvo.ini'\n"
              "Trelvo -- failed opening .source 'missing.txt'\n\tNo such file or directory\n");
    EXPECT_FALSE(trelvo::Jt_source);
    EXPECT_EQ(trelvo::srcShareIndex, -1);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(SourceFiles, ConsoleReadsLinesOneAtATime)
{
    // Several lines arriving in one read are still handed out one by one.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string input = "!help\n" + std::string(600, 'w') + "\nq\n";
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    trelvo::DevIntf device{};
    device.hDevice = fds[0];
    char buffer[trelvo::kWorkBufLen];
    trelvo::TcpMsgHeader header{};
    std::vector<std::string> got;
    for (;;) {
        // Reset before each call because rcvConsole overwrites maxReplyLen with the length it
        // returns.
        header.maxReplyLen = trelvo::kWorkBufLen;
        // A false return means the pipe reached end of input, with kConsoleInputEnded left in
        // header.status.
        if (!trelvo::rcvConsole(&device, &header, buffer)) break;
        got.emplace_back(buffer, header.maxReplyLen);
    }
    ::close(fds[0]);
    EXPECT_EQ(header.status, trelvo::kConsoleInputEnded);
    // The 600-character line yields only its first 512 bytes. Its remaining 88 bytes and LF never
    // come back as a separate piece.
    EXPECT_EQ(got, (std::vector<std::string>{"!help\n", std::string(512, 'w'), "q\n"}));
}

TEST_F(SourceFiles, ZeroBytesAreOrdinaryBytesOfALine)
{
    // A NUL ends the command of its line; the lines behind it are still read, and the echo
    // shows the NUL and other unprintable bytes as ".".
    const std::string nuls(300, '\0');
    const struct {
        const char* title;
        std::string content;
        std::vector<std::string> lines;
        std::string echo;
    } cases[] = {
        {"NUL inside a line", std::string("? 1\0junk\n? 2\n", 13), {"? 1", "? 2"}, "? 1.junk\n? 2\n"},
        {"long runs of NUL", nuls + "\n" + nuls + "\nlast\n", {"", "", "last"},
         std::string(300, '.') + "\n" + std::string(300, '.') + "\nlast\n"},
        {"NUL in the last line", std::string("a\nb\0c", 5), {"a", "b"}, "a\nb.c\n"},
        {"escape sequence and tab", "\x1b[2J\tx\x9b\n", {"\x1b[2J\tx\x9b"}, ".[2J\tx.\n"},
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(lines(c.content, &printed), c.lines) << c.title;
        EXPECT_EQ(printed, c.echo) << c.title;
    }
}

TEST_F(SourceFiles, OnlyRegularFilesAreRead)
{
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {dir.path(), "Is a directory"},
        {"/dev/zero", "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {fifo, "Not a regular file"},  // no writer: the open must not wait for one
    };
    // Directories and non-regular files are refused with a reason. The failure must leave no entry
    // on the stack and Jt_source off.
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(trelvo::getSourceLine_init(c.name.c_str())) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Trelvo -- failed opening .source '" + c.name + "'\n\t" + c.reason + "\n");
        EXPECT_FALSE(trelvo::Jt_source);
        EXPECT_EQ(trelvo::srcShareIndex, -1);
    }
}

TEST_F(SourceFiles, CtrlCStopsEveryRunningCommandFile)
{
    std::string outer = dir.write("outer.txt", "outer 1\nouter 2\n");
    std::string inner = dir.write("inner.txt", "inner 1\ninner 2\n");
    char line[trelvo::kSourceLineSize + 1];
    // A Ctrl-C from before the file was started does not stop it.
    trelvo::_JtHandlerRoutine(console::CTRL_C_EVENT);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(trelvo::getSourceLine_init(outer.c_str()));
    ASSERT_EQ(trelvo::getSourceLine(line), trelvo::kSourceLine);
    ASSERT_TRUE(trelvo::getSourceLine_init(inner.c_str()));
    ASSERT_EQ(trelvo::getSourceLine(line), trelvo::kSourceLine);
    EXPECT_STREQ(line, "inner 1");
    // A command of the inner file took the Ctrl-C flag itself; the files stop all the same.
    trelvo::_JtHandlerRoutine(console::CTRL_C_EVENT);
    EXPECT_EQ(trelvo::JtCheckControlC(), 1u);
    // The Ctrl-C ends every open file at once, outer included, even though JtCheckControlC already
    // consumed the flag.
    EXPECT_EQ(trelvo::getSourceLine(line), trelvo::kSourceEnded);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "outer 1\ninner 1\nTrelvo -- Ctrl-C: command files closed\n");
    EXPECT_FALSE(trelvo::Jt_source);
    EXPECT_EQ(trelvo::srcShareIndex, -1);
}

}  // namespace

namespace {

// The observer's loop over a link that is lost once: the command that found the loss runs
// again after the reconnection, unless reconnecting is switched off.
struct FlakyLink {
    // Counters read by the tests after the loop ends.
    int opens = 0;
    int closes = 0;
    int expressions = 0;
};
// The callbacks are plain functions with no context argument, so they share this one global.
FlakyLink link;

bool flakyOpen(trelvo::DevIntf* device)
{
    ++link.opens;
    // A fresh open clears any earlier loss, as a real reconnection would.
    device->linkLost = 0;
    return true;
}

bool flakyClose(trelvo::DevIntf*)
{
    ++link.closes;
    return true;
}

std::uint32_t flakySendRcv(trelvo::DevIntf* device, std::uint32_t, const void*, std::uint32_t, void* reply,
                           std::uint32_t)
{
    // The first expression reports a lost link and no reply bytes. Every later one answers with
    // 0x1234 as 8 bytes, printed as "value 1234".
    if (++link.expressions == 1) {
        device->linkLost = 1;
        return 0;
    }
    const std::uint64_t value = 0x1234;
    std::memcpy(reply, &value, sizeof value);
    return sizeof value;
}

class ConsoleLoop : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Unloads the test extension and resets startup settings, including the NoReconnect switch
        // one test sets. It also removes the control handler so later tests run without it.
        trelvo::JtDll_unloadAll();
        trelvo::cons_p = nullptr;
        trelvo::resetStartupSettings();
        console::setControlHandler(nullptr);
    }
    // Runs the observer's loop with input on standard input; what it printed.
    std::string observe(const std::string& input)
    {
        link = FlakyLink{};
        trelvo::sourceFile[0] = '\0';
        // Row 1 of cons_intf is wired with the console as front and the flaky link as back. cons_p
        // must point at it before the extension init and the loop run.
        trelvo::ConsIntf& row = trelvo::cons_intf[1];
        row.front = trelvo::initDevIntf(&row, trelvo::kConsoleDevice, &trelvo::FrontIntf);
        // BackIntf is zeroed first so no callback from another test survives beside the three set
        // here.
        trelvo::BackIntf = trelvo::DevIntf{};
        trelvo::BackIntf.open = flakyOpen;
        trelvo::BackIntf.close = flakyClose;
        trelvo::BackIntf.sendRcv = flakySendRcv;
        row.back = &trelvo::BackIntf;
        trelvo::cons_p = &row;
        trelvo::JtWinDbgExtensionDllInit();

        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(fds[1]);
        // Standard input is swapped for the pipe's read end. The closed write end gives end of
        // input after the last line; the saved descriptor restores it afterwards.
        int savedStdin = ::dup(0);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(trelvo::consMainLoop(&row), 0);
        std::string printed = ::testing::internal::GetCapturedStdout();
        ::dup2(savedStdin, 0);
        ::close(savedStdin);
        // Output is compared after hosttest::normalised, which is why the expected texts carry
        // <stamp>.
        return hosttest::normalised(printed);
    }
};

// Printed each time the back link is opened.
const char kConnected[] = "Trelvo -- Connected to Trelvo Service \n<stamp>  Connected ....\n";

TEST_F(ConsoleLoop, LostLinkIsRepairedAndTheCommandRunsAgain)
{
    // The first !badsym finds the link lost and prints value 0 with the error. The loop then
    // closes and reopens the link and runs !badsym again, now getting 1234. q ends the loop,
    // closing the link a second time.
    std::string printed = observe(std::string("!load ") + TEST_EXTENSION + "\n!badsym\nq\n");
    EXPECT_EQ(printed, std::string(kConnected) +
                           "> test extension 15.1381\n"
                           "> value 0\nTrelvo -- Drivers not loaded or Symbol files incorrect\n"
                           "Trelvo -- Disconnected from Trelvo Service. Reconnecting ....\n"
                           "<stamp>  Reconnecting ....\n" +
                           kConnected +
                           "value 1234\n"
                           "> ");
    EXPECT_EQ(link.opens, 2);
    EXPECT_EQ(link.closes, 2);  // for the reconnection, and at the end
    EXPECT_EQ(link.expressions, 2);
}

TEST_F(ConsoleLoop, NoReconnectLeavesTheLinkLost)
{
    trelvo::NoReconnect = true;
    // With reconnecting off, no reopen happens after the loss. The second !badsym is sent on the
    // same link and gets 1234, because flakySendRcv fails only once.
    std::string printed = observe(std::string("!load ") + TEST_EXTENSION + "\n!badsym\n!badsym\n");
    EXPECT_EQ(printed, std::string(kConnected) +
                           "> test extension 15.1381\n"
                           "> value 0\nTrelvo -- Drivers not loaded or Symbol files incorrect\n"
                           "> value 1234\n"
                           "> ");
    EXPECT_EQ(link.opens, 1);
    EXPECT_EQ(link.closes, 1);  // the end of the input quits
}

}  // namespace
