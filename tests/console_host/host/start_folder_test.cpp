// The program started through PATH, as a new user starts it: its own folder comes from the
// running image, not from the current folder, and the start-up file in the current folder runs
// only when nobody else can have put it there.
#include "support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using hosttest::Outcome;
using hosttest::TempDir;

struct StartCase {
    const char* title;
    const char* input;
    // What the current folder holds: "lib" a library named libplanted.so, "ini" the start-up file
    // with these permissions, "dir" a folder by the start-up file's name.
    const char* planted;
    mode_t iniMode;
    bool foreignOwner;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.title; }

class StartedThroughPath : public ::testing::TestWithParam<StartCase> {};

const char kStartupLine[] = "* the start-up file ran";

TEST_P(StartedThroughPath, UsesItsOwnFolderAndOnlyASafeStartupFile)
{
    const StartCase& c = GetParam();
    TempDir dir;
    std::string image = hosttest::buildFixtureImage(dir);
    // The program's own folder, with a library beside it; the current folder is another one.
    fs::create_directory(dir.file("bin"));
    fs::create_directory(dir.file("work"));
    std::error_code linked;
    fs::create_hard_link(TRELVO_PROGRAM, dir.file("bin/trelvo"), linked);
    if (linked) fs::copy_file(TRELVO_PROGRAM, dir.file("bin/trelvo"));
    fs::copy_file(TEST_EXTENSION, dir.file("bin/libbeside.so"));
    const std::string work = dir.file("work");
    const std::string planted = c.planted;
    if (planted == "lib") fs::copy_file(TEST_EXTENSION, work + "/libplanted.so");
    if (planted == "ini") {
        std::string ini = work + "/_trelvo.ini";
        dir.write("work/_trelvo.ini", std::string(kStartupLine) + "\n");
        ASSERT_EQ(::chmod(ini.c_str(), c.iniMode), 0);
        if (c.foreignOwner && ::chown(ini.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "files of another user need root";
    }
    if (planted == "dir") fs::create_directory(work + "/_trelvo.ini");

    // A name without a folder, as a shell gives it when it finds the program through PATH.
    Outcome r = hosttest::runProgram(dir.file("bin/trelvo"), {"trelvo", "-i", "l"}, c.input,
                                     {"JTRACE_IMAGE=" + image, "TESSAN_REGISTRY=" + dir.file("registry.ini"),
                                      "TRELVO_JTRACE_OPEN_ATTEMPTS=1", "PATH=" + dir.file("bin") + ":/usr/bin:/bin",
                                      "TRELVO_EXTENSION_DIR="},
                                     work);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const std::string& text : c.expected) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n--\n" << r.out;
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n--\n" << r.out;
}

const std::string kRefused = "Trelvo -- start-up file '_trelvo.ini' skipped: ";

INSTANTIATE_TEST_SUITE_P(
    Start, StartedThroughPath,
    ::testing::Values(
        StartCase{"library in the current folder is not loaded", "!load planted\nq\n", "lib", 0, false,
                  {"Trelvo -- LoadLibrary() failed\n\t", "/bin/planted.so"},
                  {"test extension"}},
        StartCase{"library beside the program is loaded", "!load beside\nq\n", "", 0, false,
                  {"test extension 15.1381\n"},
                  {"LoadLibrary() failed"}},
        StartCase{"start-up file of this user runs", "q\n", "ini", 0644, false, {std::string(kStartupLine) + "\n"}, {}},
        StartCase{"start-up file writable by the group is skipped", "q\n", "ini", 0664, false,
                  {kRefused + "others may write to it\n"}, {kStartupLine}},
        StartCase{"start-up file writable by anybody is skipped", "q\n", "ini", 0646, false,
                  {kRefused + "others may write to it\n"}, {kStartupLine}},
        StartCase{"start-up file of another user is skipped", "q\n", "ini", 0644, true,
                  {kRefused + "it belongs to another user\n"}, {kStartupLine}},
        StartCase{"a folder by the start-up file's name is skipped", "q\n", "dir", 0, false,
                  {kRefused + "it is not a regular file\n"}, {"no initialization file"}},
        StartCase{"no start-up file", "q\n", "", 0, false,
                  {"Trelvo -- no initialization file '_trelvo.ini'\n"}, {"skipped"}}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        std::string name;
        for (const char* c = info.param.title; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
