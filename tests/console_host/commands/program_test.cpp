// The console's own commands in the program itself, in the local role over the fixture
// image: what the console shows and what the log file keeps.
#include "../host/support.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using hosttest::TempDir;

TEST(Program, CommandsAtThePromptAndTheirLog)
{
    TempDir dir;
    std::string image = hosttest::buildFixtureImage(dir);
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
        ".logopen session.log\n"
        "? VERIDADOR!banner\n"
        "db VERIDADOR!banner L14\n"
        "da VERIDADOR!banner\n"
        ".logto both\n"
        "dt VERIDADOR!_SLOT_FLAGS\n"
        ".logclose\n"
        "eb VERIDADOR!scratch 1\n"
        "q\n");
    EXPECT_EQ(r.status, 0);
    const std::string flags =
        "\n+0x000 present            : Pos 0, 1 Bit(s)"
        "\n+0x000 speed              : Pos 1, 3 Bit(s)"
        "\n+0x000 lane               : Pos 4, 4 Bit(s)"
        "\n";
    std::string out = hosttest::normalised(r.out);
    // While only the file hears the output, the console shows nothing, not even the prompt.
    EXPECT_EQ(out, std::string(hosttest::kConsoleStart) +
                   "Trelvo -- no initialization file '_trelvo.ini'\n"
                   "> > " + flags +
                   "> > Trelvo -- Write not enabled\n"
                   "> Trelvo -- Exiting...\n");

    std::string log = hosttest::slurp(dir.file("session.log"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(^> \? VERIDADOR!banner\r\n(0x[0-9A-F]{16})\r\n)")))
        << log;
    const std::string at = m[1];
    std::string crlfFlags = std::regex_replace(flags, std::regex("\n"), "\r\n");
    EXPECT_EQ(log, "> ? VERIDADOR!banner\r\n" + at + "\r\n"
                   "> db VERIDADOR!banner L14\r\n" +
                       at + " 53 48 45 4C 46 20 54 41 42 4C 45 09 76 32        \"SHELF TABLE.v2\"\r\n"
                   "> da VERIDADOR!banner\r\n" +
                       at + "  \"SHELF TABLE.v2\"\r\n"
                   "> .logto both\r\n"
                   "> dt VERIDADOR!_SLOT_FLAGS\r\n" +
                       crlfFlags + "> .logclose\r\n");
}

}  // namespace
