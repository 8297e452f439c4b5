#include "logging.h"

#include "output.h"
#include "util/strings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace trelvo {
namespace {

// The system's text for an error code, as the failure messages show it.
const char* errorText(int code)
{
    const char* text = strerrordesc_np(code);
    return text ? text : "unknown error";
}

struct LogRoute {
    const char* pattern;
    bool toCon;
    bool toFile;
};
constexpr LogRoute kRoutes[] = {{"both|", true, true}, {"con|sole", true, false}, {"file|", false, true}};

}  // namespace

bool JtDotLogOpen(const char* fileName, bool append)
{
    const char* name = fileName && *fileName ? fileName : kDefaultLogFile;
    // The help text promises that an open log is closed first; keeping it open would leak its
    // descriptor with every dump file that queue mode opens.
    if (Jt_hLogFile >= 0) JtDotLogClose();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC);
    int fd = ::open(name, flags, 0644);
    if (fd < 0) {
        int code = errno;
        Jtdprintf("Trelvo -- CreateFile()\n\t%s\n", errorText(code));
        return false;
    }
    Jt_hLogFile = fd;
    if (append && ::lseek(fd, 0, SEEK_END) < 0) {
        int code = errno;
        Jtdprintf("Trelvo -- SetFilePointer()\n\t%s\n", errorText(code));
        return false;
    }
    Jt_logToFile = true;
    return true;
}

bool JtDotLogClose()
{
    closeLogFile();
    return true;
}

bool JtDotLogTo(const char* argument)
{
    if (!argument || !*skipWSP(argument)) {
        Jtdprintf("output to console %s\noutput to file    %s\n", Jt_logToCon ? "on" : "off",
                  Jt_logToFile ? "on" : "off");
        return false;
    }
    for (const LogRoute& r : kRoutes)
        if (cmpStr2abbrev(argument, r.pattern)) {
            Jt_logToCon = r.toCon;
            Jt_logToFile = r.toFile;
            return true;
        }
    Jtdprintf("Trelvo -- unknown argument\n");
    return false;
}

}  // namespace trelvo
