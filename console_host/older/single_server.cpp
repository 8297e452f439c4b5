// The older build's server loop: one observer at a time, served in the service's own thread.
// After any link error both devices are closed and opened again, which waits for the next
// observer; the loop ends only when an opening fails.
#include "older/older_build.h"

#include "diagnostics.h"
#include "server.h"

#include <memory>
#include <new>

namespace trelvo::older {

int redirectMainLoop(ConsIntf* row)
{
    DevIntf* front = row->front;
    DevIntf* back = row->back;
    jtPrintf(kDebugInit, "MainLoop started.");
    std::unique_ptr<char[]> rspBuf(new (std::nothrow) char[kMaxReplyData]);
    if (!rspBuf) {
        jtPrintf(0, "Trelvo: Out of memory error when allocating space for rspBuf in redirectMainLoop().\n");
        return 0;
    }
    char request[kMaxRequestData];
    bool firstTime = true;
    // Observers accepted so far; the server stops after serverLimits.clients of them when set.
    unsigned served = 0;
    for (;;) {
        if (!firstTime) {
            back->close(back);
            front->close(front);
        }
        firstTime = false;
        if (serverLimits.clients != 0 && served == serverLimits.clients) return 0;
        if (!openDevices()) return 0;
        ++served;
        for (;;) {
            TcpMsgHeader header{};
            header.maxReplyLen = kMaxRequestData;
            if (!front->rcv(front, &header, request)) {
                jtPrintf(0, "Error in reading TCP pipe\n");
                break;
            }
            std::uint32_t count = 0;
            std::int32_t status = 0;
            if (header.maxReplyLen > kMaxReplyData) {
                jtPrintf(0, "Trelvo: rcvLen %d exceeds maximum\n", header.maxReplyLen);
                status = kTcpRefused;
            } else {
                jtPrintf(kDebugTransfer, "Ioctl Rcvd from Remote:ioctl=%d(0x%x), sendLen=%d(0x%x), rcvLen=%d(0x%x)\n",
                         header.code, header.code, header.dataLen, header.dataLen, header.maxReplyLen,
                         header.maxReplyLen);
                startTime();
                count = back->sendRcv(back, header.code, request, header.dataLen, rspBuf.get(), header.maxReplyLen);
                if (count == 0) {
                    jtPrintf(0, "Error in reading BackEnd(%s)\n", back->name);
                } else {
                    endTime("Reading From jtrace driver");
                    jtPrintf(kDebugTransfer, "rcvLen from Jtrace Driver=%d(%x)\n", count, count);
                }
            }
            TcpMsgHeader answer{kTcpReply, header.code, count, 0, status};
            startTime();
            if (!front->send(front, &answer, rspBuf.get())) {
                jtPrintf(0, "Error in Sending through TCP pipe\n");
                break;
            }
            endTime("Send time");
            jtPrintf(kDebugTransfer, "Response sent(len=%d).\n", count);
        }
    }
}

}  // namespace trelvo::older
