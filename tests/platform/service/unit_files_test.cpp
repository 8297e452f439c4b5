// Installing and removing with a stand-in systemctl that records its calls and answers
// is-active from a list of states.
#include "service/service.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Reads the whole file. A missing file gives an empty string, which is how tests check that the
// script never ran.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a unit folder, a log of systemctl calls, a queue of is-active answers and an
// executable script. The service code is pointed at them through two environment variables.
class UnitFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/service-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        units = root + "/units";
        std::filesystem::create_directory(units);
        calls = root + "/calls";
        states = root + "/states";
        // The script logs its arguments as one line before anything else, then exits 1 if a file
        // named fail exists in the root, so even a failing call is logged.
        systemctl = root + "/systemctl";
        // Each is-active call takes the first line of the states file ("inactive" when none).
        std::ofstream(systemctl) << "#!/bin/sh\n"
                                    "echo \"$*\" >> '" << calls << "'\n"
                                    "[ -f '" << root << "/fail' ] && exit 1\n"
                                    "if [ \"$1\" = is-active ]; then\n"
                                    "  state=$(head -n 1 '" << states << "' 2>/dev/null)\n"
                                    "  sed -i 1d '" << states << "' 2>/dev/null\n"
                                    "  echo \"${state:-inactive}\"\n"
                                    "fi\n";
        ::chmod(systemctl.c_str(), 0755);
        ::setenv(service::kUnitDirectoryVariable, units.c_str(), 1);
        ::setenv(service::kSystemctlVariable, systemctl.c_str(), 1);
    }
    // The variables are cleared so later suites get the normal lookup.
    void TearDown() override
    {
        ::unsetenv(service::kUnitDirectoryVariable);
        ::unsetenv(service::kSystemctlVariable);
        std::filesystem::remove_all(root);
    }
    // Overwrites the queue. Each line is consumed by one is-active call, and an empty queue
    // answers inactive.
    void answer(const std::string& lines) { std::ofstream(states) << lines; }
    std::string root, units, calls, states, systemctl;
};

// Name, description and binary path, in that order, as the unit file below shows.
const service::Registration kTrace{"trelvoService", "Tessan Trace", "/opt/tessan/bin/trelvoService"};

TEST_F(UnitFiles, InstallWritesTheUnitAndEnablesIt)
{
    // Install writes the unit, then reloads and enables, in that order, as the call log shows.
    ASSERT_EQ(service::install(kTrace), 0);
    EXPECT_EQ(slurp(units + "/trelvoService.service"),
              "[Unit]\n"
              "Description=Tessan Trace\n"
              "\n"
              "[Service]\n"
              "Type=notify\n"
              "ExecStart=\"/opt/tessan/bin/trelvoService\"\n"
              "SuccessExitStatus=1\n"
              "\n"
              "[Install]\n"
              "WantedBy=multi-user.target\n");
    EXPECT_EQ(slurp(calls), "daemon-reload\nenable trelvoService.service\n");
    struct stat st{};
    ASSERT_EQ(::stat((units + "/trelvoService.service").c_str(), &st), 0);
    // The unit file is readable by all and writable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Once the unit file exists, the service can be opened.
    EXPECT_EQ(service::openService("trelvoService"), 0);
}

TEST_F(UnitFiles, ThePathIsOneLiteralWord)
{
    std::string text;
    // Percent and dollar signs are doubled so the manager does not expand them. The path is put in
    // double quotes with its own quotes and backslashes escaped, so a space cannot split it:
    // a\b%i$x becomes a\\b%%i$$x. The description gets doubling but no quotes.
    ASSERT_TRUE(service::unitText({"svc", "100% $HOME", "/opt/my \"tools\"/a\\b%i$x"}, &text));
    EXPECT_NE(text.find("Description=100%% $$HOME\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ExecStart=\"/opt/my \\\"tools\\\"/a\\\\b%%i$$x\"\n"), std::string::npos) << text;
}

TEST_F(UnitFiles, FieldsAUnitFileCannotHoldAreRefused)
{
    const service::Registration refused[] = {
        {"trelvoService", "Tessan Trace", "/opt/bin/x\nExecStartPre=/bin/evil"},
        {"trelvoService", "Tessan\nTrace", "/opt/bin/x"},
        {"trelvoService", "Tessan Trace", "relative/x"},
        {"../escape", "Tessan Trace", "/opt/bin/x"},
        {"", "Tessan Trace", "/opt/bin/x"},
    };
    // A line break would start a new directive in the unit, and a relative path, a name with ".."
    // or an empty name cannot be placed. Each is refused before anything is written or run.
    for (const service::Registration& r : refused) {
        EXPECT_EQ(service::install(r), EINVAL) << r.name << " " << r.binaryPath;
    }
    // The refusal leaves no unit file, and since the call log was never created, it reads as
    // empty.
    EXPECT_TRUE(std::filesystem::is_empty(units));
    EXPECT_EQ(slurp(calls), "");
}

TEST_F(UnitFiles, WithoutSystemctlOnlyTheFileChanges)
{
    ::setenv(service::kSystemctlVariable, (root + "/absent").c_str(), 1);
    // A systemctl path that does not exist counts as no systemctl, and the service code then
    // touches only files.
    EXPECT_EQ(service::systemctl(), "");
    ASSERT_EQ(service::install(kTrace), 0);
    EXPECT_TRUE(std::filesystem::exists(units + "/trelvoService.service"));
    service::State state = service::kRunning;
    // Without systemctl, the state is reported as stopped, so a stop request finds nothing to
    // stop.
    EXPECT_EQ(service::queryState("trelvoService", &state), 0);
    EXPECT_EQ(state, service::kStopped);
    EXPECT_EQ(service::requestStop("trelvoService"), ESRCH);
    ASSERT_EQ(service::remove("trelvoService"), 0);
    EXPECT_FALSE(std::filesystem::exists(units + "/trelvoService.service"));
    EXPECT_EQ(slurp(calls), "");
}

TEST_F(UnitFiles, AFailingSystemctlFailsTheStep)
{
    // The marker file makes every script call exit 1, so the first call after the file is written
    // fails and install reports EIO.
    std::ofstream(root + "/fail") << "";
    EXPECT_EQ(service::install(kTrace), EIO);
}

TEST_F(UnitFiles, MissingFolderAndUnitAreReported)
{
    // The unit folder holds no unit yet, so opening the service fails.
    EXPECT_EQ(service::openService("trelvoService"), ENOENT);
    ::setenv(service::kUnitDirectoryVariable, (root + "/none").c_str(), 1);
    // A missing unit folder makes even opening the manager fail.
    EXPECT_EQ(service::openManager(), ENOENT);
}

TEST_F(UnitFiles, StatesAsTheManagerReportsThem)
{
    // Running covers reloading as well as active; failed and any word not listed count as stopped.
    const struct {
        const char* word;
        service::State state;
    } cases[] = {{"active", service::kRunning},          {"reloading", service::kRunning},
                 {"activating", service::kStartPending}, {"deactivating", service::kStopPending},
                 {"inactive", service::kStopped},        {"failed", service::kStopped},
                 {"unknown", service::kStopped}};
    for (const auto& c : cases) {
        // One line per case, consumed by the single is-active call below.
        answer(std::string(c.word) + "\n");
        service::State state{};
        ASSERT_EQ(service::queryState("trelvoService", &state), 0);
        EXPECT_EQ(state, c.state) << c.word;
    }
}

// requestStop asks is-active first and sends a non-blocking stop only when the answer is active.
// Otherwise it returns ESRCH without a stop call.
TEST_F(UnitFiles, StopIsAskedOnlyOfARunningService)
{
    answer("inactive\n");
    EXPECT_EQ(service::requestStop("trelvoService"), ESRCH);
    EXPECT_EQ(slurp(calls), "is-active trelvoService.service\n");
    answer("active\n");
    EXPECT_EQ(service::requestStop("trelvoService"), 0);
    EXPECT_EQ(slurp(calls), "is-active trelvoService.service\n"
                            "is-active trelvoService.service\n"
                            "stop --no-block trelvoService.service\n");
}

// Remove runs in the reverse order of install: disable, delete the file, then reload so the
// manager drops the unit.
TEST_F(UnitFiles, RemoveDisablesDeletesAndReloads)
{
    ASSERT_EQ(service::install(kTrace), 0);
    ASSERT_EQ(service::remove("trelvoService"), 0);
    EXPECT_FALSE(std::filesystem::exists(units + "/trelvoService.service"));
    EXPECT_EQ(slurp(calls), "daemon-reload\nenable trelvoService.service\n"
                            "disable trelvoService.service\ndaemon-reload\n");
    // With the file gone, a second remove reports ENOENT.
    EXPECT_EQ(service::remove("trelvoService"), ENOENT);
}

}  // namespace
