/*
 * Implements the write-beside-then-rename file. temp_open makes a unique temporary from the
 * target's name and the caller writes through fd; then temp_commit renames it over the target, or
 * temp_discard removes it.
 */
#include "platform/download/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace download {

bool temp_open(temp_file& t, const std::string& target)
{
    t.target = target;
    std::string name = target + ".tmp-XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0)
        return false;
    // The umask can only be read by setting it, so it is set and at once put back.
    mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file 0600; with a umask of 022 this widens it to 0644.
    if (fchmod(fd, 0666 & ~mask) != 0) {
        int e = errno;
        close(fd);
        unlink(buf.data());
        errno = e;
        return false;
    }
    t.fd = fd;
    t.path = buf.data();
    return true;
}

bool temp_commit(temp_file& t)
{
    int rc = close(t.fd);
    t.fd = -1;
    if (rc == 0 && rename(t.path.c_str(), t.target.c_str()) == 0)
        return true;
    int e = errno;
    unlink(t.path.c_str());
    errno = e;
    return false;
}

void temp_discard(temp_file& t)
{
    if (t.fd >= 0)
        close(t.fd);
    t.fd = -1;
    if (!t.path.empty())
        unlink(t.path.c_str());
}

}  // namespace download
