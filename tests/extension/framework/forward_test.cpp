// !devstack and !features, forwarded to the second extension library.
#include "extension_kit.h"
#include "framework/command.h"
#include "framework/forward.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace brendl::cmd {
// Declared here so the five-argument test can hand this handler straight to brendl::runCommand
// with its own process, thread, offset and count values instead of going through testkit::run.
void devstack(const Call&);
}

namespace forward_test {
namespace {

using testkit::ExtensionTest;

// Reads the whole file in binary mode so that line ends are compared exactly as written, which the
// redirection test needs for its "\r\n" pairs.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One forwarding run: the library path to load, the command run with no arguments, and the
// complete output it must produce.
struct ForwardCase {
    const char* library;
    const char* command;
    std::string want;
};

// Each case gives one outcome: the library runs the command; the library cannot be loaded, giving
// two failure lines; the library has no initialisation entry and also lacks the command;
// initialisation throws but the command still runs; or initialisation runs once before the
// command.
TEST_F(ExtensionTest, ForwardingOutcomes) {
    const ForwardCase cases[] = {
        {PELLIX_STAND_IN, "devstack", "devstack: not available here (pellix stand-in)\n"},
        {PELLIX_STAND_IN, "features", "features: not available here (pellix stand-in)\n"},
        {"/nonexistent/libpellix.so", "devstack", "Could not locate pellix.dll, check your path\nCould not locate devstack\n"},
        {"/nonexistent/libpellix.so", "features", "Could not locate pellix.dll, check your path\nCould not locate features\n"},
        {PELLIX_NOINIT, "features",
         "WinDbgExtensionDllInit() routine not found in pellix.dll\nCould not locate features\n"},
        {PELLIX_THROWING, "devstack", "Caught exception in WinDbgExtensionDllInit()\ndevstack after throw\n"},
        {PELLIX_COUNTING, "features", "pellix init 1 (15, 0xBABE)\nfeatures\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with " + c.library);
        // brendl::pellixLibrary is global and is read when the command runs, so it is set again
        // before every case.
        brendl::pellixLibrary = c.library;
        EXPECT_EQ(testkit::run(c.command), c.want);
    }
}

// The devstack handler in this library writes to the file named by its argument, so the file shows
// that the command ran even though the output holds only the missing-entry message.
TEST_F(ExtensionTest, TheCommandRunsEvenWithoutAnInitialisationEntry) {
    brendl::pellixLibrary = PELLIX_NOINIT;
    // mkstemp rewrites the trailing "XXXXXX" in place, so the template must be a writable array
    // and not a string literal.
    char mark[] = "/tmp/pellix-mark-XXXXXX";
    // mkstemp returns -1 on failure; the descriptor is closed at once because only the created
    // name is needed.
    int fd = ::mkstemp(mark);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(testkit::run("devstack", mark), "WinDbgExtensionDllInit() routine not found in pellix.dll\n");
    EXPECT_EQ(slurp(mark), "devstack ran\n");
    std::remove(mark);
}

TEST_F(ExtensionTest, EachCommandLoadsAndUnloadsTheLibraryAfresh) {
    brendl::pellixLibrary = PELLIX_COUNTING;
    // Both runs report initialisation count 1, so the count starts over for each command; a
    // library kept loaded between commands would report 2 on the second run.
    EXPECT_EQ(testkit::run("devstack", "x"), "pellix init 1 (15, 0xBABE)\ndevstack [x] 00000000 00000000 0 0\n");
    EXPECT_EQ(testkit::run("devstack", "y"), "pellix init 1 (15, 0xBABE)\ndevstack [y] 00000000 00000000 0 0\n");
}

TEST_F(ExtensionTest, AllFiveArgumentsPassUnchanged) {
    brendl::pellixLibrary = PELLIX_COUNTING;
    int process = 0, thread = 0;
    // Keeps the low 32 bits of an address, because the library prints each pointer as eight hex
    // digits.
    auto low = [](void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); };
    // The argument string keeps a double blank and a tab, so any trimming or splitting on the way
    // would show up in the echoed "[...]".
    brendl::runCommand("devstack", brendl::cmd::devstack, {&process, &thread, 0x8040ABCD, 3, "-v  1\t2"});
    char want[128];
    std::snprintf(want, sizeof want, "pellix init 1 (15, 0xBABE)\ndevstack [-v  1\t2] %08X %08X 8040abcd 3\n",
                  low(&process), low(&thread));
    // The output is read from host.output because runCommand is called directly and returns no
    // text.
    EXPECT_EQ(host.output, want);
}

TEST_F(ExtensionTest, ForwardedOutputFollowsARedirection) {
    brendl::pellixLibrary = PELLIX_COUNTING;
    char file[] = "/tmp/pellix-redirect-XXXXXX";
    int fd = ::mkstemp(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // With a file name, redirect sends later output to that file, so the forwarded command prints
    // nothing to the host.
    testkit::run("redirect", file);
    EXPECT_EQ(testkit::run("features"), "");
    // Redirect with no argument closes the file, which has to happen before slurp reads it back;
    // the file holds "\r\n" line ends where the command printed "\n".
    testkit::run("redirect");
    EXPECT_EQ(slurp(file), "pellix init 1 (15, 0xBABE)\r\nfeatures\r\n");
    std::remove(file);
}

}  // namespace
}  // namespace forward_test
