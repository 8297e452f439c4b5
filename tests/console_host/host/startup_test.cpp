// The settings that the command line leaves behind, run in-process.
#include "startup.h"
#include "support.h"

#include "registry/registry.h"

#include <gtest/gtest.h>

namespace {

using hosttest::TempDir;

// Each test points the registry at a file in its own temporary folder and clears the startup
// settings before and after, so no setting or registry value carries from one test into the next.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry::setPath(dir.file("registry.ini"));
        trelvo::resetStartupSettings();
    }
    void TearDown() override
    {
        registry::setPath("");
        trelvo::resetStartupSettings();
    }
    // Puts "trelvo" in front as argv[0] and builds a null-terminated argv from the strings' own
    // buffers, which stay alive for the call. Main then runs in-process; its standard output is
    // kept in output and its exit code is returned.
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "trelvo");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        int code = trelvo::Main(static_cast<int>(args.size()), argv.data());
        output = ::testing::internal::GetCapturedStdout();
        return code;
    }
    // Reads dbgMode as text under the program's key, starting from an empty string.
    std::string dbgMode()
    {
        std::string text;
        registry::readValue(trelvo::kTrelvoRegKey, "dbgMode", &text);
        return text;
    }
    TempDir dir;
    std::string output;
};

TEST_F(Settings, PortTakesTheLowSixteenBits)
{
    const struct {
        std::vector<std::string> port;
        unsigned expected;
    } cases[] = {{{}, 13456}, {{"-t", "0"}, 13456}, {{"-t", "70000"}, 4464}, {{"-t", "2000"}, 2000}};
    for (const auto& c : cases) {
        // Reset for each case so the previous case's port and address do not carry over.
        trelvo::resetStartupSettings();
        std::vector<std::string> args{"-r", "sp-a"};
        args.insert(args.end(), c.port.begin(), c.port.end());
        run(args);
        EXPECT_EQ(trelvo::getTcpPort(), c.expected);
        EXPECT_STREQ(trelvo::getRemoteIPAddress(), "sp-a");
    }
}

TEST_F(Settings, DebugMaskFromTheCommandLine)
{
    const struct {
        const char* value;
        unsigned mask;
    } cases[] = {{"6", 6}, {"x", 0}, {"1", 1}};
    for (const auto& c : cases) {
        trelvo::resetStartupSettings();
        run({"-d", c.value, "-r", "sp-a"});
        EXPECT_EQ(trelvo::getDebugMode(), c.mask) << c.value;
    }
}

TEST_F(Settings, ArgumentsArePermuted)
{
    // The operand "sp-b" comes before the options, yet every option after it is still read. -r
    // sets the address and the invocation type 'r', -f sets the source file and -n sets
    // NoReconnect.
    run({"sp-b", "-f", "start.txt", "-r", "sp-a", "-n"});
    EXPECT_STREQ(trelvo::getRemoteIPAddress(), "sp-a");
    EXPECT_STREQ(trelvo::getSourceFile(), "start.txt");
    EXPECT_TRUE(trelvo::NoReconnect);
    EXPECT_EQ(trelvo::getInvocationType(), 'r');
}

TEST_F(Settings, LongTextsAreCut)
{
    // The address keeps only its first 127 characters and the source file its first 255.
    run({"-r", std::string(300, 'h'), "-f", std::string(400, 'f')});
    EXPECT_EQ(std::string(trelvo::getRemoteIPAddress()), std::string(127, 'h'));
    EXPECT_EQ(std::string(trelvo::getSourceFile()), std::string(255, 'f'));
}

TEST_F(Settings, ServerRolesKeepThePresentDebugModeValue)
{
    EXPECT_EQ(run({"-i", "s"}), 0);
    EXPECT_EQ(dbgMode(), "0");  // created when missing
    ASSERT_EQ(registry::writeValue(trelvo::kTrelvoRegKey, "dbgMode", "5"), 0);
    trelvo::resetStartupSettings();
    // The server role leaves a stored value alone, and without -d the in-process debug mode stays
    // 0.
    EXPECT_EQ(run({"-i", "s"}), 0);
    EXPECT_EQ(dbgMode(), "5");
    EXPECT_EQ(trelvo::getDebugMode(), 0u);
    trelvo::resetStartupSettings();
    // With -d, the given value is both written to the registry and used in the process.
    EXPECT_EQ(run({"-i", "s", "-d", "2"}), 0);
    EXPECT_EQ(dbgMode(), "2");
    EXPECT_EQ(trelvo::getDebugMode(), 2u);
}

TEST(ImageNames, CompareWithoutCaseWithOrWithoutExe)
{
    const struct {
        const char* name;
        bool service;
    } cases[] = {{"trelvoService", true},       {"TRELVOSERVICE.EXE", true}, {"trelvoservice.Exe", true},
                 {"trelvoService.exe.bak", false}, {"trelvoServic", false},  {"xtrelvoService", false},
                 {"trelvo", false}};
    // Names match without regard to case, with or without a final ".exe". A longer suffix, a
    // shorter name or an extra prefix does not match.
    for (const auto& c : cases) EXPECT_EQ(trelvo::imageNameIs(c.name, trelvo::kServiceImageName), c.service) << c.name;
}

}  // namespace
