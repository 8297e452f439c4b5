// The build part of `make demo`, run by the tree's own Makefile over a small CMake project in a
// scratch folder (its dependency and demo scripts stand-ins): no directory lines of make, the
// build's progress and a compile error shown, the demo run only after a good build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct Made {
    int status = -1;
    std::string out;
};

// A shell command line: what it printed on both streams, and its exit status.
Made shell(const std::string& command)
{
    Made run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// make with these arguments in folder, as from a shell of its own: nothing of the make or the
// CMake generator that runs this test is passed on.
Made make(const fs::path& folder, const std::string& arguments)
{
    return shell("cd '" + folder.string() +
                 "' && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKEOVERRIDES -u CMAKE_GENERATOR make " + arguments);
}

class DemoBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/demo_build_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::copy_file(fs::path(SOURCE_DIR) / "Makefile", dir / "Makefile");
        writeFile(dir / "scripts/install-deps", "#!/bin/sh\nexit 0\n");
        writeFile(dir / "scripts/demo", "#!/bin/sh\necho \"demo of $1\"\n");
        for (const char* script : {"scripts/install-deps", "scripts/demo"})
            fs::permissions(dir / script, fs::perms::owner_all);
        writeFile(dir / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\nproject(small CXX)\n"
                                          "add_library(one STATIC one.cpp)\n"
                                          "add_executable(two two.cpp)\ntarget_link_libraries(two one)\n");
        writeFile(dir / "one.cpp", "int one() { return 1; }\n");
        writeFile(dir / "two.cpp", "int one();\nint main() { return one() - 1; }\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(DemoBuild, NoDirectoryLinesAndCompileErrorsStillShow)
{
    const Made good = make(dir, "demo JOBS=2");
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_EQ(good.out.find("Entering directory"), std::string::npos) << good.out;
    EXPECT_EQ(good.out.find("Leaving directory"), std::string::npos) << good.out;
    const std::size_t built = good.out.find("Linking CXX executable two\n");
    EXPECT_NE(built, std::string::npos) << good.out;
    EXPECT_NE(good.out.find("demo of build\n", built), std::string::npos) << good.out;

    writeFile(dir / "one.cpp", "int one() { return undeclared_name; }\n");
    const Made bad = make(dir, "demo JOBS=2");
    EXPECT_NE(bad.status, 0) << bad.out;
    EXPECT_NE(bad.out.find("one.cpp:1:"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("undeclared_name"), std::string::npos) << bad.out;
    EXPECT_EQ(bad.out.find("demo of build"), std::string::npos) << bad.out;
    EXPECT_EQ(bad.out.find("Entering directory"), std::string::npos) << bad.out;
}

// The demo runner itself over steps of its own: each heading on a line of its own, also after
// a step that left its last line open (a console at its prompt), both streams in their order,
// and a failing step ends the run with its status.
TEST(DemoRunner, EachHeadingOnALineOfItsOwn)
{
    char pattern[] = "/tmp/demo_runner_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::create_directories(dir / "scripts");
    fs::create_directories(dir / "build");
    fs::copy_file(fs::path(SOURCE_DIR) / "scripts/demo", dir / "scripts/demo");
    writeFile(dir / "demo/run.d/20-prompt.sh", "printf '> '\n");
    writeFile(dir / "demo/run.d/40-both.sh", "echo out; echo err >&2; printf last\n");
    writeFile(dir / "demo/run.d/50-whole.sh", "echo \"build $1\"\n");
    const std::string command = "sh '" + (dir / "scripts/demo").string() + "' '" + (dir / "build").string() + "'";
    const Made good = shell(command);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "=== 20-prompt\n> \n=== 40-both\nout\nerr\nlast\n=== 50-whole\nbuild " +
                            (dir / "build").string() + "\n");

    writeFile(dir / "demo/run.d/30-fails.sh", "echo partial; exit 3\n");
    const Made bad = shell(command);
    EXPECT_EQ(bad.status, 3);
    EXPECT_EQ(bad.out, "=== 20-prompt\n> \n=== 30-fails\npartial\n");
    fs::remove_all(dir);
}

}  // namespace
