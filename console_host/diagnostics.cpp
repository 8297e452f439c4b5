/*
 * Prints the host's diagnostics and times requests. jtPrintf drops a message whose nonzero mask
 * shares no bit with effectiveDebugMode and formats the rest with msfmt. It sends the result to
 * the event log in roles 2 and 3, or to standard output otherwise. startTime and endTime keep a
 * per-thread sample taken from the real-time clock.
 */
#include "diagnostics.h"

#include "devices.h"
#include "output.h"
#include "service.h"
#include "startup.h"

#include "msfmt/msfmt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace trelvo {

std::uint32_t effectiveDebugMode = 0;

namespace {

struct Sample {
    int seconds = 0;
    int milliseconds = 0;
};

// Seconds of the minute and milliseconds, as the platform's system time gives them.
Sample now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm parts{};
    gmtime_r(&ts.tv_sec, &parts);
    // Seconds of the UTC minute and whole milliseconds: tv_nsec 123456789 gives 123. Seconds wrap
    // at 60, so an end sample may read smaller than its start.
    return {parts.tm_sec, static_cast<int>(ts.tv_nsec / 1000000)};
}

thread_local Sample started;

bool toEventLog()
{
    // Invocation type 'S', or no role yet, always goes to standard output.
    if (invokeType == 'S' || !cons_p) return false;
    return cons_p->consType == 2 || cons_p->consType == 3;
}

}  // namespace

void jtPrintf(std::uint32_t mask, const char* format, ...)
{
    // Filtered before formatting: the server passes here twice per request with the mask off.
    if (mask != 0 && (mask & effectiveDebugMode) == 0) return;
    char printBuf[kPrintBufSize];
    va_list args;
    va_start(args, format);
    msfmt::vformat(printBuf, sizeof printBuf, format, args);
    va_end(args);

    if (toEventLog()) {
        AddToMessageLog(printBuf);
        return;
    }
    std::size_t length = std::strlen(printBuf);
    std::fputs(printBuf, stdout);
    if (length == 0 || printBuf[length - 1] != '\n') std::fputc('\n', stdout);
    consoleWritten();
}

void startTime()
{
    if (effectiveDebugMode & kDebugTiming) started = now();
}

void endTime(const char* label)
{
    if (!(effectiveDebugMode & kDebugTiming)) return;
    Sample ended = now();
    jtPrintf(kDebugTiming, "%s:start=%d:%d,end=%d:%d\n", label, started.seconds, started.milliseconds,
             ended.seconds, ended.milliseconds);
}

}  // namespace trelvo
