// The console server spoken to directly in its message format: limits, refusals, peers.
#include "net_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using nettest::RawClient;
using nettest::Reply;
using nettest::Roles;

constexpr std::uint32_t kGetExpression = 0x73220;
constexpr std::uint32_t kReadMemory = 0x73224;
constexpr std::uint32_t kWriteMemory = 0x7322C;
constexpr std::uint32_t kVirtual = 1;
constexpr std::uint64_t kWindowVirtual = 0x10000000;  // the fixture's cache window, at hosttest::kWindowPhysical

class Server : public Roles {
protected:
    std::uint64_t monitorYields(RawClient& c)
    {
        Reply r = c.request(kGetExpression, nettest::expressionRequest("VERIDADOR!Monitor_Yields"), 8);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.dataLen, 8u);
        std::uint64_t value = 0;
        if (r.data.size() == 8) std::memcpy(&value, r.data.data(), 8);
        return value;
    }
    std::uint32_t readWord(RawClient& c, std::uint64_t address)
    {
        Reply r = c.request(kReadMemory, nettest::memoryRequest(kVirtual, address, 4), 4);
        std::uint32_t value = 0;
        if (r.ok && r.data.size() == 4) std::memcpy(&value, r.data.data(), 4);
        return value;
    }
    std::string statusLog() { return hosttest::slurp(dir.file("dumps/jtdump_log.txt")); }
};

TEST_F(Server, AnswersUpTo4096BytesAndRefusesMore)
{
    auto server = startServer(1);
    RawClient c(port);
    ASSERT_TRUE(c.connected());

    Reply big = c.request(kReadMemory, nettest::memoryRequest(kVirtual, kWindowVirtual, 4096), 4096);
    ASSERT_TRUE(big.ok);
    EXPECT_EQ(big.kind, 0u);
    EXPECT_EQ(big.code, kReadMemory);
    EXPECT_EQ(big.status, 0);
    ASSERT_EQ(big.dataLen, 4096u);
    for (std::uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(big.data[i], hosttest::windowByte(i)) << i;

    Reply refused = c.request(kReadMemory, nettest::memoryRequest(kVirtual, kWindowVirtual, 4097), 4097);
    ASSERT_TRUE(refused.ok);
    EXPECT_EQ(refused.kind, 0u);
    EXPECT_EQ(refused.code, kReadMemory);
    EXPECT_EQ(refused.dataLen, 0u);
    EXPECT_EQ(refused.maxReplyLen, 0u);
    EXPECT_EQ(refused.status, -1);

    // The connection goes on: a symbol, and the words there.
    std::uint64_t address = monitorYields(c);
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
    RawClient bad(port), good(port);
    ASSERT_TRUE(bad.connected() && good.connected());

    // 256 bytes of request data are served.
    std::vector<std::uint8_t> text = nettest::expressionRequest("VERIDADOR!Monitor_Yields");
    text.resize(256, 0);
    Reply full = bad.request(kGetExpression, text, 8);
    EXPECT_EQ(full.dataLen, 8u);

    text.resize(257, 0);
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
    std::vector<std::uint8_t> write = nettest::memoryRequest(kVirtual, address, 4);
    write.insert(write.end(), {0x11, 0x22, 0x33, 0x44});
    Reply r = c.request(kWriteMemory, write, 4);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.dataLen, 0u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readWord(c, address), 0x1234ABCDu);
    c.close();
    server->wait();
    EXPECT_NE(server->out().find("sendRcvJtraceDevice: IOCTL_JTRACE_WRITE_MEMORY,  failed address 0x"),
              std::string::npos)
        << server->out();
    EXPECT_NE(server->out().find("Permission denied"), std::string::npos) << server->out();
}

TEST_F(Server, ListensOnlyWhereConfiguredAndServesOnlyAllowedPeers)
{
    std::filesystem::create_directory(dir.file("dumps"));
    nettest::setRegistry(dir, {{"AllowedPeers", "127.0.0.2"}});
    auto server = startServer(2);
    // Bound to 127.0.0.1 alone by default.
    EXPECT_FALSE(RawClient(port, nullptr, "127.0.0.2").connected());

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
    EXPECT_EQ(statusLog(), "trelvo refused client IP Address:127.0.0.1\ntrelvo client IP Address:127.0.0.2\n");
}

struct BadSetting {
    const char* value;
    const char* text;
    const char* message;
};

void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.value << "=" << c.text; }

class Settings : public Roles, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(Settings, ABadValueStopsTheServer)
{
    const BadSetting& c = GetParam();
    nettest::setRegistry(dir, {{c.value, c.text}});
    auto server = startServer(1);
    EXPECT_EQ(server->wait(), 0);
    EXPECT_FALSE(nettest::listening(port));
    EXPECT_NE(server->out().find(c.message), std::string::npos) << server->out();
}

INSTANTIATE_TEST_SUITE_P(
    Values, Settings,
    ::testing::Values(BadSetting{"ListenAddress", "any", "Trelvo -- ListenAddress is not an IPv4 address: 'any'\n"},
                      BadSetting{"AllowedPeers", "10.0.0.0/33",
                                 "Trelvo -- AllowedPeers holds no address or network: '10.0.0.0/33'\n"},
                      BadSetting{"AllowedPeers", " , ", "Trelvo -- AllowedPeers holds no address or network: ' , '\n"}),
    [](const ::testing::TestParamInfo<BadSetting>& info) { return "case" + std::to_string(info.index); });

TEST_F(Server, AFifthClientEndsTheOldestOfItsOwnAddressOnly)
{
    auto server = startServer(6);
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
    mine.clear();
    other.close();
    EXPECT_EQ(server->wait(), 0);
}

TEST_F(Server, ClientsReadInParallelEachGettingItsOwnReplies)
{
    constexpr int kClients = 4;
    auto server = startServer(kClients);
    std::vector<std::thread> threads;
    std::vector<int> wrong(kClients, 0);
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            RawClient c(port);
            for (int round = 0; round < 200; ++round) {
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
