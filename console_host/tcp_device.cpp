#include "tcp_device.h"

#include "diagnostics.h"

namespace trelvo {

// The TCP link is not served yet: the device cannot be prepared, so the observer and server
// roles end at start-up with this message.
bool initTcp(DevIntf*)
{
    jtPrintf(0, "Trelvo -- the TCP device is not available in this build\n");
    return false;
}

bool openTcp(DevIntf*) { return false; }
bool closeTcp(DevIntf*) { return true; }

std::uint32_t sendRcvTcp(DevIntf*, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t) { return 0; }

int rcvTcp(DevIntf*, TcpMsgHeader* header, char*)
{
    header->dataLen = 0;
    return 0;
}

int sendTcp(DevIntf*, TcpMsgHeader*, const char*) { return 0; }

}  // namespace trelvo
