// The older program as a service under a stand-in service manager, serving one observer at a
// time on a loopback port that its registry names: observers print what the local console
// prints, and the server's refusals in this build's message forms.
#include "net_support.h"
#include "older_support.h"

#include "registry/registry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using nettest::Process;
using nettest::RawClient;
using nettest::Reply;
using oldertest::Outcome;
using oldertest::TempDir;

// Request codes of the observer link; kGetTypeSize belongs to newer hosts and is one this build's
// server refuses.
constexpr std::uint32_t kGetExpression = 0x73220;
constexpr std::uint32_t kReadMemory = 0x73224;
constexpr std::uint32_t kWriteMemory = 0x7322C;
constexpr std::uint32_t kGetTypeSize = 0x73250;

// Lays out a 16-byte memory request in host byte order: space in bytes 0 to 3, the address widened
// to 64 bits in bytes 4 to 11, the length in bytes 12 to 15.
std::vector<std::uint8_t> memoryRequest(std::uint32_t space, std::uint32_t address, std::uint32_t length)
{
    std::uint8_t bytes[16] = {};
    // Widening first leaves the upper half of the address field zero.
    std::uint64_t wide = address;
    std::memcpy(bytes, &space, 4);
    std::memcpy(bytes + 4, &wide, 8);
    std::memcpy(bytes + 12, &length, 4);
    return {bytes, bytes + 16};
}

class Service : public ::testing::Test {
protected:
    // Each test gets a fresh image, a free port and a bound datagram socket that stands in for the
    // service manager's notification socket.
    void SetUp() override
    {
        image = oldertest::buildImage(dir);
        port = nettest::freePort();
        env = oldertest::environmentFor(dir, image);
        notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = dir.file("notify");
        // a{} zeroes the rest of sun_path, so the copied path stays terminated as long as it is
        // shorter than the field.
        std::memcpy(a.sun_path, path.c_str(), path.size());
        ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        std::erase_if(env, [](const std::string& v) { return v.rfind("NOTIFY_SOCKET=", 0) == 0; });
        env.push_back("NOTIFY_SOCKET=" + path);
        // The service writes its peer log into dumps, which
        // APeerOutsideTheAllowedOnesIsLoggedAndRefused reads.
        std::filesystem::create_directory(dir.file("dumps"));
        // The registry names the port the service listens on and the observers connect to.
        setRegistry({{"tcpPort", std::to_string(port)}, {"dbgMode", "0"}});
    }
    void TearDown() override
    {
        // SIGTERM and a wait so no service outlives its test and keeps the port.
        if (server) {
            server->signal(SIGTERM);
            server->wait();
        }
        if (notify >= 0) ::close(notify);
    }
    void setRegistry(const std::vector<std::pair<std::string, std::string>>& values)
    {
        // Points the registry library at the same registry.ini that TESSAN_REGISTRY names for the
        // program, and resets the path after the writes.
        registry::setPath(dir.file("registry.ini"));
        for (const auto& [name, text] : values)
            EXPECT_EQ(registry::writeValue("SOFTWARE\\Zentha\\Tessan\\trelvo", name, text), 0) << name;
        registry::setPath("");
    }
    // -i S from a console starts the service as -i s does; it listens once the manager has it.
    void startService()
    {
        server = std::make_unique<Process>(TRELVO32_PROGRAM, std::vector<std::string>{TRELVO32_PROGRAM, "-i", "S"},
                                           env, dir.path());
        // Also stops waiting when the service has exited, so a failed start is reported at once
        // and told apart by the next check.
        ASSERT_TRUE(nettest::waitFor([&] { return nettest::listening(port) || !server->running(); }));
        ASSERT_TRUE(server->running());
    }
    // An observer with the port from the registry; the service takes a moment to listen again.
    Outcome observe(const std::string& input)
    {
        // After the previous observer the service needs a moment to listen again.
        EXPECT_TRUE(nettest::waitFor([&] { return nettest::listening(port); }));
        std::vector<std::string> observerEnv = env;
        observerEnv.push_back("NOTIFY_SOCKET=");
        Outcome r = hosttest::runProgram(TRELVO32_PROGRAM, {TRELVO32_PROGRAM, "-r", "127.0.0.1"}, input, observerEnv,
                                         dir.path());
        // Normalised the same way as the local output so the two can be compared.
        r.out = hosttest::normalised(r.out);
        return r;
    }
    std::uint32_t monitorYields(RawClient& c)
    {
        // The expression's value is the symbol's address; only a 4-byte reply is copied, otherwise
        // 0 is returned.
        Reply r = c.request(kGetExpression, nettest::expressionRequest("VERIDADOR!Monitor_Yields"), 4);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.dataLen, 4u);
        std::uint32_t value = 0;
        if (r.data.size() == 4) std::memcpy(&value, r.data.data(), 4);
        return value;
    }
    std::uint32_t readWord(RawClient& c, std::uint32_t address)
    {
        // Space 1 and 4 bytes; any failure gives 0, which then fails the caller's comparison with
        // the fixture value.
        Reply r = c.request(kReadMemory, memoryRequest(1, address, 4), 4);
        std::uint32_t value = 0;
        if (r.ok && r.data.size() == 4) std::memcpy(&value, r.data.data(), 4);
        return value;
    }

    TempDir dir;
    std::string image;
    std::uint16_t port = 0;
    std::vector<std::string> env;
    int notify = -1;
    std::unique_ptr<Process> server;
};

TEST_F(Service, ObserversOneAfterTheOtherSeeWhatTheLocalConsoleSees)
{
    // The same commands go to the local console and to each observer, including an extension load,
    // reads, a write and a type display.
    std::string input = "!load " + oldertest::brendl("n1") +
                        "\n"
                        "!what 0x401000\n"
                        "!cmenvironlocal\n"
                        "? VERIDADOR!Monitor_Yields\n"
                        "dd VERIDADOR!Monitor_Yields L2\n"
                        "db 0x10000000 L10\n"
                        "ed VERIDADOR!ntfePanic 5\n"
                        "dt VERIDADOR!_ADM_DATA\n";
    Outcome local = oldertest::runLocal(dir, image, input);
    local.out = hosttest::normalised(local.out);
    ASSERT_EQ(local.status, 0);
    // Checks that the local run reached the extension's !what command, so two equally broken
    // outputs cannot pass the comparisons below.
    ASSERT_NE(local.out.find("> 0x401000 = <00401000>\n"), std::string::npos) << local.out;

    startService();
    Outcome first = observe(input);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, local.out);
    // A second observer after the first shows the service serves again once a link ends.
    Outcome second = observe(input);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, local.out);
}

TEST_F(Service, OneObserverAtATime)
{
    startService();
    RawClient first(port);
    ASSERT_TRUE(first.connected());
    // The fixture's Monitor_Yields holds 0x1234ABCD.
    EXPECT_EQ(readWord(first, monitorYields(first)), 0x1234ABCDu);
    // While one is served nobody listens.
    EXPECT_FALSE(nettest::listening(port));
    // A second client cannot connect while the first is served.
    EXPECT_FALSE(RawClient(port).connected());
    first.close();
    // After the first link closes, the port is listened on again.
    ASSERT_TRUE(nettest::waitFor([&] { return nettest::listening(port); }));
    RawClient next(port);
    EXPECT_EQ(readWord(next, monitorYields(next)), 0x1234ABCDu);
}

TEST_F(Service, RequestsAtTheServersLimits)
{
    startService();
    RawClient c(port);
    ASSERT_TRUE(c.connected());

    // A request code of newer hosts is refused, answered with no data; the link stays.
    Reply unknown = c.request(kGetTypeSize, nettest::expressionRequest("VERIDADOR!_ADM_DATA"), 4);
    ASSERT_TRUE(unknown.ok);
    EXPECT_EQ(unknown.code, kGetTypeSize);
    EXPECT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.dataLen, 0u);

    // 8192 bytes in one reply, from the cache window's physical memory.
    Reply full = c.request(kReadMemory, memoryRequest(1, oldertest::kWindowVirtual, 8192), 8192);
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.status, 0);
    ASSERT_EQ(full.dataLen, 8192u);
    for (std::uint32_t i = 0; i < 8192; ++i) ASSERT_EQ(full.data[i], oldertest::windowByte(i)) << i;

    // One byte more is refused with status -1 and no data, and the link stays usable for the
    // requests below.
    Reply over = c.request(kReadMemory, memoryRequest(1, oldertest::kWindowVirtual, 8193), 8193);
    ASSERT_TRUE(over.ok);
    EXPECT_EQ(over.kind, 0u);
    EXPECT_EQ(over.status, -1);
    EXPECT_EQ(over.dataLen, 0u);
    EXPECT_EQ(over.maxReplyLen, 0u);

    // An observer's write is refused and changes nothing.
    std::uint32_t yields = monitorYields(c);
    // A write request is the memory request followed by its data bytes.
    std::vector<std::uint8_t> write = memoryRequest(1, yields, 4);
    for (std::uint8_t b : {0x11, 0x22, 0x33, 0x44}) write.push_back(b);
    Reply refused = c.request(kWriteMemory, write, 4);
    ASSERT_TRUE(refused.ok);
    EXPECT_EQ(refused.dataLen, 0u);
    // Checked both through the service and in the image file itself.
    EXPECT_EQ(readWord(c, yields), 0x1234ABCDu);
    EXPECT_EQ(oldertest::imageWord(image, yields), 0x1234ABCDu);

    // More than 256 bytes of request data end the link; the next observer is served.
    std::vector<std::uint8_t> text = nettest::expressionRequest("VERIDADOR!Monitor_Yields");
    // Padding with zeros takes the request data to 257 bytes, one past the limit.
    text.resize(257, 0);
    ASSERT_TRUE(c.send(1, kGetExpression, text, 4));
    EXPECT_TRUE(c.closedByServer());
    ASSERT_TRUE(nettest::waitFor([&] { return nettest::listening(port); }));
    RawClient next(port);
    EXPECT_EQ(readWord(next, monitorYields(next)), 0x1234ABCDu);
}

TEST_F(Service, AnObserversWriteEnableLiftsOnlyItsOwnGate)
{
    startService();
    // The observer's .write_enable does not let its memory write through, as the expected output
    // shows.
    Outcome r = observe(".write_enable\ned VERIDADOR!Monitor_Yields 1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Trelvo -- Connected to Trelvo Service \n"
                     "Trelvo -- warning: unable to find initialization file '_trelvo.ini'\n"
                     "    Trelvo is A-OK otherwise\n"
                     "> # Trelvo -- write to memory failed\n"
                     "# Trelvo -- Exiting...\n");
    // The service listens again only once the observer's link is closed.
    ASSERT_TRUE(nettest::waitFor([&] { return nettest::listening(port); }));
    RawClient c(port);
    ASSERT_TRUE(c.connected());
    // The image still holds the fixture value after the refused write.
    EXPECT_EQ(oldertest::imageWord(image, monitorYields(c)), 0x1234ABCDu);
}

TEST_F(Service, APeerOutsideTheAllowedOnesIsLoggedAndRefused)
{
    setRegistry({{"AllowedPeers", "127.0.0.2"}});
    startService();
    RawClient refused(port);
    ASSERT_TRUE(refused.connected());
    EXPECT_TRUE(refused.closedByServer());
    RawClient allowed(port, "127.0.0.2");
    ASSERT_TRUE(allowed.connected());
    EXPECT_EQ(readWord(allowed, monitorYields(allowed)), 0x1234ABCDu);
    // Both attempts are logged in order: the refusal first, then the allowed peer.
    EXPECT_EQ(hosttest::slurp(dir.file("dumps/jtdump_log.txt")),
              "trelvo refused client IP Address:127.0.0.1\ntrelvo client IP Address:127.0.0.2\n");
}

}  // namespace
