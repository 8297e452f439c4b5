// The TCP device's messages over a socket pair: the device on one end, raw bytes on the other.
#include "tcp_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using trelvo::TcpMsgHeader;

// Copies the five header words in host byte order as 20 bytes, then appends the data.
std::vector<std::uint8_t> message(std::uint32_t kind, std::uint32_t code, std::uint32_t dataLen, std::uint32_t maxReply,
                                  std::int32_t status, const std::vector<std::uint8_t>& data)
{
    std::uint32_t words[5] = {kind, code, dataLen, maxReply, static_cast<std::uint32_t>(status)};
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(words), reinterpret_cast<std::uint8_t*>(words) + 20);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// The device sends and receives on fds[0]; the test acts as the peer on fds[1].
class Framing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        device.dataSocket = fds[0];
    }
    void TearDown() override
    {
        ::close(fds[0]);
        // A test may already have closed fds[1] and set it to -1.
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void peerWrites(const std::vector<std::uint8_t>& bytes, bool thenClose)
    {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        if (thenClose) {
            ::close(fds[1]);
            fds[1] = -1;
        }
    }
    // Loops because a stream read can return fewer bytes than asked; a close or error ends it
    // early with what did arrive.
    std::vector<std::uint8_t> peerReads(std::size_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        std::size_t got = 0;
        while (got < count) {
            ssize_t n = ::read(fds[1], bytes.data() + got, count - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    int fds[2] = {-1, -1};
    trelvo::DevIntf device{};
};

TEST_F(Framing, SendPutsTheHeaderLittleEndianBeforeTheData)
{
    // Code 0x73224 goes out as bytes 24 32 07 00, maxReply 4096 as 00 10 00 00, and status -1 as
    // four FF bytes.
    TcpMsgHeader h{1, 0x73224, 3, 4096, -1};
    // 20 header bytes plus 3 data bytes give 23.
    EXPECT_EQ(trelvo::sendTcp(&device, &h, "abc"), 23);
    EXPECT_EQ(peerReads(23), (std::vector<std::uint8_t>{1, 0, 0, 0, 0x24, 0x32, 0x07, 0, 3, 0, 0, 0, 0, 0x10, 0, 0,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}));
}

struct Received {
    const char* title;
    std::vector<std::uint8_t> bytes;  // what the peer sends before closing
    std::uint32_t capacity;
    int result;
    std::int32_t status;
    std::uint32_t dataLen;
};

void PrintTo(const Received& c, std::ostream* os) { *os << c.title; }

class Receiving : public Framing, public ::testing::WithParamInterface<Received> {};

TEST_P(Receiving, GivesTheMessageOrWhyNot)
{
    const Received& c = GetParam();
    peerWrites(c.bytes, true);
    // Every field starts at 9, so a field rcvTcp leaves alone shows; maxReplyLen is the buffer
    // size, and the buffer has 16 spare bytes.
    TcpMsgHeader h{9, 9, 9, c.capacity, 9};
    std::vector<char> buffer(c.capacity + 16, 0);
    EXPECT_EQ(trelvo::rcvTcp(&device, &h, buffer.data()), c.result);
    EXPECT_EQ(h.status, c.status);
    EXPECT_EQ(h.dataLen, c.dataLen);
    if (c.result > 0) {
        EXPECT_EQ(std::memcmp(buffer.data(), c.bytes.data() + 20, c.dataLen), 0);
    }
}

// A whole message returns 28 (20+8); an empty reply returns 20 with status -1; a close before any
// byte returns 0 with status 0; a short header, data over capacity and short data each return 0,
// with status 100, 101 and 102.
INSTANTIATE_TEST_SUITE_P(
    Messages, Receiving,
    ::testing::Values(Received{"whole", message(0, 0x73220, 8, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}), 8, 28, 0, 8},
                      Received{"empty", message(0, 0x73224, 0, 0, -1, {}), 8, 20, -1, 0},
                      Received{"closed_between_messages", {}, 8, 0, 0, 0},
                      Received{"header_cut_short", std::vector<std::uint8_t>(10, 0), 8, 0, 100, 0},
                      Received{"data_longer_than_the_buffer", message(1, 0x73220, 9, 8, 0, std::vector<std::uint8_t>(9)),
                               8, 0, 101, 0},
                      Received{"data_cut_short", message(0, 0x73224, 8, 0, 0, {1, 2, 3}), 8, 0, 102, 0}),
    [](const ::testing::TestParamInfo<Received>& info) { return info.param.title; });

TEST_F(Framing, BytesArrivingInPiecesAreCollected)
{
    std::thread writer([this] {
        for (char c : std::string("0123456789")) {
            ASSERT_EQ(::write(fds[1], &c, 1), 1);
            usleep(1000);
        }
    });
    char buffer[10];
    // Ten one-byte writes, 1 ms apart, are gathered by a single call.
    EXPECT_EQ(trelvo::rcvTcpBytes(&device, buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    writer.join();
    peerWrites({'x'}, true);
    // When the peer sends one byte and closes while two are asked for, the call returns 0 rather
    // than 1.
    EXPECT_EQ(trelvo::rcvTcpBytes(&device, buffer, 2), 0) << "closed before the count";
}

struct Exchange {
    const char* title;
    std::vector<std::uint8_t> reply;
    std::uint32_t result;
    std::uint32_t linkLost;
};

void PrintTo(const Exchange& c, std::ostream* os) { *os << c.title; }

class Exchanging : public Framing, public ::testing::WithParamInterface<Exchange> {};

TEST_P(Exchanging, OneRequestOneReply)
{
    const Exchange& c = GetParam();
    std::vector<std::uint8_t> request;
    std::thread server([&] {
        // Reads the whole 25-byte request before replying, so it can be checked later: kind 1,
        // data length 5 ("name" and its terminator), max reply 8.
        request = peerReads(20 + 5);
        peerWrites(c.reply, true);
    });
    char reply[8] = {};
    EXPECT_EQ(trelvo::sendRcvTcp(&device, 0x73220, "name", 5, reply, sizeof reply), c.result);
    server.join();
    EXPECT_EQ(request, message(1, 0x73220, 5, 8, 0, {'n', 'a', 'm', 'e', 0}));
    EXPECT_EQ(device.linkLost, c.linkLost);
}

// A refusal returns 0 but keeps the link; a reply longer than the buffer, or cut short, returns 0
// and sets linkLost.
INSTANTIATE_TEST_SUITE_P(
    Replies, Exchanging,
    ::testing::Values(Exchange{"answered", message(0, 0x73220, 8, 0, 0, std::vector<std::uint8_t>(8, 7)), 8, 0},
                      Exchange{"refused_by_the_server", message(0, 0x73220, 0, 0, -1, {}), 0, 0},
                      Exchange{"longer_than_asked", message(0, 0x73220, 9, 0, 0, std::vector<std::uint8_t>(9)), 0, 1},
                      Exchange{"cut_short", message(0, 0x73220, 8, 0, 0, {1}), 0, 1}),
    [](const ::testing::TestParamInfo<Exchange>& info) { return info.param.title; });

TEST_F(Framing, AClosedLinkIsMarkedLost)
{
    ::close(fds[1]);
    fds[1] = -1;
    char reply[8];
    // Writing to a peer that has already closed returns 0 and marks the link lost.
    EXPECT_EQ(trelvo::sendRcvTcp(&device, 0x73220, "x", 2, reply, sizeof reply), 0u);
    EXPECT_EQ(device.linkLost, 1u);
}

// The server takes what has come of a begun message at once and waits, within the message's
// time limit, for the rest: data that lags behind its header, in two pieces, still arrives whole.
TEST_F(Framing, TheServerWaitsForDataThatLagsBehindItsHeader)
{
    // The device gets an owner with consType 2, the server side that waits for the rest of a
    // message it has begun to receive.
    trelvo::ConsIntf server{};
    server.consType = 2;
    device.owner = &server;
    std::vector<std::uint8_t> header = message(1, 0x73224, 6, 4096, 0, {});
    std::thread writer([&] {
        ASSERT_EQ(::write(fds[1], header.data(), 20), 20);
        ASSERT_EQ(::write(fds[1], "ab", 2), 2);
        // A 20 ms gap between the two pieces of data.
        usleep(20000);
        ASSERT_EQ(::write(fds[1], "cdef", 4), 4);
    });
    TcpMsgHeader h{9, 9, 9, 256, 9};
    char buffer[256] = {};
    // 26 is the 20 header bytes plus the 6 data bytes.
    EXPECT_EQ(trelvo::rcvTcp(&device, &h, buffer), 26);
    writer.join();
    EXPECT_EQ(h.code, 0x73224u);
    EXPECT_EQ(h.dataLen, 6u);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
}

}  // namespace
