// The dispatcher under a stand-in service manager: a datagram socket named by NOTIFY_SOCKET.
#include "service/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Atomic because handler and serviceMain share these flags, and the wait loop must see the
// handler's write.
std::atomic<bool> stopRequested{false};
std::atomic<int> mainRuns{0};

void handler(int control)
{
    // Only the stop control ends the wait; any other control is ignored.
    if (control == service::kControlStop) stopRequested = true;
}

// Starts, reports running, asks for its own stop and waits for the handler to pass it on.
void serviceMain(int argc, char** argv)
{
    ++mainRuns;
    // The dispatcher must pass exactly one argument, the service name. Otherwise this returns
    // before reporting anything, and the message check fails.
    if (argc != 1 || std::string(argv[0]) != "trelvoService") return;
    // A wait hint of 3000 ms becomes EXTEND_TIMEOUT_USEC=3000000, and checkpoint 1 shows up as
    // "(1)" in the status text.
    service::reportStatus(service::kStartPending, 0, 3000, 1);
    service::reportStatus(service::kRunning, 0, 0, 0);
    ::kill(::getpid(), SIGTERM);
    while (!stopRequested) usleep(10 * 1000);
    // Unlike start pending, the stop pending message carries no checkpoint, as the expected
    // messages show.
    service::reportStatus(service::kStopPending, 0, 0, 2);
    service::reportStatus(service::kStopped, 0, 0, 0);
}

// The parameter picks the socket form: false binds a file path inside the temporary folder, true
// binds an abstract name.
class Manager : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        stopRequested = false;
        mainRuns = 0;
        char pattern[] = "/tmp/dispatcher-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bool abstract = GetParam();
        // For root "/tmp/dispatcher-test-abc123", the abstract name is
        // "@tmp/dispatcher-test-abc123-notify" and the path name is
        // "/tmp/dispatcher-test-abc123/notify".
        name = abstract ? "@" + root.substr(1) + "-notify" : root + "/notify";
        socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.c_str(), name.size());
        // A leading '@' marks an abstract name in NOTIFY_SOCKET; in the address it must become a
        // NUL byte.
        if (abstract) address.sun_path[0] = '\0';
        // The length covers only the name bytes, with no terminator. For an abstract name every
        // counted byte is part of the name, so the sender must build exactly the same length.
        socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), size), 0);
        ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
        ::unsetenv("SYSTEMD_EXEC_PID");
    }
    void TearDown() override
    {
        ::unsetenv("NOTIFY_SOCKET");
        ::unsetenv("SYSTEMD_EXEC_PID");
        ::close(socketFd);
        std::filesystem::remove_all(root);
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        char buffer[512];
        ssize_t n;
        // With MSG_DONTWAIT, recv fails once the queue is empty, which ends the drain. Each
        // datagram is one status message, cut at 512 bytes.
        while ((n = ::recv(socketFd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            out.emplace_back(buffer, static_cast<std::size_t>(n));
        return out;
    }
    std::string root, name;
    int socketFd = -1;
};

TEST_P(Manager, RunsTheServiceAndPassesTheStopOn)
{
    ASSERT_TRUE(service::startedByManager());
    ASSERT_TRUE(service::runDispatcher("trelvoService", serviceMain, handler));
    EXPECT_EQ(mainRuns, 1);
    EXPECT_TRUE(stopRequested);
    // One datagram per reportStatus call, in call order.
    EXPECT_EQ(messages(), (std::vector<std::string>{"STATUS=Start pending (1)\nEXTEND_TIMEOUT_USEC=3000000",
                                                    "READY=1\nSTATUS=Running", "STOPPING=1\nSTATUS=Stop pending",
                                                    "STATUS=Stopped\nEXIT_STATUS=0"}));
    // The stop signal is the process's own again.
    sigset_t blocked;
    // Passing a null new set only reads the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGTERM));
}

TEST_P(Manager, AChildOfTheServiceWasNotStartedByTheManager)
{
    ::setenv("SYSTEMD_EXEC_PID", std::to_string(::getpid() + 1).c_str(), 1);
    EXPECT_FALSE(service::startedByManager());
    // The refusal comes before serviceMain is called, so mainRuns stays 0.
    EXPECT_FALSE(service::runDispatcher("trelvoService", serviceMain, handler));
    ::setenv("SYSTEMD_EXEC_PID", std::to_string(::getpid()).c_str(), 1);
    EXPECT_TRUE(service::startedByManager());
    EXPECT_EQ(mainRuns, 0);
}

// Names the two instances Path and Abstract.
INSTANTIATE_TEST_SUITE_P(Socket, Manager, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Abstract" : "Path"; });

TEST(Dispatcher, WithoutAManagerNothingRunsAndNothingIsReported)
{
    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_FALSE(service::startedByManager());
    mainRuns = 0;
    EXPECT_FALSE(service::runDispatcher("trelvoService", serviceMain, handler));
    EXPECT_EQ(mainRuns, 0);
    // Nobody to tell counts as told.
    EXPECT_TRUE(service::reportStatus(service::kRunning, 0, 0, 0));
}

TEST(Dispatcher, AnUnreachableManagerFailsTheReport)
{
    ::setenv("NOTIFY_SOCKET", "/nonexistent/notify", 1);
    // Both an absent socket file and a name that is neither absolute nor abstract make the report
    // fail.
    EXPECT_FALSE(service::reportStatus(service::kRunning, 0, 0, 0));
    ::setenv("NOTIFY_SOCKET", "relative/notify", 1);
    EXPECT_FALSE(service::reportStatus(service::kRunning, 0, 0, 0));
    ::unsetenv("NOTIFY_SOCKET");
}

}  // namespace
