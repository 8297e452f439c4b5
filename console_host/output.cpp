#include "output.h"

#include "host_build.h"
#include "util/strings.h"

#include "msfmt/msfmt.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace trelvo {

int Jt_hLogFile = -1;
bool Jt_logToFile = true;
bool Jt_logToCon = false;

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
        std::fflush(stdout);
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
