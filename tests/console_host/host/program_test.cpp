// The program's command line, roles and exit codes, run as a process.
#include "support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace {

using hosttest::Outcome;
using hosttest::TempDir;

// Three fixed pieces of the usage text; the tests look for each one as a substring, not for the
// whole text.
const char kUsageFirst[] = "USAGE: trelvo -h [-i <invocationType>] [-p tcpPort] [-r remoteHost]\n";
const char kUsageMiddle[] = "    -f: sourceFileName\t            // initial source file name\n"
                            "    -d: Debug Level 1,2,4, s          // init/data transfer/timing mask bits;\n";
const char kUsageLast[] = " -s valid if run as trelvoService.exe and add/deletes it as a service.\n\n";
const char kBanner[] = "*** Trelvo for 64-bit targets.\n\n";

// One start of the program: the name it runs under, its arguments, whether the registry can be
// written, the exit code and the texts its output must hold.
struct ExitCase {
    const char* title;
    const char* image;  // the name the program runs under
    std::vector<std::string> args;
    // false points the registry at a path under /proc/self that cannot exist, so writing to it
    // fails.
    bool registryWritable;
    int code;
    std::vector<std::string> expected;  // texts the output holds
};

// gtest prints a case by its title alone.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.title; }

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

// Each case runs in its own temporary folder with empty standard input.
TEST_P(ExitCodes, EndAsTheTableSays)
{
    const ExitCase& c = GetParam();
    TempDir dir;
    std::string image = dir.file(c.image);
    // A symlink lets the program run under the case's name, which several cases depend on, such as
    // trelvoService.exe against trelvo.
    std::filesystem::create_symlink(TRELVO_PROGRAM, image);
    std::string registry = c.registryWritable ? dir.file("registry.ini") : "/proc/self/no-such-folder/registry.ini";
    std::vector<std::string> argv{image};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The service manager's folder and events stay inside the test's folder; no systemctl.
    std::filesystem::create_directory(dir.file("units"));
    // The image, systemctl and events paths name files that do not exist, the unit folder is the
    // test's own, NOTIFY_SOCKET is set empty, and the working folder is dir.
    Outcome r = hosttest::runProgram(image, argv, "",
                                     {"TESSAN_REGISTRY=" + registry, "JTRACE_IMAGE=" + dir.file("none.img"),
                                      "TESSAN_UNIT_DIR=" + dir.file("units"), "TESSAN_SYSTEMCTL=" + dir.file("none"),
                                      "TESSAN_EVENTS=" + dir.file("events"), "NOTIFY_SOCKET="},
                                     dir.path());
    EXPECT_EQ(r.status, c.code) << r.out;
    for (const std::string& text : c.expected) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n--\n" << r.out;
}

// Appended to an error message, it checks that the usage text starts right after that message.
const std::string kUsageStart = std::string(kUsageFirst);

// Codes in this table: 0 for help, the dump signals and the console starts that end at end of
// input; 1 for bad options and the -s cases; 3 when the registry cannot be written; 6 when the
// target image is missing or the -i letter is Q.
INSTANTIATE_TEST_SUITE_P(
    Startup, ExitCodes,
    ::testing::Values(
        ExitCase{"help", "trelvo", {"-h"}, true, 0, {kUsageFirst, kUsageMiddle, kUsageLast}},
        ExitCase{"observer without host", "trelvo", {}, true, 1, {"Remote IP address is required\n" + kUsageStart}},
        ExitCase{"bad option", "trelvo", {"-x"}, true, 1, {"Option(?) is Invalid\n" + kUsageStart}},
        ExitCase{"option without value", "trelvo", {"-t"}, true, 1, {"Option(?) is Invalid\n"}},
        ExitCase{"bad letter", "trelvo", {"-i", "z"}, true, 1, {"Trelvo -- supply valid Invocation Type\n" + kUsageStart}},
        ExitCase{"queue letter Q", "trelvo", {"-i", "Q"}, true, 6,
                 {kBanner + std::string("Trelvo -- unknown value for -i (Q)\n") + kUsageStart}},
        ExitCase{"service option under another name", "trelvo", {"-s", "a"}, true, 1,
                 {"Trelvo --ImageName=trelvo\ntrelvo service can only be added/deleted by trelvoService.exe\n"}},
        ExitCase{"service option with a bad letter", "trelvoService", {"-s", "x"}, true, 1,
                 {"Trelvo -- invalid Option(x) for the option:s\n" + kUsageStart}},
        ExitCase{"service install", "trelvoService.exe", {"-s", "a"}, true, 1, {"Tessan Trace installed.\n"}},
        ExitCase{"dump signal", "trelvo", {"-d", "s"}, true, 0,
                 {"Error in Opening trelvo Event Handle(TessanT_jtdump). \n Exiting...\n"}},
        ExitCase{"trace dump signal", "trelvo", {"-d", "t"}, true, 0,
                 {"Error in Opening trelvo Event Handle(TessanT_tracedump). \n Exiting...\n"}},
        ExitCase{"service from a console", "trelvo", {"-i", "s"}, true, 0, {kBanner + std::string("Trelvo -- Exiting...\n")}},
        ExitCase{"service image in capitals", "TRELVOSERVICE.EXE", {"-i", "l"}, true, 0, {"Trelvo -- Exiting...\n"}},
        ExitCase{"service registry not writable", "trelvo", {"-i", "s"}, false, 3,
                 {"Trelvo -- Error writing dbgMode to the registry\n\t"}},
        ExitCase{"console server registry not writable", "trelvo", {"-i", "S"}, false, 3,
                 {"Trelvo -- Error writing dbgMode to the registry\n\t"}},
        ExitCase{"local without a target image", "trelvo", {"-i", "l"}, true, 6,
                 {kBanner + std::string("Trelvo -- Error in initializing symbol table\n\t"),
                  "/none.img: No such file or directory\n" + kUsageStart}},
        ExitCase{"queue image name without a target image", "jtdump", {}, true, 6,
                 {"Trelvo -- Error in initializing symbol table\n\t", "/none.img: No such file or directory\n"}}),
    [](const ::testing::TestParamInfo<ExitCase>& info) {
        // Replaces each non-alphanumeric character of the title with '_', so 'bad option' becomes
        // 'bad_option'.
        std::string name;
        for (const char* c = info.param.title; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
