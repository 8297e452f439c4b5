#include "output.h"

#include "host_build.h"
#include "util/strings.h"

#include "msfmt/msfmt.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>
#include <ctime>
#include <unistd.h>

namespace trelvo {

int Jt_hLogFile = -1;
bool Jt_logToFile = true;
bool Jt_logToCon = false;

namespace {

std::atomic<bool> holding{false};
// When the oldest held output was written, in milliseconds of the coarse clock (a few
// milliseconds fine, and cheap enough to ask on every output call); 0 when nothing is held. A
// console server's threads write beside the console.
std::atomic<std::int64_t> heldSince{0};

std::int64_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;  // never 0
}

int msLeft(std::int64_t since)
{
    std::int64_t left = kConsoleFlushMs - (nowMs() - since);
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void holdConsoleOutput(bool hold)
{
    holding = hold;
    if (!hold) flushConsole();
}

void flushConsole()
{
    heldSince = 0;
    std::fflush(stdout);
}

void consoleWritten()
{
    if (!holding) {
        std::fflush(stdout);
        return;
    }
    std::int64_t none = 0;
    if (!heldSince.compare_exchange_strong(none, nowMs())) flushConsoleIfDue();
}

// Runs in a signal handler, so stdio's own flush (which takes the stream's lock) is not used:
// the bytes between the buffer's write base and write pointer (glibc's stream fields) go out
// with write(2). The stream is left as it is; the process is about to end.
void writeHeldConsoleOutput()
{
    if (!holding) return;
    const int savedErrno = errno;
    const char* at = stdout->_IO_write_base;
    const char* end = stdout->_IO_write_ptr;
    while (at != nullptr && at < end) {
        ssize_t n = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(end - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
    }
    errno = savedErrno;
}

void flushConsoleIfDue()
{
    std::int64_t since = heldSince;
    if (since != 0 && msLeft(since) == 0) flushConsole();
}

int consoleFlushDueMs()
{
    std::int64_t since = heldSince;
    if (since == 0 && __fpending(stdout) == 0) return -1;
    return since == 0 ? 0 : msLeft(since);
}

void Jtdprintf(const char* format, ...)
{
    char text[kOutputBufSize];
    va_list args;
    va_start(args, format);
    msfmt::Options options;
    if (hostBuild().narrowPointers) options.pointer = msfmt::PointerWidth::Bits32;
    std::size_t length = msfmt::vformat(text, sizeof text, format, args, options);
    va_end(args);
    if (Jt_hLogFile < 0 || Jt_logToCon) {
        std::fwrite(text, 1, length, stdout);
        consoleWritten();
    }
    if (Jt_hLogFile >= 0 && Jt_logToFile) _writeFile(text, length);
}

void _writeFile(const char* text) { _writeFile(text, std::strlen(text)); }

void _writeFile(const char* text, std::size_t textLength)
{
    char converted[kOutputBufSize];
    const char* bytes = converted;
    std::size_t length = 0;
    long count = -1;
    if (textLength < sizeof converted) {
        std::memcpy(converted, text, textLength);
        count = unix2dos_n(converted, textLength, sizeof converted);
    }
    if (count < 0) {
        std::printf("Trelvo -- _writeFile buffer overrun, output truncated\n");
        bytes = text;
        length = textLength;
    } else {
        length = static_cast<std::size_t>(count);
    }
    while (length > 0) {
        ssize_t n = ::write(Jt_hLogFile, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ntErrorMsg("Trelvo -- log write failed\n\t");
            closeLogFile();
            return;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void closeLogFile()
{
    if (Jt_hLogFile >= 0) ::close(Jt_hLogFile);
    Jt_hLogFile = -1;
    Jt_logToFile = false;
}

}  // namespace trelvo
