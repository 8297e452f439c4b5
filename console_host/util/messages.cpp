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
    if (!system) {
        std::printf("unable to format message number 0x%08X\n", static_cast<unsigned>(code));
        return;
    }
    std::printf("%s\n", system);
}

void warnMsg(const char* format, ...)
{
    std::printf("?%s-W-", "*unk*");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

}  // namespace trelvo
