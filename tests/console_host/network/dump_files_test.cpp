// Rotation of the dump files, the next dump's name and the dump status log.
#include "dump_files.h"
#include "queue_mode.h"
#include "regex_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder in the temp directory, named by the process id, and the
// environment makes it the dump folder. The dump-log variable is unset, so the status log falls
// back to jtdump_log.txt in that folder. TearDown deletes the folder and puts jtDumpFileCount back
// to 8, because one test changes that global and later tests would otherwise inherit it.
class DumpFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("dump-files-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ::setenv(trelvo::kDumpFolderVariable, folder.c_str(), 1);
        ::unsetenv(trelvo::kDumpLogVariable);
    }
    void TearDown() override
    {
        ::unsetenv(trelvo::kDumpFolderVariable);
        fs::remove_all(folder);
        trelvo::jtDumpFileCount = 8;
    }
    void make(const std::vector<std::string>& names)
    {
        // Each file holds its own name as its content. Only the names matter to the rotation.
        for (const std::string& n : names) std::ofstream(folder + "/" + n) << n;
    }
    std::vector<std::string> left()
    {
        std::vector<std::string> names;
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared with the sorted expectations.
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
};

// numbered(1, 3) gives jtdump-250101-000001.txt through jtdump-250101-000003.txt. The names differ
// only in two zero-padded digits, so for 0 to 99 their sorted order is their numeric order.
std::vector<std::string> numbered(int first, int last)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "jtdump-250101-0000%02d.txt", i);
        names.push_back(name);
    }
    return names;
}

struct Rotation {
    const char* title;
    std::vector<std::string> present;
    int keep;
    std::vector<std::string> kept;  // sorted
};

void PrintTo(const Rotation& c, std::ostream* os) { *os << c.title; }

class Rotating : public DumpFiles, public ::testing::WithParamInterface<Rotation> {};

TEST_P(Rotating, KeepsTheGreatestNames)
{
    const Rotation& c = GetParam();
    make(c.present);
    trelvo::deleteOlderDumpFiles((folder + "/jtdump*.txt").c_str(), c.keep);
    EXPECT_EQ(left(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Rotating,
    ::testing::Values(Rotation{"four_of_seven", numbered(1, 7), 4, numbered(4, 7)},
                      Rotation{"fewer_than_kept", numbered(1, 3), 4, numbered(1, 3)},
                      Rotation{"at_most_sixteen", numbered(1, 40), 40, numbered(25, 40)},
                      Rotation{"none_kept", numbered(1, 2), 0, {}},
                      Rotation{"letter_case_ignored",
                               {"JTDUMP-990101-000000.TXT", "jtdump-250101-000001.txt", "jtdump-250101-000002.txt"},
                               2,
                               {"JTDUMP-990101-000000.TXT", "jtdump-250101-000002.txt"}},
                      Rotation{"other_files_stay",
                               {"other.txt", "jtdump.log", "jtdump-250101-000001.txt", "jtdump-250101-000002.txt"},
                               1,
                               {"jtdump-250101-000002.txt", "jtdump.log", "other.txt"}},
                      // Any matching name takes part, by name.
                      Rotation{"odd_names_by_name",
                               {"jtdump-zzz.txt", "jtdump-250101-000001.txt", "jtdump-250101-000002.txt"},
                               2,
                               {"jtdump-250101-000002.txt", "jtdump-zzz.txt"}}),
    [](const ::testing::TestParamInfo<Rotation>& info) { return info.param.title; });

TEST_F(DumpFiles, TheStatusLogIsNoDump)
{
    // Its name matches the pattern and sorts above every dump.
    make({"jtdump_log.txt"});
    make(numbered(1, 6));
    // With keep 4, dumps 3 to 6 stay and the log is neither counted nor removed. If the log were
    // counted as one of the four, dump 3 would go as well.
    trelvo::deleteOlderDumpFiles((folder + "/jtdump*.txt").c_str(), 4);
    std::vector<std::string> expected = numbered(3, 6);
    expected.push_back("jtdump_log.txt");
    EXPECT_EQ(left(), expected);
}

TEST_F(DumpFiles, TheNextDumpIsNamedByTheTimeAndLeavesRoomForItself)
{
    make(numbered(1, 6));
    trelvo::jtDumpFileCount = 3;  // raised to 5: four old dumps stay
    std::time_t before = std::time(nullptr);
    char line[512];
    // The call rotates and names the next dump in one step. It also writes the .logopen line into
    // the caller's buffer.
    trelvo::getJtDumpLogOpenString(line, sizeof line);
    std::time_t after = std::time(nullptr);
    EXPECT_EQ(trelvo::jtDumpFileCount, 5);
    EXPECT_EQ(left(), numbered(3, 6));
    testkit::RegexMatch m;
    std::string text = line;
    ASSERT_TRUE(testkit::regexMatch(text, "\\.logopen " + folder + "/jtdump-(\\d{6}-\\d{6})\\.txt", &m))
        << text;
    // Rebuilds the expected UTC stamp from the clock. For example, 7 seconds past midnight on the
    // first day of a month in '25 gives 250101-000007.
    auto stamp = [](std::time_t t) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        char s[32];
        std::snprintf(s, sizeof s, "%02d%02d%02d-%02d%02d%02d", (utc.tm_year + 1900) % 1000, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        return std::string(s);
    };
    // The stamps are fixed-width digit strings, so string order is time order. The bounds taken
    // before and after the call still hold if the second changes during it.
    EXPECT_GE(m[1], stamp(before));
    EXPECT_LE(m[1], stamp(after));
}

// Dumps of one second (a governor that signals twice, a terminate right after a dump) are
// kept side by side, the later one sorting after the earlier.
TEST_F(DumpFiles, ADumpOfTheSameSecondGetsASuffixAndStaysTheNewest)
{
    const std::time_t second = 1735689600 + 7;  // 2025-01-01 00:00:07 UTC
    const struct {
        std::vector<std::string> present;
        const char* next;
    } cases[] = {
        {{}, "jtdump-250101-000007.txt"},
        {{"jtdump-250101-000007.txt"}, "jtdump-250101-000007_01.txt"},
        {{"jtdump-250101-000007.txt", "jtdump-250101-000007_01.txt"}, "jtdump-250101-000007_02.txt"},
        {{"jtdump-250101-000006.txt"}, "jtdump-250101-000007.txt"},
    };
    for (const auto& c : cases) {
        // The folder is emptied for each case, so the name chosen depends only on that case's
        // present files.
        for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
        make(c.present);
        char line[512];
        trelvo::getJtDumpLogOpenString(line, sizeof line, second);
        // The suffix counts up past the dumps that already exist for that second (_01, then _02).
        // A dump from a different second forces no suffix.
        EXPECT_EQ(std::string(line), ".logopen " + folder + "/" + c.next) << c.next;
    }
    // The rotation keeps the suffixed dump as the newer one.
    trelvo::deleteOlderDumpFiles((folder + "/jtdump*.txt").c_str(), 1);
    // The last case left only its 000006 file in the folder. Naming 000007 therefore did not
    // create that file, and 000006 is all that survives.
    EXPECT_EQ(left(), std::vector<std::string>{"jtdump-250101-000006.txt"});
    make({"jtdump-250101-000007.txt", "jtdump-250101-000007_01.txt"});
    trelvo::deleteOlderDumpFiles((folder + "/jtdump*.txt").c_str(), 1);
    // After "000007", '_' sorts above '.', so 000007_01.txt ranks above 000007.txt and is the one
    // dump kept.
    EXPECT_EQ(left(), std::vector<std::string>{"jtdump-250101-000007_01.txt"});
}

TEST_F(DumpFiles, TheStatusLogIsAppendedWhereConfigured)
{
    // With no log variable set, both lines go to jtdump_log.txt in the dump folder, appended in
    // call order.
    trelvo::writeToLogFile("first\n");
    trelvo::writeToLogFile("second\n");
    std::ifstream in(folder + "/jtdump_log.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "first\nsecond\n");

    ::setenv(trelvo::kDumpLogVariable, (folder + "/elsewhere.log").c_str(), 1);
    // Once the variable is set, dumpStatusLog returns its path unchanged, and the next write goes
    // to that file.
    EXPECT_EQ(trelvo::dumpStatusLog(), folder + "/elsewhere.log");
    trelvo::writeToLogFile("third\n");
    EXPECT_TRUE(fs::exists(folder + "/elsewhere.log"));
    // Without the folder nothing is written and nothing fails.
    ::setenv(trelvo::kDumpLogVariable, (folder + "/none/x.log").c_str(), 1);
    trelvo::writeToLogFile("lost\n");
    // The missing parent directory is not created.
    EXPECT_FALSE(fs::exists(folder + "/none"));
}

}  // namespace
