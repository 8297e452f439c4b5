/*
 * Defines the run's global settings and prints system error texts on the error stream.
 */
#include "settings.h"

#include <cstring>

namespace kablo {

uint32_t printflags = 0;
uint32_t debugf = 0;
char spid_marker = ' ';
Streams std_streams;

void print_errno(const char* name, int err)
{
    std::fprintf(std_streams.err, "%s: %s\n", name, std::strerror(err));
}

}  // namespace kablo
