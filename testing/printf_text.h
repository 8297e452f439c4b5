// An expected line written with the printf text the command's format turns into here ("%I64X" is
// "%llX", "%p" and "%I64x" "%llx"), so that a test states the format rather than its result.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace testkit {

// The text, cut at 1023 characters.
[[gnu::format(printf, 1, 2)]] inline std::string printfText(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace testkit
