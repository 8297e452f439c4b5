// The INI-style registry store.
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keys as the program spells them. Some tests spell them in other cases to show that lookup
// ignores case.
const std::string kProgramKey = "SOFTWARE\\Zentha\\Tessan\\trelvo";
const std::string kGlobalKey = "SOFTWARE\\Zentha\\Tessan\\Global";

// Each test gets its own temporary folder and points the store at a file in a "sub" folder that
// does not exist yet. The first write must therefore create the folder as well as the file.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string t = (fs::temp_directory_path() / "registry-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why t's writable buffer is passed and the
        // returned name becomes the folder.
        dir = ::mkdtemp(t.data());
        file = (dir / "sub" / "registry.ini").string();
        registry::setPath(file);
    }
    void TearDown() override
    {
        // An empty path drops the override, so later code falls back to the environment or the
        // default, as RegistryPath shows.
        registry::setPath("");
        fs::remove_all(dir);
    }
    std::string contents() const
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string read(const std::string& key, const std::string& name)
    {
        std::string v;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a helper that returns a
        // value. A failed read still returns the empty string, since the output is left alone.
        EXPECT_EQ(registry::readValue(key, name, &v), 0) << key << " " << name;
        return v;
    }
    fs::path dir;
    std::string file;
};

TEST_F(Registry, MissingFileKeyOrValue)
{
    // A failed read must leave the output untouched. The three ENOENT cases are a missing file, a
    // missing key and a missing name under an existing key.
    std::string v = "untouched";
    EXPECT_EQ(registry::readValue(kProgramKey, "dbgMode", &v), ENOENT);
    ASSERT_EQ(registry::writeValue(kProgramKey, "dbgMode", "0"), 0);  // creates folder and file
    EXPECT_EQ(registry::readValue(kGlobalKey, "dbgMode", &v), ENOENT);
    EXPECT_EQ(registry::readValue(kProgramKey, "JtDumpFileCount", &v), ENOENT);
    EXPECT_EQ(v, "untouched");
}

TEST_F(Registry, NamesIgnoreCaseAndTextsStayAsWritten)
{
    // The text holds a semicolon, an equals sign and a trailing space, and must come back byte for
    // byte. So a value runs from the first '=' to the end of the line, with no trimming and no
    // comment stripping.
    ASSERT_EQ(registry::writeValue(kGlobalKey, "TessanDevicePath", "/opt/a; /opt/b=c "), 0);
    EXPECT_EQ(read("software\\zentha\\tessan\\GLOBAL", "tessandevicepath"), "/opt/a; /opt/b=c ");
    // Writing the name in another case replaces the entry rather than adding a second one. The
    // entry takes this write's spelling while the key header keeps its first spelling, and an
    // empty text is stored as "NAME=".
    ASSERT_EQ(registry::writeValue(kGlobalKey, "TESSANDEVICEPATH", ""), 0);
    EXPECT_EQ(read(kGlobalKey, "TessanDevicePath"), "");
    EXPECT_EQ(contents(), "[SOFTWARE\\Zentha\\Tessan\\Global]\nTESSANDEVICEPATH=\n");
}

TEST_F(Registry, ARewriteKeepsEverythingElse)
{
    // The test writes the file itself here, so it must create the folder that the store would
    // otherwise create.
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "; kept comment\n"
                           "[SOFTWARE\\Zentha\\Tessan\\trelvo]\n"
                           "dbgMode=3\n"
                           "JtDumpFileCount=8\n"
                           "\n"
                           "[SOFTWARE\\Zentha\\Tessan\\Global]\n"
                           "TessanDevicePath=/opt/drivers\n";
    // An existing name is changed on its own line, and a new name goes after the last entry of its
    // key, before the blank line. An unknown key becomes a new section at the end of the file, and
    // the comment and blank line survive.
    ASSERT_EQ(registry::writeValue(kProgramKey, "dbgMode", "7"), 0);
    ASSERT_EQ(registry::writeValue(kProgramKey, "JtDumpAtShutdown", "1"), 0);
    ASSERT_EQ(registry::writeValue("SOFTWARE\\Other", "x", "y"), 0);
    EXPECT_EQ(contents(), "; kept comment\n"
                          "[SOFTWARE\\Zentha\\Tessan\\trelvo]\n"
                          "dbgMode=7\n"
                          "JtDumpFileCount=8\n"
                          "JtDumpAtShutdown=1\n"
                          "\n"
                          "[SOFTWARE\\Zentha\\Tessan\\Global]\n"
                          "TessanDevicePath=/opt/drivers\n"
                          "[SOFTWARE\\Other]\n"
                          "x=y\n");
    // Nothing but the store is left in its folder: the temporary file was renamed into place.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(file).parent_path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // After writes, only the lock file may sit beside the store.
    EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
}

TEST_F(Registry, WhatTheFileCannotHoldIsRefused)
{
    ASSERT_EQ(registry::writeValue(kProgramKey, "dbgMode", "1"), 0);
    std::string before = contents();
    struct Case {
        std::string key, name, text;
    };
    const Case cases[] = {
        {kProgramKey, "dbgMode", "two\nlines"},
        {kProgramKey, "dbgMode", "cr\r"},
        {kProgramKey, "dbgMode", std::string("nul\0x", 5)},
        {kProgramKey, "a=b", "1"},
        {kProgramKey, "", "1"},
        {kProgramKey, "[x", "1"},
        {kProgramKey, ";x", "1"},
        {"KEY]", "dbgMode", "1"},
        {"", "dbgMode", "1"},
    };
    // Each case would break the line-based format: a line break, CR or NUL in the text; a name
    // that contains '=', is empty, or starts like a section header or comment; a key with ']' or
    // no text. All are refused with EINVAL before any change, so the file stays byte for byte as
    // it was.
    for (const Case& c : cases) EXPECT_EQ(registry::writeValue(c.key, c.name, c.text), EINVAL) << c.name << c.text;
    EXPECT_EQ(contents(), before);
}

// Eight threads each write twenty names of their own, 160 in all, and each write rewrites the
// whole file. If two writers interleaved their read and rename, one entry would vanish, so every
// value must read back.
TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    std::vector<std::thread> threads;
    // t is captured by value, so each thread builds names such as v3_17 that no other thread
    // writes.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i)
                registry::writeValue(kProgramKey, "v" + std::to_string(t) + "_" + std::to_string(i), std::to_string(i));
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 20; ++i) EXPECT_EQ(read(kProgramKey, "v" + std::to_string(t) + "_" + std::to_string(i)), std::to_string(i));
}

// Not a fixture test: it sets and clears both the override and the variable itself, and leaves
// both unset for later tests.
TEST(RegistryPath, SettingThenEnvironmentThenDefault)
{
    // Precedence runs: an explicit path wins, then the environment variable, then the built-in
    // default.
    registry::setPath("");
    ::unsetenv(registry::kPathVariable);
    EXPECT_EQ(registry::path(), registry::kDefaultPath);
    ::setenv(registry::kPathVariable, "/tmp/from-env.ini", 1);
    EXPECT_EQ(registry::path(), "/tmp/from-env.ini");
    registry::setPath("/tmp/chosen.ini");
    EXPECT_EQ(registry::path(), "/tmp/chosen.ini");
    registry::setPath("");
    ::unsetenv(registry::kPathVariable);
}

}  // namespace
