/*
 * Tests how the updater starts its second stage. stage2_args builds the argument vector from
 * paths, architecture, mode, signature, the global flags and the debug level. argv2str renders
 * such a vector for messages. my_system runs it as a child and returns its status, and
 * launch_stage2 combines these but starts nothing under testf. progress and fail print the dot and
 * failed marks read from stdout.
 */
#include "updater/launch.h"
#include "updater/messages.h"
#include "updater_fixture.h"

#include <sys/stat.h>

using namespace pavick;

namespace {

class PavickLaunch : public UpdaterTest {
protected:
    // A shell script, made executable.
    std::string make_program(const std::string& name, const std::string& body)
    {
        // The 0700 mode lets my_system run the script directly through its #! line.
        write(name, "#!/bin/sh\n" + body);
        chmod(file(name).c_str(), 0700);
        return file(name);
    }
};

TEST_F(PavickLaunch, ArgumentListFollowsTheRun)
{
    struct row {
        uint32_t flags;
        int debug;
        const char* signature_file;
        const char* signature;
        std::vector<std::string> tail;
    };
    // The signature file and signature are passed only as a pair; if either is missing, neither
    // appears. Each debug level adds one -d after them.
    const row rows[] = {
        {0, 0, nullptr, nullptr, {}},
        {FLAG_QUIET, 0, nullptr, nullptr, {"-q"}},
        {0, 2, nullptr, nullptr, {"-d", "-d"}},
        {0, 0, "sig.txt", nullptr, {}},
        {0, 0, nullptr, "S1", {}},
        {0, 0, "sig.txt", "S1", {"-SF", "sig.txt", "-S", "S1"}},
        // no fixed slot count: every debug level reaches the second stage
        {FLAG_QUIET, 7, "sig.txt", "S1", {"-q", "-SF", "sig.txt", "-S", "S1", "-d", "-d", "-d", "-d", "-d", "-d", "-d"}},
    };
    for (const row& r : rows) {
        flags = r.flags;
        debugf = r.debug;
        hessel::arg_array want = {"/u/dl/s2", "-t", "/u", "-f", "/u/dl/up.bin", "-a", "x86", "-m", "o"};
        want.insert(want.end(), r.tail.begin(), r.tail.end());
        EXPECT_EQ(stage2_args("/u", "/u/dl/s2", "/u/dl/up.bin", "x86", "o", r.signature_file, r.signature), want);
    }
}

TEST_F(PavickLaunch, ArgumentText)
{
    // From the given index on, each argument is single-quoted and joined with ", ". An empty range
    // gives [none].
    EXPECT_EQ(argv2str({"a", "b c", ""}, 0), "'a', 'b c', ''");
    EXPECT_EQ(argv2str({"a", "b"}, 1), "'b'");
    EXPECT_EQ(argv2str({"a"}, 1), "[none]");
    EXPECT_EQ(argv2str({}, 0), "[none]");
}

TEST_F(PavickLaunch, ChildGetsItsArgumentsUnchangedAndItsStatusComesBack)
{
    std::string out = file("args.txt");
    std::string prog = make_program("stage 2", "printf '%s\\n' \"$@\" > '" + out + "'\nexit 7\n");
    // The program path holds a blank and the arguments hold shell characters, yet the script sees
    // each one unchanged.
    EXPECT_EQ(my_system({prog, "a b", "\"q\"", "$(x)", ";"}, 0), 7);
    EXPECT_EQ(read("args.txt"), "a b\n\"q\"\n$(x)\n;\n");

    std::string killed = make_program("killed", "kill -TERM $$\n");
    // A child killed by a signal reports 128 plus the signal number.
    EXPECT_EQ(my_system({killed}, 0), 128 + SIGTERM);
}

TEST_F(PavickLaunch, ProgramThatCannotStart)
{
    std::string missing = file("missing");
    int result = 0;
    EXPECT_EQ(stderr_of([&] { result = my_system({missing}, 0); }),
              "ERROR: Can't launch '" + missing + "': No such file or directory\n");
    EXPECT_EQ(result, -1);
    // without the search a bare name is not looked up along PATH
    EXPECT_EQ(stderr_of([&] { result = my_system({"true"}, 0); }),
              "ERROR: Can't launch 'true': No such file or directory\n");
    // With the second argument set, the bare name is found along PATH.
    EXPECT_EQ(my_system({"true"}, 1), 0);
}

TEST_F(PavickLaunch, TestModeStartsNothingButStillReports)
{
    std::string out = file("ran");
    std::string prog = make_program("s2", "touch '" + out + "'\nexit 5\n");
    testf = 1;
    debugf = 1;
    int result = -1;
    std::string printed;
    std::string err = stderr_of([&] {
        printed = stdout_of([&] { result = launch_stage2("/u", prog.c_str(), "/u/f", "x86", "o", nullptr, nullptr); });
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(printed, ".");
    // With testf set the launch line is still logged at debug level 1 and the dot printed, while
    // the file the script would touch stays absent.
    EXPECT_EQ(err, "DEBUG: [my_system] Launching: '" + prog + "', '-t', '/u', '-f', '/u/f', '-a', 'x86', '-m', 'o', '-d'\n");
    EXPECT_NE(access(out.c_str(), F_OK), 0);
}

TEST_F(PavickLaunch, ProgressAndFailMarks)
{
    struct row {
        uint32_t flags;
        int debug;
        const char* out;
        uint32_t flags_after;
    };
    // After a progress dot, fail prints failed only when not quiet and at debug level 0. The dot
    // sets FLAG_DOTS.
    const row rows[] = {
        {0, 0, ".failed.\n", FLAG_DOTS},
        {FLAG_QUIET, 0, "", FLAG_QUIET},
        {0, 1, ".", FLAG_DOTS},
    };
    for (const row& r : rows) {
        flags = r.flags;
        debugf = r.debug;
        EXPECT_EQ(stdout_of([] {
                      progress();
                      fail();
                  }),
                  r.out);
        EXPECT_EQ(flags, r.flags_after);
    }
}

}  // namespace
