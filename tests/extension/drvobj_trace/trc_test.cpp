// !trc: subcommands, their option rules and defaults over an empty module list.
#include "extension_kit.h"

#include <string>

namespace {

// The help text has no final newline, so callers add "\n" or kOptions directly after it.
const std::string kHelp =
    "!trc {c_lear|d_efault|l_ist|sh_ow|se_t} ...\n"
    "  clear {-c comp | -g group} -f flag\n"
    "  default [-c [comp]] -f [flag]] [-g [group]] [-D {on|off}] [-F] [-V]\n"
    "  set {-c comp | -g group} -f flag\n"
    "  show {-c comp | -g group}";
const std::string kOptions =
    "  -c component              -D display internal debug\n"
    "  -f flag                   -F restore factory defaults\n"
    "  -g group                  -V version\n"
    "  -h show this help text    -H show all help text\n";
const std::string kClearSet =
    "valid combinations for '!trc clear' and '!trc set' options are:\n"
    "  '!trc xxx -c <comp>  -f <flag>'  // clear/set flag bits in component\n"
    "  '!trc xxx -g <group> -f <flag>'  // clear/set flag bits in group\n";
const std::string kList =
    "valid combinations for '!trc list' options are:\n"
    "  '!trc list -c'             // list all components\n"
    "  '!trc list -g'             // list all groups"
    "  '!trc list -c <comp>  -f'  // list all flags in component\n"
    "  '!trc list -g <group> -f'  // list all flags in group\n"
    "  '!trc list -g <group> -c'  // list all components in group\n";
const std::string kShow =
    "valid combinations for '!trc show' options are:\n"
    "  '!trc show -c <comp>'      // show flag settings for component\n"
    "  '!trc show -g <group>'     // show flag settings for group\n";

// This builds the four lines of the !trc default display from the kept component, group and flag
// names and the -D state.
std::string defaults(const std::string& c, const std::string& g, const std::string& f, const std::string& d = "<off>") {
    return "!trc clear/set [-c " + c + "] [-g " + g + "] [-f " + f + "]\n" + "!trc default [-c " + c + "] [-D " + d +
           "] [-g " + g + "] [-f " + f + "]\n" + "!trc list [-c " + c + "] [-g " + g + "] [-f " + f + "]\n" +
           "!trc show [-c " + c + "] [-g " + g + "]\n";
}

class TrcTest : public testkit::ExtensionTest {
protected:
    // No !trc run in these tests may write to the target.
    void TearDown() override {
        EXPECT_TRUE(host.writes.empty());
        testkit::ExtensionTest::TearDown();
    }
};

struct Case {
    std::string args;
    std::string want;
};

// Prefixes such as "cl", "se", "l" and "sh" are accepted, but a lone "s" is not. With an empty
// module list, list and show find nothing. A component name is printed in uppercase, with all 40
// characters kept, while a group name is printed as typed.
TEST_F(TrcTest, Subcommands) {
    const Case cases[] = {
        // clear and set check their options and change nothing
        {"cl -c X -f Y", ""},
        {"se -g grp -f Y", ""},
        {"set -c X", "Please enter a flag name following '-f'\n\n" + kClearSet},
        {"clear -c X -g Y -f F", "Please enter exactly one of '-c component' or '-g group'\n\n" + kClearSet},
        {"clear -f F", "Please enter exactly one of '-c component' or '-g group'\n\n" + kClearSet},
        {"s", "Unknown subcommand 's'\n" + kHelp + "\n" + kOptions},
        {"", "Unknown subcommand ''\n" + kHelp + "\n" + kOptions},
        {"list", "Please enter at least one '-c [component]' or '-g [group]'\n\n" + kList},
        {"list -c -g", "Please enter '-g group' with '-c'\n\n" + kList},
        {"list -c -f", "Please enter '-c component' with '-f'\n\n" + kList},
        {"list -g grp -c comp", "Please enter '-g group' with '-c' without component following\n\n" + kList},
        {"list -c NAME", "logic error in doList()\n"},
        {"list -c", "Unable to find any component\n"},
        {"l -g", "Unable to find any groups\n"},
        {"list -g grp -c", "Unable to find any components for group 'grp'\n"},
        {"list -g grp -f", ""},
        {"show", "Please enter one of the following\n\n" + kShow},
        {"sh -c name", "Unable to find component 'NAME'\n"},
        {"show -c " + std::string(40, 'q'), "Unable to find component '" + std::string(40, 'Q') + "'\n"},
        {"show -g grp", "Unable to find any components for group 'grp'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("trc", c.args), c.want);
    }
}

// Switch errors print the help and the options with no blank line between them. -H adds each
// combination text, with a blank line before it.
TEST_F(TrcTest, SwitchErrorsAndHelp) {
    const Case cases[] = {
        {"clear -D on", "Unknown switch: '-D' (0104)\n" + kHelp + kOptions},
        {"clear -c A -c B", "Switch supplied more than once: '-c' (0143)\n" + kHelp + kOptions},
        {"show -g", "Missing value for switch -g:(0147)\n" + kHelp + kOptions},
        {"list -h", kHelp + kOptions},
        {"default -H", kHelp + kOptions + "\n" + kClearSet + "\n" + kList + "\n" + kShow + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(testkit::run("trc", c.args), c.want);
    }
    EXPECT_EQ(testkit::run("trc", "default -V").rfind("trc: ", 0), 0u);
    EXPECT_EQ(testkit::run("help", "trc"), kHelp + "\n");
}

TEST_F(TrcTest, Defaults) {
    EXPECT_EQ(testkit::run("trc", "default"), defaults("", "", ""));
    // Setting defaults prints nothing, and -F clears them before -C in the same run is applied.
    EXPECT_EQ(testkit::run("trc", "default -c A -g B"), "");
    EXPECT_EQ(testkit::run("trc", "default"), defaults("A", "B", ""));
    // A default name is only shown: list and show still need their options.
    EXPECT_EQ(testkit::run("trc", "show"), "Please enter one of the following\n\n" + kShow);
    EXPECT_EQ(testkit::run("trc", "default -F -c C"), "");
    EXPECT_EQ(testkit::run("trc", "default"), defaults("C", "", ""));
    // An option without its value empties that default.
    EXPECT_EQ(testkit::run("trc", "default -c -f flag"), "");
    EXPECT_EQ(testkit::run("trc", "default"), defaults("", "", "flag"));
    // An invalid -D is reported and parsing goes on.
    EXPECT_EQ(testkit::run("trc", "default -D maybe"), "Invalid value: -D expects 'on' or 'off'\n" +
                                                           defaults("", "", "flag"));
}

// The first run prints only its parse line, because the trace lines before it run before -D is on.
// Later runs print both lines, and "-F" turns the flag off only after printing.
TEST_F(TrcTest, InternalDebugLines) {
    // -D takes effect at once: the run that switches it on prints its parse line.
    EXPECT_EQ(testkit::run("trc", "default -D on"),
              "parsed: got_comp='false', got_flag='false', got_group='false'\n" + defaults("", "", "", "<on>"));
    EXPECT_EQ(testkit::run("trc", "list -c"),
              "cmdP='list', cmd=2, cmdTable[cmd].nameP='l|ist', arg='-c', .optP='c::fg::hH'\n"
              "parsed: got_comp='true', got_flag='false', got_group='false'\n"
              "\t-c '*NULL*'\n"
              "Unable to find any component\n");
    EXPECT_EQ(testkit::run("trc", "default -F"),
              "cmdP='default', cmd=1, cmdTable[cmd].nameP='d|efault', arg='-F', .optP='c::D:Ff::g::hHV'\n"
              "parsed: got_comp='false', got_flag='false', got_group='false'\n");
    EXPECT_EQ(testkit::run("trc", "list -c"), "Unable to find any component\n");
}

// The module table is read in one piece of count * 272 bytes. Two entries fit the 544 mapped
// bytes. Three entries overrun them, so the read fails. A count of 257 is refused before any read.
TEST_F(TrcTest, TheModuleListOfTheConsoleHost) {
    host.resolve("Jt_fileCache", 0x81000000);
    host.resolve("Jt_fileCacheSize", 2);
    host.memory.map(0x81000000, 2 * 272);
    EXPECT_EQ(testkit::run("trc", "list -g"), "Unable to find any groups\n");
    ASSERT_FALSE(host.reads.empty());
    EXPECT_EQ(host.reads.back().size, 2u * 272);
    host.resolve("Jt_fileCacheSize", 3);
    EXPECT_EQ(testkit::run("trc", "list -g"), "Read <trelvo cache table> @ 0x81000000 failed.\n"
                                              "Unable to get a list of modules to search for TRC control words\n");
    host.resolve("Jt_fileCacheSize", 257);
    host.clearLogs();
    EXPECT_EQ(testkit::run("trc", "list -g"), "Unable to get a list of modules to search for TRC control words\n");
    EXPECT_TRUE(host.reads.empty());
}

}  // namespace
