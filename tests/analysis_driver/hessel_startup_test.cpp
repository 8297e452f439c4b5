// The command line, its checks and the start-up refusals of hessel, run as a process.
#include "hessel_fixture.h"

#include "analysis_driver/digest.h"
#include "analysis_driver/text.h"

#include <algorithm>

#include <cstring>

namespace hessel_startup_test {
namespace {

// Runs the hessel program as a child process through the fixture's run helpers and checks its exit
// status and whole standard output. The cases cover argument errors, the -v and -h early exits,
// refusals about directories, home and configuration, configuration integrity and version checks,
// the debug and access-code gates, and the configured help text. StartupTest writes a main
// configuration with one help line and a regular file plain.txt, and expand turns placeholders in
// argument tables into real paths before each run. usage_text is the exact output -h must produce,
// compared byte for byte.
const char* const usage_text =
    "Usage: Hessel [args]...\n"
    "    -BD <dir>:  Specify base directory.\n"
    "    -C <file>:  Specify configuration file.\n"
    "    -days <d>:  Process only <d> most recent days of logs.\n"
    "    -f:         Process all available logs.\n"
    "    -h:         Print this message.\n"
    "    -help:      Print configured helptext.\n"
    "    -hours <h>: Process only <h> most recent hours of logs.\n"
    "    -TD <dir>:  Specify temporary directory.\n"
    "    -UD <dir>:  Specify user directory.\n"
    "    -v:         Print version information.\n"
    "    -weeks <w>: Process only <w> most recent weeks of logs.\n"
    "\n"
    "NOTE: Hessel is not intended to be user-invokable.\n";

// Every test starts with the help line written into the main configuration and a plain file that
// rows use where a directory is expected.
class StartupTest : public HesselTest {
protected:
    void SetUp() override
    {
        HesselTest::SetUp();
        // The help value ends at its closing colon, so -help prints "Ask <user> for help" with
        // $(USER) replaced; HelpPrintsTheConfiguredLinesWithoutALock relies on this.
        write_main_config({"help::Ask $(USER) for help:"});
        // A path that exists but is not a directory, used for the -BD, -UD and -HD refusal rows.
        write(path("plain.txt"), "not a directory\n");
    }
    // {cfg}, {tools}, {user}, {home}, {file} (a regular file), {scratch} in the arguments.
    std::vector<std::string> expand(const std::vector<std::string>& args) const
    {
        // {scratch} maps to path(""), so "{scratch}nothing" and "{scratch}none.cfg" name entries
        // the fixture never creates.
        const std::pair<const char*, std::string> names[] = {
            {"{cfg}", tools("hessel.cfg")}, {"{tools}", tools()},        {"{user}", path("user")},
            {"{home}", path("home")},       {"{file}", path("plain.txt")}, {"{scratch}", path("")},
        };
        std::vector<std::string> out;
        // Each argument is copied so it can be rewritten in place; every occurrence of each name
        // is replaced, searching again from the start after each replacement.
        for (std::string a : args) {
            for (const auto& [name, value] : names)
                for (size_t at; (at = a.find(name)) != std::string::npos;)
                    a.replace(at, strlen(name), value);
            out.push_back(a);
        }
        return out;
    }
};

// One row of RefusalsAndEarlyExits; in env a nullopt value stands for a variable that is not set,
// as the "no home at all" row uses.
struct startup_row {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    int status;
    std::string out;   // the whole standard output
};

TEST_F(StartupTest, RefusalsAndEarlyExits)
{
    // -v and -h act as soon as they are read, even after a mode given twice or before a -days with
    // no value, while in "-C -h" the -h is taken as the file name, so that run fails later on the
    // missing tools directory instead.
    const startup_row rows[] = {
        {"-v acts at once, whatever follows", {"-nc", "-lc", "-v", "-days"}, {}, 0, "[ Hessel v4.1.4 ]\n"},
        {"-h acts at once", {"-cts", "-cts", "-h", "-v"}, {}, 0, usage_text},
        {"-h as the value of -C is no option", {"-C", "-h"}, {}, 1, "ERROR: No tools directory specified.\n"},
        {"-nc with -lc", {"-nc", "-lc", "-C", "{cfg}", "-BD", "{tools}"}, {}, 1,
         "ERROR: Can't use both -nc and -lc.  Run aborted.\n"},
        {"two periods", {"-days", "3", "-f"}, {}, 1,
         "ERROR: Only one time period (-full/-f, -weeks, -days, or -hours) may be specified.\n"},
        {"-full counts as -f", {"-full", "-hours", "2"}, {}, 1,
         "ERROR: Only one time period (-full/-f, -weeks, -days, or -hours) may be specified.\n"},
        {"zero days", {"-days", "0"}, {}, 1,
         "ERROR: Time periods (-hours, -days, or -weeks) require a duration to be specified.\n"},
        {"days not a number", {"-days", "x"}, {}, 1,
         "ERROR: Time periods (-hours, -days, or -weeks) require a duration to be specified.\n"},
        {"negative weeks", {"-weeks", "-2"}, {}, 1,
         "ERROR: Time periods (-hours, -days, or -weeks) require a duration to be specified.\n"},
        {"a mode given twice", {"-cts", "-cts"}, {}, 1, "ERROR: Only one operating mode can be specified.\n"},
        {"two modes", {"-open", "-eng"}, {}, 1, "ERROR: Only one operating mode can be specified.\n"},
        {"no configuration", {"-BD", "{tools}"}, {}, 1, "ERROR: No configuration file specified.\n"},
        {"empty configuration", {"-C", "", "-BD", "{tools}"}, {}, 1, "ERROR: No configuration file specified.\n"},
        {"no tools directory", {"-C", "{cfg}"}, {}, 1, "ERROR: No tools directory specified.\n"},
        {"tools directory is a file", {"-C", "{cfg}", "-BD", "{file}"}, {}, 1,
         "ERROR: Tools directory is not a directory.\n"},
        {"tools directory missing", {"-C", "{cfg}", "-BD", "{scratch}nothing"}, {}, 1,
         "ERROR: Tools directory is not a directory.\n"},
        {"user directory is a file", {"-C", "{cfg}", "-BD", "{tools}", "-UD", "{file}"}, {}, 1,
         "ERROR: User directory is not a directory.\n"},
        {"configuration missing", {"-C", "{scratch}none.cfg", "-BD", "{tools}"}, {}, 1,
         "ERROR: Can't read config file: No such file or directory\n"},
        {"configuration is a folder", {"-C", "{tools}", "-BD", "{tools}"}, {}, 1,
         "ERROR: Can't read config file: Is a directory\n"},
        {"no home at all", {"-C", "{cfg}", "-BD", "{tools}"}, {{"HOME", std::nullopt}}, 1,
         "ERROR: Home directory is not defined!\n"},
        {"-HD a file falls back to HOME, which is missing", {"-C", "{cfg}", "-BD", "{tools}", "-HD", "{file}"},
         {{"HOME", "/nonexistent/home"}}, 1, "ERROR: Home directory '/nonexistent/home' does not exist!\n"},
        {"HOME names a file", {"-C", "{cfg}", "-BD", "{tools}"}, {{"HOME", "/dev/null"}}, 1,
         "ERROR: Home directory '/dev/null' is not a directory!\n"},
    };
    // Every row must be settled before locking, so neither hessel.lock nor run.log may appear in
    // the logs directory.
    for (const startup_row& row : rows) {
        hessel_result r = run(expand(row.args), row.env);
        EXPECT_EQ(r.status, row.status) << row.what;
        EXPECT_EQ(r.out, row.out) << row.what;
        EXPECT_FALSE(exists(logs("hessel.lock"))) << row.what;
        EXPECT_FALSE(exists(logs("run.log"))) << row.what;
    }
}

// The main configuration's own checks, each on a copy changed in one way.
TEST_F(StartupTest, ConfigurationChecks)
{
    struct row {
        const char* what;
        std::string text;   // the file as written
        std::string out;
    };
    std::vector<std::string> lines = base_config();
    std::string sealed = read(tools("hessel.cfg"));
    // other_engine differs from the base lines only in the engine version line; unsealed is those
    // lines joined with newlines and no integrity line.
    std::vector<std::string> other_engine = lines;
    for (std::string& l : other_engine)
        if (l == "vedrix.engine::v4.1:")
            l = "vedrix.engine::v4.2:";
    std::string unsealed;
    for (const std::string& l : other_engine)
        unsealed += l + "\n";
    // The first row changes the first "Hessel" to "hessel" in the sealed file, so only the
    // integrity check can notice; the third row reseals the changed lines with integrity_of, so
    // integrity passes and the version check is what refuses.
    const row rows[] = {
        {"one character changed", std::string(sealed).replace(sealed.find("Hessel"), 1, "h"),
         "ERROR: Config file has been modified.\n"},
        {"integrity line missing", unsealed, "ERROR: Config file has been modified.\n"},
        {"other engine, sealed", unsealed + "integrity::" + integrity_of(other_engine) + ":\n",
         "ERROR: Config file has missing or incorrect version.\n"},
    };
    for (const row& r : rows) {
        write(tools("hessel.cfg"), r.text);
        // Each broken file must be refused with status 1 and exactly one error line.
        hessel_result res = run(standard_args());
        EXPECT_EQ(res.status, 1) << r.what;
        EXPECT_EQ(res.out, r.out) << r.what;
    }
}

// Starting with -d but without debug.enable: nothing is debugged once the configuration
// has been read.
TEST_F(StartupTest, DebugNeedsTheConfigurationsConsent)
{
    std::vector<std::string> lines = base_config();
    // Removes the first debug.enable::1: line; base_config is expected to hold it.
    lines.erase(std::find(lines.begin(), lines.end(), "debug.enable::1:"));
    write_config("hessel.cfg", lines);
    std::vector<std::string> args = standard_args();
    // -d is given three times, yet only the message printed before the configuration is read may
    // be debug output.
    args.insert(args.end(), {"-d", "-d", "-d"});
    hessel_result r = run(args);
    EXPECT_EQ(r.status, 0);
    // The start message must be the very first output; after the banner header no DEBUG line may
    // follow and no debug.txt is written.
    EXPECT_EQ(r.out.find("DEBUG: Starting Hessel [v4.1.4]\n"), 0u) << r.out;
    size_t banner = r.out.find("Hessel                           REV: v4.1.4");
    ASSERT_NE(banner, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("DEBUG: ", banner), std::string::npos) << r.out;
    EXPECT_FALSE(exists(logs("debug.txt")));
}

TEST_F(StartupTest, HomeOptionNamingAFileFallsBackToHome)
{
    // -HD names a regular file, so the run falls back to HOME, here the fixture's home directory,
    // and completes without any ERROR line.
    std::vector<std::string> args = {"-C", tools("hessel.cfg"), "-BD", tools(), "-HD", path("plain.txt")};
    hessel_result r = run(args, {{"HOME", path("home")}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// The access code: auth.key holds the MD5 digest of the code.
TEST_F(StartupTest, AccessCode)
{
    struct row {
        const char* what;
        bool key_set;
        std::vector<std::string> extra;
        int status;
    };
    // With a key, a missing or wrong code is refused, and -help and -r are refused without the
    // code too; without a key any code passes.
    const row rows[] = {
        {"key set, no code", true, {}, 1},
        {"key set, wrong code", true, {"-auth", "guess"}, 1},
        {"key set, right code", true, {"-auth", "opensesame"}, 0},
        {"no key, any code", false, {"-auth", "anything"}, 0},
        {"-help needs the code too", true, {"-help"}, 1},
        {"-r needs the code too", true, {"-r"}, 1},
    };
    for (const row& r : rows) {
        // Both fail text lines are printed on denial, with $(TIMETEXT) expanded to the "30 day"
        // that the denial string below expects.
        std::vector<std::string> lines = {"auth.failtext::Access for $(TIMETEXT) denied.:",
                                          "auth.failtext::Ask the administrator.:"};
        // auth.key holds the MD5 hex digest of the right code, not the code itself.
        if (r.key_set)
            lines.push_back("auth.key::" + hessel::md5_hex("opensesame") + ":");
        write_main_config(lines);
        hessel_result res = run_standard(r.extra);
        EXPECT_EQ(res.status, r.status) << r.what;
        std::string denial = "Access for 30 day denied.\nAsk the administrator.\n";
        // The denial text must appear exactly when the status is 1, and a denial is never reported
        // as an ERROR.
        EXPECT_EQ(res.out.find(denial) != std::string::npos, r.status == 1) << r.what << "\n" << res.out;
        EXPECT_EQ(res.out.find("ERROR"), std::string::npos) << r.what;
    }
}

TEST_F(StartupTest, HelpPrintsTheConfiguredLinesWithoutALock)
{
    hessel_result r = run_standard({"-help"});
    EXPECT_EQ(r.status, 0);
    // -help prints the configured line and exits before the lock file or run log would be made.
    EXPECT_EQ(r.out, "Ask " + hessel::get_username() + " for help\n");
    EXPECT_FALSE(exists(logs("hessel.lock")));
    EXPECT_FALSE(exists(logs("run.log")));
}

// The demo installation's help value writes its colon as "&c": the whole line is printed, and
// the file's integrity line still holds.
TEST_F(HesselTest, DemoConfigurationPrintsItsWholeHelpLine)
{
    // The demo file is copied unchanged, so status 0 shows its own integrity line is accepted.
    write(tools("hessel.cfg"), read(DEMO_HESSEL_TOOLS "/hessel.cfg"));
    hessel_result r = run_standard({"-help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Run it in a log collection: hessel -C <this file> -BD <tools> -UD <user dir> [-days N | -f]\n");
}

}  // namespace
}  // namespace hessel_startup_test
