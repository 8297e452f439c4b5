// The header in front of every message between observer and server. The console device uses
// it as its line descriptor too: maxReplyLen carries the line's capacity, then its length.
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

}  // namespace trelvo
