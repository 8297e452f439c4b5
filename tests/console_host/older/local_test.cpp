// The older program in the local role over an image of 32-bit modules: each 32-bit-target
// library in turn, the console's own commands in this build's forms, and the port setting.
#include "older_support.h"
#include "regex_text.h"

#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using oldertest::Outcome;
using oldertest::TempDir;

// Output at the start of each local run when no _trelvo.ini is present; most tests compare whole
// outputs that begin with it.
constexpr char kStart[] =
    "Trelvo -- Connected to Trelvo Service \n"
    "Trelvo -- warning: unable to find initialization file '_trelvo.ini'\n"
    "    Trelvo is A-OK otherwise\n";

// Formats a value as eight upper-case hex digits, for example 0x401000 as "00401000", to match
// printed addresses.
std::string hex8(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Each piece is found behind the one before.
void expectInOrder(const std::string& out, const std::vector<std::string>& pieces)
{
    // at moves past each match, so the pieces must appear in the given order without overlapping;
    // a failure prints the whole output.
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        std::size_t found = out.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing:\n" << piece << "\n-- after offset " << at << " of:\n" << out;
        at = found + piece.size();
    }
}

// The two addresses that "? symbol" printed in this build's form, "0x%08X", before the
// tick count's value.
bool twoAddresses(const std::string& out, std::uint32_t* first, std::uint32_t* second)
{
    testkit::RegexMatch m;
    // The third line must be the tick count's 0x00001000, so the two captures are the "? symbol"
    // lines just before it and not other hex lines.
    if (!testkit::regexSearch(out, "> 0x([0-9A-F]{8})\n> 0x([0-9A-F]{8})\n> 0x00001000\n", &m)) return false;
    *first = static_cast<std::uint32_t>(std::stoul(m[1], nullptr, 16));
    *second = static_cast<std::uint32_t>(std::stoul(m[2], nullptr, 16));
    return true;
}

class Local : public ::testing::Test {
protected:
    // Each test gets a fresh image in its own TempDir, so writes made by one test are not seen by
    // another.
    void SetUp() override { image = oldertest::buildImage(dir); }
    Outcome trelvo(const std::string& input, const std::vector<std::string>& args = {})
    {
        Outcome r = oldertest::runLocal(dir, image, input, args);
        // Output is normalised before any comparison, so the expected texts use its form.
        r.out = hosttest::normalised(r.out);
        return r;
    }
    TempDir dir;
    std::string image;
};

class Flavours : public Local, public ::testing::WithParamInterface<const char*> {};

TEST_P(Flavours, LoadsAndRunsCommandsAndTheConsolesOwn)
{
    // The parameter is a flavour name that brendl turns into the path of a 32-bit-target library.
    std::string library = oldertest::brendl(GetParam());
    std::string input = "!load " + library +
                        "\n"
                        "!help what\n"
                        "!cmenvironlocal\n"
                        "? VERIDADOR!Monitor_Yields\n"
                        "? VERIDADOR!ntfePanic\n"
                        "? *nt!KeTickCount,X\n"
                        "dd VERIDADOR!Monitor_Yields L2\n"
                        "ed VERIDADOR!ntfePanic 5\n"
                        "!setpanic\n"
                        ".write_enable\n"
                        "ed VERIDADOR!ntfePanic 5\n"
                        "dd VERIDADOR!ntfePanic L1\n"
                        "q\n";
    Outcome r = trelvo(input);
    EXPECT_EQ(r.status, 0) << r.out;
    std::uint32_t yields = 0, panic = 0;
    ASSERT_TRUE(twoAddresses(r.out, &yields, &panic)) << r.out;
    EXPECT_GE(yields, oldertest::kVeridadorBase);
    EXPECT_GE(panic, oldertest::kVeridadorBase);
    // The first ed and !setpanic both hit the closed gate; only after .write_enable does ed work,
    // and dd then shows 5 at the panic address.
    expectInOrder(r.out, {std::string(kStart) + "> brendl (free) <built>\n",
                          "> !what <pointer>\n  Convert address to nearest identifier\n\n",
                          "> cm_environ_local Info for bus 0: \n",
                          "> 0x" + hex8(yields) + "\n> 0x" + hex8(panic) + "\n> 0x00001000\n",
                          "> 0x" + hex8(yields) + " 1234ABCD 0000002A                    \"",
                          "> Trelvo -- Write not enabled\n",
                          "> Trelvo -- Write not enabled\nTrelvo -- failure running setpanic in '" + library + "'\n",
                          "> # # 0x" + hex8(panic) + " 00000005                             \"....\"\n# "});
    EXPECT_EQ(r.out.find("Trelvo -- Exiting"), std::string::npos);
    // Reading the image file itself confirms that the write reached the target and not just the
    // console output.
    EXPECT_EQ(oldertest::imageWord(image, panic), 5u);
}

INSTANTIATE_TEST_SUITE_P(OlderHost, Flavours, ::testing::Values("n1", "o1", "n2", "o2"));

// A library built for the 64-bit callback table (revision 6, where 5 is needed) is not loaded, so
// later extension commands find nothing.
TEST_F(Local, TheSixtyFourBitLibraryIsRefused)
{
    std::string library = oldertest::brendl("t64");
    Outcome r = trelvo("!load " + library + "\n!listexts\n!what 0x10\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kStart) + "> Trelvo -- '" + library +
                         "' is not built for this host's callback table (revision 6, not 5); not loaded\n"
                         "> Trelvo -- no extension dlls loaded\n"
                         "> Trelvo -- extension command not found\n"
                         "> Trelvo -- Exiting...\n");
}

TEST_F(Local, CallbacksAtTheirLimits)
{
    Outcome r = trelvo(std::string("!load ") + TEST_EXTENSION32 +
                       "\n"
                       "!ioctl 19\n"
                       "!expr NOSUCHMODULE!nothing\n"
                       "!peek 0xF7A00000 3000\n"
                       "!peek 0x10000004 8192\n"
                       "!longtext 3000\n"
                       "!poke 0xF7A00000 1\n"
                       "!help\n");
    EXPECT_EQ(r.status, 0);
    // Each limit from the callback tests shows up end to end: the unexpected Ioctl, an unknown
    // expression read as 0, single long reads, text cut at 2047 characters, and the write gate.
    EXPECT_EQ(r.out, std::string(kStart) + "> test extension 15.1381, table of 104 bytes\n" +
                         "> ?duvazizar-E-unexpected Ioctl code -- 19\n"
                         "Trelvo -- failure running ioctl in '" TEST_EXTENSION32 "'\n"
                         "> NOSUCHMODULE!nothing = 0x00000000 <00000000> +0xdeadbeef\n"
                         "> read 1, count 3000, first 0x4d\n"
                         "> read 1, count 8192, first 0x17\n"
                         "> " + std::string(2047, 'x') + "end\n" +
                         "> Trelvo -- Write not enabled\n"
                         "Trelvo -- failure running poke in '" TEST_EXTENSION32 "'\n"
                         "> Trelvo -- extension command not found\n"
                         "> Trelvo -- Exiting...\n");
}

TEST_F(Local, StandardCommandsOfThisBuild)
{
    Outcome r = trelvo("dt VERIDADOR!_ADM_DATA\n"
                       "dq 0x10000000\n"
                       "eq 0x10000000 1\n"
                       "dc 0x10000000\n"
                       "? VERIDADOR!Monitor_Yields,D\n"
                       "? *VERIDADOR!Monitor_Yields,I\n"
                       "? *VERIDADOR!Monitor_Yields,h\n"
                       "help\n"
                       ".opt optionalbang on\n"
                       "dq 0x10000000\n"
                       "db 0x10000000 L4\n"
                       "da VERIDADOR!adm_data\n");
    EXPECT_EQ(r.status, 0);
    std::uint32_t yields = 0;
    testkit::RegexMatch m;
    // ",D" prints the address as a signed 32-bit decimal, so the pattern allows a minus sign; the
    // cast back to uint32 recovers the address.
    ASSERT_TRUE(testkit::regexSearch(r.out, R"(> (-?\d+)\n> 305441741\n)", &m)) << r.out;
    yields = static_cast<std::uint32_t>(std::stol(m[1]));
    EXPECT_GE(yields, oldertest::kVeridadorBase);
    // dt, dq, eq and dc are unknown here. After ".opt optionalbang on" prints nothing, dq is taken
    // as an extension command, and da prints from 0x18 below the yields address.
    EXPECT_EQ(r.out, std::string(kStart) +
                         "> Trelvo -- unknown command\n"
                         "> Trelvo -- unknown command\n"
                         "> Trelvo -- unknown command\n"
                         "> Trelvo -- unknown command\n"
                         "> " + std::to_string(static_cast<std::int32_t>(yields)) + "\n"
                         "> 305441741\n"
                         "> Trelvo -- length modifiers are unsupported\n"
                         "> ? <SYMBOL>      -- display SYMBOL value\n"
                         ".<CMD> [<ARGS>] -- execute dot command\n"
                         "!<CMD> {<ARGS>} -- execute extension command\n"
                         "d<X> <RANGE>    -- display memory contents\n"
                         "e<X> <RANGE>    -- enter memory contents\n"
                         "help            -- help\n"
                         "q               -- quit debugger\n"
                         "> > Trelvo -- extension command not found\n"
                         "> 0x10000000 03 08 0D 12                                      \"....\"\n"
                         "> 0x" + hex8(yields - 0x18) + "  \"1MDA.\"\n"
                         "> Trelvo -- Exiting...\n");
}

TEST_F(Local, QuitClosesTheLogAndEndsWithoutTheClosingLine)
{
    // The "!what 1" after q must never run, because q ends the session.
    Outcome r = trelvo(".logopen run.log\n? *nt!KeTickCount,x\nq\n!what 1\n");
    EXPECT_EQ(r.status, 0);
    // While the log is open the console shows nothing (.logto file is the default).
    EXPECT_EQ(r.out, std::string(kStart) + "> ");
    // The log holds the echoed commands and their output with CRLF line ends, and it is closed at
    // q without the closing line.
    EXPECT_EQ(hosttest::slurp(dir.file("run.log")), "> ? *nt!KeTickCount,x\r\n0x00001000\r\n> q\r\n");
}

// A command file named by -f that does not run is reported, the session goes on as usual, and
// its exit code is 1, whether "q" ends it at once or its input ends; the default start-up file
// is optional.
TEST_F(Local, CommandFileNamedByDashFThatDoesNotRunFailsTheSession)
{
    // open.txt is given mode 0646 so that others may write to it; start-up then skips it as a
    // command file.
    dir.write("start.txt", "* ran\n");
    dir.write("open.txt", "* ran\n");
    ASSERT_EQ(::chmod(dir.file("open.txt").c_str(), 0646), 0);
    const std::string connected = "Trelvo -- Connected to Trelvo Service \n";
    const std::string failed = "Trelvo -- failed opening .source 'missing.txt'\n\tNo such file or directory\n";
    const std::string closing = "Trelvo -- Exiting...\n";
    // Each case gives the arguments, the standard input, the output expected after the connection
    // line, and the exit status.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* input;
        std::string printed;  // after the connection line
        int status;
    } cases[] = {
        {"named file runs, q", {"-f", "start.txt"}, "q\n", "> * ran\n> ", 0},
        {"no start-up file, end of input", {}, "", std::string(kStart).substr(connected.size()) + "> " + closing, 0},
        {"named file missing, q", {"-f", "missing.txt"}, "q\n", failed + "> ", 1},
        {"named file missing, end of input", {"-f", "missing.txt"}, "", failed + "> " + closing, 1},
        {"named file others may write, q", {"-f", "open.txt"}, "q\n",
         "Trelvo -- start-up file 'open.txt' skipped: others may write to it\n> ", 1},
    };
    for (const auto& c : cases) {
        Outcome r = trelvo(c.input, c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        // Every run first prints the connection line, so each case's expected text is compared
        // after it.
        EXPECT_EQ(r.out, connected + c.printed) << c.name;
    }
}

// Start-up's port setting, run as the service role without a service manager (the dispatcher
// then fails at once, after the setting is done).
struct PortCase {
    // One start-up run in the service role: the stored tcpPort (or none), extra arguments, the
    // expected status, how the output begins, and the value stored afterwards.
    const char* name;
    const char* stored;  // null: no value
    std::vector<std::string> args;
    int status;
    const char* printed;  // the start of the output
    const char* after;    // the value afterwards; null: none
};

// Lets gtest name a failing case by its name rather than by raw bytes.
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class Ports : public Local, public ::testing::WithParamInterface<PortCase> {};

TEST_P(Ports, StartUpSetting)
{
    const PortCase& c = GetParam();
    // The registry is pointed at the test's own file only while values are written, and it is
    // reset to "" before the program runs.
    registry::setPath(dir.file("registry.ini"));
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "dbgMode", "0"), 0);
    if (c.stored) {
        ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "tcpPort", c.stored), 0);
    }
    registry::setPath("");
    // This snapshot lets a run that only reads a stored port show that the file was left
    // untouched.
    std::string before = hosttest::slurp(dir.file("registry.ini"));

    std::vector<std::string> argv{TRELVO32_PROGRAM, "-i", "s"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Outcome r = hosttest::runProgram(TRELVO32_PROGRAM, argv, "", oldertest::environmentFor(dir, image), dir.path());
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.out.substr(0, std::strlen(c.printed)), c.printed) << r.out;

    registry::setPath(dir.file("registry.ini"));
    std::string value;
    int error = registry::readValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "tcpPort", &value);
    registry::setPath("");
    if (c.after) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(value, c.after);
    } else {
        EXPECT_NE(error, 0);
    }
    // The file is compared only when a valid stored port is read without -t, the one case where
    // nothing may be written.
    if (c.stored && c.status == 0 && c.args.empty()) {
        EXPECT_EQ(hosttest::slurp(dir.file("registry.ini")), before) << "nothing written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    OlderHost, Ports,
    ::testing::Values(
        PortCase{"FirstRunWritesTheDefault", nullptr, {}, 0,
                 "Trelvo -- Error reading tcpPort from the registry\n\tNo such file or directory\n"
                 "Trelvo -- using default port number (13456)\n",
                 "13456"},
        PortCase{"GivenPortPersists", "15000", {"-t", "2000"}, 0, "Trelvo -- Exiting...\n", "2000"},
        PortCase{"StoredPortIsReadNotWritten", "15000", {}, 0, "Trelvo -- Exiting...\n", "15000"},
        PortCase{"TextIsRefused", "abc", {}, 1, "Trelvo -- invalid tcpPort value 'abc'\n", "abc"},
        PortCase{"ZeroIsRefused", "0", {}, 1, "Trelvo -- invalid tcpPort value '0'\n", "0"},
        PortCase{"BeyondThePortsIsRefused", "70000", {}, 1, "Trelvo -- invalid tcpPort value '70000'\n", "70000"}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

// The observer role checks the port before connecting: an invalid value ends the run with status 1
// and prints only the refusal.
TEST_F(Local, AnObserverWithAnInvalidPortDoesNotStart)
{
    registry::setPath(dir.file("registry.ini"));
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", "tcpPort", "abc"), 0);
    registry::setPath("");
    Outcome r = hosttest::runProgram(TRELVO32_PROGRAM, {TRELVO32_PROGRAM, "-r", "127.0.0.1"}, "q\n",
                                     oldertest::environmentFor(dir, image), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Trelvo -- invalid tcpPort value 'abc'\n");
}

}  // namespace
