// The TCP device between observer and server.
#pragma once

#include "devices.h"

namespace trelvo {

bool initTcp(DevIntf* device);
bool openTcp(DevIntf* device);
bool closeTcp(DevIntf* device);
std::uint32_t sendRcvTcp(DevIntf* device, std::uint32_t code, const void* request, std::uint32_t requestLength,
                         void* reply, std::uint32_t replyCapacity);
int rcvTcp(DevIntf* device, TcpMsgHeader* header, char* buffer);
int sendTcp(DevIntf* device, TcpMsgHeader* header, const char* buffer);

}  // namespace trelvo
