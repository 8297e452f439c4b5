/*
 * Formats driver messages with vformat_text and prints them. Error lines always go to standard
 * output, and also to the debug stream when one is open and verbosity is at least 1. Debug lines
 * appear only when verbosity reaches their level.
 */
#include "analysis_driver/messages.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/text.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace hessel {

void error_line(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat_text(fmt, ap);
    va_end(ap);
    fprintf(stdout, "ERROR: %s\n", text.c_str());
    if (driver.debug_stream && driver.verbosity > 0)
        fprintf(driver.debug_stream, "ERROR: %s\n", text.c_str());
}

void debug_line(int level, const char* fmt, ...)
{
    if (driver.verbosity < level)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat_text(fmt, ap);
    va_end(ap);
    fprintf(driver.debug_stream ? driver.debug_stream : stdout, "DEBUG: %s\n", text.c_str());
}

}  // namespace hessel
