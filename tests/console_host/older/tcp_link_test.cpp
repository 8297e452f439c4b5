// The older build's message receive over a socket pair: its statuses for a message that does
// not come whole.
#include "older/older_build.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// What rcvTcp returned and the status it left in the header.
struct Received {
    int result;
    std::int32_t status;
};

// What one receive makes of these bytes, sent before the other end closes.
Received receive(const std::vector<std::uint8_t>& bytes, std::uint32_t capacity)
{
    // The writer is closed after the bytes so the receiver meets end of stream instead of
    // blocking.
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    if (!bytes.empty()) {
        EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    ::close(fds[1]);
    trelvo::DevIntf device{};
    device.dataSocket = fds[0];
    trelvo::TcpMsgHeader header{};
    // maxReplyLen serves as the receive capacity; the buffer has the same size.
    header.maxReplyLen = capacity;
    std::vector<char> buffer(capacity);
    int result = trelvo::older::rcvTcp(&device, &header, buffer.data());
    ::close(fds[0]);
    return {result, header.status};
}

// A 20-byte header of five 32-bit words in host order, dataLen being the third.
std::vector<std::uint8_t> header(std::uint32_t dataLen)
{
    std::uint32_t words[5] = {1, 0x73220, dataLen, 4, 0};
    return {reinterpret_cast<std::uint8_t*>(words), reinterpret_cast<std::uint8_t*>(words) + 20};
}

TEST(OlderReceive, StatusesOfAMessageThatDoesNotComeWhole)
{
    std::vector<std::uint8_t> partial = header(0);
    // 7 of the 20 header bytes.
    partial.resize(7);
    std::vector<std::uint8_t> shortData = header(10);
    shortData.insert(shortData.end(), {1, 2, 3});
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t capacity;
        std::int32_t status;
    } cases[] = {
        {"closed between messages", {}, 256, 0},
        {"part of a header", partial, 256, 0},
        {"more data than the buffer holds", header(300), 256, 101},
        {"part of the data", shortData, 256, 102},
    };
    for (const auto& c : cases) {
        Received r = receive(c.bytes, c.capacity);
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    std::vector<std::uint8_t> whole = header(3);
    whole.insert(whole.end(), {'a', 'b', 0});
    Received r = receive(whole, 256);
    // A whole message returns its size: 20 header bytes plus 3 data bytes give 23.
    EXPECT_EQ(r.result, 23);
}

}  // namespace
