/*
 * Tests named events shared between handles, threads and processes. Each name is a file in a
 * per-user folder holding a manual-reset state, and the event lasts only while some handle holds
 * it. The fixture points the library at a folder path under a fresh temporary root, then restores
 * the setting and removes the root afterwards. Beside set, reset and waitForAny, the tests cover
 * which names and file modes are refused.
 */
#include "events/events.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using events::Event;

class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/events-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root + "/events";
        // Only the path is set here. The folder itself is made later, by the first event created
        // or by a test that needs a particular mode.
        events::setDirectory(folder);
    }
    void TearDown() override
    {
        events::setDirectory("");
        std::filesystem::remove_all(root);
    }
    std::unique_ptr<Event> create(const char* name)
    {
        int error = -1;
        auto e = Event::createOrOpen(name, &error);
        // The error is printed so that a refused create names its cause.
        EXPECT_TRUE(e) << name << ": " << error;
        return e;
    }
    std::string root;
    std::string folder;
};

TEST_F(Events, HandlesOfOneNameShareOneManualResetState)
{
    auto a = create("TessanT_tracedump");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isSet());
    int error = -1;
    auto b = Event::openExisting("TessanT_tracedump", &error);
    ASSERT_TRUE(b) << error;
    ASSERT_EQ(b->set(), 0);
    EXPECT_TRUE(a->isSet());
    // Manual reset: waiting does not clear it, and every waiter sees it.
    EXPECT_EQ(events::waitForAny({a.get()}, 0, nullptr), 0);
    EXPECT_EQ(events::waitForAny({b.get()}, 0, nullptr), 0);
    EXPECT_TRUE(a->isSet());
    // A reset through one handle is seen by every handle of that name.
    ASSERT_EQ(a->reset(), 0);
    EXPECT_FALSE(b->isSet());
}

TEST_F(Events, TheEventIsGoneWithItsLastHandle)
{
    int error = 0;
    EXPECT_FALSE(Event::openExisting("TessanT_jtdump", &error));
    EXPECT_EQ(error, ENOENT);
    {
        auto first = create("TessanT_jtdump");
        first->set();
        auto second = Event::openExisting("TessanT_jtdump", &error);
        ASSERT_TRUE(second);
        // Dropping the first handle must not end the event while second still holds it.
        first.reset();
        EXPECT_TRUE(second->isSet()) << "one handle still holds it";
    }
    // With the last handle gone the name is free again, giving the same ENOENT as before it
    // existed.
    EXPECT_FALSE(Event::openExisting("TessanT_jtdump", &error));
    EXPECT_EQ(error, ENOENT);
    auto again = create("TessanT_jtdump");
    EXPECT_FALSE(again->isSet()) << "a new event starts reset";
}

TEST_F(Events, LeftOverOfADeadHolderIsNotAnEvent)
{
    // A holder that died leaves its file, set, with nobody holding it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string path = folder + "/TessanS_jtdump";
    std::ofstream(path) << '1';
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    int error = 0;
    EXPECT_FALSE(Event::openExisting("TessanS_jtdump", &error));
    EXPECT_EQ(error, ENOENT);

    // The leftover is written again so the create meets a set file from a dead holder and must
    // still start reset.
    std::ofstream(path) << '1';
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    auto e = create("TessanS_jtdump");
    EXPECT_FALSE(e->isSet());
}

TEST_F(Events, WaitReturnsTheLowestSetIndexOrTimesOut)
{
    auto terminate = create("terminate");
    auto dump = create("dump");
    auto start = std::chrono::steady_clock::now();
    // With neither event set, the 100 ms limit runs out and -1 comes back, no earlier than the
    // limit.
    EXPECT_EQ(events::waitForAny({terminate.get(), dump.get()}, 100, nullptr), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    dump->set();
    // A time-out of -1 waits with no limit.
    EXPECT_EQ(events::waitForAny({terminate.get(), dump.get()}, -1, nullptr), 1);
    terminate->set();
    // Both are set now, and the lower index wins although dump was set first.
    EXPECT_EQ(events::waitForAny({terminate.get(), dump.get()}, -1, nullptr), 0);
    int error = 0;
    // An empty list gives -2, apart from the time-out's -1, and reports EINVAL.
    EXPECT_EQ(events::waitForAny({}, 0, &error), -2);
    EXPECT_EQ(error, EINVAL);
}

TEST_F(Events, AWaitWakesWhenAnotherProcessSets)
{
    auto waiting = create("TessanT_tracedump");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        usleep(200 * 1000);
        auto e = Event::openExisting("TessanT_tracedump", nullptr);
        // _exit skips the test framework's exit handling in the child; the exit code tells the
        // parent whether the set worked.
        _exit(e && e->set() == 0 ? 0 : 1);
    }
    auto start = std::chrono::steady_clock::now();
    // Woken by the set, well before the minute's time-out, however slowly the child starts.
    EXPECT_EQ(events::waitForAny({waiting.get()}, 60000, nullptr), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Events, AWaitWakesWhenAnotherThreadSets)
{
    auto a = create("a");
    auto b = create("b");
    std::thread setter([&] {
        usleep(100 * 1000);
        auto other = Event::openExisting("b", nullptr);
        if (other) other->set();
    });
    // The wait starts before b is set, so index 1 can only come from the other thread's set waking
    // it.
    EXPECT_EQ(events::waitForAny({a.get(), b.get()}, 60000, nullptr), 1);
    setter.join();
}

struct Refusal {
    const char* title;
    std::string name;
};

TEST_F(Events, NamesOutsideTheFolderAreRefused)
{
    // Each name here is refused with EINVAL: empty, holding a slash, starting with a dot, holding
    // a blank, or 201 characters long. The 200-character name below is accepted, so 200 is the
    // most allowed.
    const Refusal cases[] = {
        {"empty", ""},
        {"a path", "../escape"},
        {"hidden", ".hidden"},
        {"blank", "two words"},
        {"too long", std::string(201, 'x')},
    };
    for (const Refusal& c : cases) {
        int error = 0;
        EXPECT_FALSE(Event::createOrOpen(c.name, &error)) << c.title;
        EXPECT_EQ(error, EINVAL) << c.title;
    }
    int error = -1;
    EXPECT_TRUE(Event::createOrOpen(std::string(200, 'y'), &error)) << error;
}

TEST_F(Events, OnlyTheOwningUserReachesTheEvents)
{
    // A folder that others may enter is refused, whoever made it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    int error = 0;
    EXPECT_FALSE(Event::createOrOpen("e", &error));
    EXPECT_EQ(error, EACCES);
    // The folder is closed again so the checks below reach the files.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    // So is an event file that others may read, and a link in place of one.
    std::string path = folder + "/open";
    std::ofstream(path) << '0';
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_FALSE(Event::createOrOpen("open", &error));
    EXPECT_EQ(error, EACCES);
    ASSERT_EQ(::symlink(path.c_str(), (folder + "/link").c_str()), 0);
    EXPECT_FALSE(Event::createOrOpen("link", &error));
    EXPECT_EQ(error, EACCES);

    // Events made here are closed to others.
    auto e = create("mine");
    struct stat st{};
    ASSERT_EQ(::stat((folder + "/mine").c_str(), &st), 0);
    // The event file is read-write for the owner only, and the folder grants nothing to group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(Events, TheFolderIsASetting)
{
    // Clearing the override lets the environment variable decide the folder.
    events::setDirectory("");
    ::setenv(events::kDirectoryVariable, (root + "/from-env").c_str(), 1);
    EXPECT_EQ(events::directory(), root + "/from-env");
    ::unsetenv(events::kDirectoryVariable);
    // Without the variable the folder falls back to one under /tmp named with the effective user
    // id.
    EXPECT_EQ(events::directory(), "/tmp/tessan-events-" + std::to_string(geteuid()));
}

}  // namespace
