#include "source_files.h"

#include "callbacks.h"
#include "host_build.h"
#include "output.h"
#include "util/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo {

bool Jt_source = false;
int srcShareIndex = -1;

namespace {

struct SourceFrame {
    int file = -1;
    char buffer[kSourceLineSize + 1];
    std::size_t end = 0;     // end of the data in the buffer
    std::size_t scan = 0;    // start of the unread text
    bool needsRead = true;
    bool skipping = false;   // inside a line too long for the buffer
    bool afterCr = false;    // the last line ended with a CR at the end of the data
};

SourceFrame srcShare[kSourceNesting];

// The line as read (a NUL byte in it ends the command there); the echo shows every byte, those
// that are not printable as "." (tabs stay: they separate words as blanks do).
SourceRead deliver(char* out, const char* line, std::size_t length)
{
    std::memcpy(out, line, length);
    out[length] = '\0';
    std::string echo(line, length);
    for (char& c : echo)
        if (c != '\t') c = printableAscii(static_cast<unsigned char>(c));
    Jtdprintf("%s\n", echo.c_str());
    return kSourceLine;
}

constexpr int kNotRegularFile = -2;

// A command file is a regular file: a folder, a device or a pipe could never be read to its end.
// -1 with errno when it cannot be opened (a folder: EISDIR), kNotRegularFile for the others.
int openCommandFile(const char* fileName)
{
    int file = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return -1;
    struct stat st {};
    if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode)) return file;
    int error = errno;
    bool statFailed = st.st_mode == 0;
    ::close(file);
    if (statFailed) {
        errno = error;
        return -1;
    }
    errno = EISDIR;
    return S_ISDIR(st.st_mode) ? -1 : kNotRegularFile;
}

// Ctrl-C stops every command file; input comes from the console again.
bool stoppedByCtrlC()
{
    if (!commandFileBreak) return false;
    commandFileBreak = 0;
    while (srcShareIndex >= 0) getSourceLine_close();
    Jtdprintf("Trelvo -- Ctrl-C: command files closed\n");
    return true;
}

// Reads behind the kept text; false on a read failure, with the error reported.
bool refill(SourceFrame& f, ssize_t* got)
{
    f.needsRead = false;
    do {
        *got = ::read(f.file, f.buffer + f.end, kSourceLineSize - f.end);
    } while (*got < 0 && errno == EINTR);
    if (*got < 0) {
        ntErrorMsg("Trelvo -- error reading .source file\n\t");
        return false;
    }
    f.end += static_cast<std::size_t>(*got);
    f.buffer[f.end] = '\0';
    return true;
}

// The end of the line that starts the unread text of length bytes: its first CR or LF, taking
// a CR LF or LF CR pair as one; null when the text holds neither. NUL bytes are ordinary bytes.
char* lineEnd(char* text, std::size_t length, char** last)
{
    char* stop = text + length;
    char* end = std::find_if(text, stop, [](char c) { return c == '\r' || c == '\n'; });
    if (end == stop) return nullptr;
    *last = end;
    if (end + 1 < stop && ((end[0] == '\r' && end[1] == '\n') || (end[0] == '\n' && end[1] == '\r')))
        *last = end + 1;
    return end;
}

}  // namespace

bool getSourceLine_init(const char* fileName)
{
    if (srcShareIndex + 1 >= kSourceNesting) {
        Jtdprintf("Trelvo -- .source command nesting too deep\n");
        return false;
    }
    int file = openCommandFile(fileName);
    if (file < 0) {
        if (std::strcmp(fileName, "_trelvo.ini") == 0) {
            const char* missing = hostBuild().missingIniText;
            Jtdprintf("%s", missing ? missing : "Trelvo -- no initialization file '_trelvo.ini'\n");
        } else {
            int error = errno;
            Jtdprintf("Trelvo -- failed opening .source '%s'\n\t", fileName);
            if (file == kNotRegularFile) {
                Jtdprintf("Not a regular file\n");
            } else {
                errno = error;
                ntErrorMsg(nullptr);
            }
        }
        return false;
    }
    // A Ctrl-C from before the outermost file does not stop it.
    if (srcShareIndex < 0) commandFileBreak = 0;
    SourceFrame& f = srcShare[++srcShareIndex];
    f = SourceFrame{};
    f.file = file;
    Jt_source = true;
    return true;
}

SourceRead getSourceLine(char* out)
{
    if (stoppedByCtrlC() || srcShareIndex < 0) return kSourceEnded;
    SourceFrame& f = srcShare[srcShareIndex];
    for (;;) {
        if (f.needsRead) {
            ssize_t got = 0;
            if (!refill(f, &got)) return kSourceFailed;
            if (got == 0) {
                char last[kSourceLineSize + 1];
                std::size_t length = f.end - f.scan;
                std::memcpy(last, f.buffer + f.scan, length);
                bool skipped = f.skipping;
                getSourceLine_close();
                if (skipped || length == 0) return kSourceEnded;
                return deliver(out, last, length);
            }
        }
        if (f.afterCr && f.scan < f.end) {
            // The LF of a CR LF pair that a read cut apart.
            if (f.buffer[f.scan] == '\n') ++f.scan;
            f.afterCr = false;
        }
        char* text = f.buffer + f.scan;
        char* last = nullptr;
        if (char* end = lineEnd(text, f.end - f.scan, &last)) {
            f.afterCr = last == end && *end == '\r' && last + 1 == f.buffer + f.end;
            f.scan = static_cast<std::size_t>(last + 1 - f.buffer);
            if (f.skipping) {
                f.skipping = false;
                continue;
            }
            return deliver(out, text, static_cast<std::size_t>(end - text));
        }
        if (f.scan == 0 && f.end == kSourceLineSize) {
            // A full buffer without a line end: the line cannot be run, so it is skipped.
            if (!f.skipping)
                Jtdprintf("Trelvo -- .source line longer than %d characters skipped\n", kSourceLineSize - 1);
            f.skipping = true;
            f.end = 0;
        } else {
            std::memmove(f.buffer, text, f.end - f.scan + 1);
            f.end -= f.scan;
        }
        f.scan = 0;
        f.needsRead = true;
    }
}

void getSourceLine_close()
{
    if (srcShareIndex < 0) return;
    SourceFrame& f = srcShare[srcShareIndex];
    if (f.file >= 0) ::close(f.file);
    f.file = -1;
    if (--srcShareIndex < 0) Jt_source = false;
}

}  // namespace trelvo
