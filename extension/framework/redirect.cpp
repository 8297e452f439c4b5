#include "framework/redirect.h"

#include "framework/command.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/profile.h"
#include "framework/state.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace brendl {
namespace {

constexpr int kNoFile = -1;

// The open redirect file. Its destructor runs when the library is unloaded, so no descriptor
// outlives the library.
struct RedirectFile {
    int handle = kNoFile;
    ~RedirectFile() { close(); }
    void close() {
        if (handle != kNoFile)
            ::close(handle);
        handle = kNoFile;
    }
};
RedirectFile redirectFile;
int& redirectHandle = redirectFile.handle;
extapi::OutputRoutine savedOutputRoutine = nullptr;

void closeRedirectFile() { redirectFile.close(); }

// Opens name for writing without ever blocking (a FIFO without a reader would block an ordinary
// open for good) and keeps it only when it is a regular file, which is then emptied.
int openRegularFile(const char* name) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return kNoFile;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return kNoFile;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

const ResetHook resetRedirect([] {
    closeRedirectFile();
    savedOutputRoutine = nullptr;
});

const HelpRecord kRedirectHelp[] = {
    {"!redirect [file.txt]\n"
     "  Redirect debugger output to file.txt,\n"
     "  or close and revert to screen display.\n"},
};
const HelpRegistration registerRedirect(kRedirectHelp);

void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(redirectHandle, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void redirectWrite(std::string_view text) {
    if (redirectHandle == kNoFile)
        return;
    if (text.size() > 1 && text.back() == '\n') {
        std::string line(text.substr(0, text.size() - 1));
        line += "\r\n";
        writeAll(line.data(), line.size());
        return;
    }
    writeAll(text.data(), text.size());
}

namespace cmd {

void redirect(const Call& call) {
    if (!savedOutputRoutine)
        savedOutputRoutine = host::output();
    if (redirectHandle != kNoFile) {
        closeRedirectFile();
        host::setOutput(savedOutputRoutine);
    }
    const char* name = call.args;
    if (!*name)
        return;
    int fd = openRegularFile(name);
    if (fd == kNoFile) {
        out("Unable to open destination file %s. Output redirection aborted.\n", name);
        return;
    }
    out("Output now redirected to file %s.\n", name);
    redirectHandle = fd;
    host::setOutput(profile().bodies.redirectOutput);
}

}  // namespace cmd
}  // namespace brendl
