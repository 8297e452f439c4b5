// The dot commands: the name table, help texts, options, title, the write switch by role and
// the log file.
#include "callbacks.h"
#include "console_device.h"
#include "dot_commands.h"
#include "fake_target.h"
#include "logging.h"
#include "output.h"
#include "startup.h"
#include "../host/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace dot_commands_test {
namespace {

using hosttest::TempDir;

// Runs dot commands straight through JtDotCmd and resets the shared command state after every
// test.
class DotCommands : public ::testing::Test {
protected:
    void TearDown() override { cmdtest::resetCommandState(); }
    // Runs the dot command; what it printed.
    std::string dot(const char* name, const char* arguments, bool* result = nullptr)
    {
        ::testing::internal::CaptureStdout();
        // The name comes without its dot and the arguments as one string; the bool is the
        // command's own result.
        bool r = trelvo::JtDotCmd(name, arguments);
        if (result) *result = r;
        // CaptureStdout and GetCapturedStdout are gtest internals that collect everything printed
        // between the two calls.
        return ::testing::internal::GetCapturedStdout();
    }
};

// Matching is exact and case-sensitive, so "LOGOPEN" and "logopenx" are unknown. Names the table
// holds without an implementation, such as attach, are reported as unsupported instead.
TEST_F(DotCommands, NamesAreLookedUpExactly)
{
    const struct {
        const char* name;
        const char* printed;
    } cases[] = {
        {"attach", "Trelvo -- unsupported command\n"},  {"waitforstr", "Trelvo -- unsupported command\n"},
        {"sleep", "Trelvo -- unsupported command\n"},   {"LOGOPEN", "Trelvo -- unknown command\n"},
        {"logopenx", "Trelvo -- unknown command\n"},    {"", "Trelvo -- unknown command\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(dot(c.name, ""), c.printed) << c.name;
}

// What .help or .? prints without an argument.
const char kSummary[] =
    ".? [command]           -- Display this help text [help on command]\n"
    ".help [command]        -- Display this help text [help on command]\n"
    ".logappend [filename]  -- Append to the log file\n"
    ".logclose              -- Close the log file\n"
    ".logopen [filename]    -- Open the log file\n"
    ".logto {con|file|both} -- select output during logging\n"
    ".title <text>          -- Set the debugger window title to text\n"
    ".write_disable         -- prevent debugger from writing to target memory\n"
    ".write_enable          -- permit debugger from writing to target memory\n";

const char kLogToHelp[] =
    ".logto {con|file|both}\n"
    "  selects where output is sent during logging.\n"
    "  'con'  means console only [suspend loggging to file]\n"
    "  'file' means file only [silently log]\n"
    "  'both' means to console and to file.\n";

// The argument may carry one leading dot but not two, and "?" has its own text. Unimplemented
// names get a fixed line.
TEST_F(DotCommands, HelpTexts)
{
    const struct {
        const char* name;
        const char* arguments;
        std::string printed;
    } cases[] = {
        {"help", "", kSummary},
        {"?", "", kSummary},
        {"help", ".logto", kLogToHelp},
        {"?", "logto", kLogToHelp},
        {"help", "source", "This command is not implemented by Trelvo\n"},
        {"help", "attach", "This command is not implemented by Trelvo\n"},
        {"help", "logopen",
         ".logOpen [FILENAME]\n"
         "  sends Trelvo output to log file.  If logging, closes current file.\n"
         "  If FILENAME exists its contents are replaced by new logging output.\n"
         "  Default name is \"Trelvo.log\"\n"},
        {"help", "?",
         ".help or .?\n  display dot command summary\n.help <COMMAND> or .? <COMMAND>\n"
         "  display detailed help about specified dot COMMAND\n"},
        {"help", "write_enable", ".write_enable\n  permits Trelvo to alter target memory.  Not in WinDbg\n"},
        {"help", "nosuch", "Trelvo -- unknown command\n"},
        {"help", "..logto", "Trelvo -- unknown command\n"},
    };
    for (const auto& c : cases) {
        bool result = false;
        EXPECT_EQ(dot(c.name, c.arguments, &result), c.printed) << c.name << " " << c.arguments;
        // Every help request in the table, unknown names included, reports success.
        EXPECT_TRUE(result);
    }
}

// The '|' in each listed name marks the shortest accepted prefix: "com" and "optional" pass, "co"
// is too short and "commandrepeats" too long. The value is judged by its leading "on" or "off", so
// "onx" and "offline" count. A name alone prints its setting, and blanks and tabs around words are
// skipped.
TEST_F(DotCommands, OptionsShowAndSwitch)
{
    // Both options start off after the reset.
    EXPECT_EQ(dot("opt", ""), "com|mandrepeat                off\nopt|ionalbang                 off\n");
    const struct {
        const char* arguments;
        bool result;
        const char* printed;
        bool repeat, bang;
    } cases[] = {
        {"com on", true, "", true, false},
        {"optional on", true, "", true, true},
        {"opt onx", true, "", true, true},
        {"commandrepeat offline", true, "", false, true},
        {"com", true, "com|mandrepeat                off\n", false, true},
        {"com yes", false, "Trelvo -- expecting 'on' or 'off', found 'yes'\n", false, true},
        {"co on", false, "Trelvo -- unknown argument to .opt\n", false, true},
        {"commandrepeats on", false, "Trelvo -- unknown argument to .opt\n", false, true},
        {"\t optionalbang \t off", true, "", false, false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite value shows that the command really wrote the result.
        bool result = !c.result;
        EXPECT_EQ(dot("opt", c.arguments, &result), c.printed) << c.arguments;
        EXPECT_EQ(result, c.result) << c.arguments;
        // The settings live in globals and carry from row to row, so each row's expectation
        // depends on the rows before it.
        EXPECT_EQ(trelvo::Jt_retRepeat, c.repeat) << c.arguments;
        EXPECT_EQ(trelvo::Jt_optionalBang, c.bang) << c.arguments;
    }
}

// The text becomes the title as "Trelvo <text>", with only the first %target% replaced by
// RemoteHost, in either role. The literal is split after \x9b so that hex escape does not also
// swallow the following '1'.
TEST_F(DotCommands, TitleNamesTheTarget)
{
    const struct {
        char role;
        const char* host;
        const char* text;
        const char* title;
    } cases[] = {
        {'r', "sp-a", "Live %target% view", "Trelvo <Live sp-a view>"},
        {'l', "**Local**", "Live %target% view", "Trelvo <Live **Local** view>"},
        {'r', "sp-a", "%target%", "Trelvo <sp-a>"},
        {'r', "sp-a", "plain text", "Trelvo <plain text>"},
        // Only printable characters reach the terminal's title sequence.
        {'r', "sp-a", "esc \x1b]0;x\x07 csi \x9b" "1m tab\t\xe9", "Trelvo <esc .]0;x. csi .1m tab..>"},
        {'r', "sp-a", "%target% and %target%", "Trelvo <sp-a and %target%>"},
    };
    for (const auto& c : cases) {
        trelvo::invokeType = c.role;
        // snprintf copies the host into the fixed RemoteHost buffer, cutting it to fit.
        std::snprintf(trelvo::RemoteHost, sizeof trelvo::RemoteHost, "%s", c.host);
        EXPECT_EQ(dot("title", c.text), "");
        EXPECT_STREQ(trelvo::Jt_title, c.title) << c.text;
    }
    dot("title", "");
    EXPECT_STREQ(trelvo::Jt_title, "Trelvo <sp-a and %target%>");  // an empty text changes nothing
    // A 300-character text is cut after 255 title characters ("Trelvo <" and 247 'x'), so the
    // closing '>' is lost.
    dot("title", std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(trelvo::Jt_title), "Trelvo <" + std::string(247, 'x'));
}

// Only roles 'l' and 'L' may enable writes. Any other role prints the unsupported line, returns
// false and leaves the flag off.
TEST_F(DotCommands, WritesAreEnabledOnlyOnTheStorageProcessor)
{
    const struct {
        char role;
        bool enabled;
        const char* printed;
    } cases[] = {
        {'l', true, ""}, {'L', true, ""},
        {'r', false, "Trelvo -- unsupported command\n"},
        {'R', false, "Trelvo -- unsupported command\n"},
        {'q', false, "Trelvo -- unsupported command\n"},
        {'S', false, "Trelvo -- unsupported command\n"},
    };
    for (const auto& c : cases) {
        // The flag is global, so each row starts with it off.
        trelvo::Jt_writeEnabled = false;
        trelvo::invokeType = c.role;
        bool result = !c.enabled;
        EXPECT_EQ(dot("write_enable", "", &result), c.printed) << c.role;
        EXPECT_EQ(result, c.enabled) << c.role;
        EXPECT_EQ(trelvo::Jt_writeEnabled, c.enabled) << c.role;
    }
    // .write_disable clears the flag whatever the role; the last role set was 'S'.
    dot("write_disable", "");
    EXPECT_FALSE(trelvo::Jt_writeEnabled);
}

// With an observer role ('r'), the refusal holds on every path: the typed command, a typed eb, and
// a direct WriteProcessMemory through ExtensionApis.
TEST_F(DotCommands, WriteEnableOnAnObserverLeavesTargetWritesRefused)
{
    cmdtest::FakeTarget target;
    trelvo::invokeType = 'r';
    EXPECT_EQ(cmdtest::typeLine(".write_enable"), "Trelvo -- unsupported command\n");
    EXPECT_EQ(cmdtest::typeLine("eb 0x1000 1"), "Trelvo -- Write not enabled\n");
    std::uint8_t byte = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(trelvo::ExtensionApis.WriteProcessMemory(0x1000, &byte, 1, nullptr));
    ::testing::internal::GetCapturedStdout();
    // FakeTarget records each write it receives, so an empty list shows none arrived.
    EXPECT_TRUE(target.writes.empty());
}

// The image is opened without write access. .write_enable still sets the flag but warns, and only
// the first time. A later eb fails through the device request, while the image file keeps its
// bytes.
TEST_F(DotCommands, ReadOnlyImageIsToldOnceAndWritesFail)
{
    cmdtest::ImageTarget target(false);
    ASSERT_TRUE(target.ready);
    const std::string before = hosttest::slurp(target.image);
    EXPECT_EQ(cmdtest::typeLine(".write_enable"),
              "Trelvo -- the target image is open read-only, writes will fail: not opened for writing\n");
    EXPECT_TRUE(trelvo::Jt_writeEnabled);
    EXPECT_EQ(cmdtest::typeLine(".write_enable"), "");
    // The symbol's address is needed to build the expected failure message, which prints it in
    // lower-case hex.
    const std::uint64_t scratch = target.symbol("VERIDADOR!scratch");
    char address[24];
    std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(scratch));
    EXPECT_EQ(cmdtest::typeLine("eb VERIDADOR!scratch 1"),
              std::string("sendRcvJtraceDevice: IOCTL_JTRACE_WRITE_MEMORY,  failed address ") + address +
                  " \nRead-only file system\nTrelvo -- error from request to jtrace.sys\nRead-only file system\n"
                  "Trelvo -- write to memory failed\n");
    EXPECT_EQ(hosttest::slurp(target.image), before);
}

// Works inside a temporary directory so the default and relative log names land there, then
// returns to the former directory afterwards.
class LogFile : public DotCommands {
protected:
    void SetUp() override
    {
        // get_current_dir_name returns a malloc'd string, hence the std::free once it is copied.
        char* here = ::get_current_dir_name();
        cwd = here;
        std::free(here);
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    }
    void TearDown() override
    {
        // The base cleanup runs first, before the directory changes back.
        DotCommands::TearDown();
        ASSERT_EQ(::chdir(cwd.c_str()), 0);
    }
    // The default matches the name the .logopen help text gives.
    std::string log(const char* name = "Trelvo.log") { return hosttest::slurp(dir.file(name)); }
    TempDir dir;
    std::string cwd;
};

// Right after .logopen the route is file only, so the route report from the bare .logto reaches
// only the log. Every '\n' written to the file becomes "\r\n", even when a later call finishes the
// line.
TEST_F(LogFile, LinesEndInCarriageReturnAndLineFeed)
{
    EXPECT_EQ(dot("logopen", ""), "");
    EXPECT_EQ(dot("logto", ""), "");  // only the file hears it
    trelvo::Jtdprintf("first\nsecond\n");
    trelvo::Jtdprintf("no end");
    trelvo::Jtdprintf(", ended\n\n");
    // The log is closed before it is read back.
    trelvo::JtDotLogClose();
    EXPECT_EQ(log(), "output to console off\r\noutput to file    on\r\nfirst\r\nsecond\r\nno end, ended\r\n\r\n");
}

// While the file hears output, each typed line is written to it before that line's output. Under
// "con" neither the line nor its output is logged. Under "file", "? 0x12,d" and its 18 are logged
// without reaching the console.
TEST_F(LogFile, TypedCommandsAreEchoedAndOutputFollowsTheRoute)
{
    dot("logopen", "session.log");
    const struct {
        const char* line;
        const char* console;
    } cases[] = {
        {"help x", ""},                // nothing printed, the line still logged
        {".logto both", ""},
        {"? 0x10,d", "16\n"},
        {".logto con", ""},
        {"? 0x11,d", "17\n"},           // console only: neither line nor output logged
        {".logto file", ""},
        {"? 0x12,d", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cmdtest::typeLine(c.line), c.console) << c.line;
    dot("logclose", "");
    // ".logto file" itself was typed while the file was off.
    EXPECT_EQ(log("session.log"), "help x\r\n.logto both\r\n? 0x10,d\r\n16\r\n.logto con\r\n? 0x12,d\r\n18\r\n");
    EXPECT_EQ(cmdtest::typeLine("? 0x13,d"), "19\n");  // closed: the console again
}

// A second .logopen closes the open file first. .logappend on one.log then writes after its
// earlier content.
TEST_F(LogFile, OpeningAgainClosesTheOpenLog)
{
    dot("logopen", "one.log");
    // The descriptor number of the first log.
    int first = trelvo::Jt_hLogFile;
    trelvo::Jtdprintf("to one\n");
    dot("logopen", "two.log");
    trelvo::Jtdprintf("to two\n");
    // The first descriptor was released: the next open reuses it.
    EXPECT_EQ(trelvo::Jt_hLogFile, first);
    dot("logappend", "one.log");
    trelvo::Jtdprintf("appended\n");
    dot("logclose", "");
    EXPECT_EQ(log("one.log"), "to one\r\nappended\r\n");
    EXPECT_EQ(log("two.log"), "to two\r\n");
}

// .logopen empties an existing file, and .logappend creates a missing one.
TEST_F(LogFile, OpenReplacesAndAppendCreates)
{
    dir.write("old.log", "old text\r\n");
    dot("logopen", "old.log");
    trelvo::Jtdprintf("new\n");
    dot("logappend", "fresh.log");
    trelvo::Jtdprintf("created\n");
    dot("logclose", "");
    EXPECT_EQ(log("old.log"), "new\r\n");
    EXPECT_EQ(log("fresh.log"), "created\r\n");
}

// A failed open prints the CreateFile() line with the system error text on a tab-indented line. It
// returns false and leaves no log open, shown by the descriptor -1.
TEST_F(LogFile, FailuresAndRoutes)
{
    bool result = true;
    EXPECT_EQ(dot("logopen", "no-such-folder/x.log", &result), "Trelvo -- CreateFile()\n\tNo such file or directory\n");
    EXPECT_FALSE(result);
    EXPECT_EQ(trelvo::Jt_hLogFile, -1);

    // With no log open, the route report goes to the console, and a bare .logto returns false.
    EXPECT_EQ(dot("logto", "", &result), "output to console off\noutput to file    on\n");
    EXPECT_FALSE(result);
    // The accepted words are "both", "file", and "con" through "console". "co", "bo" and "files"
    // are refused with false and leave the route as it was; the rows carry that route from one to
    // the next.
    const struct {
        const char* argument;
        bool result;
        bool con, file;
        const char* printed;
    } cases[] = {
        {"both", true, true, true, ""},
        {"cons", true, true, false, ""},
        {"file", true, false, true, ""},
        {"console", true, true, false, ""},
        {"co", false, true, false, "Trelvo -- unknown argument\n"},
        {"bo", false, true, false, "Trelvo -- unknown argument\n"},
        {"files", false, true, false, "Trelvo -- unknown argument\n"},
        {"con", true, true, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dot("logto", c.argument, &result), c.printed) << c.argument;
        EXPECT_EQ(result, c.result) << c.argument;
        EXPECT_EQ(trelvo::Jt_logToCon, c.con) << c.argument;
        EXPECT_EQ(trelvo::Jt_logToFile, c.file) << c.argument;
    }
}

}  // namespace
}  // namespace dot_commands_test
