// The console server spoken to directly in its message format: limits, refusals, peers.
#include "net_support.h"

#include "jtrace/image.h"
#include "jtrace/image_format.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using nettest::RawClient;
using nettest::Reply;
using nettest::Roles;

// Request codes sent in the header's code field; kVirtual is the space value memoryRequest is
// given for virtual addresses.
constexpr std::uint32_t kGetExpression = 0x73220;
constexpr std::uint32_t kReadMemory = 0x73224;
constexpr std::uint32_t kWriteMemory = 0x7322C;
constexpr std::uint32_t kVirtual = 1;
constexpr std::uint64_t kWindowVirtual = 0x10000000;  // the fixture's cache window, at hosttest::kWindowPhysical

// Uses port, dir, image and startServer from Roles, and adds the two requests most tests repeat.
class Server : public Roles {
protected:
    // Evaluates the expression with a reply limit of 8 bytes and copies those bytes as a 64-bit
    // value; a shorter reply gives 0.
    std::uint64_t monitorYields(RawClient& c)
    {
        Reply r = c.request(kGetExpression, nettest::expressionRequest("VERIDADOR!Monitor_Yields"), 8);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.dataLen, 8u);
        std::uint64_t value = 0;
        if (r.data.size() == 8) std::memcpy(&value, r.data.data(), 8);
        return value;
    }
    // Reads four bytes at a virtual address; a failed or short reply gives 0, which never equals
    // the 0x1234ABCD these tests look for.
    std::uint32_t readWord(RawClient& c, std::uint64_t address)
    {
        Reply r = c.request(kReadMemory, nettest::memoryRequest(kVirtual, address, 4), 4);
        std::uint32_t value = 0;
        if (r.ok && r.data.size() == 4) std::memcpy(&value, r.data.data(), 4);
        return value;
    }
    // The status log under dumps/ in the test folder, compared whole by the peers test.
    std::string statusLog() { return hosttest::slurp(dir.file("dumps/jtdump_log.txt")); }
};

TEST_F(Server, AnswersUpTo4096BytesAndRefusesMore)
{
    auto server = startServer(1);
    RawClient c(port);
    ASSERT_TRUE(c.connected());

    // 4096 is the largest read served: the reply has kind 0, echoes the request code, has status
    // 0, and every byte equals windowByte at its offset.
    Reply big = c.request(kReadMemory, nettest::memoryRequest(kVirtual, kWindowVirtual, 4096), 4096);
    ASSERT_TRUE(big.ok);
    EXPECT_EQ(big.kind, 0u);
    EXPECT_EQ(big.code, kReadMemory);
    EXPECT_EQ(big.status, 0);
    ASSERT_EQ(big.dataLen, 4096u);
    for (std::uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(big.data[i], hosttest::windowByte(i)) << i;

    // One byte more is refused in the reply itself: status -1, no data, maxReplyLen 0, and the
    // rcvLen it saw is logged.
    Reply refused = c.request(kReadMemory, nettest::memoryRequest(kVirtual, kWindowVirtual, 4097), 4097);
    ASSERT_TRUE(refused.ok);
    EXPECT_EQ(refused.kind, 0u);
    EXPECT_EQ(refused.code, kReadMemory);
    EXPECT_EQ(refused.dataLen, 0u);
    EXPECT_EQ(refused.maxReplyLen, 0u);
    EXPECT_EQ(refused.status, -1);

    // The connection goes on: a symbol, and the words there.
    std::uint64_t address = monitorYields(c);
    // The address is at or above hosttest::kVeridadorBase, and the two words there are the known
    // values 0x1234ABCD and 42.
    EXPECT_GE(address, hosttest::kVeridadorBase);
    EXPECT_EQ(readWord(c, address), 0x1234ABCDu);
    EXPECT_EQ(readWord(c, address + 4), 42u);
    c.close();
    EXPECT_EQ(server->wait(), 0);
    EXPECT_NE(server->out().find("Trelvo: rcvLen 4097 exceeds maximum\n"), std::string::npos) << server->out();
}

TEST_F(Server, RequestDataOver256BytesEndsThatClientOnly)
{
    auto server = startServer(2);
    // Two clients, so one can be dropped while the other is still served.
    RawClient bad(port), good(port);
    ASSERT_TRUE(bad.connected() && good.connected());

    // 256 bytes of request data are served.
    std::vector<std::uint8_t> text = nettest::expressionRequest("VERIDADOR!Monitor_Yields");
    // Request data padded with zeros to exactly 256 bytes still gets an 8-byte answer.
    text.resize(256, 0);
    Reply full = bad.request(kGetExpression, text, 8);
    EXPECT_EQ(full.dataLen, 8u);

    // At 257 bytes there is no refusal reply: the server closes this connection and logs a read
    // error, while good goes on being served.
    text.resize(257, 0);
    // Kind 1 marks a request; send is used instead of request because no reply comes.
    ASSERT_TRUE(bad.send(1, kGetExpression, text, 8));
    EXPECT_TRUE(bad.closedByServer());
    EXPECT_EQ(readWord(good, monitorYields(good)), 0x1234ABCDu);
    good.close();
    EXPECT_EQ(server->wait(), 0);
    EXPECT_NE(server->out().find("Error in reading TCP pipe\n"), std::string::npos) << server->out();
}

TEST_F(Server, AReplyIsNoRequest)
{
    auto server = startServer(1);
    RawClient c(port);
    // Kind 0 is what replies carry (see big.kind above), so sent as a request it is answered with
    // status -1 and no data, and the connection stays usable.
    ASSERT_TRUE(c.send(0, kGetExpression, nettest::expressionRequest("VERIDADOR!Monitor_Yields"), 8));
    Reply r = c.receive();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.dataLen, 0u);
    EXPECT_EQ(readWord(c, monitorYields(c)), 0x1234ABCDu);
}

TEST_F(Server, WritesAreRefused)
{
    auto server = startServer(1);
    RawClient c(port);
    std::uint64_t address = monitorYields(c);
    // A write request is the memory header followed by the four bytes to write.
    std::vector<std::uint8_t> write = nettest::memoryRequest(kVirtual, address, 4);
    write.insert(write.end(), {0x11, 0x22, 0x33, 0x44});
    Reply r = c.request(kWriteMemory, write, 4);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.dataLen, 0u);
    // The reply reports status 0 with no data, yet the word is unchanged; the failure shows only
    // in the server's output.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readWord(c, address), 0x1234ABCDu);
    c.close();
    server->wait();
    EXPECT_NE(server->out().find("sendRcvJtraceDevice: IOCTL_JTRACE_WRITE_MEMORY,  failed address 0x"),
              std::string::npos)
        << server->out();
    EXPECT_NE(server->out().find("Permission denied"), std::string::npos) << server->out();
}

// The target side's messages reach the server's output while it runs, not at its end.
TEST_F(Server, TargetSideMessagesAreWrittenOutAtOnce)
{
    auto server = startServer(0);
    RawClient c(port);
    std::vector<std::uint8_t> write = nettest::memoryRequest(kVirtual, monitorYields(c), 4);
    write.insert(write.end(), {1, 2, 3, 4});
    ASSERT_TRUE(c.request(kWriteMemory, write, 4).ok);
    // waitFor polls the output while the server still runs, so this passes only if the message is
    // written out when it happens.
    EXPECT_TRUE(nettest::waitFor(
        [&] { return server->out().find("Trelvo -- error from request to jtrace.sys\nPermission denied\n") != std::string::npos; }))
        << server->out();
    EXPECT_TRUE(server->running());
}

TEST_F(Server, ListensOnlyWhereConfiguredAndServesOnlyAllowedPeers)
{
    // The folder statusLog reads from must exist before the server starts.
    std::filesystem::create_directory(dir.file("dumps"));
    nettest::setRegistry(dir, {{"AllowedPeers", "127.0.0.2"}});
    auto server = startServer(2);
    // Bound to 127.0.0.1 alone by default.
    EXPECT_FALSE(RawClient(port, nullptr, "127.0.0.2").connected());

    // A refused peer still gets a TCP connection, since the check is made after accept; the server
    // then closes it.
    RawClient refused(port);
    ASSERT_TRUE(refused.connected());
    EXPECT_TRUE(refused.closedByServer());
    {
        RawClient allowed(port, "127.0.0.2");
        EXPECT_EQ(readWord(allowed, monitorYields(allowed)), 0x1234ABCDu);
    }
    EXPECT_EQ(server->wait(), 0);
    EXPECT_NE(server->out().find("Trelvo -- trelvo refused client IP Address:127.0.0.1\n"), std::string::npos)
        << server->out();
    // The status log holds the refusal and then the served client, in that order.
    EXPECT_EQ(statusLog(), "trelvo refused client IP Address:127.0.0.1\ntrelvo client IP Address:127.0.0.2\n");
}

// A role that cannot start says why on the console and ends with status 6.
struct StartFailure {
    // Names the instantiated test and is all that PrintTo prints.
    const char* title;
    const char* registryValue;  // set to text, when given
    const char* text;
    bool queueRole;             // queue mode over an events folder open to everybody
    bool portTaken;             // another socket listens on the port already
    // Text expected somewhere in the output; for the queue role, the events folder and ':
    // Permission denied' are appended.
    const char* message;
};

// Makes gtest print the title alone instead of the struct's raw bytes.
void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.title; }

class StartFailures : public Roles, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailures, SayWhyAndEndWithStatus6)
{
    const StartFailure& c = GetParam();
    if (c.registryValue) nettest::setRegistry(dir, {{c.registryValue, c.text}});
    int taken = -1;
    // A listening socket on the loopback address and test port makes the server's own bind fail.
    if (c.portTaken) {
        taken = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(taken, 1), 0);
    }
    std::string message = c.message;
    if (c.queueRole) {
        std::string events = dir.file("open-events");
        std::filesystem::create_directory(events);
        // perms::all leaves the folder writable by everyone, which the queue role refuses when it
        // tries to create its event.
        std::filesystem::permissions(events, std::filesystem::perms::all);
        setVariable("TESSAN_EVENTS", events);
        message += "'" + events + "': Permission denied\n";
    }
    // The queue role starts with -q alone; every other row starts the server on the test port.
    std::vector<std::string> args = c.queueRole ? std::vector<std::string>{"-q"}
                                                : std::vector<std::string>{"-i", "S", "-t", std::to_string(port)};
    hosttest::Outcome r = run(args);
    // Closed only after run returns, so the port stays taken for the whole start.
    if (taken >= 0) ::close(taken);
    EXPECT_EQ(r.status, 6) << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
    // When the port was taken, the test's own socket is what listens there, so this check would
    // prove nothing.
    if (!c.portTaken) {
        EXPECT_FALSE(nettest::listening(port));
    }
}

// Each row sets one bad registry value or condition; tests are named by the row's title.
INSTANTIATE_TEST_SUITE_P(
    Roles, StartFailures,
    ::testing::Values(
        StartFailure{"port_in_use", nullptr, nullptr, false, true, "Trelvo -- bind() failed: Error=98\n"},
        StartFailure{"listen_address", "ListenAddress", "any", false, false,
                     "Trelvo -- ListenAddress is not an IPv4 address: 'any'\n"},
        StartFailure{"peer_network", "AllowedPeers", "10.0.0.0/33", false, false,
                     "Trelvo -- AllowedPeers holds no address or network: '10.0.0.0/33'\n"},
        StartFailure{"no_peers", "AllowedPeers", " , ", false, false,
                     "Trelvo -- AllowedPeers holds no address or network: ' , '\n"},
        StartFailure{"max_clients", "MaxClients", "0", false, false,
                     "Trelvo -- MaxClients is not a number of clients from 1 to 4096: '0'\n"},
        StartFailure{"queue_events_folder", nullptr, nullptr, true, false,
                     "JtDump -- cannot create the event TessanS_jtdump in "}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.title); });

TEST_F(Server, AFifthClientEndsTheOldestOfItsOwnAddressOnly)
{
    auto server = startServer(6);
    // The other peer connects first; then five clients come from 127.0.0.1.
    RawClient other(port, "127.0.0.2");
    ASSERT_EQ(readWord(other, monitorYields(other)), 0x1234ABCDu);
    std::vector<std::unique_ptr<RawClient>> mine;
    for (int i = 0; i < 5; ++i) {
        mine.push_back(std::make_unique<RawClient>(port));
        // Served, so its thread runs before the next one comes.
        ASSERT_EQ(readWord(*mine.back(), monitorYields(*mine.back())), 0x1234ABCDu) << i;
    }
    EXPECT_TRUE(mine[0]->closedByServer());
    for (int i = 1; i < 5; ++i) EXPECT_EQ(readWord(*mine[i], monitorYields(*mine[i])), 0x1234ABCDu) << i;
    EXPECT_EQ(readWord(other, monitorYields(other)), 0x1234ABCDu);
    // Clearing destroys all five clients before other closes and the server is waited for.
    mine.clear();
    other.close();
    EXPECT_EQ(server->wait(), 0);
}

// Four threads each use their own connection for 200 reads of 64 bytes; a reply holding another
// client's bytes counts as wrong.
TEST_F(Server, ClientsReadInParallelEachGettingItsOwnReplies)
{
    constexpr int kClients = 4;
    auto server = startServer(kClients);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the counts need no lock.
    std::vector<int> wrong(kClients, 0);
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            RawClient c(port);
            for (int round = 0; round < 200; ++round) {
                // Offsets are spread by thread and round, e.g. t=1, round=2 reads at 977+262=1239,
                // and stay below 0xF000.
                std::uint32_t offset = static_cast<std::uint32_t>((t * 977 + round * 131) % 0xF000);
                Reply r = c.request(kReadMemory, nettest::memoryRequest(kVirtual, kWindowVirtual + offset, 64), 64);
                bool same = r.ok && r.dataLen == 64;
                for (std::uint32_t i = 0; same && i < 64; ++i) same = r.data[i] == hosttest::windowByte(offset + i);
                wrong[t] += same ? 0 : 1;
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kClients; ++t) EXPECT_EQ(wrong[t], 0) << t;
    EXPECT_EQ(server->wait(), 0);
}

}  // namespace

namespace {

// Connections that are opened and never used: the far end of a flood.
class Flood {
public:
    // Closes whatever sockets are still open, also when a test ends early.
    ~Flood() { end(); }
    // One more connection from that loopback address, waited for at most waitMs (a full accept
    // queue holds it back).
    void add(std::uint32_t from, std::uint16_t port, int waitMs)
    {
        // Nonblocking, so connect returns at once even when the accept queue is full; poll then
        // waits up to waitMs, and the socket is kept either way.
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Binding first to the chosen loopback source address makes the connection come from it,
        // and the server counts connections per address.
        a.sin_addr.s_addr = htonl(from);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            pollfd p{s, POLLOUT, 0};
            ::poll(&p, 1, waitMs);
        }
        sockets_.push_back(s);
    }
    void end()
    {
        for (int s : sockets_) ::close(s);
        sockets_.clear();
    }

private:
    std::vector<int> sockets_;
};

TEST_F(Server, OutOfDescriptorsUnderAFloodItWaitsThenServesAnObserver)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks need descriptors (they test memory through a pipe), so a
    // sanitized server without any reports false errors.
    GTEST_SKIP() << "a server out of descriptors cannot run under the sanitizers";
#endif
    auto server = startServer(0);
    ASSERT_TRUE(server->running()) << server->out();
    // prlimit lowers the running server's descriptor limit to 20, so a flood uses it up quickly.
    const rlimit low{20, 20};
    ASSERT_EQ(::prlimit(server->pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    const std::string waiting = "Trelvo -- Accept failed: Error=24; waiting\n";
    auto reported = [&] { return server->out().find(waiting) != std::string::npos; };
    Flood flood;
    // From many addresses: the server keeps only four connections of each.
    for (std::uint32_t i = 0; i < 60 && !reported(); ++i) flood.add(INADDR_LOOPBACK + 1 + i / 2, port, 500);
    EXPECT_TRUE(nettest::waitFor(reported)) << server->out();
    // Out of descriptors, the server waits instead of exiting.
    EXPECT_TRUE(server->running());
    flood.end();
    // The flood's connections end; the descriptors come back and the next observer is served.
    std::uint32_t word = 0;
    // Retried until descriptors have come back; the first tries may fail to connect or be read.
    EXPECT_TRUE(nettest::waitFor([&] {
        RawClient c(port);
        return c.connected() && (word = readWord(c, monitorYields(c))) == 0x1234ABCDu;
    })) << server->out();
    EXPECT_EQ(word, 0x1234ABCDu);
    EXPECT_TRUE(server->running()) << server->out();
}

TEST_F(Server, ServesAtMostMaxClientsAtOnce)
{
    // With MaxClients 2, a third connection is accepted and then closed, and the message names the
    // count.
    nettest::setRegistry(dir, {{"MaxClients", "2"}});
    auto server = startServer(0);
    auto first = std::make_unique<RawClient>(port);
    RawClient second(port);
    ASSERT_EQ(readWord(*first, monitorYields(*first)), 0x1234ABCDu);
    ASSERT_EQ(readWord(second, monitorYields(second)), 0x1234ABCDu);
    RawClient third(port);
    EXPECT_TRUE(third.closedByServer());
    EXPECT_NE(server->out().find("Trelvo -- trelvo refused client IP Address:127.0.0.1 (2 clients served at once)\n"),
              std::string::npos)
        << server->out();
    // One goes, and there is room again.
    first.reset();
    // Retried because the server frees the closed client's place only after it notices the close.
    EXPECT_TRUE(nettest::waitFor([&] {
        RawClient next(port);
        Reply r = next.request(kGetExpression, nettest::expressionRequest("VERIDADOR!Monitor_Yields"), 8);
        return r.ok && r.dataLen == 8;
    }));
    EXPECT_EQ(readWord(second, monitorYields(second)), 0x1234ABCDu);
    EXPECT_TRUE(server->running());
}

TEST_F(Server, EndingAPeersOldestConnectionDoesNotStallTheOthers)
{
    auto server = startServer(0);
    std::vector<std::unique_ptr<RawClient>> mine;
    for (int i = 0; i < 5; ++i) {
        mine.push_back(std::make_unique<RawClient>(port));
        ASSERT_EQ(readWord(*mine.back(), monitorYields(*mine.back())), 0x1234ABCDu) << i;
    }
    EXPECT_TRUE(mine[0]->closedByServer());
    // Another peer right after the eviction is served at once (RawClient waits 20 s at most, less than the 30 s a
    // begun message is given).
    RawClient other(port, "127.0.0.2");
    EXPECT_EQ(readWord(other, monitorYields(other)), 0x1234ABCDu);
    EXPECT_TRUE(server->running());
}

TEST_F(Server, AMessageBegunMustComeWholeInTimeAnIdleObserverStays)
{
    // The variable shortens the time limit for a begun message to 300 ms; a client that has sent
    // nothing is not held to it.
    auto server = startServer(0, {"TRELVO_MESSAGE_LIMIT_MS=300"});
    RawClient idle(port);
    ASSERT_EQ(readWord(idle, monitorYields(idle)), 0x1234ABCDu);
    RawClient halfOpen(port);
    ASSERT_TRUE(halfOpen.connected());
    // Eight bytes of a twenty-byte header, then nothing.
    const std::uint32_t part[2] = {1, kGetExpression};
    // Two words, kind 1 and the request code: 8 of the header's 20 bytes.
    ASSERT_TRUE(halfOpen.sendBytes(part, sizeof part));
    // Within 20 s: well past the 300 ms asked for, short of the 30 s default.
    EXPECT_TRUE(halfOpen.closedByServer(std::chrono::seconds(20)));
    // Sleeping twice the limit shows that the idle client, silent all that time, is still served.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(readWord(idle, monitorYields(idle)), 0x1234ABCDu);
    EXPECT_NE(server->out().find("Trelvo -- message not complete within 300 ms\nError in reading TCP pipe\n"),
              std::string::npos)
        << server->out();
}

TEST_F(Server, AnImageCutShortWhileServedFailsReadsAndTheServerGoesOn)
{
    auto server = startServer(0);
    RawClient c(port);
    ASSERT_EQ(readWord(c, monitorYields(c)), 0x1234ABCDu);

    std::string error;
    // Opened only to read the region table, and released before the file is cut.
    auto opened = jtrace::Image::open(image, false, &error);
    ASSERT_TRUE(opened) << error;
    const std::vector<jtrace::Region> regions = opened->regions();
    opened.reset();
    std::uint64_t cut = 0;
    // cut lies 16 bytes into the data of the physical region at kWindowPhysical.
    for (const jtrace::Region& r : regions)
        if (r.space == jtrace::kSpacePhysical && r.base == hosttest::kWindowPhysical) cut = r.fileOffset + 16;
    ASSERT_NE(cut, 0u);
    ASSERT_EQ(::truncate(image.c_str(), static_cast<off_t>(cut)), 0);

    // Every region's first byte: there while the file still holds it, an empty reply after.
    for (const jtrace::Region& r : regions) {
        Reply one = c.request(kReadMemory, nettest::memoryRequest(r.space, r.base, 1), 1);
        ASSERT_TRUE(one.ok) << std::hex << r.base;
        // A region whose data starts before cut still gives its first byte; any later one gets an
        // empty reply rather than an error.
        EXPECT_EQ(one.dataLen, r.fileOffset < cut ? 1u : 0u) << std::hex << r.space << " " << r.base;
    }
    const struct {
        std::uint32_t length;
        std::uint32_t returned;
    } window[] = {{16, 16}, {17, 0}, {4096, 0}};
    for (const auto& w : window) {
        Reply r = c.request(kReadMemory, nettest::memoryRequest(jtrace::kSpacePhysical, hosttest::kWindowPhysical, w.length),
                            w.length);
        ASSERT_TRUE(r.ok) << w.length;
        EXPECT_EQ(r.dataLen, w.returned) << w.length;
        for (std::uint32_t i = 0; i < r.dataLen; ++i) EXPECT_EQ(r.data[i], hosttest::windowByte(i)) << i;
    }
    EXPECT_TRUE(server->running()) << server->out();
    Reply symbol = c.request(kGetExpression, nettest::expressionRequest("VERIDADOR!Monitor_Yields"), 8);
    EXPECT_EQ(symbol.dataLen, 8u);
    // A new observer finds the image refused, with the reason; the server goes on.
    RawClient next(port);
    // A new connection makes the server open the image again, which now fails; that client is
    // closed and the reason is logged.
    EXPECT_TRUE(next.closedByServer());
    EXPECT_NE(server->out().find("Trelvo -- could not open the Jtrace device: " + image + ": region "), std::string::npos)
        << server->out();
    EXPECT_TRUE(server->running());
}

}  // namespace
