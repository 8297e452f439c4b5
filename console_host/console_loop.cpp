// The main loop of the local and observer roles: prompt, read, run, and after a lost link
// reconnect and run the interrupted command again.
#include "console_device.h"

#include "callbacks.h"
#include "diagnostics.h"
#include "host_build.h"
#include "output.h"
#include "source_files.h"
#include "startup.h"
#include "tcp_device.h"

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

// A time-stamped companion line, in a build that prints them.
void printStamped(const char* format)
{
    if (!hostBuild().stampedLinkLines) return;
    char stamp[64];
    stampNow(stamp, sizeof stamp);
    jtPrintf(0, format, stamp);
}

void printConnected()
{
    jtPrintf(0, "Trelvo -- Connected to Trelvo Service \n");
    printStamped("%s  Connected ....\n");
}

// Why a start-up file is not run.
struct StartupFileRefusal {
    StartupFileCheck check;
    const char* reason;
};
constexpr StartupFileRefusal kStartupFileRefusals[] = {
    {kStartupFileNotRegular, "it is not a regular file"},
    {kStartupFileForeignOwner, "it belongs to another user"},
    {kStartupFileWritableByOthers, "others may write to it"},
};

bool startupFileMayRun(const char* path)
{
    StartupFileCheck check = checkStartupFile(path);
    for (const StartupFileRefusal& r : kStartupFileRefusals)
        if (r.check == check) {
            jtPrintf(0, "Trelvo -- start-up file '%s' skipped: %s\n", path, r.reason);
            return false;
        }
    return true;
}

// Reconnects a lost link so that the interrupted command can run again: at once the first time,
// then every few seconds like the first connect, until it works or Ctrl-C stops it (the link
// then stays lost and the prompt comes back). False when stopped.
bool reconnect(DevIntf* back, unsigned* attempts)
{
    for (;;) {
        bool stopped = back->linkLost == kLinkAbandoned || ctrlCFlag;
        if (!stopped && (*attempts)++ > 0) stopped = !waitUnlessCtrlC(tcpConnectRetry.waitMs);
        if (stopped) {
            if (JtCheckControlC()) jtPrintf(0, "Trelvo -- Reconnecting stopped by Ctrl-C\n");
            back->linkLost = 1;
            return false;
        }
        jtPrintf(0, "Trelvo -- Disconnected from Trelvo Service. Reconnecting ....\n");
        printStamped("%s  Reconnecting ....\n");
        back->close(back);
        if (back->open(back)) {
            printConnected();
            return true;
        }
        back->linkLost = 1;
    }
}

// Output is held for the loop's time (see holdConsoleOutput) and written when it ends.
struct HeldOutput {
    HeldOutput() { holdConsoleOutput(true); }
    ~HeldOutput() { holdConsoleOutput(false); }
};

}  // namespace

int consMainLoop(ConsIntf* row)
{
    if (!openDevices()) return -1;
    HeldOutput held;
    printConnected();

    DevIntf* front = row->front;
    DevIntf* back = row->back;
    TcpMsgHeader header{};
    char line[kWorkBufLen + 4];

    if (sourceFile[0] != '\0') {
        bool opened = false;
        if (startupFileMayRun(sourceFile)) {
            std::snprintf(line, sizeof line, ".source %s \r\n", sourceFile);
            header.maxReplyLen = static_cast<std::uint32_t>(std::strlen(line));
            if (!front->process(front, &header, line)) {
                jtPrintf(0, "Trelvo -- Error in reading Console2\n");
                return 0;
            }
            opened = srcShareIndex >= 0;
        }
        // The default start-up file is optional; one named by -f that did not run is a failure
        // the session's exit code tells.
        if (!opened && sourceFileNamed) sourceFileFailed = true;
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
        unsigned attempts = 0;  // reconnections for this command
        for (;;) {
            bool goOn = front->process(front, &header, line);
            flushConsole();
            if (!goOn) {
                back->close(back);
                return 0;
            }
            if (!back->linkLost || NoReconnect) break;
            if (!reconnect(back, &attempts)) break;
            std::snprintf(line, sizeof line, "%.*s", kWorkBufLen - 1, Jt_PrevCmd);
            header.maxReplyLen = static_cast<std::uint32_t>(std::strlen(line));
        }
    }
}

}  // namespace trelvo
