// The service image under a stand-in service manager (a notification socket), and its
// installation and removal with a stand-in systemctl.
#include "net_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

using nettest::Process;
using nettest::RawClient;
using nettest::Roles;

namespace fs = std::filesystem;

// Runs the program through a symbolic link named trelvoService in the test folder; the expected
// unit name trelvoService.service follows from that link's name.
class Service : public Roles {
protected:
    void SetUp() override
    {
        Roles::SetUp();
        program = dir.file("trelvoService");
        fs::create_symlink(TRELVO_PROGRAM, program);
    }
    void TearDown() override
    {
        // Only the notification socket is closed here.
        if (notify >= 0) ::close(notify);
    }
    void listenForManagerMessages()
    {
        // A datagram socket bound to a path in the test folder and exported as NOTIFY_SOCKET; each
        // message the program sends arrives as one datagram.
        notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = dir.file("notify");
        std::memcpy(a.sun_path, path.c_str(), path.size());
        ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        setVariable("NOTIFY_SOCKET", path);
    }
    std::vector<std::string> managerMessages()
    {
        std::vector<std::string> out;
        char buffer[512];
        ssize_t n;
        // MSG_DONTWAIT drains only what has already arrived, and gives an empty list when nothing
        // has.
        while ((n = ::recv(notify, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            out.emplace_back(buffer, static_cast<std::size_t>(n));
        return out;
    }
    // Runs to completion, with program as argv[0], the test's environment, and the test folder as
    // working directory.
    hosttest::Outcome service(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return hosttest::runProgram(program, argv, "", env, dir.path());
    }
    std::string program;
    int notify = -1;
};

TEST_F(Service, ServesUnderTheManagerUntilItIsStopped)
{
    listenForManagerMessages();
    Process p(program, {program, "-t", std::to_string(port)}, env, dir.path());
    std::vector<std::string> messages;
    // Waits until the latest message is READY with status Running and the port is listening.
    ASSERT_TRUE(nettest::waitFor([&] {
        for (std::string& m : managerMessages()) messages.push_back(m);
        return !messages.empty() && messages.back() == "READY=1\nSTATUS=Running" && nettest::listening(port);
    })) << p.out();

    RawClient observer(port);
    std::vector<std::uint8_t> request = nettest::expressionRequest("VERIDADOR!Monitor_Yields");
    nettest::Reply r = observer.request(0x73220, request, 8);
    EXPECT_EQ(r.dataLen, 8u);

    // The manager's stop ends the whole process with status 1; the observer's link breaks.
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(), 1);
    EXPECT_TRUE(observer.closedByServer());
    for (std::string& m : managerMessages()) messages.push_back(m);
    // Each start-pending status carries this timeout extension; four of them come before READY.
    const std::string pending = "\nEXTEND_TIMEOUT_USEC=3000000";
    EXPECT_EQ(messages, (std::vector<std::string>{"STATUS=Start pending (1)" + pending,
                                                  "STATUS=Start pending (2)" + pending,
                                                  "STATUS=Start pending (3)" + pending,
                                                  "STATUS=Start pending (4)" + pending, "READY=1\nSTATUS=Running",
                                                  "STOPPING=1\nSTATUS=Stop pending",
                                                  "STATUS=Stopped\nEXIT_STATUS=0"}));
    // Its diagnostics go to the event log, not to the console.
    EXPECT_EQ(p.out(), "*** Trelvo for 64-bit targets.\n\n");
}

TEST_F(Service, WithoutTheManagerTheDispatcherFails)
{
    // Started without listenForManagerMessages, it prints Exiting, ends with status 0 and never
    // listens.
    hosttest::Outcome r = service({"-t", std::to_string(port)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "*** Trelvo for 64-bit targets.\n\nTrelvo -- Exiting...\n");
    EXPECT_FALSE(nettest::listening(port));
}

class Installation : public Service {
protected:
    void SetUp() override
    {
        Service::SetUp();
        fs::create_directory(dir.file("units"));
        std::string fake = dir.file("systemctl");
        // The script appends its arguments to calls; for is-active it prints and removes the first
        // line of states, or prints inactive once none are left.
        dir.write("systemctl", "#!/bin/sh\n"
                               "echo \"$*\" >> '" + dir.file("calls") + "'\n"
                               "if [ \"$1\" = is-active ]; then\n"
                               "  state=$(head -n 1 '" + dir.file("states") + "' 2>/dev/null)\n"
                               "  sed -i 1d '" + dir.file("states") + "' 2>/dev/null\n"
                               "  echo \"${state:-inactive}\"\n"
                               "fi\n");
        ::chmod(fake.c_str(), 0755);
        setVariable("TESSAN_SYSTEMCTL", fake);
    }
};

TEST_F(Installation, AddWritesAUnitThatStartsThisImage)
{
    // Installing answers with status 1 and writes the unit under units/.
    hosttest::Outcome r = service({"-s", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Tessan Trace installed.\n");
    char folder[PATH_MAX];
    ASSERT_NE(::realpath(dir.path().c_str(), folder), nullptr);
    std::string unit = hosttest::slurp(dir.file("units/trelvoService.service"));
    EXPECT_NE(unit.find("Description=Tessan Trace\n"), std::string::npos) << unit;
    // The link's own name, which makes the program the service.
    EXPECT_NE(unit.find("ExecStart=\"" + std::string(folder) + "/trelvoService\"\n"), std::string::npos) << unit;
    EXPECT_EQ(hosttest::slurp(dir.file("calls")), "daemon-reload\nenable trelvoService.service\n");
}

TEST_F(Installation, DeleteStopsARunningServiceFirst)
{
    ASSERT_EQ(service({"-s", "a"}).out, "Tessan Trace installed.\n");
    dir.write("calls", "");
    // Three is-active answers: active leads to a stop without blocking, then deactivating, and
    // inactive ends the wait.
    dir.write("states", "active\ndeactivating\ninactive\n");
    hosttest::Outcome r = service({"-s", "d"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Stopping Tessan Trace..\nTessan Trace stopped.\nTessan Trace removed.\n");
    EXPECT_EQ(hosttest::slurp(dir.file("calls")),
              "is-active trelvoService.service\n"
              "stop --no-block trelvoService.service\n"
              "is-active trelvoService.service\n"
              "is-active trelvoService.service\n"
              "disable trelvoService.service\n"
              "daemon-reload\n");
    EXPECT_FALSE(fs::exists(dir.file("units/trelvoService.service")));

    // A second delete finds no installed unit.
    r = service({"-s", "d"});
    EXPECT_EQ(r.out, "OpenService failed - No such file or directory (0x2)\n");
}

TEST_F(Installation, WithoutTheUnitFolder)
{
    fs::remove(dir.file("units"));
    // With the units folder gone, delete reports that the manager could not be opened.
    EXPECT_EQ(service({"-s", "d"}).out, "OpenSCManager failed - No such file or directory (0x2)\n");
    // Failing to reach the manager while installing prints nothing.
    hosttest::Outcome r = service({"-s", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

}  // namespace
