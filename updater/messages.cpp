/*
 * Defines the process-wide flag, debug and test values and the output helpers that read them.
 * Errors and debug lines go to standard error with a prefix, while progress dots and "failed." go
 * to standard output and are flushed at once.
 */
#include "updater/messages.h"

#include "updater/globals.h"

#include <cstdarg>
#include <cstdio>

namespace pavick {

uint32_t flags = 0;
int debugf = 0;
int testf = 0;

namespace {

void print_line(const char* prefix, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));

void print_line(const char* prefix, const char* fmt, va_list ap)
{
    fputs(prefix, stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
}

}  // namespace

void print_error(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    print_line("ERROR: ", fmt, ap);
    va_end(ap);
}

void print_debug(const char* fmt, ...)
{
    if (!debugf)
        return;
    va_list ap;
    va_start(ap, fmt);
    print_line("DEBUG: ", fmt, ap);
    va_end(ap);
}

void progress()
{
    if (flags & FLAG_QUIET)
        return;
    fputc('.', stdout);
    fflush(stdout);
    // Recorded so that clean_up ends the line of dots with a newline.
    flags |= FLAG_DOTS;
}

void fail()
{
    if ((flags & FLAG_QUIET) || debugf)
        return;
    fputs("failed.\n", stdout);
    fflush(stdout);
}

}  // namespace pavick
