/*
 * Builds the title sequence, swapping each control byte (below 0x20, or 0x7F) for '?' so the title
 * cannot end the sequence early. It writes the result to the controlling terminal in one call, and
 * a short write counts as failure.
 */
#include "console/console.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace console {

bool setTitle(const char* title)
{
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string sequence = "\033]0;";
    for (const char* c = title; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        sequence += u < 0x20 || u == 0x7F ? '?' : *c;
    }
    sequence += '\007';
    bool ok = ::write(fd, sequence.data(), sequence.size()) == static_cast<ssize_t>(sequence.size());
    ::close(fd);
    return ok;
}

}  // namespace console
