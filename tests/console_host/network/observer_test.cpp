// An observer console reaching the fixture target through a console server on loopback.
#include "net_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using nettest::Process;
using nettest::Roles;

using Observer = Roles;

// The exact line the console prints when memory writes are refused; both observer tests search for
// it.
const char kWriteRefused[] = "Trelvo -- Writing to memory not enabled.  Use '.write_enable'\n";

TEST_F(Observer, SeesWhatTheLocalConsoleSees)
{
    // One command file drives both the local run and the observer, so their normalised outputs
    // must match in full.
    dir.write("commands.txt", std::string("!load ") + BRENDL_T64 +
                                  "\n"
                                  "!help\n"
                                  "? VERIDADOR!Monitor_Yields\n"
                                  "dd VERIDADOR!Monitor_Yields L2\n"
                                  "db 0x10000000 L8\n"
                                  "!dphysical 0x1000 8 4\n"
                                  "!setpanic\n"
                                  "!what 0x1234\n"
                                  "!nosuchcommand\n");
    // The local run gives the reference output; its exit status must be 0 before comparing is
    // meaningful.
    hosttest::Outcome local = run({"-i", "l", "-f", "commands.txt"});
    ASSERT_EQ(local.status, 0) << local.out;

    // With an accept limit of 1 the server ends after the single observer connection, so wait()
    // returning 0 shows it stopped by itself.
    auto server = startServer(1);
    std::vector<std::string> args = observerArgs();
    args.insert(args.end(), {"-f", "commands.txt"});
    hosttest::Outcome observer = run(args);
    EXPECT_EQ(observer.status, 0);
    EXPECT_EQ(nettest::normalised(observer.out), nettest::normalised(local.out));
    EXPECT_EQ(server->wait(), 0) << server->out();

    // What both saw: the extension's help, the target's words and bytes, and the refused write.
    for (const std::string& text : {std::string("!what <pointer>\n  Convert address to nearest identifier\n"),
                                   std::string("1234ABCD 0000002A"), std::string("01 08 0F 16 1D 24 2B 32"),
                                   std::string("0x00001000: 0xA3A2A1A0  0xA7A6A5A4"), std::string(kWriteRefused)})
        EXPECT_NE(observer.out.find(text), std::string::npos) << text << "\n--\n" << observer.out;
}

TEST_F(Observer, CannotEnableWrites)
{
    auto server = startServer(1);
    hosttest::Outcome observer =
        run(observerArgs(), std::string("!load ") + BRENDL_T64 + "\n.write_enable\n!setpanic\nq\n");
    // The .write_enable line is answered as unsupported. The next prompt then carries the refusal
    // caused by !setpanic, showing that writes stayed off.
    EXPECT_NE(observer.out.find(std::string("> Trelvo -- unsupported command\n> ") + kWriteRefused), std::string::npos)
        << observer.out;
    EXPECT_EQ(observer.out.find("# "), std::string::npos) << "the prompt of enabled writes";
    server->wait();
}

// One parameter set. title names the instance, and noReconnect adds "-n" to the observer's
// arguments.
struct Reconnect {
    const char* title;
    bool noReconnect;
};

// Lets gtest print the title in failure messages instead of the struct's raw bytes.
void PrintTo(const Reconnect& c, std::ostream* os) { *os << c.title; }

class Reconnecting : public Roles, public ::testing::WithParamInterface<Reconnect> {};

// The server goes away between two commands; the next command finds the link lost.
TEST_P(Reconnecting, RunsTheInterruptedCommandAgainUnlessTold)
{
    const Reconnect& c = GetParam();
    dir.write("commands.txt", std::string("!load ") + BRENDL_T64 + "\n");
    auto first = startServer(1);
    std::vector<std::string> args = observerArgs();
    args.insert(args.end(), {"-f", "commands.txt"});
    if (c.noReconnect) args.push_back("-n");
    std::vector<std::string> argv{TRELVO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // Started with a pipe, so commands can be fed one at a time while the observer keeps running.
    Process observer(TRELVO_PROGRAM, argv, env, dir.path(), true);
    observer.write("!dphysical 0x1000 4 4\n");
    // The first read must show its words before the server is killed, which proves the link
    // worked.
    ASSERT_TRUE(nettest::waitFor([&] { return observer.out().find("0xA3A2A1A0") != std::string::npos; }))
        << observer.out();
    // SIGKILL ends the server at once. Nothing listens on the port until the second server starts.
    first->kill();

    // Later checks look only at output after this point, so the first read's text cannot satisfy
    // them.
    const std::string before = observer.out();
    observer.write("!dphysical 0x1004 4 4\n");
    std::unique_ptr<Process> second;
    if (!c.noReconnect) {
        // Refused at least twice (3 seconds apart) before the server is back: reported once.
        ASSERT_TRUE(nettest::waitFor([&] { return observer.out().find("Connection Refused...") != std::string::npos; }))
            << observer.out();
        // 3.5 s exceeds the 3 s retry interval, so at least one more refused attempt happens while
        // the port is empty. The check below then finds "Connection Refused" reported only once.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        // The second server uses the same port, so the observer can reconnect and repeat the
        // interrupted read at 0x1004.
        second = startServer(1);
        ASSERT_TRUE(nettest::waitFor([&] { return observer.out().find("0xA7A6A5A4") != std::string::npos; }))
            << observer.out();
    } else {
        // With -n the observer does not reconnect. The test waits for at least 20 new bytes of
        // failure output, then gives the rest 300 ms before quitting.
        ASSERT_TRUE(nettest::waitFor([&] { return observer.out().size() > before.size() + 20; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // "q" and end of input end the observer; both cases expect exit status 0.
    observer.write("q\n");
    observer.closeInput();
    EXPECT_EQ(observer.wait(), 0);
    // normalised turns the varying time stamps into "<stamp>", which the expected lines below rely
    // on.
    std::string after = nettest::normalised(observer.out().substr(before.size()));
    if (c.noReconnect) {
        EXPECT_EQ(after.find("Reconnecting"), std::string::npos) << after;
        EXPECT_EQ(after.find("0xA7A6A5A4"), std::string::npos) << after;
        EXPECT_NE(after.find("ReadPhysical() call did not read requested number of bytes (0)\n"), std::string::npos)
            << after;
    } else {
        EXPECT_NE(after.find("Trelvo -- Disconnected from Trelvo Service. Reconnecting ....\n"
                             "<stamp>  Reconnecting ....\n"),
                  std::string::npos)
            << after;
        const std::string refusedLine = "<stamp>  Connection Refused...\n";
        std::size_t refused = after.find(refusedLine);
        EXPECT_NE(refused, std::string::npos) << after;
        // The search starts after the first refused line, so any second report fails the check.
        EXPECT_EQ(after.find("Connection Refused", refused + refusedLine.size()), std::string::npos)
            << "reported once\n" << after;
        EXPECT_NE(after.find("Trelvo -- Connected to Trelvo Service \n<stamp>  Connected ....\n"), std::string::npos)
            << after;
        EXPECT_NE(after.find("0x00001004: 0xA7A6A5A4"), std::string::npos) << after;
        // The second server also had an accept limit of 1 and ends on its own after the observer
        // quits.
        EXPECT_EQ(second->wait(), 0);
    }
}

// The name generator uses title, giving the instances reconnects and stays.
INSTANTIATE_TEST_SUITE_P(Link, Reconnecting,
                         ::testing::Values(Reconnect{"reconnects", false}, Reconnect{"stays", true}),
                         [](const ::testing::TestParamInfo<Reconnect>& info) { return info.param.title; });

}  // namespace

namespace {

// A stand-in server on the test's port that accepts and then either closes every connection
// at once or never answers.
class FakeServer {
public:
    FakeServer(std::uint16_t port, bool closeAtOnce) : closeAtOnce_(closeAtOnce)
    {
        // bound_ records whether the listener could be opened; the test asserts it before using
        // the server.
        listener_ = nettest::listenOnLoopback(port, 16);
        bound_ = listener_ >= 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeServer()
    {
        // serve sees stop_ within one 50 ms poll, so join waits briefly. held_ is closed only
        // after the join, because until then the serve thread appends to it.
        stop_ = true;
        thread_.join();
        for (int s : held_) ::close(s);
        ::close(listener_);
    }
    bool bound() const { return bound_; }
    int accepted() const { return accepted_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms timeout keeps the loop checking stop_ even when no client arrives.
            if (::poll(&p, 1, 50) <= 0) continue;
            int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0) continue;
            // accepted_ is atomic because the test thread reads it through accepted() while serve
            // increments it.
            ++accepted_;
            // Closing at once gives the client an end of stream right away. Held sockets stay open
            // but are never read or answered.
            if (closeAtOnce_) ::close(s);
            else held_.push_back(s);
        }
    }
    bool closeAtOnce_;
    int listener_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;
    std::thread thread_;
};

// One parameter set: title names the instance, closeAtOnce picks the server's behaviour, and the
// rest give the timing and expected results.
struct LostLink {
    const char* title;
    bool closeAtOnce;
    int watchMs;              // how long the observer is left alone before Ctrl-C
    int fewest, most;         // connections the server saw meanwhile
    const char* afterCtrlC;   // what the observer says
    bool reconnects;          // it said it was reconnecting
};

void PrintTo(const LostLink& c, std::ostream* os) { *os << c.title; }

class LinkLost : public Roles, public ::testing::WithParamInterface<LostLink> {};

// Reconnecting is paced like the first connect (one attempt at once, then every 3 seconds) and
// Ctrl-C ends it; a request without an answer is given up with Ctrl-C.
TEST_P(LinkLost, ReconnectsAtThePaceOfTheFirstConnectUntilCtrlC)
{
    const LostLink& c = GetParam();
    // This accepting server runs on the fixture's port instead of the console server.
    FakeServer server(port, c.closeAtOnce);
    ASSERT_TRUE(server.bound());
    std::vector<std::string> argv{TRELVO_PROGRAM};
    for (const std::string& a : observerArgs()) argv.push_back(a);
    Process observer(TRELVO_PROGRAM, argv, env, dir.path(), true);
    observer.write("db 0x10000000 L8\n");
    // The watch window starts only after the first connection, so startup time does not shrink it.
    ASSERT_TRUE(nettest::waitFor([&] { return server.accepted() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.watchMs));
    // The count is taken before SIGINT, so connections made while shutting down are not counted.
    int seen = server.accepted();
    // SIGINT is what Ctrl-C sends, and the observer's answer to it is checked next.
    observer.signal(SIGINT);
    EXPECT_TRUE(nettest::waitFor([&] { return observer.out().find(c.afterCtrlC) != std::string::npos; }))
        << observer.out();
    observer.write("q\n");
    observer.closeInput();
    EXPECT_EQ(observer.wait(), 0) << observer.out();
    EXPECT_GE(seen, c.fewest);
    EXPECT_LE(seen, c.most);
    // The Reconnecting message must appear exactly when the parameter says it should.
    EXPECT_EQ(observer.out().find("Reconnecting ....") != std::string::npos, c.reconnects) << observer.out();
}

// The bounds allow one connection either side of the expected four for timing slack. A server that
// never answers holds its first connection, so exactly one is seen.
INSTANTIATE_TEST_SUITE_P(
    Link, LinkLost,
    ::testing::Values(
        // The first connect, one reconnection at once, then one every 3 seconds: 4 in 7 s.
        LostLink{"server_closes_every_connection", true, 7000, 3, 5, "Trelvo -- Reconnecting stopped by Ctrl-C\n", true},
        LostLink{"server_never_answers", false, 1000, 1, 1,
                 "Trelvo -- request abandoned (Ctrl-C); the link counts as lost\n", false}),
    [](const ::testing::TestParamInfo<LostLink>& info) { return std::string(info.param.title); });

}  // namespace
