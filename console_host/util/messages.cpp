#include "util/strings.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace trelvo {

void ntErrorMsg(const char* text)
{
    int code = errno;
    if (text) std::fputs(text, stdout);
    // Null for a code the system has no text for.
    const char* system = strerrordesc_np(code);
    if (!system) std::printf("unable to format message number 0x%08X\n", static_cast<unsigned>(code));
    else std::printf("%s\n", system);
    // A server's output is a file or a pipe: its messages must not wait in the buffer.
    std::fflush(stdout);
}

void warnMsg(const char* format, ...)
{
    std::printf("?%s-W-", "*unk*");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

}  // namespace trelvo
