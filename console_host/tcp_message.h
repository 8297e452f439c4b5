// The header in front of every message between observer and server, little-endian, no padding.
// The console device uses it as its line descriptor too: maxReplyLen carries the line's
// capacity, then its length.
#pragma once

#include <cstdint>

namespace trelvo {

struct TcpMsgHeader {
    std::uint32_t kind;  // 1 request, 0 reply
    std::uint32_t code;
    std::uint32_t dataLen;
    std::uint32_t maxReplyLen;
    std::int32_t status;
};
static_assert(sizeof(TcpMsgHeader) == 20);

constexpr std::uint32_t kTcpReply = 0;
constexpr std::uint32_t kTcpRequest = 1;

// Request data a server receives; reply data a server sends.
constexpr std::uint32_t kMaxRequestData = 256;
constexpr std::uint32_t kMaxReplyData = 4096;

// The reply status when the server refused the request's maxReplyLen.
constexpr std::int32_t kTcpRefused = -1;
// Statuses of a failed receive, kept by the receiver and never sent: the header came
// incomplete, the announced data is longer than the receiver's buffer, the data came incomplete.
constexpr std::int32_t kRcvHeaderIncomplete = 100;
constexpr std::int32_t kRcvDataTooLong = 101;
constexpr std::int32_t kRcvDataIncomplete = 102;
// The observer gave up waiting for a reply (Ctrl-C).
constexpr std::int32_t kRcvInterrupted = 103;

}  // namespace trelvo
