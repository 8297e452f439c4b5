// The demo storage processor's support sessions, each run by its demo step as make demo runs it:
// every command of the session prints its view of the array, none a read failure or an unknown
// command, and each view shows the record the demo placed for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// What a view printed when it could not read its records or did not run.
const char* const kFailures[] = {
    "failed",       "Failed",       "Err ",          "Error in",   "Error reading", "Bad address",
    "Trelvo -- ",   "not loaded",   "symbol files",  "Unknown command", "Usage",
};

// A line of each view that only the demo's records give.
const std::map<std::string, std::string> kShown = {
    {"!spstat", "A: DP 25% TOTAL 16384 DIRTY 4211\n"},
    {"!spsinfo", "Information on SPS for SPA\n"},
    {"!ca_setcache", "High, Low watermark levels:   80 %\t\t 60 %\n"},
    {"!lustat", " 0 1 2 3(REB:40%) 4\n"},
    {"!fru 3", "   checkPoint:        0x2800000 \n"},
    {"!rgroup 0", "    Disks (5 FRUs):\n"},
    {"!raid_rgdb 0", "open cnt: 0x2 degraded mask: 0x8 "},
    {"!drt -G -l 1", "glut[1].unit_type: 0x1000 LU_RAID5_DISK_ARRAY\n"},
    {"!cmdeadscnt", "Bus based deads Count:[Bus--md_deads_outstanding] \n0--1, \n"},
    {"!cmenvironlocal", " Number of Encl.            :2\n"},
    {"!cmencldesc", " Encl. State                :1\n\t\tCM ENCL OK\n"},
    {"!cmrq", "CM_NR_ST_WAIT_PEER_ACK\r\n"},
    {"!jtrace", "RAID: rebuild lun 0 fru 3 checkpoint 0x2800000\n"},
    {"!cmrgq", "was already visited.\n"},
};

std::string runStepOnce(const std::string& step)
{
    const std::string command = "cd '" SOURCE_DIR "' && sh demo/run.d/" + step + " '" BUILD_DIR "' 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    return out;
}

// Each step's output, run once for every test that reads it.
const std::string& runStep(const std::string& step)
{
    static std::map<std::string, std::string> outputs;
    auto found = outputs.find(step);
    if (found == outputs.end())
        found = outputs.emplace(step, runStepOnce(step)).first;
    return found->second;
}

// The extension commands of a session file, in order.
std::vector<std::string> sessionCommands(const std::string& file)
{
    std::vector<std::string> commands;
    std::ifstream in(std::string(SOURCE_DIR "/") + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("!", 0) == 0 && line.rfind("!load ", 0) != 0)
            commands.push_back(line);
    return commands;
}

// What the console printed for command: from its echo to the next prompt.
std::string viewOf(const std::string& out, const std::string& command)
{
    const std::string echo = "> " + command + "\n";
    const std::size_t at = out.find(echo);
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + echo.size();
    const std::size_t end = out.find("\n> ", begin - 1);
    return out.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

struct Session {
    const char* step;
    const char* commands;
    const char* load;  // what loading the library printed
};

class DemoSession : public ::testing::TestWithParam<Session> {};

TEST_P(DemoSession, EveryViewPrintsItsRecords)
{
    const Session& s = GetParam();
    const std::string& out = runStep(s.step);
    EXPECT_NE(out.find(s.load), std::string::npos) << out;
    const std::vector<std::string> commands = sessionCommands(s.commands);
    ASSERT_GE(commands.size(), 13u);
    for (const std::string& command : commands) {
        const std::string view = viewOf(out, command);
        EXPECT_GE(view.size(), 20u) << command << " printed:\n" << view;
        for (const char* failure : kFailures)
            EXPECT_EQ(view.find(failure), std::string::npos) << command << " printed:\n" << view;
        const auto shown = kShown.find(command);
        ASSERT_NE(shown, kShown.end()) << command << " has no line to look for";
        EXPECT_NE(view.find(shown->second), std::string::npos) << command << " printed:\n" << view;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothForms, DemoSession,
    ::testing::Values(Session{"21-sp64.sh", "demo/sp64/commands.txt", "> !load brendl_t64\nbrendl (free) "},
                      Session{"22-sp32.sh", "demo/sp32/commands.txt", "> !load brendl_n1\nbrendl (free) "}),
    [](const ::testing::TestParamInfo<Session>& info) { return info.index == 0 ? "SixtyFourBit" : "ThirtyTwoBit"; });

// Both sessions describe the same array: the rebuilding drive's place, size and serial number
// as the demo laid them out (enclosure 0, slot 3, 300 GB, two units of RAID group 0).
TEST(DemoSessions, BothFormsShowTheSameRebuildingDrive)
{
    const std::string wide = viewOf(runStep("21-sp64.sh"), "!fru 3");
    const std::string narrow = viewOf(runStep("22-sp32.sh"), "!fru 3");
    for (const char* line : {"    Enclosure 0, Slot 3, Bus 0, Device id: 3\n",
                             "    Num Luns: 2, Capacity: 629145600 sectors\n",
                             "          disk serial number: 3KT0A9Z1\n",
                             "      User raid group:      0x00000000\n\n"}) {
        EXPECT_NE(wide.find(line), std::string::npos) << line << "64-bit session:\n" << wide;
        EXPECT_NE(narrow.find(line), std::string::npos) << line << "32-bit session:\n" << narrow;
    }
}

}  // namespace
