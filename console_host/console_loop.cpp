// The main loop of the local and observer roles: prompt, read, run, and after a lost link
// reconnect and run the interrupted command again.
#include "console_device.h"

#include "callbacks.h"
#include "diagnostics.h"
#include "output.h"
#include "startup.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace trelvo {
namespace {

void stampNow(char* stamp, std::size_t size)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, size, "%Y-%m-%dt%X", &local);
}

void printStamped(const char* format)
{
    char stamp[64];
    stampNow(stamp, sizeof stamp);
    jtPrintf(0, format, stamp);
}

void printConnected()
{
    jtPrintf(0, "Trelvo -- Connected to Trelvo Service \n");
    printStamped("%s  Connected ....\n");
}

}  // namespace

int consMainLoop(ConsIntf* row)
{
    if (!openDevices()) return -1;
    printConnected();

    DevIntf* front = row->front;
    DevIntf* back = row->back;
    TcpMsgHeader header{};
    char line[kWorkBufLen + 4];

    if (sourceFile[0] != '\0') {
        std::snprintf(line, sizeof line, ".source %s \r\n", sourceFile);
        header.maxReplyLen = static_cast<std::uint32_t>(std::strlen(line));
        if (!front->process(front, &header, line)) {
            jtPrintf(0, "Trelvo -- Error in reading Console2\n");
            return 0;
        }
    }

    for (;;) {
        Jtdprintf(Jt_writeEnabled ? "# " : "> ");
        header.maxReplyLen = kWorkBufLen;
        if (!front->rcv(front, &header, line)) {
            // The end of the input quits like "q".
            if (header.status != kConsoleInputEnded) jtPrintf(0, "Trelvo -- Error in reading Console\n");
            back->close(back);
            return 0;
        }
        for (;;) {
            if (!front->process(front, &header, line)) {
                back->close(back);
                return 0;
            }
            if (!back->linkLost || NoReconnect) break;
            jtPrintf(0, "Trelvo -- Disconnected from Trelvo Service. Reconnecting ....\n");
            printStamped("%s  Reconnecting ....\n");
            back->close(back);
            back->open(back);
            printConnected();
            std::snprintf(line, sizeof line, "%.*s", kWorkBufLen - 1, Jt_PrevCmd);
            header.maxReplyLen = static_cast<std::uint32_t>(std::strlen(line));
        }
    }
}

}  // namespace trelvo
