// The TCP device: the observer's link to its server, and the server's listening end.
#pragma once

#include "devices.h"

namespace trelvo {

// Refused and timed-out connection attempts are retried after waitMs, for ever.
struct TcpConnectRetry {
    unsigned waitMs = 3000;
};
extern TcpConnectRetry tcpConnectRetry;

// The server ends a connection whose message, once begun, has not come whole within messageMs;
// an accept that fails for want of descriptors or memory is tried again after acceptRetryMs.
// The program takes messageMs from $TRELVO_MESSAGE_LIMIT_MS.
struct TcpTimeLimits {
    unsigned messageMs = 30000;
    unsigned acceptRetryMs = 100;
};
extern TcpTimeLimits tcpTimeLimits;
constexpr const char* kMessageLimitVariable = "TRELVO_MESSAGE_LIMIT_MS";

// The value of linkLost after the user abandoned a request with Ctrl-C.
constexpr std::uint32_t kLinkAbandoned = 2;

// Waits ms; false as soon as Ctrl-C is pressed (the flag stays set).
bool waitUnlessCtrlC(unsigned ms);

bool initTcp(DevIntf* device);
// Observer: connects to the server. Server: binds the listening socket to the configured
// address and the port.
bool openTcp(DevIntf* device);
// Server: accepts one client. True with dataSocket holding the connection, or with dataSocket
// -1 when the peer is not allowed (it has been logged and the connection closed). A shortage
// of descriptors or memory is waited out; false only when the listening socket fails.
bool acceptTcp(DevIntf* device);
bool closeTcp(DevIntf* device);
// Header and data; 20 + dataLen, or 0 when sending failed.
int sendTcp(DevIntf* device, TcpMsgHeader* header, const char* buffer);
// One message into header and buffer; the header's maxReplyLen gives the buffer's capacity.
// 20 + dataLen, or 0 with dataLen 0 and status 0 (closed between messages) or a receive status.
int rcvTcp(DevIntf* device, TcpMsgHeader* header, char* buffer);
// Exactly count bytes; count, or 0 when the peer closed or the receive failed.
int rcvTcpBytes(DevIntf* device, char* buffer, int count);
std::uint32_t sendRcvTcp(DevIntf* device, std::uint32_t code, const void* request, std::uint32_t requestLength,
                         void* reply, std::uint32_t replyCapacity);

}  // namespace trelvo
